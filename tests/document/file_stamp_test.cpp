#include "document/file_stamp.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace strandly::document {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class FileStampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = (fs::temp_directory_path() / "strandly-stamp-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    m_dir = name;
  }
  void TearDown() override { fs::remove_all(m_dir); }
  fs::path m_dir;
};

// What another program may have done to the file since the document read or wrote it.
TEST_F(FileStampTest, TellsAChangedFileFromATouchedOne) {
  // Over three hashing blocks, so that the bytes held whole and those read back in blocks
  // must hash alike.
  const std::string big = std::string(3 << 20, 'A') + "ACGTN";
  struct Case {
    const char* what;
    std::string bytes;
    // The file's time an hour back before the stamp: equal time and size then suffice.
    bool settled;
    std::function<void(const fs::path&)> meanwhile;
    DiskChange expected;
  };
  const auto touch = [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) + 5s); };
  // Rewritten in the same tick of the file system's clock: the time stays as it was.
  const auto sameTick = [](const std::string& bytes) {
    return [bytes](const fs::path& p) {
      const fs::file_time_type before = fs::last_write_time(p);
      Write(p, bytes);
      fs::last_write_time(p, before);
    };
  };
  const auto rewrite = [touch](const std::string& bytes) {
    return [bytes, touch](const fs::path& p) {
      Write(p, bytes);
      touch(p);
    };
  };
  const Case cases[] = {
      {"unchanged", "ACGT\n", false, [](const fs::path&) {}, DiskChange::Unchanged},
      {"unchanged, settled", "ACGT\n", true, [](const fs::path&) {}, DiskChange::Unchanged},
      {"touched only", "ACGT\n", false, touch, DiskChange::Unchanged},
      {"touched only, settled", "ACGT\n", true, touch, DiskChange::Unchanged},
      {"same size, new time", "ACGT\n", false, rewrite("TTTT\n"), DiskChange::Changed},
      {"same size, new time, settled", "ACGT\n", true, rewrite("TTTT\n"), DiskChange::Changed},
      {"same size, same tick", "ACGT\n", false, sameTick("TTTT\n"), DiskChange::Changed},
      {"longer", "ACGT\n", false, rewrite("ACGTA\n"), DiskChange::Changed},
      {"emptied", "ACGT\n", false, rewrite(""), DiskChange::Changed},
      {"empty, unchanged", "", false, [](const fs::path&) {}, DiskChange::Unchanged},
      {"deleted", "ACGT\n", false, [](const fs::path& p) { fs::remove(p); }, DiskChange::Gone},
      {"big, touched", big, false, touch, DiskChange::Unchanged},
      {"big, last byte", big, false, rewrite(big.substr(0, big.size() - 1) + "A"),
       DiskChange::Changed},
  };
  for (const Case& c : cases) {
    const fs::path path = m_dir / "seq.txt";
    Write(path, c.bytes);
    if (c.settled)
      fs::last_write_time(path, fs::last_write_time(path) - 1h);
    const std::optional<FileStamp> stamp = StampFile(path.string(), c.bytes);
    ASSERT_TRUE(stamp) << c.what;
    c.meanwhile(path);
    EXPECT_EQ(CompareWithDisk(path.string(), *stamp), c.expected) << c.what;
  }
}

TEST_F(FileStampTest, NoStampWithoutAFile) {
  EXPECT_FALSE(StampFile((m_dir / "none.txt").string(), "ACGT"));
}

}  // namespace
}  // namespace strandly::document
