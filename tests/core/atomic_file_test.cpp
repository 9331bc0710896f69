#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace strandly::core {
namespace {

namespace fs = std::filesystem;

// Larger than the size limit below, smaller than what a pipe holds.
const std::string kNew = [] {
  std::string text;
  while (text.size() < 8000)
    text += "<line x1=\"" + std::to_string(text.size()) + "\"/>\n";
  return text;
}();
const std::string kOld = "old contents\n";
constexpr rlim_t kSizeLimit = 4096;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void oldFile(const fs::path& path, int mode) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << kOld;
  fs::permissions(path, fs::perms(mode));
}

// How the bytes are written.
enum class Form {
  Whole,              // writeWhole()
  Pieces,             // open(), three write()s, commit()
  Abandoned,          // open(), write(), and the object goes without commit()
  SizeLimited,        // writeWhole() in a child process whose files may not grow past 4 KB
  Reserved,           // reserve(), another writer writes writingPath() by name, commit()
  ReservedDiscarded,  // reserve(), the other writer writes, discard()
};

struct Case {
  const char* name;
  std::function<void(const fs::path& folder)> prepare;
  std::string target;  // in the test's folder, or an absolute path
  Form form;
  std::string error;               // the reason given, empty on success
  bool replaced;                   // whether the target then holds the new bytes
  int mode;                        // the target's permissions afterwards; -1 not checked
  std::vector<std::string> after;  // everything in the folder afterwards
  bool ordinaryUserOnly = false;   // the super-user may write anywhere
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

// The failure a full disk gives, made with a file size limit that holds for root too. The
// child process keeps the limit (and SIGXFSZ ignored) away from the test.
std::string writeUnderSizeLimit(const std::string& path) {
  int channel[2];
  if (::pipe(channel) != 0)
    return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{kSizeLimit, kSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string reason = writeWhole(path, kNew);
    const bool told =
        ::write(channel[1], reason.data(), reason.size()) == static_cast<ssize_t>(reason.size());
    ::_exit(told ? 0 : 1);
  }
  ::close(channel[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
    reason.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return reason;
}

std::string run(Form form, const std::string& path) {
  if (form == Form::Whole)
    return writeWhole(path, kNew);
  if (form == Form::SizeLimited)
    return writeUnderSizeLimit(path);
  AtomicFile file;
  if (form == Form::Reserved || form == Form::ReservedDiscarded) {
    if (!file.reserve(path))
      return file.error();
    EXPECT_TRUE(fs::exists(file.writingPath()));
    std::ofstream(file.writingPath(), std::ios::binary) << kNew;
    if (form == Form::ReservedDiscarded) {
      file.discard();
      return {};
    }
    return file.commit() ? std::string() : file.error();
  }
  if (!file.open(path))
    return file.error();
  if (form == Form::Abandoned)
    return file.write(kNew) ? std::string() : file.error();
  const std::string_view bytes = kNew;
  const bool written = file.write(bytes.substr(0, 100)) && file.write(bytes.substr(100, 0)) &&
                       file.write(bytes.substr(100)) && file.commit();
  return written ? std::string() : file.error();
}

class AtomicFileTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "strandly-atomic-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    m_dir = name;
    // New files get 0666 less this.
    m_umask = ::umask(027);
  }
  void TearDown() override {
    ::umask(m_umask);
    fs::permissions(m_dir, fs::perms::owner_all);
    fs::remove_all(m_dir);
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
      names.push_back(entry.path().lexically_relative(m_dir).generic_string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_dir;
  mode_t m_umask = 0;
};

TEST_P(AtomicFileTest, WritesWholeOrLeavesTheOldFile) {
  const Case& c = GetParam();
  if (c.ordinaryUserOnly && ::geteuid() == 0)
    GTEST_SKIP() << "the super-user writes anyway";
  if (c.prepare)
    c.prepare(m_dir);
  const fs::path target = c.target.front() == '/' ? fs::path(c.target) : m_dir / c.target;
  const fs::file_type typeBefore = fs::symlink_status(target).type();
  const std::string before = fs::is_regular_file(target) ? readAll(target) : std::string();
  // A reader for a pipe, there before the writer: the pipe holds the whole text, so the
  // writer never waits for it.
  const int pipeReader =
      fs::is_fifo(target) ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;

  EXPECT_EQ(run(c.form, target.string()), c.error);

  // A link stays a link, a pipe a pipe, a device a device, a folder a folder.
  if (typeBefore != fs::file_type::not_found) {
    EXPECT_EQ(fs::symlink_status(target).type(), typeBefore);
  }
  if (pipeReader >= 0) {
    std::string drained;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeReader, buffer, sizeof buffer)) > 0;)
      drained.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeReader);
    EXPECT_EQ(drained, c.replaced ? kNew : std::string());
  } else if (fs::is_regular_file(target)) {
    EXPECT_EQ(readAll(target), c.replaced ? kNew : before);
  }
  if (c.mode >= 0) {
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(c.mode));
  }
  EXPECT_EQ(listing(), c.after);  // no temporary file left behind
}

auto oldAt(const char* name, int mode) {
  return [name, mode](const fs::path& dir) { oldFile(dir / name, mode); };
}
auto linkTo(const char* name, const char* to, int mode) {
  return [name, to, mode](const fs::path& dir) {
    if (mode >= 0)
      oldFile(dir / to, mode);
    else
      fs::create_directories((dir / to).parent_path());
    fs::create_symlink(to, dir / name);
  };
}
const std::string kLongName = std::string(250, 'n') + ".svg";

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileTest,
    ::testing::Values(
        Case{"NewFile", {}, "map.svg", Form::Whole, "", true, 0640, V{"map.svg"}},
        Case{
            "NewFileWithTheLongestName", {}, kLongName, Form::Pieces, "", true, 0640, V{kLongName}},
        Case{"ExistingFileReplaced", oldAt("map.svg", 0644), "map.svg", Form::Whole, "", true, 0644,
             V{"map.svg"}},
        Case{"PrivateFileStaysPrivate", oldAt("map.svg", 0600), "map.svg", Form::Pieces, "", true,
             0600, V{"map.svg"}},
        // The link's target is found from the link's folder, not the working one.
        Case{"LinkFollowed", linkTo("link.svg", "sub/map.svg", 0600), "link.svg", Form::Whole, "",
             true, 0600, V{"link.svg", "sub", "sub/map.svg"}},
        Case{"LinkToAFileNotYetThere", linkTo("link.svg", "sub/new.svg", -1), "link.svg",
             Form::Pieces, "", true, 0640, V{"link.svg", "sub", "sub/new.svg"}},
        Case{"PipeWrittenInPlace",
             [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0); },
             "pipe", Form::Pieces, "", true, 0600, V{"pipe"}},
        Case{"DeviceWrittenInPlace", {}, "/dev/null", Form::Whole, "", true, -1, V{}},
        Case{
            "FullDevice", {}, "/dev/full", Form::Pieces, "No space left on device", false, -1, V{}},
        Case{"FolderRefused", [](const fs::path& dir) { fs::create_directory(dir / "sub"); }, "sub",
             Form::Whole, "Is a directory", false, -1, V{"sub"}},
        Case{"MissingFolder",
             {},
             "no/map.svg",
             Form::Whole,
             "No such file or directory",
             false,
             -1,
             V{}},
        Case{"ReadOnlyFolder",
             [](const fs::path& dir) {
               oldFile(dir / "map.svg", 0644);
               fs::permissions(dir, fs::perms(0555));
             },
             "map.svg", Form::Whole, "Permission denied", false, 0644, V{"map.svg"}, true},
        Case{"ReadOnlyFile", oldAt("map.svg", 0444), "map.svg", Form::Whole, "Permission denied",
             false, 0444, V{"map.svg"}, true},
        Case{"WriteFailsPartWay", oldAt("map.svg", 0640), "map.svg", Form::SizeLimited,
             "File too large", false, 0640, V{"map.svg"}},
        Case{"GivenUpBeforeCommit", oldAt("map.svg", 0640), "map.svg", Form::Abandoned, "", false,
             0640, V{"map.svg"}},
        Case{"ReservedThroughALink", linkTo("link.pdf", "sub/map.pdf", 0600), "link.pdf",
             Form::Reserved, "", true, 0600, V{"link.pdf", "sub", "sub/map.pdf"}},
        Case{"ReservedNewFile", {}, "map.pdf", Form::Reserved, "", true, 0640, V{"map.pdf"}},
        Case{"ReservedAndDiscarded", oldAt("map.pdf", 0640), "map.pdf", Form::ReservedDiscarded, "",
             false, 0640, V{"map.pdf"}},
        Case{"ReservedDevice", {}, "/dev/null", Form::Reserved, "", true, -1, V{}},
        Case{"ReservedInAMissingFolder",
             {},
             "no/map.pdf",
             Form::Reserved,
             "No such file or directory",
             false,
             -1,
             V{}}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace strandly::core
