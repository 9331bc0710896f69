#include "core/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using strandly::core::DataFolder;

namespace {

// A folder tree of the two layouts: ROOT/build/ (data beside the executable) and
// ROOT/usr/bin/ with ROOT/usr/share/strandly/ (installed).
class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() /
           ("strandly_data_folder_" +
            std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/strandly");
  }
  void TearDown() override { fs::remove_all(root); }
  static void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

  fs::path root;
};

TEST_F(DataFolderTest, BesideTheExecutableComesFirst) {
  Touch(root / "usr/bin/redata.dat");
  Touch(root / "usr/share/strandly/redata.dat");
  EXPECT_EQ(DataFolder((root / "usr/bin").string()), (root / "usr/bin").string() + "/");
  EXPECT_EQ(DataFolder((root / "usr/bin").string() + "/"), (root / "usr/bin").string() + "/");
}

TEST_F(DataFolderTest, InstalledTreeIsFoundUnderShare) {
  Touch(root / "usr/share/strandly/redata.dat");
  const fs::path want = fs::canonical(root / "usr/share/strandly");
  EXPECT_EQ(DataFolder((root / "usr/bin").string()), want.string() + "/");
}

TEST_F(DataFolderTest, NeitherGivesTheExecutableFolder) {
  // A folder named redata.dat is no enzyme list.
  fs::create_directories(root / "usr/share/strandly/redata.dat");
  EXPECT_EQ(DataFolder((root / "usr/bin").string()), (root / "usr/bin").string() + "/");
}

}  // namespace
