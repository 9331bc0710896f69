/*
 * Tests for the records library: parsing and writing feature locations, detecting file formats,
 * keeping only sequence lines, reading GenBank, EMBL and FASTA records with line-numbered
 * warnings, writing them back, and placing features in the joined extraction. Fixture files are
 * read from the STRANDLY_RECORDS_DATA directory. Small helpers look up qualifiers and warnings so
 * each test can check its results and print every warning when a check fails. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "records/record.h"

namespace strandly::records {
namespace {

// Reads in binary mode so line ends such as "\r\n" reach the reader unchanged. An empty result is
// flagged but still returned, so a missing fixture makes later checks in the same test fail too.
std::string ReadFile(const std::string& name) {
  std::ifstream in(std::string(STRANDLY_RECORDS_DATA) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_FALSE(text.str().empty()) << name;
  return text.str();
}

// Returns the first qualifier with the key, in stored order, so a repeated key such as "note"
// yields its earliest value, and nullptr when none matches. Callers dereference the result
// directly, so they expect the key to be present.
const Qualifier* Find(const Feature& feature, const std::string& key) {
  for (const Qualifier& q : feature.qualifiers) {
    if (q.key == key)
      return &q;
  }
  return nullptr;
}

// A warning counts only if both its line number and the message fragment match, so the right text
// on the wrong line is not enough.
bool HasWarning(const ReadResult& r, std::int64_t line, const std::string& part) {
  for (const RecordWarning& w : r.warnings) {
    if (w.line == line && w.message.find(part) != std::string::npos)
      return true;
  }
  return false;
}

// Lists every warning as "line: message" for failure output. An empty string means no warnings,
// which the terminator test checks directly.
std::string Warnings(const ReadResult& r) {
  std::string all;
  for (const RecordWarning& w : r.warnings)
    all += std::to_string(w.line) + ": " + w.message + "\n";
  return all;
}

// --- Locations --------------------------------------------------------------------------

TEST(Location, EveryFormReadsAndWritesBack) {
  struct Case {
    const char* text;
    // Set when writing the location back normalises it, for example by collapsing an uncertain
    // position or removing blanks and line breaks.
    const char* formatted;  // nullptr: the text itself
  };
  const Case cases[] = {
      {"467", nullptr},
      {"340..565", nullptr},
      {"<345..500", nullptr},
      {"<1..>888", nullptr},
      {"<12", nullptr},
      {"102^103", nullptr},
      {"complement(34..126)", nullptr},
      {"join(12..78,134..202)", nullptr},
      {"order(1..5,10..15)", nullptr},
      {"complement(join(2691..4571,4918..5163))", nullptr},
      {"join(complement(4918..5163),complement(2691..4571))", nullptr},
      {"complement(join(9791..13653,1..955))", nullptr},
      {"join(complement(97999..98024),5..9)", nullptr},
      {"3922..2", nullptr},
      {"one-of(1888,1901)..2479", "1888..2479"},
      {"join(1..100,J00194.1:100..202)", nullptr},
      {"complement(X12345.1:1..100)", nullptr},
      {"join(<1..20,\n                     30..>40)", "join(<1..20,30..>40)"},
      {"join( 1..2 , 5..6 )", "join(1..2,5..6)"},
  };
  // Each text must parse and then format to itself or to its normalised form; for example "join(
  // 1..2 , 5..6 )" loses its blanks.
  for (const Case& c : cases) {
    const auto location = ParseLocation(c.text);
    ASSERT_TRUE(location) << c.text;
    EXPECT_EQ(FormatLocation(*location), c.formatted ? c.formatted : c.text);
  }
}

TEST(Location, PartsInTheOrderTheyAreRead) {
  // "<" and ">" set fuzzy flags on the part but leave the numbers as written, 1 and 888.
  auto partial = ParseLocation("<1..>888");
  ASSERT_TRUE(partial);
  ASSERT_EQ(partial->parts.size(), 1u);
  EXPECT_TRUE(partial->parts[0].fuzzyStart && partial->parts[0].fuzzyEnd);
  EXPECT_EQ(partial->parts[0].start, 1);
  EXPECT_EQ(partial->parts[0].end, 888);

  // "^" marks a site between two bases; both neighbours are kept, as start 102 and end 103.
  auto between = ParseLocation("102^103");
  EXPECT_TRUE(between->parts[0].between);
  EXPECT_EQ(between->parts[0].start, 102);
  EXPECT_EQ(between->parts[0].end, 103);

  // complement(join(a,b)) reads b's complement first; both forms give the same parts.
  const auto outside = ParseLocation("complement(join(2691..4571,4918..5163))");
  const auto each = ParseLocation("join(complement(4918..5163),complement(2691..4571))");
  ASSERT_TRUE(outside && each);
  EXPECT_EQ(outside->parts, each->parts);
  // The complement around the join reverses the order of its parts, so the later range 4918..5163
  // comes first and is marked reverse, while the operator stays Join.
  EXPECT_EQ(outside->parts[0].start, 4918);
  EXPECT_TRUE(outside->parts[0].reverse);
  EXPECT_EQ(outside->op, Location::Operator::Join);

  auto nested = ParseLocation("join(complement(5..20),X12345.1:1..100)");
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->parts.size(), 2u);
  EXPECT_TRUE(nested->parts[0].reverse);
  EXPECT_EQ(nested->parts[1].remote, "X12345.1");
  // The largest local position is 20; the remote part's 100 does not count.
  EXPECT_EQ(MaxPosition(*nested), 20);
  EXPECT_EQ(ParseLocation("order(1..5,9..12)")->op, Location::Operator::Order);
}

// At the start of a range one-of gives its first choice, and at the end its last, so
// "100..one-of(200,210)" becomes 100..210. "(102.110)" gives 102 as a start, and a bare "102.110"
// becomes the range 102..110. Each such case leaves a note containing "read as".
TEST(Location, UncertainPositionsReadToTheirOuterBounds) {
  const struct {
    const char* text;
    const char* read;
  } cases[] = {
      {"one-of(1888,1901)..2479", "1888..2479"},
      {"100..one-of(200,210)", "100..210"},
      {"(102.110)..200", "102..200"},
      {"102.110", "102..110"},
  };
  for (const auto& c : cases) {
    LocationNote note;
    const auto location = ParseLocation(c.text, &note);
    ASSERT_TRUE(location) << c.text;
    EXPECT_EQ(FormatLocation(*location), c.read);
    EXPECT_NE(note.message.find("read as"), std::string::npos) << c.text;
  }
}

// Each row: a location, the sequence's topology and length, what the feature reads, its span
// and where the feature list shows it. These are the placements that went wrong on real files.
TEST(Location, ExtractionSpanAndDisplay) {
  std::string seq;  // 13,653 letters: a run of each base, so pieces are easy to tell apart
  // The base changes every 7 letters and cycles A, C, G, T, so k = 0..6 gives 'A' and k = 7..13
  // gives 'C'. Pieces taken from different places are therefore easy to tell apart.
  for (int k = 0; k < 13653; ++k)
    seq += "ACGT"[(k / 7) % 4];
  // Uses 1-based, inclusive positions, as locations do: slice(1, 955) is substr(0, 955).
  const auto slice = [&seq](std::int64_t a, std::int64_t b) {
    return seq.substr(static_cast<std::size_t>(a - 1), static_cast<std::size_t>(b - a + 1));
  };
  const auto rc = [](std::string s) { return core::ReverseComplement(s); };
  const struct {
    const char* text;
    Topology topology;
    std::string bases;
    Span span;
    const char* shown;
  } cases[] = {
      {"complement(join(9791..13653,1..955))",
       Topology::Circular,
       rc(slice(9791, 13653) + slice(1, 955)),
       {9791, 955},
       "complement(join(9,791..13,653,1..955))"},
      {"3922..2", Topology::Circular, slice(3922, 13653) + slice(1, 2), {3922, 2}, "3,922..2"},
      {"complement(238..50)",
       Topology::Circular,
       rc(slice(238, 13653) + slice(1, 50)),
       {238, 50},
       "complement(238..50)"},
      {"complement(join(7999..8024,8562..8793,611..724))",
       Topology::Linear,
       rc(slice(611, 724)) + rc(slice(8562, 8793)) + rc(slice(7999, 8024)),
       {611, 8793},
       "complement(join(7,999..8,024,8,562..8,793,611..724))"},
      {"5933^5934", Topology::Linear, "", {5933, 5934}, "5,933^5,934"},
      {"13653^1", Topology::Circular, "", {13653, 1}, "13,653^1"},
      {"<111..2000", Topology::Linear, slice(111, 2000), {111, 2000}, "<111..2,000"},
      {"order(10..20,30..40)",
       Topology::Linear,
       slice(10, 20) + slice(30, 40),
       {10, 40},
       "order(10..20,30..40)"},
      {"join(1..10,X1.1:5..9)", Topology::Linear, slice(1, 10), {1, 10}, "join(1..10,X1.1:5..9)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto location = ParseLocation(c.text);
    ASSERT_TRUE(location);
    // Every row must be a valid placement for this length and topology before extraction and span
    // are checked.
    EXPECT_EQ(LocationProblem(*location, 13653, c.topology), "");
    EXPECT_EQ(ExtractLocation(*location, seq), c.bases);
    EXPECT_EQ(SpanOf(*location, 13653, c.topology), c.span);
    EXPECT_EQ(DisplayLocation(*location), c.shown);
  }
  const auto origin = *ParseLocation("join(9791..13653,1..955)");
  // Across the origin, 13000 lies in the first part and 1 in the second, while 5000 lies in
  // neither.
  EXPECT_TRUE(Covers(origin, 13000) && Covers(origin, 1) && !Covers(origin, 5000));
  EXPECT_EQ(StrandOf(*ParseLocation("complement(join(1..5,9..12))")), -1);
  // A strand of -1 needs every part reversed; a mix of strands gives 0.
  EXPECT_EQ(StrandOf(*ParseLocation("join(1..5,complement(9..12))")), 0);
}

// Each problem is checked against a sequence of 9609 letters, the length of the pPCP1 fixture.
TEST(Location, PlacesThatCannotStandAreNamed) {
  const struct {
    const char* text;
    Topology topology;
    const char* problem;  // a part of the message
  } cases[] = {
      {"3922..2", Topology::Linear, "3922..2 runs backwards on a linear sequence"},
      {"complement(238..50)", Topology::Linear, "runs backwards"},
      {"315^1", Topology::Linear, "315^1 is not a site between neighbouring bases"},
      {"315^1", Topology::Circular, "not a site between neighbouring bases"},
      {"102^110", Topology::Linear, "102^110 is not a site between neighbouring bases"},
      {"1..9700", Topology::Circular, "beyond the end of the sequence (9609 letters)"},
  };
  for (const auto& c : cases) {
    const auto location = ParseLocation(c.text);
    ASSERT_TRUE(location) << c.text;
    EXPECT_NE(LocationProblem(*location, 9609, c.topology).find(c.problem), std::string::npos)
        << c.text << ": " << LocationProblem(*location, 9609, c.topology);
  }
  // By contrast, 9609^1 joins the last and first bases of a 9609-letter circle, so no problem is
  // reported.
  EXPECT_EQ(LocationProblem(*ParseLocation("9609^1"), 9609, Topology::Circular), "");
}

TEST(Records, FeaturesThatCannotStandAreDroppedWithAWarning) {
  const ReadResult r = ReadRecords(
      "LOCUS       L  20 bp    DNA     linear\nFEATURES             Location/Qualifiers\n"
      "     gene            15..3\n"
      "     gene            12^1\n"
      "     gene            one-of(2,4)..9\n"
      "ORIGIN\n        1 acgtacgtac gtacgtacgt\n//\n"
      "LOCUS       C  20 bp    DNA     circular\nFEATURES             Location/Qualifiers\n"
      "     gene            15..3\n"
      "ORIGIN\n        1 acgtacgtac gtacgtacgt\n//\n");
  ASSERT_EQ(r.records.size(), 2u);
  ASSERT_EQ(r.records[0].features.size(), 1u);
  EXPECT_EQ(FormatLocation(r.records[0].features[0].location), "2..9");
  EXPECT_TRUE(HasWarning(r, 3, "feature gene dropped: 15..3 runs backwards")) << Warnings(r);
  EXPECT_TRUE(HasWarning(r, 4, "12^1 is not a site")) << Warnings(r);
  EXPECT_TRUE(HasWarning(r, 5, "one-of(2,4) read as 2")) << Warnings(r);
  ASSERT_EQ(r.records[1].features.size(), 1u);  // through the origin of a circle
}

TEST(Location, MalformedTextsAreRefused) {
  // Nested past the reader's depth limit.
  std::string deep;
  // Builds 100 nested complements around one range, closed by 100 parentheses.
  for (int i = 0; i < 100; ++i)
    deep += "complement(";
  deep += "1..2" + std::string(100, ')');
  // Each text is refused: empty or zero positions, missing ends, unbalanced parentheses, an
  // unknown operator, a number larger than std::int64_t can hold, a remote part with no name, and
  // nesting that is too deep.
  for (const std::string text :
       {"", "0", "1..", "..5", "join(1..5", "join(1..5,)", "complement(1..5", "1..5)", "a..b",
        "join()", "1^", "<", "1...5", "bond(1,5)", "12345678901234567890", ":1..5", deep.c_str()}) {
    EXPECT_FALSE(ParseLocation(text)) << text;
  }
}

// --- Format and sequence lines ----------------------------------------------------------

TEST(Records, FormatFromTheFirstNonBlankLine) {
  // Blank lines, including ones with only spaces or "\r", are skipped, and so is a UTF-8 byte
  // order mark. A ';' comment line counts as FASTA. "LOCUS" must stand as a whole word, and EMBL
  // needs the spacing of a real ID line. A '>' that is not the first character, or that follows a
  // sequence line, gives plain text.
  const std::pair<std::string, RecordFormat> cases[] = {
      {">x\nACGT\n", RecordFormat::Fasta},
      {"\n  \r\n;comment\nACGT", RecordFormat::Fasta},
      {"\xEF\xBB\xBF>x\nACGT", RecordFormat::Fasta},
      {"LOCUS       X  4 bp\n", RecordFormat::GenBank},
      {"LOCUS\n", RecordFormat::GenBank},
      {"LOCUSTS eat leaves\n", RecordFormat::PlainText},
      {"ID   X; SV 1; linear; DNA; STD; SYN; 4 BP.\n", RecordFormat::Embl},
      {"ID X\n", RecordFormat::PlainText},
      {"ACGT\n>x\n", RecordFormat::PlainText},
      {" >x\n", RecordFormat::PlainText},
      {"", RecordFormat::PlainText},
  };
  for (const auto& [text, format] : cases)
    EXPECT_EQ(DetectFormat(text), format) << text;
}

TEST(Records, SequenceLinesKeepOnlyTheSequenceLines) {
  struct Case {
    std::string text;
    std::string lines;
    std::size_t records;
  };
  // Plain text with no header is kept whole and counts 0 records. For FASTA, headers and ';' lines
  // go and each kept line keeps its own line end ("\r\n" or a lone "\r"). For GenBank and EMBL,
  // only lines between ORIGIN or SQ and the end of the record stay, position numbers included.
  const Case cases[] = {
      {"ACGT\n>not a header here\n", "ACGT\n>not a header here\n", 0},
      {">a x\nACGT\n;c\nGG\n>b\r\nTT\r\n", "ACGT\nGG\nTT\r\n", 2},
      {">a\rAC\rGT\r>b\rTT", "AC\rGT\rTT", 2},
      {";old style\nACGT\n>b\nTT\n", "ACGT\nTT\n", 2},
      {"LOCUS A 4 bp\nDEFINITION ACGT.\nFEATURES\n     gene 1..4\nORIGIN\n"
       "        1 acgt\n//\nLOCUS B 2 bp\nORIGIN\n 1 gg\n//\n",
       "        1 acgt\n 1 gg\n", 2},
      // A record without "//" ends at the next record's first line.
      {"LOCUS A\nORIGIN\n 1 acgt\nLOCUS B\nORIGIN\n 1 tt\n", " 1 acgt\n 1 tt\n", 2},
      {"ID   A; 4 BP.\nDE   ACGT\nSQ   Sequence 4 BP;\n     acgt 4\n//\n", "     acgt 4\n", 1},
      {"\xEF\xBB\xBFLOCUS A\nORIGIN\n 1 ac\n//\n", " 1 ac\n", 1},
  };
  for (const Case& c : cases) {
    // Starts at 99 so the test proves the count is always written, including a count of 0.
    std::size_t records = 99;
    EXPECT_EQ(SequenceLines(c.text, &records), c.lines) << c.text;
    EXPECT_EQ(records, c.records) << c.text;
    std::string inPlace = c.text;
    // The in-place form must give the same lines and return the same record count.
    EXPECT_EQ(KeepSequenceLines(inPlace), c.records);
    EXPECT_EQ(inPlace, c.lines);
  }
}

// The sequence lines extract to exactly the letters of the records read.
TEST(Records, SequenceLinesAgreeWithTheReader) {
  for (const char* name :
       {"two_records.gb", "entry.embl", "comments.fasta", "pPCP1_NC_005816.gb"}) {
    const std::string text = ReadFile(name);
    std::size_t count = 0;
    const std::string lines = SequenceLines(text, &count);
    const ReadResult read = ReadRecords(text);
    std::string joined;
    for (const Record& r : read.records)
      joined += r.sequence;
    // Only the letters are compared, since the kept lines still carry position numbers and blanks.
    EXPECT_EQ(core::ExtractBases(lines), core::ExtractBases(joined)) << name;
    EXPECT_EQ(count, read.records.size()) << name;
  }
}

// --- The reader: small cases -------------------------------------------------------------

TEST(Records, ReaderWarnings) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t records;
    std::vector<std::string> sequences;
    std::vector<std::size_t> features;
    std::vector<std::pair<std::int64_t, std::string>> warnings;
  };
  const std::string head =
      "LOCUS       A   8 bp    DNA     linear\nFEATURES   Location/Qualifiers\n";
  const Case cases[] = {
      {"clean",
       head + "     gene            1..8\n                     /gene=\"x\"\nORIGIN\n"
              "        1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {1},
       {}},
      {"length disagrees",
       head + "ORIGIN\n        1 acgtac\n//\n",
       1,
       {"acgtac"},
       {0},
       {{1, "gives 8, the sequence has 6 letters"}}},
      {"truncated, no //",
       head + "     gene  1..4\nORIGIN\n        1 acgtacgt\n",
       1,
       {"acgtacgt"},
       {1},
       {{5, "'//' missing"}}},
      {"truncated in the features",
       head + "     gene  1..4\n",
       1,
       {""},
       {0},
       {{3, "'//' missing"}, {3, "has no sequence"}, {3, "1 feature dropped"}}},
      {"malformed location drops the feature only",
       head + "     gene  join(1..4\n     CDS  2..7\nORIGIN\n 1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {1},
       {{3, "feature gene dropped"}}},
      {"feature beyond the sequence",
       head + "     gene  1..9\nORIGIN\n 1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {0},
       {{3, "beyond the end"}}},
      {"unknown qualifier kept",
       head + "     gene  1..8\n                     /colour=red\n"
              "ORIGIN\n 1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {1},
       {{4, "unknown qualifier /colour kept"}}},
      {"unknown header line kept",
       "LOCUS A 8 bp\nFLAVOUR     sweet\nORIGIN\n 1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {0},
       {{2, "unknown line kept"}}},
      {"unclosed quote",
       head + "     gene  1..8\n                     /note=\"open\n     CDS  1..3\n"
              "ORIGIN\n 1 acgtacgt\n//\n",
       1,
       {"acgtacgt"},
       {2},
       {{4, "no closing quote"}}},
      {"next record without //",
       head + "ORIGIN\n 1 acgtacgt\n" + head + "ORIGIN\n 1 ac\n//\n",
       2,
       {"acgtacgt", "ac"},
       {0, 0},
       {{5, "no '//' before the next record"}, {5, "has 2 letters"}}},
      {"junk between records",
       head + "ORIGIN\n 1 acgtacgt\n//\nhello\n",
       1,
       {"acgtacgt"},
       {0},
       {{6, "outside a record"}}},
      {"EMBL truncated",
       "ID   E; SV 1; linear; DNA; STD; SYN; 4 BP.\nSQ   Sequence\n     acgt  4\n",
       1,
       {"acgt"},
       {0},
       {{3, "'//' missing"}}},
      {"FASTA empty record", ">a\n>b\nAC\n", 2, {"", "AC"}, {0, 0}, {{1, "has no sequence"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadResult r = ReadRecords(c.text);
    ASSERT_EQ(r.records.size(), c.records);
    for (std::size_t i = 0; i < c.records; ++i) {
      EXPECT_EQ(r.records[i].sequence, c.sequences[i]);
      EXPECT_EQ(r.records[i].features.size(), c.features[i]);
    }
    // The warning count must match exactly, so an unexpected extra warning also fails the case.
    EXPECT_EQ(r.warnings.size(), c.warnings.size()) << Warnings(r);
    for (const auto& [line, part] : c.warnings)
      EXPECT_TRUE(HasWarning(r, line, part)) << line << " " << part << "\n" << Warnings(r);
  }
}

TEST(Records, QualifierValues) {
  // Doubled quotes inside a value stand for one quote. A line inside a quoted value that begins
  // with '/' continues the value rather than starting a new qualifier.
  const std::string text =
      "LOCUS       A   8 bp    DNA     linear\n"
      "FEATURES             Location/Qualifiers\n"
      "     CDS             join(1..3,\n"
      "                     5..8)\n"
      "                     /note=\"say \"\"hi\"\" over\n"
      "                     two lines\"\n"
      "                     /translation=\"MKV\n"
      "                     LLA\"\n"
      "                     /codon_start=1\n"
      "                     /pseudo\n"
      "                     /note=\"\"\n"
      "                     /note=\"/a slash\n"
      "                     /starting a line\"\n"
      "ORIGIN\n        1 acgtacgt\n//\n";
  const ReadResult r = ReadRecords(text);
  ASSERT_EQ(r.records.size(), 1u);
  ASSERT_EQ(r.records[0].features.size(), 1u);
  const Feature& cds = r.records[0].features[0];
  // The location's continuation line is joined with no blank in between.
  EXPECT_EQ(cds.locationText, "join(1..3,5..8)");
  // Fields are key, value, quoted and hasValue. Continued /note lines are joined with a blank, but
  // /translation lines are joined with none (MKV and LLA give MKVLLA). /codon_start has a value
  // without quotes, /pseudo has neither, and /note="" is quoted with an empty value.
  const std::vector<Qualifier> want = {
      {"note", "say \"hi\" over two lines", true, true},
      {"translation", "MKVLLA", true, true},
      {"codon_start", "1", false, true},
      {"pseudo", "", false, false},
      {"note", "", true, true},
      {"note", "/a slash /starting a line", true, true},
  };
  ASSERT_EQ(cds.qualifiers.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(cds.qualifiers[i].key, want[i].key) << i;
    EXPECT_EQ(cds.qualifiers[i].value, want[i].value) << i;
    EXPECT_EQ(cds.qualifiers[i].quoted, want[i].quoted) << i;
    EXPECT_EQ(cds.qualifiers[i].hasValue, want[i].hasValue) << i;
  }
  EXPECT_TRUE(r.warnings.empty()) << Warnings(r);
}

// --- Fixtures ----------------------------------------------------------------------------

TEST(Records, MultiRecordGenBank) {
  const ReadResult r = ReadRecords(ReadFile("two_records.gb"));
  EXPECT_EQ(r.format, RecordFormat::GenBank);
  EXPECT_TRUE(r.warnings.empty()) << Warnings(r);
  ASSERT_EQ(r.records.size(), 2u);
  const Record& a = r.records[0];
  EXPECT_EQ(a.name, "TESTA");
  EXPECT_EQ(a.declaredLength, 130);
  EXPECT_EQ(a.sequence.size(), 130u);
  EXPECT_EQ(a.moleculeType, "DNA");
  EXPECT_EQ(a.topology, Topology::Linear);
  EXPECT_EQ(a.description,
            "Test record A: a spliced gene on the minus strand, described over two lines.");
  EXPECT_EQ(a.accession, "TA000001");
  EXPECT_EQ(a.version, "TA000001.1");
  // headerText keeps the raw lines from LOCUS to the last header line, including their line ends.
  EXPECT_TRUE(a.headerText.starts_with("LOCUS       TESTA"));
  EXPECT_TRUE(a.headerText.ends_with("artificial sequences.\n"));
  ASSERT_EQ(a.features.size(), 6u);
  const Feature& cds = a.features[2];
  EXPECT_EQ(cds.key, "CDS");
  EXPECT_EQ(cds.locationText, "join(complement(100..120),complement(40..60),complement(5..20))");
  EXPECT_EQ(cds.location.parts.size(), 3u);
  EXPECT_EQ(Find(cds, "note")->value,
            "a \"quoted\" word and a value that goes on over several lines of the table");
  // The translation is checked as one unbroken string, so no blank may be left where its lines
  // were joined.
  EXPECT_EQ(Find(cds, "translation")->value, "MKVLAAGIVGLLLAAGCSSEKKEETPAQPAAETQAAPAAEARRAGQS");
  EXPECT_FALSE(Find(cds, "pseudo")->hasValue);
  // Feature 4's location names another entry, so its first part is remote.
  EXPECT_TRUE(a.features[4].location.parts.at(0).isRemote());
  EXPECT_EQ(a.features[5].location.parts.at(0).start, 125);

  const Record& b = r.records[1];
  EXPECT_EQ(b.topology, Topology::Circular);
  EXPECT_EQ(b.sequence.size(), 75u);
  EXPECT_EQ(b.version, "TB000002.3");
  EXPECT_EQ(Find(b.features[1], "label")->value, "inverted");
  EXPECT_FALSE(Find(b.features[1], "label")->quoted);
}

TEST(Records, EmblEntry) {
  const ReadResult r = ReadRecords(ReadFile("entry.embl"));
  EXPECT_EQ(r.format, RecordFormat::Embl);
  EXPECT_TRUE(r.warnings.empty()) << Warnings(r);
  ASSERT_EQ(r.records.size(), 1u);
  const Record& e = r.records[0];
  EXPECT_EQ(e.name, "TE000003");
  EXPECT_EQ(e.version, "TE000003.2");
  EXPECT_EQ(e.accession, "TE000003");
  EXPECT_EQ(e.topology, Topology::Circular);
  // The EMBL molecule type keeps both words, "genomic DNA".
  EXPECT_EQ(e.moleculeType, "genomic DNA");
  EXPECT_EQ(e.declaredLength, 120);
  EXPECT_EQ(e.sequence.size(), 120u);
  EXPECT_EQ(e.description, "Test entry C: a made-up plasmid fragment with a two-line description.");
  ASSERT_EQ(e.features.size(), 2u);
  EXPECT_EQ(FormatLocation(e.features[1].location), "complement(<10..>99)");
  EXPECT_EQ(Find(e.features[1], "note")->value, "quoted \"twice\" and continued");
}

TEST(Records, FastaWithComments) {
  const ReadResult r = ReadRecords(ReadFile("comments.fasta"));
  EXPECT_TRUE(r.warnings.empty()) << Warnings(r);
  ASSERT_EQ(r.records.size(), 3u);
  EXPECT_EQ(r.records[0].name, "seq1");
  EXPECT_EQ(r.records[0].description, "first test sequence");
  EXPECT_EQ(r.records[0].sequence, "ACGTACGTACGGGCCC");
  EXPECT_EQ(r.records[1].name, "seq2");
  EXPECT_EQ(r.records[1].description, "");
  // Letter case is kept as written, so the lowercase "acgt" stays lowercase.
  EXPECT_EQ(r.records[1].sequence, "NNNNacgt");
  EXPECT_EQ(r.records[2].sequence, "TTTT");
}

TEST(Records, RealGenBankFile) {
  const ReadResult r = ReadRecords(ReadFile("pPCP1_NC_005816.gb"));
  EXPECT_TRUE(r.warnings.empty()) << Warnings(r);
  ASSERT_EQ(r.records.size(), 1u);
  const Record& p = r.records[0];
  EXPECT_EQ(p.name, "NC_005816");
  EXPECT_EQ(p.topology, Topology::Circular);
  EXPECT_EQ(p.sequence.size(), 9609u);
  EXPECT_EQ(p.features.size(), 41u);
  core::BaseCounts counts;
  std::string bases = p.sequence;
  core::ExtractInPlace(bases, core::LetterCase::Keep, &counts);
  // The four counts add up to 9609 (2792 + 2250 + 2099 + 2468), with no other letters.
  EXPECT_EQ(core::CompositionSummary(counts), "9609 bases (A:2792 C:2250 G:2099 T:2468 X:0)");
}

// --- Writers and round trips -------------------------------------------------------------

void ExpectSameRecords(const Record& a, const Record& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.sequence, b.sequence);
  EXPECT_EQ(a.topology, b.topology);
  EXPECT_EQ(a.accession, b.accession);
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.description, b.description);
  ASSERT_EQ(a.features.size(), b.features.size());
  for (std::size_t f = 0; f < a.features.size(); ++f) {
    const Feature& x = a.features[f];
    const Feature& y = b.features[f];
    EXPECT_EQ(x.key, y.key);
    EXPECT_EQ(x.location, y.location) << x.locationText;
    ASSERT_EQ(x.qualifiers.size(), y.qualifiers.size()) << x.key;
    for (std::size_t q = 0; q < x.qualifiers.size(); ++q) {
      EXPECT_EQ(x.qualifiers[q].key, y.qualifiers[q].key);
      EXPECT_EQ(x.qualifiers[q].value, y.qualifiers[q].value);
      EXPECT_EQ(x.qualifiers[q].quoted, y.qualifiers[q].quoted);
      EXPECT_EQ(x.qualifiers[q].hasValue, y.qualifiers[q].hasValue);
    }
  }
}

TEST(Records, GenBankRoundTrip) {
  // The EMBL fixture is also written as GenBank, so fields read from EMBL must survive in the
  // other format.
  for (const char* name : {"pPCP1_NC_005816.gb", "two_records.gb", "entry.embl"}) {
    SCOPED_TRACE(name);
    const ReadResult first = ReadRecords(ReadFile(name));
    std::string written;
    for (const Record& r : first.records)
      written += WriteGenBank(r, r.sequence);
    const ReadResult second = ReadRecords(written);
    EXPECT_TRUE(second.warnings.empty()) << Warnings(second);
    ASSERT_EQ(second.records.size(), first.records.size());
    for (std::size_t i = 0; i < first.records.size(); ++i)
      ExpectSameRecords(first.records[i], second.records[i]);
    // Written again, the text does not change.
    std::string again;
    for (const Record& r : second.records)
      again += WriteGenBank(r, r.sequence);
    // A second write of the re-read records must match the first write exactly, so after one pass
    // the output no longer changes.
    EXPECT_EQ(again, written);
  }
}

// Values with blanks, quotes and slashes where the writer must break lines.
TEST(Records, LongQualifierValuesRoundTrip) {
  Record record;
  record.format = RecordFormat::GenBank;
  record.name = "LONG";
  record.accession = "LONG";
  record.description = "Values that need breaking.";
  record.sequence = std::string(200, 'a');
  Feature feature;
  feature.key = "misc_feature";
  // The location is too long for one line, so the writer must wrap it and the reader must join it
  // again.
  feature.locationText =
      "join(1..10,20..30,40..50,60..70,80..90,100..110,120..130,140..150,160..170)";
  feature.location = *ParseLocation(feature.locationText);
  // 150 letters with no blank force a break inside a word. The second value mixes quotes, slashes,
  // a slash at the start of a word and a double blank. The third begins and ends with quote
  // characters next to doubled quotes.
  const std::string values[] = {
      std::string(150, 'x'),
      "words and \"quoted words\" / slashes /here and  two blanks " + std::string(70, 'y') + " end",
      "\"" + std::string(57, 'q') + "\"\" \"",
  };
  for (const std::string& v : values)
    feature.qualifiers.push_back({"note", v, true, true});
  feature.qualifiers.push_back(
      {"translation", std::string(100, 'M') + "\"" + std::string(60, 'K'), true, true});
  record.features.push_back(feature);
  const ReadResult back = ReadRecords(WriteGenBank(record, record.sequence));
  ASSERT_EQ(back.records.size(), 1u);
  ExpectSameRecords(record, back.records[0]);
}

TEST(Records, FastaWriter) {
  // Lines are 70 letters by default, so 141 letters take lines of 70, 70 and 1.
  EXPECT_EQ(WriteFasta("x", "a test", std::string(141, 'A')),
            ">x a test\n" + std::string(70, 'A') + "\n" + std::string(70, 'A') + "\nA\n");
  // An empty sequence writes only the header line, and an empty description adds no blank after
  // the name.
  EXPECT_EQ(WriteFasta("x", "", ""), ">x\n");
  EXPECT_EQ(WriteFasta("x", "", "ACGT", 2), ">x\nAC\nGT\n");
  // On reading back, the first word after '>' is the name and the rest of the line is the
  // description.
  const ReadResult back = ReadRecords(WriteFasta("n", "d e", "ACGTN"));
  EXPECT_EQ(back.records[0].name, "n");
  EXPECT_EQ(back.records[0].description, "d e");
  EXPECT_EQ(back.records[0].sequence, "ACGTN");
}

// --- Features in the extracted sequence --------------------------------------------------

TEST(Records, FeaturesPlacedInTheJoinedExtraction) {
  const ReadResult r = ReadRecords(ReadFile("two_records.gb"));
  const std::vector<PlacedFeature> placed = PlaceFeatures(r.records);
  // Record A's 6 features are followed by record B's 2, and each entry keeps the index of its
  // record and feature.
  ASSERT_EQ(placed.size(), 8u);
  EXPECT_EQ(placed[2].record, 0u);
  EXPECT_EQ(FormatLocation(placed[2].location),
            "join(complement(100..120),complement(40..60),complement(5..20))");
  EXPECT_EQ(FormatLocation(placed[4].location), "X12345.1:1..100");  // remote: as written
  EXPECT_EQ(placed[6].record, 1u);
  EXPECT_EQ(placed[6].feature, 0u);
  // Record B's positions come after record A's letters in the joined extraction.
  EXPECT_EQ(FormatLocation(placed[6].location), "join(200..205,131..134)");

  // Letters that extraction drops ('x', '*') move the later positions.
  const ReadResult gaps = ReadRecords(
      "LOCUS A 10 bp\nFEATURES\n     gene  3..6\n     gene  1^2\n     gene 2..3\nORIGIN\n"
      " 1 axx*cgtacg\n//\n");
  ASSERT_EQ(gaps.records[0].features.size(), 3u);
  EXPECT_EQ(ExtractedLength(gaps.records[0]), 7);
  const auto moved = PlaceFeatures(gaps.records);
  EXPECT_EQ(FormatLocation(moved[0].location), "2..3");  // x x * c g: keeps c g
  // The site between letters 1 and 2 keeps its place, since the dropped letters come after it.
  EXPECT_EQ(FormatLocation(moved[1].location), "1^2");
  EXPECT_EQ(FormatLocation(moved[2].location), "2");  // keeps no letter: one position
}

TEST(Records, LaterRecordsPlacedAfterTheLettersKeptOfEarlierOnes) {
  // Record A holds 10 letters of which extraction keeps 7; record B's features move by 7,
  // not by A's 10 written letters.
  const ReadResult r = ReadRecords(
      "LOCUS A 10 bp\nORIGIN\n 1 axx*cgtacg\n//\n"
      "LOCUS B 8 bp\nFEATURES\n     gene  2..4\n     gene  complement(6..8)\nORIGIN\n"
      " 1 acgtacgt\n//\n");
  ASSERT_EQ(r.records.size(), 2u);
  const auto placed = PlaceFeatures(r.records);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].record, 1u);
  // Record B's 2..4 moves by 7 and becomes 9..11; its 6..8 becomes 13..15 and stays a complement.
  EXPECT_EQ(FormatLocation(placed[0].location), "9..11");
  EXPECT_EQ(FormatLocation(placed[1].location), "complement(13..15)");
}

TEST(Records, RecordTerminatorWithTrailingBlanksOrCrLf) {
  // "//" ends a record whatever blank or line end follows it: the sequence is whole and
  // nothing is warned about.
  for (const char* end : {"//\n", "// \n", "//\t\n", "//\r\n", "// \r\n"}) {
    // The whole text uses "\r\n" when the terminator does, so no line mixes line-end styles.
    const std::string eol = std::string(end).find('\r') != std::string::npos ? "\r\n" : "\n";
    const std::string text = "LOCUS A 8 bp" + eol + "ORIGIN" + eol + " 1 acgtacgt" + eol + end +
                             "LOCUS B 4 bp" + eol + "ORIGIN" + eol + " 1 ttgg" + eol + "//" + eol;
    const ReadResult r = ReadRecords(text);
    SCOPED_TRACE(::testing::PrintToString(std::string(end)));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].sequence, "acgtacgt");
    EXPECT_EQ(r.records[1].sequence, "ttgg");
    EXPECT_EQ(Warnings(r), "");
  }
  // The last "//" of a file needs no line end.
  const ReadResult last = ReadRecords("LOCUS A 4 bp\nORIGIN\n 1 acgt\n//");
  ASSERT_EQ(last.records.size(), 1u);
  EXPECT_EQ(last.records[0].sequence, "acgt");
  EXPECT_EQ(Warnings(last), "");
}

}  // namespace
}  // namespace strandly::records
