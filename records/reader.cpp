// One streaming pass over a FASTA, GenBank or EMBL file.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <optional>

#include "core/buffer.h"
#include "records/lines.h"
#include "records/record.h"

namespace strandly::records {
namespace {

using detail::IsBlank;
using detail::LineCursor;

// Sequence lines keep every byte but blanks, line ends and the digits of position numbers.
constexpr std::array<bool, 256> kKeepInSequence = [] {
  // Every byte starts as kept, then blanks, line ends and digits are cleared, so punctuation such
  // as '*' or '-' and bytes of 0x80 and above stay in the sequence.
  std::array<bool, 256> keep{};
  keep.fill(true);
  for (unsigned char c : std::string_view(" \t\r\n\f\v0123456789"))
    keep[c] = false;
  return keep;
}();

// The letters are gathered without branches in a small buffer and appended in blocks, so
// the sequence is neither zero-filled first nor grown a letter at a time.
void appendSequence(std::string& sequence, std::string_view line) {
  // Most lines hold letters only (nothing at or below '9': no blank, digit or control
  // byte); this test vectorises, and such a line is appended whole.
  unsigned char low = 0xFF;
  for (char c : line)
    low = std::min(low, static_cast<unsigned char>(c));
  // A low above '9' means no blank, digit or control byte is present.
  if (low > '9') {
    sequence.append(line);
    return;
  }
  constexpr std::size_t kBlock = 4096;
  char buffer[kBlock];
  while (!line.empty()) {
    const std::size_t n = std::min(line.size(), kBlock);
    std::size_t kept = 0;
    // Each byte is written at buffer[kept], but kept advances only for a kept byte, so a dropped
    // byte is overwritten by the next one. kept never exceeds i, so the buffer cannot overflow.
    for (std::size_t i = 0; i < n; ++i) {
      const char c = line[i];
      buffer[kept] = c;
      kept += kKeepInSequence[static_cast<unsigned char>(c)];
    }
    sequence.append(buffer, kept);
    line.remove_prefix(n);
  }
}

// Room for a record's letters, asked for once; a large buffer gets the huge-page advice.
void reserveSequence(std::string& sequence, std::size_t bytes) {
  sequence.reserve(bytes);
  core::AdviseLargeBuffer(sequence);
}

// Only spaces and tabs are removed. Line ends are already gone, because LineCursor strips them.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

// The whole trimmed text when it holds no blank.
std::string_view firstWord(std::string_view s) {
  s = trim(s);
  const std::size_t end = s.find_first_of(" \t");
  return s.substr(0, end);
}

// Runs of blanks separate words, and empty words are never added.
std::vector<std::string_view> words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
      ++i;
    const std::size_t from = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t')
      ++i;
    if (i > from)
      out.push_back(s.substr(from, i - from));
  }
  return out;
}

// At most 18 characters, so the value fits an int64. Any trailing character rejects the text:
// "1859BP" is not a number.
std::optional<std::int64_t> wholeNumber(std::string_view s) {
  std::int64_t value = 0;
  if (s.empty() || s.size() > 18)
    return std::nullopt;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || ptr != s.data() + s.size() || value < 0)
    return std::nullopt;
  return value;
}

// Setting bit 0x20 folds ASCII letter case. It is used here to compare against lowercase words
// such as "linear" and "circular".
bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x | 0x20) == (y | 0x20);
         });
}

// The qualifiers of the INSDC feature table, current and retired; others are kept with a
// warning, as they may be a typing error.
bool isKnownQualifier(std::string_view key) {
  // clang-format off
  static constexpr std::string_view kKnown[] = {
      "EC_number", "PCR_conditions", "PCR_primers", "allele", "altitude", "anticodon",
      "artificial_location", "bio_material", "biovar", "bound_moiety", "cell_line", "cell_type",
      "chloroplast", "chromoplast", "chromosome", "circular_RNA", "citation", "clone",
      "clone_lib", "codon", "codon_start", "collected_by", "collection_date", "compare",
      "cons_splice", "country", "cultivar", "culture_collection", "cyanelle", "db_xref",
      "dev_stage", "direction", "ecotype", "environmental_sample", "estimated_length",
      "evidence", "exception", "experiment", "focus", "frequency", "function", "gap_type",
      "gene", "gene_synonym", "geo_loc_name", "germline", "haplogroup", "haplotype", "host",
      "identified_by", "inference", "insertion_seq", "isolate", "isolation_source", "kinetoplast",
      "lab_host", "label", "lat_lon", "linkage_evidence", "locus_tag", "macronuclear", "map",
      "mating_type", "metagenome_source", "mitochondrion", "mobile_element",
      "mobile_element_type", "mod_base", "mol_type", "ncRNA_class", "note", "number",
      "old_locus_tag", "operon", "organelle", "organism", "partial", "phenotype", "plasmid",
      "pop_variant", "product", "protein_id", "proviral", "pseudo", "pseudogene", "rearranged",
      "recombination_class", "regulatory_class", "replace", "ribosomal_slippage", "rpt_family",
      "rpt_type", "rpt_unit", "rpt_unit_range", "rpt_unit_seq", "satellite", "segment",
      "serotype", "serovar", "sex", "specific_host", "specimen_voucher", "standard_name",
      "strain", "sub_clone", "sub_species", "sub_strain", "submitter_seqid", "tag_peptide",
      "tissue_lib", "tissue_type", "trans_splicing", "transgenic", "translation",
      "transl_except", "transl_table", "transposon", "type_material", "usedin", "variety",
      "virion"};
  // clang-format on
  // Looked up for every qualifier of a large file: sorted once, then searched by halves.
  static const std::vector<std::string_view> sorted = [] {
    // Built once, on first use. binary_search needs the order of std::string_view's operator<,
    // which std::sort gives here.
    std::vector<std::string_view> names(std::begin(kKnown), std::end(kKnown));
    std::sort(names.begin(), names.end());
    return names;
  }();
  return std::binary_search(sorted.begin(), sorted.end(), key);
}

// Values that are sequences are wrapped anywhere, so their lines join without a blank.
bool joinsWithoutBlank(std::string_view key) {
  // For these keys continuation lines are concatenated directly: "MKV" and "LLA" give "MKVLLA".
  return key == "translation" || key == "rpt_unit_seq" || key == "tag_peptide";
}

bool isKnownGenBankKeyword(std::string_view word) {
  // clang-format off
  static constexpr std::string_view kKnown[] = {
      "LOCUS",   "DEFINITION", "ACCESSION", "VERSION", "DBLINK",   "KEYWORDS", "SEGMENT",
      "SOURCE",  "ORGANISM",   "REFERENCE", "AUTHORS", "CONSRTM",  "TITLE",    "JOURNAL",
      "PUBMED",  "MEDLINE",    "REMARK",    "COMMENT", "PRIMARY",  "DBSOURCE", "PROJECT",
      "NID",     "PID"};
  // clang-format on
  return std::find(std::begin(kKnown), std::end(kKnown), word) != std::end(kKnown);
}

// Lines between the feature table and ORIGIN that carry nothing the reader keeps.
bool isGenBankTailKeyword(std::string_view word) {
  // clang-format off
  static constexpr std::string_view kTail[] = {"BASE", "CONTIG", "WGS", "WGS_SCAFLD", "WGS_CONTIG",
                                               "TSA", "TLS"};
  // clang-format on
  return std::find(std::begin(kTail), std::end(kTail), word) != std::end(kTail);
}

bool isKnownEmblCode(std::string_view code) {
  // clang-format off
  static constexpr std::string_view kKnown[] = {"ID", "AC", "PR", "DT", "DE", "KW", "OS", "OC",
                                                "OG", "RN", "RC", "RP", "RX", "RG", "RA", "RT",
                                                "RL", "DR", "CC", "AH", "AS", "CO", "SV", "XX",
                                                "FH", "FT", "SQ", "NI", "MP"};
  // clang-format on
  return std::find(std::begin(kKnown), std::end(kKnown), code) != std::end(kKnown);
}

// At most 60 bytes of the text, with "..." added when more was cut.
std::string quote(std::string_view s) {
  constexpr std::size_t kMax = 60;
  std::string out = "'";
  out += s.substr(0, kMax);
  if (s.size() > kMax)
    out += "...";
  out += "'";
  return out;
}

// The feature table, shared by GenBank and EMBL (whose FT lines are GenBank's feature lines
// with "FT" in front).
class FeatureTable {
 public:
  // Holds references to the result and the record, so it must not outlive them. FlatFileReader
  // resets it in endRecord.
  FeatureTable(ReadResult& result, Record& record) : m_result(result), m_record(record) {}

  // `line`: the feature line from its column 0 (GenBank) or from after "FT" (EMBL);
  // `keyColumns`: how far in the qualifier column lies in `line` (21 or 19).
  void line(std::string_view text, std::int64_t number, std::size_t qualifierColumn) {
    // Only spaces count as indent; a tab counts as content.
    std::size_t indent = 0;
    while (indent < text.size() && text[indent] == ' ')
      ++indent;
    if (indent == text.size())
      return;  // blank
    const std::string_view content = trim(text.substr(indent));
    // While a quoted value is open, any line indented to the qualifier column continues it, even
    // one beginning with '/'.
    if (m_open && indent >= qualifierColumn) {
      continueValue(content);
      return;
    }
    // A shallower line starts a new feature, after the previous one has been finished. Its first
    // word is the key and the rest begins the location.
    if (indent < qualifierColumn) {
      finish();
      const std::string_view key = firstWord(content);
      m_feature = Feature{};
      m_feature->key = std::string(key);
      m_feature->locationText = std::string(trim(content.substr(key.size())));
      m_featureLine = number;
      return;
    }
    if (!m_feature) {
      warn(number, "skipped: a qualifier line outside any feature");
      return;
    }
    // Lines before the first qualifier extend the location. They are joined with no blank, which
    // is fine because ParseLocation ignores blanks anyway.
    if (content.starts_with('/')) {
      startQualifier(content, number);
    } else if (m_feature->qualifiers.empty()) {
      m_feature->locationText += content;
    } else {
      continueValue(content);
    }
  }

  // Ends the feature last read (at the end of the table).
  void finish() {
    // With no open feature this does nothing, so calling it again after a section change has no
    // effect.
    if (!m_feature)
      return;
    // The unclosed value is kept as read, and the warning points at the qualifier's line.
    if (m_open) {
      warn(m_qualifierLine,
           "the value of /" + m_feature->qualifiers.back().key + " has no closing quote");
      m_open = false;
    }
    LocationNote note;
    // An uncertain position is only warned about, at the feature's line. An unreadable location
    // drops the whole feature.
    auto location = ParseLocation(m_feature->locationText, &note);
    if (location && !note.message.empty())
      warn(m_featureLine, "feature " + m_feature->key + ": " + note.message);
    if (!location) {
      warn(m_featureLine, "feature " + m_feature->key + " dropped: cannot read its location " +
                              quote(m_feature->locationText));
    } else {
      m_feature->location = std::move(*location);
      m_feature->line = m_featureLine;
      m_record.features.push_back(std::move(*m_feature));
      // Kept index for index with m_record.features, so that checkBounds can report each feature's
      // line.
      m_featureLines.push_back(m_featureLine);
    }
    m_feature.reset();
  }

  // Drops the features that reach past the sequence or cannot stand in it (a range written
  // backwards on a linear sequence, a site between bases that are not neighbours); called
  // once the sequence is read.
  void checkBounds() {
    // Features past the end are counted and reported once, at the first one's line. Other problems
    // are reported per feature. Survivors are moved down in order and the vector is shrunk.
    // m_featureLines is not compacted; checkBounds runs once, just before endRecord resets the
    // table.
    const auto length = static_cast<std::int64_t>(m_record.sequence.size());
    std::size_t kept = 0;
    std::size_t beyond = 0;
    std::int64_t firstLine = 0;
    auto& features = m_record.features;
    for (std::size_t i = 0; i < features.size(); ++i) {
      // Tested before LocationProblem, so a feature past the end is not also reported on its own
      // line.
      if (MaxPosition(features[i].location) > length) {
        if (beyond++ == 0)
          firstLine = m_featureLines[i];
        continue;
      }
      const std::string problem = LocationProblem(features[i].location, length, m_record.topology);
      if (!problem.empty()) {
        warn(m_featureLines[i], "feature " + features[i].key + " dropped: " + problem);
        continue;
      }
      if (kept != i)
        features[kept] = std::move(features[i]);
      ++kept;
    }
    features.resize(kept);
    if (beyond > 0) {
      warn(firstLine, std::to_string(beyond) + (beyond == 1 ? " feature" : " features") +
                          " dropped: beyond the end of the sequence (" + std::to_string(length) +
                          " letters)");
    }
  }

 private:
  void warn(std::int64_t number, std::string message) {
    m_result.warnings.push_back({number, std::move(message)});
  }

  // The key runs up to '=' and is trimmed. With no '=' the qualifier is a bare flag with hasValue
  // false. Unknown keys are warned about and still kept.
  void startQualifier(std::string_view content, std::int64_t number) {
    content.remove_prefix(1);
    const std::size_t eq = content.find('=');
    Qualifier q;
    q.key = std::string(trim(content.substr(0, eq)));
    if (!isKnownQualifier(q.key))
      warn(number, "unknown qualifier /" + q.key + " kept");
    m_qualifierLine = number;
    if (eq == std::string_view::npos) {
      q.hasValue = false;
      m_feature->qualifiers.push_back(std::move(q));
      return;
    }
    std::string_view value = trim(content.substr(eq + 1));
    m_feature->qualifiers.push_back(std::move(q));
    // m_open is set before readQuoted, which clears it when the closing quote is on the same line:
    // /gene="abc" leaves the value abc with nothing open.
    if (value.starts_with('"')) {
      m_feature->qualifiers.back().quoted = true;
      m_open = true;
      value.remove_prefix(1);
      readQuoted(value);
    } else {
      m_feature->qualifiers.back().value = std::string(value);
    }
  }

  void continueValue(std::string_view content) {
    Qualifier& q = m_feature->qualifiers.back();
    // A bare qualifier followed by more text has that text as its value.
    q.hasValue = true;
    // The blank goes in only when both the old value and the new text are non-empty, so a quoted
    // value whose first line ends right after its opening quote does not gain a leading blank.
    if (!joinsWithoutBlank(q.key) && !content.empty() && !q.value.empty())
      q.value += ' ';
    if (m_open) {
      readQuoted(content);
    } else {
      q.value += content;
    }
  }

  // Adds the text of a quoted value up to its closing quote; "" stands for one '"'.
  void readQuoted(std::string_view text) {
    // Example: the text say ""hi"" now" adds: say "hi" now, then closes the value. Any text after
    // the closing quote is ignored.
    std::string& value = m_feature->qualifiers.back().value;
    std::size_t i = 0;
    while (i < text.size()) {
      const std::size_t q = text.find('"', i);
      if (q == std::string_view::npos) {
        value += text.substr(i);
        return;
      }
      value += text.substr(i, q - i);
      if (q + 1 < text.size() && text[q + 1] == '"') {
        value += '"';
        i = q + 2;
        continue;
      }
      m_open = false;
      return;
    }
  }

  ReadResult& m_result;
  Record& m_record;
  std::optional<Feature> m_feature;
  std::int64_t m_featureLine = 0;
  std::int64_t m_qualifierLine = 0;
  bool m_open = false;  // inside a quoted value
  std::vector<std::int64_t> m_featureLines;
};

// The number of bytes up to the next line that starts with `mark` (or the end): an upper
// bound of the letters to come, so a record's sequence is allocated once.
std::size_t bytesUntilLineStarting(std::string_view text, std::size_t from, std::string_view mark) {
  // memchr finds the mark's first byte, then the hit counts only at offset 0 or right after a CR
  // or LF, and only if the whole mark follows. Example: for ">a\nACGT\n>b" from offset 3, the '>'
  // at 8 gives 5.
  std::size_t at = from;
  while (at < text.size()) {
    const void* hit = std::memchr(text.data() + at, mark[0], text.size() - at);
    if (hit == nullptr)
      break;
    const auto pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    if ((pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r') &&
        text.substr(pos).starts_with(mark))
      return pos - from;
    at = pos + 1;
  }
  return text.size() - from;
}

// record points into result.records and is reassigned right after each emplace_back, so a
// reallocation never leaves it pointing at an old element.
void readFasta(std::string_view text, ReadResult& result) {
  LineCursor lines(text);
  std::string_view line;
  Record* record = nullptr;
  std::int64_t recordLine = 0;
  std::string_view firstComment;
  bool commentSeen = false;
  // Reported at the record's header line.
  auto checkEmpty = [&] {
    if (record != nullptr && record->sequence.empty())
      result.warnings.push_back({recordLine, "record " + quote(record->name) + " has no sequence"});
  };
  auto startRecord = [&](std::string_view header) {
    checkEmpty();
    recordLine = lines.number();
    result.records.emplace_back();
    record = &result.records.back();
    record->format = RecordFormat::Fasta;
    const std::string_view name = firstWord(header);
    record->name = std::string(name);
    // firstWord trims first, so the name is cut from the trimmed header, and the remainder is
    // trimmed again.
    record->description = std::string(trim(trim(header).substr(name.size())));
    // Reserves the bytes from after the header line to the next line starting with '>'.
    reserveSequence(record->sequence, bytesUntilLineStarting(text, lines.position(), ">"));
  };
  while (lines.next(line)) {
    if (line.starts_with('>')) {
      startRecord(line.substr(1));
    } else if (line.starts_with(';')) {
      // Only the first ';' line is remembered, to name a headerless record. Every other ';' line
      // is skipped, inside records as well.
      if (!commentSeen) {
        commentSeen = true;
        firstComment = line.substr(1);
      }
    } else {
      // Sequence before any header: blank lines are passed over, and the first other line starts a
      // record named from the first ';' comment, or with an empty name when there was none.
      if (record == nullptr) {
        if (IsBlank(line))
          continue;
        // Sequence under ';' lines alone: the old form of the format, where ';' heads a record.
        startRecord(firstComment);
        // Reserves again from this line's start, because the reservation made in startRecord began
        // after this line, which is itself sequence.
        reserveSequence(record->sequence, bytesUntilLineStarting(text, lines.lineStart(), ">"));
      }
      appendSequence(record->sequence, line);
    }
  }
  checkEmpty();
}

// Header fields of the LOCUS line: name, length, molecule type, topology.
void readLocus(std::string_view line, Record& record, ReadResult& result, std::int64_t number) {
  // Scans from the third word for a unit word, whose preceding word is the length. Only the first
  // match counts, while declaredLength is still negative. Example: "LOCUS ABC1 2686 bp DNA
  // circular" gives length 2686, molecule type DNA and circular topology.
  const std::vector<std::string_view> w = words(line);
  for (std::size_t i = 2; i < w.size(); ++i) {
    if ((w[i] == "bp" || w[i] == "aa" || w[i] == "rc") && record.declaredLength < 0) {
      if (auto length = wholeNumber(w[i - 1])) {
        record.declaredLength = *length;
        if (i + 1 < w.size() && !equalsNoCase(w[i + 1], "linear") &&
            !equalsNoCase(w[i + 1], "circular"))
          record.moleculeType = std::string(w[i + 1]);
      }
    }
    if (equalsNoCase(w[i], "circular"))
      record.topology = Topology::Circular;
  }
  // The second word is the name unless it is a number followed by "bp", as on a LOCUS line with no
  // name.
  if (w.size() > 1 && !(w.size() > 2 && w[2] == "bp" && wholeNumber(w[1])))
    record.name = std::string(w[1]);
  if (record.declaredLength < 0)
    result.warnings.push_back({number, "the LOCUS line gives no length"});
}

// Reads GenBank and EMBL files. m_record points into result.records and is reassigned after each
// emplace_back; only the current record is touched.
class FlatFileReader {
 public:
  FlatFileReader(std::string_view text, ReadResult& result, bool embl)
      : m_text(text), m_result(result), m_embl(embl), m_lines(text) {}

  void run() {
    std::string_view line;
    while (m_lines.next(line)) {
      const std::int64_t number = m_lines.number();
      // A new header line inside an open record closes it at the line before, with a warning.
      if (m_embl ? detail::IsEmblIdLine(line) : detail::IsLocusLine(line)) {
        if (m_record != nullptr) {
          warn(number, "record " + quote(m_record->name) + " has no '//' before the next record");
          endRecord(number - 1);
        }
        startRecord(line, number);
        continue;
      }
      if (m_record == nullptr) {
        if (!IsBlank(line))
          warn(number, "skipped: outside a record " + quote(line));
        continue;
      }
      // Checked before the section is looked at, so "//" also ends the sequence.
      if (line.starts_with("//")) {
        endRecord(number);
        continue;
      }
      if (m_embl) {
        emblLine(line, number);
      } else {
        genBankLine(line, number);
      }
    }
    // The file ended with a record still open; it is closed at the last line read.
    if (m_record != nullptr) {
      warn(m_lines.number(),
           "the file ends inside record " + quote(m_record->name) + " ('//' missing)");
      endRecord(m_lines.number());
    }
  }

 private:
  // A record's sections as reached: Header, then Features, possibly Tail, then Sequence. Lines are
  // routed by the current section.
  enum class Section { Header, Features, Tail, Sequence };

  void warn(std::int64_t number, std::string message) {
    m_result.warnings.push_back({number, std::move(message)});
  }

  // Resets every per-record field and binds a new feature table to the new record. The header line
  // opens headerText.
  void startRecord(std::string_view line, std::int64_t number) {
    m_result.records.emplace_back();
    m_record = &m_result.records.back();
    m_record->format = m_embl ? RecordFormat::Embl : RecordFormat::GenBank;
    m_table.emplace(m_result, *m_record);
    m_section = Section::Header;
    m_keyword = {};
    m_firstLine = number;
    m_sequenceSeen = false;
    if (m_embl) {
      readEmblId(line.substr(5), number);
    } else {
      readLocus(line, *m_record, m_result, number);
    }
    m_record->headerText.append(line);
    m_record->headerText += '\n';
  }

  // finish must come first so the last feature is counted. checkBounds needs the finished
  // sequence's length. The declared length is compared only when a sequence section was met.
  void endRecord(std::int64_t number) {
    m_table->finish();
    Record& r = *m_record;
    if (!m_sequenceSeen)
      warn(number, "record " + quote(r.name) + " has no sequence");
    if (r.declaredLength >= 0 && m_sequenceSeen &&
        r.declaredLength != static_cast<std::int64_t>(r.sequence.size())) {
      warn(m_firstLine, std::string(m_embl ? "the ID line" : "the LOCUS line") + " gives " +
                            std::to_string(r.declaredLength) + ", the sequence has " +
                            std::to_string(r.sequence.size()) + " letters");
    }
    m_table->checkBounds();
    m_table.reset();
    m_record = nullptr;
  }

  void startSequence() {
    m_table->finish();
    m_section = Section::Sequence;
    m_sequenceSeen = true;
    // The declared length, when the bytes to come can hold it: the section's bytes also
    // count the position numbers and blanks, a quarter more than the letters.
    const std::size_t bytes = bytesUntilLineStarting(m_text, m_lines.position(), "//");
    const std::int64_t declared = m_record->declaredLength;
    reserveSequence(m_record->sequence,
                    declared > 0 && static_cast<std::uint64_t>(declared) <= bytes
                        ? static_cast<std::size_t>(declared)
                        : bytes);
  }

  void genBankLine(std::string_view line, std::int64_t number) {
    // From ORIGIN to "//" every line is sequence; keywords are no longer recognised.
    if (m_section == Section::Sequence) {
      appendSequence(m_record->sequence, line);
      return;
    }
    // Keyword lines start in column 0; indented lines are continuations.
    if (!line.empty() && line[0] != ' ' && line[0] != '\t') {
      const std::string_view keyword = firstWord(line);
      if (detail::IsOriginLine(line)) {
        startSequence();
        return;
      }
      if (keyword == "FEATURES") {
        m_section = Section::Features;
        return;
      }
      if (isGenBankTailKeyword(keyword)) {
        m_table->finish();
        m_section = Section::Tail;
        return;
      }
      // An unknown keyword after the header ends the feature table and moves to Tail, so its
      // indented continuation lines are dropped too. The line is not kept.
      if (m_section != Section::Header) {
        m_table->finish();
        m_section = Section::Tail;
        warn(number, "skipped: unknown line " + quote(line));
        return;
      }
      // A view into the file text, remembered so that continuation lines know their keyword.
      m_keyword = keyword;
      const std::string_view rest = trim(line.substr(keyword.size()));
      if (keyword == "DEFINITION") {
        m_record->description = std::string(rest);
      } else if (keyword == "ACCESSION") {
        m_record->accession = std::string(firstWord(rest));
      } else if (keyword == "VERSION") {
        m_record->version = std::string(firstWord(rest));
      } else if (!isKnownGenBankKeyword(keyword)) {
        warn(number, "unknown line kept " + quote(line));
      }
      m_record->headerText.append(line);
      m_record->headerText += '\n';
      return;
    }
    switch (m_section) {
      case Section::Features:
        // 21 is the qualifier column in GenBank.
        m_table->line(line, number, 21);
        return;
      case Section::Header:
        // Continuation lines of DEFINITION join the description with one blank. Those of other
        // keywords go to headerText only.
        if (m_keyword == "DEFINITION" && !IsBlank(line)) {
          m_record->description += ' ';
          m_record->description += trim(line);
        }
        m_record->headerText.append(line);
        m_record->headerText += '\n';
        return;
      default:
        return;  // continuation of a skipped tail line
    }
  }

  void emblLine(std::string_view line, std::int64_t number) {
    if (m_section == Section::Sequence) {
      appendSequence(m_record->sequence, line);
      return;
    }
    // Blank lines are skipped outside the sequence and never reach headerText.
    if (IsBlank(line))
      return;
    const std::string_view code = line.substr(0, 2);
    // Column 5 onward, after the two-letter code and its blanks; empty for a shorter line.
    const std::string_view rest = line.size() > 5 ? trim(line.substr(5)) : std::string_view();
    if (code == "FT") {
      m_section = Section::Features;
      // The "FT" is cut off, so the file's qualifier column 21 becomes 19 within the passed line.
      m_table->line(line.substr(2), number, 19);
      return;
    }
    if (code == "SQ") {
      startSequence();
      return;
    }
    if (code == "FH") {
      m_section = Section::Features;
      return;
    }
    // After the header no line is kept. Known codes such as XX pass silently; unknown ones are
    // warned about.
    if (m_section != Section::Header) {
      if (!isKnownEmblCode(code))
        warn(number, "skipped: unknown line " + quote(line));
      return;
    }
    // Multiple DE lines join with single blanks.
    if (code == "DE") {
      if (!m_record->description.empty())
        m_record->description += ' ';
      m_record->description += rest;
    } else if (code == "AC") {
      // Only the first AC line counts, and from it only the accession before the first ';'.
      if (m_record->accession.empty())
        m_record->accession = std::string(trim(rest.substr(0, rest.find(';'))));
    } else if (code == "SV") {
      m_record->version = std::string(firstWord(rest));
    } else if (!isKnownEmblCode(code)) {
      warn(number, "unknown line kept " + quote(line));
    }
    m_record->headerText.append(line);
    m_record->headerText += '\n';
  }

  // "X56734; SV 1; linear; mRNA; STD; PLN; 1859 BP." or the older
  // "HSFOS      standard; circular DNA; HUM; 1234 BP."
  void readEmblId(std::string_view rest, std::int64_t number) {
    // A trailing ';' still adds an empty last field, because the loop runs while from <= size.
    // fields is never empty, so fields[0] exists.
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    while (from <= rest.size()) {
      const std::size_t semi = rest.find(';', from);
      fields.push_back(
          trim(rest.substr(from, semi == std::string_view::npos ? semi : semi - from)));
      if (semi == std::string_view::npos)
        break;
      from = semi + 1;
    }
    Record& r = *m_record;
    r.name = std::string(firstWord(fields[0]));
    // Example: "X56734; SV 1; linear; mRNA; STD; PLN; 1859 BP." is modern: name X56734, version
    // X56734.1, molecule type mRNA from the fourth field, length 1859.
    const bool modern = fields.size() > 1 && fields[1].starts_with("SV ");
    if (modern) {
      r.version = r.name + "." + std::string(trim(fields[1].substr(3)));
      if (fields.size() > 3)
        r.moleculeType = std::string(fields[3]);
    }
    for (std::size_t i = 1; i < fields.size(); ++i) {
      const std::vector<std::string_view> w = words(fields[i]);
      for (std::size_t k = 0; k < w.size(); ++k) {
        if (equalsNoCase(w[k], "circular"))
          r.topology = Topology::Circular;
        // Older form: the last word of a multi-word second field is the molecule type unless it is
        // a topology, as in "circular DNA", which gives DNA.
        if (!modern && i == 1 && k + 1 == w.size() && !equalsNoCase(w[k], "linear") &&
            !equalsNoCase(w[k], "circular") && w.size() > 1)
          r.moleculeType = std::string(w[k]);
      }
      // A length field is exactly two words, the second beginning with BP or AA: "1234 BP." gives
      // 1234.
      if (w.size() == 2 && (w[1].starts_with("BP") || w[1].starts_with("AA"))) {
        if (auto length = wholeNumber(w[0]))
          r.declaredLength = *length;
      }
    }
    // Handles a one-word second field, such as "DNA", that the multi-word test above skips.
    if (!modern && fields.size() > 1 && r.moleculeType.empty()) {
      const std::vector<std::string_view> w = words(fields[1]);
      if (!w.empty() && !equalsNoCase(w.back(), "circular") && !equalsNoCase(w.back(), "linear"))
        r.moleculeType = std::string(w.back());
    }
    if (r.declaredLength < 0)
      warn(number, "the ID line gives no length");
  }

  std::string_view m_text;
  ReadResult& m_result;
  bool m_embl;
  LineCursor m_lines;
  Record* m_record = nullptr;
  std::optional<FeatureTable> m_table;
  Section m_section = Section::Header;
  std::string_view m_keyword;
  std::int64_t m_firstLine = 0;
  bool m_sequenceSeen = false;
};

}  // namespace

const char* FormatName(RecordFormat format) {
  switch (format) {
    case RecordFormat::Fasta:
      return "FASTA";
    case RecordFormat::GenBank:
      return "GenBank";
    case RecordFormat::Embl:
      return "EMBL";
    case RecordFormat::PlainText:
      break;
  }
  return "plain text";
}

// Only the first non-blank line decides, after any byte-order mark. Text of blank lines alone is
// plain text.
RecordFormat DetectFormat(std::string_view text) {
  LineCursor lines(detail::SkipByteOrderMark(text));
  std::string_view line;
  while (lines.next(line)) {
    if (IsBlank(line))
      continue;
    if (line.starts_with('>') || line.starts_with(';'))
      return RecordFormat::Fasta;
    if (detail::IsLocusLine(line))
      return RecordFormat::GenBank;
    if (detail::IsEmblIdLine(line))
      return RecordFormat::Embl;
    return RecordFormat::PlainText;
  }
  return RecordFormat::PlainText;
}

// The mark is skipped for both detection and reading. Plain text leaves the record list empty.
ReadResult ReadRecords(std::string_view text) {
  ReadResult result;
  result.format = DetectFormat(text);
  text = detail::SkipByteOrderMark(text);
  switch (result.format) {
    case RecordFormat::Fasta:
      readFasta(text, result);
      break;
    case RecordFormat::GenBank:
      FlatFileReader(text, result, false).run();
      break;
    case RecordFormat::Embl:
      FlatFileReader(text, result, true).run();
      break;
    case RecordFormat::PlainText:
      break;
  }
  return result;
}

}  // namespace strandly::records
