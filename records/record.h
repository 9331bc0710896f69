#pragma once

// Sequence records as biologists keep them: FASTA, GenBank and EMBL flat files.
// Reading is one streaming pass; nothing here depends on Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace strandly::records {

enum class RecordFormat { PlainText, Fasta, GenBank, Embl };
enum class Topology { Linear, Circular };

// A feature location in the record's own 1-based coordinates.
struct Location {
  enum class Kind {
    Range,       // a..b (a == b for a single base); partial ends are flagged
    Between,     // a^b
    Complement,  // complement(child)
    Join,        // join(children...)
    Order,       // order(children...)
    Remote       // ACCESSION.V:a..b, kept as its text
  };
  Kind kind = Kind::Range;
  std::int64_t start = 0;  // Range, Between
  std::int64_t end = 0;
  bool partialStart = false;  // <a
  bool partialEnd = false;    // >b
  std::string remote;         // Remote: the text as written
  std::vector<Location> children;
};

struct Qualifier {
  std::string key;    // without the leading '/'
  std::string value;  // unquoted, "" inside a quoted value read as one '"'; lines joined
  bool quoted = false;
  bool hasValue = true;  // false for a bare /pseudo
};

struct Feature {
  std::string key;           // gene, CDS, promoter, ...
  std::string locationText;  // as written, continuation lines joined
  Location location;
  std::vector<Qualifier> qualifiers;
};

struct Record {
  RecordFormat format = RecordFormat::PlainText;
  std::string name;         // FASTA: first word after '>'; GenBank: LOCUS name; EMBL: ID
  std::string description;  // FASTA: rest of the '>' line; DEFINITION / DE
  std::string accession;
  std::string version;
  std::string moleculeType;          // DNA, RNA, mRNA, ...
  std::int64_t declaredLength = -1;  // LOCUS / ID length, -1 when absent
  Topology topology = Topology::Linear;
  std::string headerText;  // GenBank/EMBL: the header lines up to FEATURES/FH, as written
  std::vector<Feature> features;
  std::string sequence;  // the letters of the sequence lines, as written (no digits, blanks)
};

struct RecordWarning {
  std::int64_t line = 0;  // 1-based line number in the file
  std::string message;
};

struct ReadResult {
  RecordFormat format = RecordFormat::PlainText;
  std::vector<Record> records;
  std::vector<RecordWarning> warnings;
};

// The format, from the first non-blank line (after a UTF-8 byte order mark).
RecordFormat DetectFormat(std::string_view text);

// Reads every record of a file. Plain text gives no records.
ReadResult ReadRecords(std::string_view text);

// The sequence lines of a record file, in file order with their line ends, so that base
// extraction sees exactly what it would see in a file of sequence lines only; `records`
// receives the number of records. Plain text comes back unchanged.
std::string SequenceLines(std::string_view text, std::size_t* records = nullptr);

// Writers. Lines end with '\n'.
std::string WriteFasta(const std::string& name, const std::string& description,
                       std::string_view sequence, int lineWidth = 70);
// The record's header and features are kept when `sequence` has the record's length,
// otherwise a fresh LOCUS line is written and no features.
std::string WriteGenBank(const Record& record, std::string_view sequence);

}  // namespace strandly::records
