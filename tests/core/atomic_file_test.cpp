#include "core/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace strandly::core {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder holding one old file; the test checks what is left in it.
struct Folder {
  fs::path dir = fs::temp_directory_path() / ("atomic_file_test." + std::to_string(::getpid()));
  fs::path target = dir / "map.svg";
  Folder() {
    fs::remove_all(dir);
    fs::create_directory(dir);
    std::ofstream(target, std::ios::binary) << std::string(1390, 'o');
    fs::permissions(target, fs::perms(0640));
  }
  ~Folder() { fs::remove_all(dir); }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
  }
};

// A process limit on file sizes makes a write fail as a full disk would, even for root.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit now = old;
    now.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &now);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &old); }
};

TEST(AtomicFile, TheOldFileStaysWholeUnlessTheNewOneIsComplete) {
  enum class End { Commit, WriteFails, Abandoned };
  const struct {
    const char* name;
    End end;
  } cases[] = {{"committed", End::Commit},
               {"a write fails", End::WriteFails},
               {"given up before commit", End::Abandoned}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folder folder;
    const std::string picture(8000, 'n');
    {
      AtomicFile file;
      ASSERT_TRUE(file.open(folder.target.string()));
      if (c.end == End::WriteFails) {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(file.write(picture));
        EXPECT_EQ(file.error(), "File too large");
        EXPECT_FALSE(file.commit());
      } else {
        ASSERT_TRUE(file.write(picture.substr(0, 5000)));
        ASSERT_TRUE(file.write(picture.substr(5000)));
        if (c.end == End::Commit) {
          EXPECT_TRUE(file.commit()) << file.error();
        }
      }
    }
    EXPECT_EQ(readAll(folder.target), c.end == End::Commit ? picture : std::string(1390, 'o'));
    EXPECT_EQ(folder.entries(), 1u);  // no temporary file left behind
    EXPECT_EQ(fs::status(folder.target).permissions(), fs::perms(0640));
  }
}

TEST(AtomicFile, NewFilesLinksAndDevices) {
  Folder folder;
  // A new file in a folder that does not exist: refused with the system's reason.
  AtomicFile missing;
  EXPECT_FALSE(missing.open((folder.dir / "no" / "x.svg").string()));
  EXPECT_EQ(missing.error(), "No such file or directory");

  // A link is followed: the file it points to is replaced, the link stays a link.
  const fs::path link = folder.dir / "link.svg";
  fs::create_symlink(folder.target, link);
  AtomicFile viaLink;
  ASSERT_TRUE(viaLink.open(link.string()));
  ASSERT_TRUE(viaLink.write("new"));
  ASSERT_TRUE(viaLink.commit());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readAll(folder.target), "new");

  // A device is written in place: nothing is created beside it.
  AtomicFile device;
  ASSERT_TRUE(device.open("/dev/null"));
  ASSERT_TRUE(device.write("picture"));
  EXPECT_TRUE(device.commit());
  AtomicFile full;
  ASSERT_TRUE(full.open("/dev/full"));
  EXPECT_FALSE(full.write("picture"));
  EXPECT_EQ(full.error(), "No space left on device");
}

}  // namespace
}  // namespace strandly::core
