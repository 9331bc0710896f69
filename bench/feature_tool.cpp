// Reads a GenBank or EMBL file and prints, for each feature of its first record, its key,
// its location and the bases it reads (the record's extracted letters), tab-separated, one
// feature a line, for compare_records_biopython.py.
//
//   feature_tool FILE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/alphabet.h"
#include "records/location.h"
#include "records/record.h"

int main(int argc, char** argv) {
  namespace records = strandly::records;
  if (argc != 2) {
    std::fputs("usage: feature_tool FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "feature_tool: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const records::ReadResult read = records::ReadRecords(text.str());
  for (const records::RecordWarning& w : read.warnings)
    std::fprintf(stderr, "feature_tool: line %lld: %s\n", static_cast<long long>(w.line),
                 w.message.c_str());
  if (read.records.empty())
    return 1;
  const records::Record& record = read.records.front();
  const std::string sequence = strandly::core::ExtractBases(record.sequence);
  std::string out = ">" + sequence + "\n";
  for (const records::Feature& feature : record.features) {
    out += feature.key + "\t" + records::FormatLocation(feature.location) + "\t" +
           records::ExtractLocation(feature.location, sequence) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
