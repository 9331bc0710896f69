#pragma once

// Sequence records as biologists keep them: FASTA, GenBank and EMBL flat files.
// Reading is one streaming pass; nothing here depends on Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/topology.h"
#include "records/location.h"

namespace strandly::records {

enum class RecordFormat { PlainText, Fasta, GenBank, Embl };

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
  std::int64_t line = 0;  // the 1-based line of its key in the file it was read from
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

// "FASTA", "GenBank", "EMBL" or "plain text", for messages.
const char* FormatName(RecordFormat format);

// The format, from the first non-blank line (after a UTF-8 byte order mark).
RecordFormat DetectFormat(std::string_view text);

// Reads every record of a file. Plain text gives no records.
ReadResult ReadRecords(std::string_view text);

// The sequence lines of a record file, in file order with their line ends, so that base
// extraction sees exactly what it would see in a file of sequence lines only; `records`
// receives the number of records. Plain text comes back unchanged.
std::string SequenceLines(std::string_view text, std::size_t* records = nullptr);

// The same rule in place, for inputs too large to hold twice: `text` keeps only its sequence
// lines (plain text stays as it is). Returns the number of records (0 for plain text).
std::size_t KeepSequenceLines(std::string& text);

// A record's length in the extracted sequence: the IUPAC letters of its sequence.
std::int64_t ExtractedLength(const Record& record);

// A feature placed in the extracted sequence of a whole file: the records' sequences
// extracted and joined in file order, as SequenceLines + base extraction give them.
struct PlacedFeature {
  std::size_t record = 0;   // index into the records
  std::size_t feature = 0;  // index into that record's features
  // The feature's location with every position moved into the joined extracted sequence
  // (1-based): offset by the extracted lengths of the records before it. Where a record's
  // sequence holds letters that extraction drops, positions follow the kept letters (a
  // range shrinks to the letters it keeps). Remote parts are left as they are.
  Location location;
  bool operator==(const PlacedFeature&) const = default;
};
std::vector<PlacedFeature> PlaceFeatures(const std::vector<Record>& records);

// Writers. Lines end with '\n'. The letters are written in the case they are given.
std::string WriteFasta(const std::string& name, const std::string& description,
                       std::string_view sequence, int lineWidth = 70);
// The record with `sequence` as its letters and its `features` as they are now (moved with
// every edit of the letters). A GenBank record keeps its header lines as written; its LOCUS
// line is written again, in the standard columns, only when the length or the topology
// changed, keeping the name, strand and molecule type, division and date. A record read from
// EMBL, FASTA or plain text gets fresh LOCUS, DEFINITION, ACCESSION and VERSION lines (and
// the keywords and organism an EMBL header gives), its division mapped from the EMBL data
// class or taxonomic division, else UNA. `date` (DD-MMM-YYYY) goes into a LOCUS line that
// has none; empty: today's. A feature's location is written as read while it still says
// where the feature is now.
std::string WriteGenBank(const Record& record, std::string_view sequence,
                         std::string_view date = {});
// The same for EMBL: an EMBL record keeps its header lines as written, its ID line written
// again only when the length or the topology changed; any other record gets fresh ID, AC,
// DE, KW, OS and OC lines from what its header gives. Then the feature table, the SQ line
// with its base counts and the sequence in lines of 60.
std::string WriteEmbl(const Record& record, std::string_view sequence);

}  // namespace strandly::records
