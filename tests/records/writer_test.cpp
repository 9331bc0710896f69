#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/record.h"

namespace strandly::records {
namespace {

std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(STRANDLY_RECORDS_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

std::string Warnings(const ReadResult& r) {
  std::string all;
  for (const RecordWarning& w : r.warnings)
    all += std::to_string(w.line) + ": " + w.message + "\n";
  return all;
}

// A record read and written again without a change is the file it came from, byte for byte.
TEST(Writers, UnchangedRecordIsWrittenAsRead) {
  struct Row {
    const char* file;
    RecordFormat format;
  } rows[] = {{"pPCP1_NC_005816.gb", RecordFormat::GenBank},
              {"AE017046.embl", RecordFormat::Embl},
              {"TRBG361.embl", RecordFormat::Embl}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string text = ReadFile(row.file);
    const ReadResult read = ReadRecords(text);
    EXPECT_TRUE(read.warnings.empty()) << Warnings(read);
    ASSERT_EQ(read.records.size(), 1u);
    const Record& r = read.records[0];
    const std::string written = row.format == RecordFormat::GenBank
                                    ? WriteGenBank(r, r.sequence, "01-JAN-2000")
                                    : WriteEmbl(r, r.sequence);
    EXPECT_EQ(written, text);
  }
}

}  // namespace
}  // namespace strandly::records
