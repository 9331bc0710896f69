#include "mainwindow/save_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace strandly::mainwindow {
namespace {

namespace fs = std::filesystem;

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "strandly-save-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    m_dir = tmpl;
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string file(const char* name) const { return (m_dir / name).string(); }
  static std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static void write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {}));
  }

  fs::path m_dir;
};

TEST_F(SaveFileTest, ReplacesTheFileKeepingItsPermissions) {
  const std::string path = file("seq.txt");
  write(path, "old");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  EXPECT_EQ(SaveFileWhole(path, "new text"), "");
  EXPECT_EQ(read(path), "new text");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(entries(), 1u);

  // Through a link, the file linked to is replaced and the link stays.
  const std::string link = file("link.txt");
  fs::create_symlink(path, link);
  EXPECT_EQ(SaveFileWhole(link, "via link"), "");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(read(path), "via link");
}

// A write that fails part-way (here: a file size limit, as a full disk would) leaves the
// old file whole and no temporary file behind, and says why.
TEST_F(SaveFileTest, FailureLeavesTheOldFileWhole) {
  const std::string path = file("seq.txt");
  write(path, "OLD CONTENT");
  std::string reason;
  {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto* handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old;
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    reason = SaveFileWhole(path, std::string(100, 'A'));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, handler);
  }
  EXPECT_EQ(reason, "File too large");
  EXPECT_EQ(read(path), "OLD CONTENT");
  EXPECT_EQ(entries(), 1u);
  EXPECT_EQ(SaveFileWhole(file("missing/seq.txt"), "x"), "No such file or directory");
}

}  // namespace
}  // namespace strandly::mainwindow
