#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "records/feature_edit.h"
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

Record OnlyRecord(const std::string& text) {
  ReadResult read = ReadRecords(text);
  EXPECT_EQ(read.records.size(), 1u) << text;
  return read.records.empty() ? Record{} : std::move(read.records[0]);
}

// The standard columns of a LOCUS line of 79 characters: length ending in column 40, "bp"
// at 42-43, strand type 45-47, molecule type from 48, topology 56-63, division 65-67, date
// 69-79.
void ExpectStandardColumns(const std::string& line) {
  ASSERT_EQ(line.size(), 79u) << line;
  EXPECT_NE(line[39], ' ') << line;
  EXPECT_EQ(line.substr(40, 4), " bp ") << line;
  const std::string strand = line.substr(44, 3);
  EXPECT_TRUE(strand == "   " || strand == "ss-" || strand == "ds-" || strand == "ms-") << line;
  EXPECT_NE(line[47], ' ') << line;
  EXPECT_EQ(line[54], ' ') << line;
  EXPECT_TRUE(line.substr(55, 9) == "linear   " || line.substr(55, 9) == "circular ") << line;
  EXPECT_EQ(line[67], ' ') << line;
  EXPECT_EQ(line[70], '-') << line;
  EXPECT_EQ(line[74], '-') << line;
}

// The LOCUS line is written again when the length or the topology changed; it keeps the
// name, strand and molecule type, division and date of the line read, and gives a record
// without them (or one from FASTA or EMBL) a division and the date it is written on.
TEST(Writers, LocusLineColumns) {
  const std::string tiny =
      "LOCUS       pTiny                     12 bp    DNA     circular SYN 01-JAN-2020\n"
      "ORIGIN\n        1 gaattcggat cc\n//\n";
  struct Row {
    const char* what;
    std::string file;
    std::size_t length;
    Topology topology;
    const char* locus;
    bool standard;
  } rows[] = {
      {"length changed", tiny, 9, Topology::Circular,
       "LOCUS       pTiny                      9 bp    DNA     circular SYN 01-JAN-2020", true},
      {"topology changed", tiny, 12, Topology::Linear,
       "LOCUS       pTiny                     12 bp    DNA     linear   SYN 01-JAN-2020", true},
      {"unchanged: kept as written",
       "LOCUS       pTiny 12 bp DNA circular SYN 01-JAN-2020\nORIGIN\n 1 gaattcggatcc\n//\n", 12,
       Topology::Circular, "LOCUS       pTiny 12 bp DNA circular SYN 01-JAN-2020", false},
      {"strand type",
       "LOCUS       AB000001                 12 bp ss-RNA     linear   VRL 05-MAY-1999\n"
       "ORIGIN\n 1 gaattcggatcc\n//\n",
       1000, Topology::Linear,
       "LOCUS       AB000001                1000 bp ss-RNA     linear   VRL 05-MAY-1999", true},
      {"no molecule, division or date", "LOCUS       A 12 bp\nORIGIN\n 1 gaattcggatcc\n//\n", 10,
       Topology::Circular,
       "LOCUS       A                         10 bp    DNA     circular UNA 01-FEB-2024", true},
      {"long name that still fits",
       "LOCUS       ABCDEFGHIJKLMNOPQRSTUVWXY 12 bp DNA linear\nORIGIN\n 1 gaattcggatcc\n//\n", 99,
       Topology::Linear,
       "LOCUS       ABCDEFGHIJKLMNOPQRSTUVWXY 99 bp    DNA     linear   UNA 01-FEB-2024", true},
      // Too long for its columns: the rest moves right, one blank after the name.
      {"name longer than its columns",
       "LOCUS       plasmid_with_a_very_long_name1 12 bp DNA linear PLN 03-MAR-2003\n"
       "ORIGIN\n 1 gaattcggatcc\n//\n",
       120, Topology::Linear,
       "LOCUS       plasmid_with_a_very_long_name1 120 bp    DNA     linear   PLN 03-MAR-2003",
       false},
      {"FASTA record", ">pX a plasmid\nGAATTCGGATCC\n", 12, Topology::Linear,
       "LOCUS       pX                        12 bp    DNA     linear   UNA 01-FEB-2024", true},
      {"EMBL human entry",
       "ID   X1; SV 1; linear; mRNA; STD; HUM; 12 BP.\nXX\nSQ   Sequence 12 BP;\n"
       "     gaattcggat cc         12\n//\n",
       12, Topology::Linear,
       "LOCUS       X1                        12 bp    mRNA    linear   PRI 01-FEB-2024", true},
      {"EMBL data class before the taxonomy",
       "ID   X2; SV 1; circular; genomic DNA; HTG; MAM; 12 BP.\nXX\nSQ   Sequence 12 BP;\n"
       "     gaattcggat cc         12\n//\n",
       12, Topology::Circular,
       "LOCUS       X2                        12 bp    DNA     circular HTG 01-FEB-2024", true},
      {"EMBL division without a GenBank one",
       "ID   X3 standard; DNA; TGN; 12 BP.\nXX\nSQ   Sequence 12 BP;\n"
       "     gaattcggat cc         12\n//\n",
       12, Topology::Linear,
       "LOCUS       X3                        12 bp    DNA     linear   SYN 01-FEB-2024", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Record record = OnlyRecord(row.file);
    record.topology = row.topology;
    const std::string written = WriteGenBank(record, std::string(row.length, 'a'), "01-FEB-2024");
    const std::string locus = written.substr(0, written.find('\n'));
    EXPECT_EQ(locus, row.locus);
    if (row.standard)
      ExpectStandardColumns(locus);
    const Record back = OnlyRecord(written);
    EXPECT_EQ(back.declaredLength, static_cast<std::int64_t>(row.length));
    EXPECT_EQ(back.topology, row.topology);
  }
}

// An edit that changes the length keeps every header line but the LOCUS line, and the
// features the caller passes.
TEST(Writers, HeaderAndFeaturesKeptAfterTheLengthChanged) {
  const std::string text = ReadFile("pPCP1_NC_005816.gb");
  Record record = OnlyRecord(text);
  const std::string shorter = record.sequence.substr(0, 9000);
  const std::string written = WriteGenBank(record, shorter);
  EXPECT_TRUE(written.starts_with(
      "LOCUS       NC_005816               9000 bp    DNA     circular BCT 21-JUL-2008\n"));
  const std::size_t headerEnd = text.find("FEATURES ");
  EXPECT_EQ(written.substr(80, headerEnd - 80), text.substr(80, headerEnd - 80));
  EXPECT_EQ(written.substr(headerEnd, text.find("ORIGIN") - headerEnd),
            text.substr(headerEnd, text.find("ORIGIN") - headerEnd));
  std::string last = "     8941";
  for (std::size_t g = 8940; g < 9000; g += 10)
    last += " " + shorter.substr(g, 10);
  EXPECT_TRUE(written.ends_with(last + "\n//\n")) << written.substr(written.size() - 200);
}

// Locations are written as read while they still say where the feature is, else in the
// table's own syntax; long ones are broken after a comma.
TEST(Writers, LocationTextAsReadWhileItHolds) {
  Record record = OnlyRecord(
      "LOCUS       A 40 bp DNA linear\nFEATURES             Location/Qualifiers\n"
      "     gene            join( 1..5, 8..10 )\n"
      "     CDS             complement(join(12..13,15..16))\n"
      "ORIGIN\n 1 " +
      std::string(40, 'a') + "\n//\n");
  ASSERT_EQ(record.features.size(), 2u);
  std::string written = WriteGenBank(record, std::string(40, 'a'));
  EXPECT_NE(written.find("     gene            join( 1..5, 8..10 )\n"), std::string::npos);
  EXPECT_NE(written.find("     CDS             complement(join(12..13,15..16))\n"),
            std::string::npos);
  // Moved by one: the text no longer holds.
  record.features[0].location = *ParseLocation("join(2..6,9..11)");
  std::string many;
  for (int k = 1; k < 40; k += 2)
    many += (many.empty() ? "" : ",") + std::to_string(k);
  record.features[1].location = *ParseLocation("order(" + many + ")");
  written = WriteGenBank(record, std::string(41, 'a'));
  EXPECT_NE(written.find("     gene            join(2..6,9..11)\n"), std::string::npos);
  EXPECT_NE(written.find(
                "     CDS             order(1,3,5,7,9,11,13,15,17,19,21,23,25,27,29,31,33,35,37,\n"
                "                     39)\n"),
            std::string::npos)
      << written;
}

// The EMBL layout: ID line, header, feature table with FT lines to column 80, SQ line with
// its counts, 60 letters a line with the position ending in column 80.
TEST(Writers, EmblLayout) {
  Record record = OnlyRecord(">pS a made-up plasmid\n" + std::string(55, 'a') +
                             std::string(10, 'c') + "gtnn\n");
  record.topology = Topology::Circular;
  Feature feature;
  feature.key = "misc_feature";
  feature.location = *ParseLocation("complement(3..60)");
  feature.qualifiers.push_back(
      {"note", std::string(30, 'x') + " " + std::string(40, 'y'), true, true});
  feature.qualifiers.push_back({"translation", std::string(80, 'M'), true, true});
  record.features.push_back(feature);
  const std::string sequence = record.sequence;
  EXPECT_EQ(WriteEmbl(record, sequence),
            "ID   pS; SV 1; circular; unassigned DNA; STD; UNC; 69 BP.\n"
            "XX\n"
            "AC   pS;\n"
            "XX\n"
            "DE   a made-up plasmid\n"
            "XX\n"
            "FH   Key             Location/Qualifiers\n"
            "FH\n"
            "FT   misc_feature    complement(3..60)\n"
            "FT                   /note=\"" +
                std::string(30, 'x') +
                "\n"
                "FT                   " +
                std::string(40, 'y') +
                "\"\n"
                "FT                   /translation=\"" +
                std::string(45, 'M') +
                "\n"
                "FT                   " +
                std::string(35, 'M') +
                "\"\n"
                "XX\n"
                "SQ   Sequence 69 BP; 55 A; 10 C; 1 G; 1 T; 2 other;\n"
                "     aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa aaaaaccccc        60\n"
                "     cccccgtnn" +
                std::string(64, ' ') +
                "69\n"
                "//\n");
  // A sequence value that fills the last column exactly gets its closing quote on a line of
  // its own, as the databases write it, and reads back the same.
  record.features[0].qualifiers = {{"translation", std::string(45 + 59, 'K'), true, true}};
  const std::string written = WriteEmbl(record, sequence);
  EXPECT_NE(
      written.find("FT                   " + std::string(59, 'K') + "\nFT                   \"\n"),
      std::string::npos)
      << written;
  EXPECT_EQ(OnlyRecord(written).features[0].qualifiers[0].value, std::string(104, 'K'));
}

void ExpectSameFeatures(const Record& a, const Record& b) {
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
    }
  }
}

// GenBank to EMBL and back, and EMBL to GenBank and back: the features, the letters and
// what both headers say (name, accession, version, description, topology) stay.
TEST(Writers, RoundTripsBetweenGenBankAndEmbl) {
  for (const char* name :
       {"pPCP1_NC_005816.gb", "AE017046.embl", "TRBG361.embl", "entry.embl", "two_records.gb"}) {
    SCOPED_TRACE(name);
    const Record original = ReadRecords(ReadFile(name)).records.at(0);
    const bool embl = original.format == RecordFormat::Embl;
    const std::string other =
        embl ? WriteGenBank(original, original.sequence) : WriteEmbl(original, original.sequence);
    const ReadResult converted = ReadRecords(other);
    EXPECT_TRUE(converted.warnings.empty()) << Warnings(converted) << other;
    ASSERT_EQ(converted.records.size(), 1u);
    const Record& middle = converted.records[0];
    const std::string back =
        embl ? WriteEmbl(middle, middle.sequence) : WriteGenBank(middle, middle.sequence);
    const ReadResult again = ReadRecords(back);
    EXPECT_TRUE(again.warnings.empty()) << Warnings(again) << back;
    for (const Record* r : {&middle, &again.records.at(0)}) {
      EXPECT_EQ(r->sequence, original.sequence);
      EXPECT_EQ(r->topology, original.topology);
      EXPECT_EQ(r->accession, original.accession);
      EXPECT_EQ(r->version, original.version);
      EXPECT_EQ(r->description, original.description);
      ExpectSameFeatures(original, *r);
    }
  }
}

// What the other format's header can say is carried over: accessions, keywords, organism
// and lineage, and the division where the other format has one.
TEST(Writers, HeaderLinesCarriedOver) {
  const Record gb = OnlyRecord(ReadFile("pPCP1_NC_005816.gb"));
  const std::string embl = WriteEmbl(gb, gb.sequence);
  EXPECT_TRUE(
      embl.starts_with("ID   NC_005816; SV 1; circular; genomic DNA; STD; PRO; 9609 BP.\n"
                       "XX\n"
                       "AC   NC_005816;\n"
                       "XX\n"
                       "DE   Yersinia pestis biovar Microtus str. 91001 plasmid pPCP1, complete\n"
                       "DE   sequence.\n"
                       "XX\n"
                       "KW   .\n"
                       "XX\n"
                       "OS   Yersinia pestis biovar Microtus str. 91001\n"
                       "OC   Bacteria; Proteobacteria; Gammaproteobacteria; Enterobacteriales;\n"
                       "OC   Enterobacteriaceae; Yersinia.\n"
                       "XX\n"
                       "FH   Key             Location/Qualifiers\n"))
      << embl.substr(0, 800);
  const Record em = OnlyRecord(ReadFile("TRBG361.embl"));
  const std::string genBank = WriteGenBank(em, em.sequence, "01-FEB-2024");
  EXPECT_TRUE(genBank.starts_with(
      "LOCUS       X56734                  1859 bp    mRNA    linear   PLN 01-FEB-2024\n"
      "DEFINITION  Trifolium repens mRNA for non-cyanogenic beta-glucosidase\n"
      "ACCESSION   X56734 S46826\n"
      "VERSION     X56734.1\n"
      "KEYWORDS    beta-glucosidase.\n"
      "SOURCE      Trifolium repens (white clover)\n"
      "  ORGANISM  Trifolium repens (white clover)\n"
      "            Eukaryota; Viridiplantae; Streptophyta; Embryophyta; Tracheophyta;\n"
      "            Spermatophyta; Magnoliophyta; eudicotyledons; core eudicotyledons;\n"
      "            rosids; eurosids I; Fabales; Fabaceae; Papilionoideae; Trifolieae;\n"
      "            Trifolium.\n"
      "FEATURES             Location/Qualifiers\n"))
      << genBank.substr(0, 1000);
}

// A record edited (bases in, out, turned around, a new origin), written and read again: the
// features come back where the edits left them, reading the same bases, in both formats.
TEST(Writers, EditedRecordReadsBackWithItsFeatures) {
  std::vector<Record> records = ReadRecords(ReadFile("pPCP1_NC_005816.gb")).records;
  ASSERT_EQ(records.size(), 1u);
  std::vector<PlacedFeature> placed = PlaceFeatures(records);
  std::string sequence = records[0].sequence;
  const Topology topology = records[0].topology;
  auto apply = [&](const SequenceChange& change, const std::string& inserted) {
    const auto before = static_cast<std::int64_t>(sequence.size());
    const auto at = static_cast<std::size_t>(change.at);
    const auto count = static_cast<std::size_t>(change.removed);
    if (change.kind == SequenceChange::Kind::Replace)
      sequence.replace(at, count, inserted);
    else if (change.kind == SequenceChange::Kind::ReverseComplement)
      sequence.replace(at, count, core::ReverseComplement(sequence.substr(at, count)));
    else
      std::rotate(sequence.begin(), sequence.begin() + change.at, sequence.end());
    ApplyChange(placed, change, before, topology);
  };
  apply(SequenceChange::replace(1000, 0, 6), "gaattc");      // inside the first CDS
  apply(SequenceChange::replace(3000, 250, 0), "");          // cuts features back
  apply(SequenceChange::reverseComplement(4000, 1500), "");  // turns some around
  apply(SequenceChange::replace(7000, 10, 3), "ggg");        // a substitution that shrinks
  apply(SequenceChange::setOrigin(6000), "");                // joins through the origin
  Record edited = records[0];
  edited.features = FeaturesToWrite(records, placed);
  ASSERT_FALSE(edited.features.empty());
  // The edits did move the features: the table holds new location texts.
  EXPECT_TRUE(std::any_of(edited.features.begin(), edited.features.end(), [](const Feature& f) {
    return f.locationText.find("join(") != std::string::npos;
  }));
  for (RecordFormat format : {RecordFormat::GenBank, RecordFormat::Embl}) {
    SCOPED_TRACE(FormatName(format));
    const std::string written = format == RecordFormat::GenBank
                                    ? WriteGenBank(edited, sequence, "01-FEB-2024")
                                    : WriteEmbl(edited, sequence);
    const ReadResult back = ReadRecords(written);
    EXPECT_TRUE(back.warnings.empty()) << Warnings(back);
    ASSERT_EQ(back.records.size(), 1u);
    const Record& r = back.records[0];
    EXPECT_EQ(r.sequence, sequence);
    EXPECT_EQ(r.declaredLength, static_cast<std::int64_t>(sequence.size()));
    ExpectSameFeatures(edited, r);
    for (std::size_t f = 0; f < r.features.size() && f < edited.features.size(); ++f) {
      EXPECT_EQ(ExtractLocation(r.features[f].location, r.sequence),
                ExtractLocation(edited.features[f].location, sequence))
          << r.features[f].locationText;
    }
  }
}

}  // namespace
}  // namespace strandly::records
