#include "document/save_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace strandly::document {
namespace {

// A document over a string, as the main window keeps it over its DNA box.
struct Doc {
  std::string text;
  SequenceDocument document;
  Doc() {
    document.setTextSource([this] { return std::string_view(text); });
  }
  void open(const std::string& path, const std::string& fileText) {
    text = fileText;
    document.opened(path, TextEncoding::Latin1, 0, records::ReadRecords(fileText));
  }
  void extract(const std::string& bases) {
    text = bases;
    document.extracted(std::to_string(bases.size()) + " bases", 1);
  }
};

const char* const kCircularRecord =
    "LOCUS       pTiny                     12 bp    DNA     circular SYN 01-JAN-2020\n"
    "DEFINITION  a tiny plasmid.\n"
    "FEATURES             Location/Qualifiers\n"
    "     misc_feature    join(10..12,1..2)\n"
    "                     /label=\"across\"\n"
    "ORIGIN\n"
    "        1 gaattcggat cc\n"
    "//\n";

std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// The LOCUS line carries the document's topology, whether the header is kept or written
// afresh (plain text, FASTA); a kept header's LOCUS line keeps its division and date.
TEST(SavePolicy, GenBankLocusCarriesTheTopology) {
  struct Case {
    const char* what;
    bool fromRecord;
    const char* bases;
    Topology topology;
    const char* locus;  // a fresh line: up to its division, the date being today's
  };
  const Case cases[] = {
      {"record kept, circular", true, "GAATTCGGATCC", Topology::Circular,
       "LOCUS       pTiny                     12 bp    DNA     circular SYN 01-JAN-2020"},
      {"record kept, made linear", true, "GAATTCGGATCC", Topology::Linear,
       "LOCUS       pTiny                     12 bp    DNA     linear   SYN 01-JAN-2020"},
      {"record, length changed", true, "GAATTCGGA", Topology::Circular,
       "LOCUS       pTiny                      9 bp    DNA     circular SYN 01-JAN-2020"},
      {"plain text ticked circular", false, "GAATTCGGATCC", Topology::Circular,
       "LOCUS       seq                       12 bp    DNA     circular UNA "},
      {"plain text linear", false, "GAATTCGGATCC", Topology::Linear,
       "LOCUS       seq                       12 bp    DNA     linear   UNA "},
  };
  for (const Case& c : cases) {
    Doc d;
    if (c.fromRecord)
      d.open("/tmp/pTiny.gb", kCircularRecord);
    else
      d.open("/tmp/seq.txt", "gaattcggatcc\n");
    d.extract(c.bases);
    d.document.setTopology(c.topology);
    const SaveBytes saved = MakeSaveBytes(d.document, records::RecordFormat::GenBank);
    EXPECT_TRUE(FirstLine(saved.bytes).starts_with(c.locus)) << c.what << "\n"
                                                             << FirstLine(saved.bytes);
    EXPECT_EQ(FirstLine(saved.bytes).size(), 79u) << c.what;
    // What was written reads back with the same topology.
    const records::ReadResult back = records::ReadRecords(saved.bytes);
    ASSERT_EQ(back.records.size(), 1u) << c.what;
    EXPECT_EQ(back.records[0].topology, c.topology) << c.what;
  }
}

// Features are written while they hold for the page: on the extracted letters, or on the
// file as read. When they no longer do, the header stays and the features are dropped.
TEST(SavePolicy, FeaturesKeptWhileTheyHold) {
  for (records::RecordFormat format :
       {records::RecordFormat::GenBank, records::RecordFormat::Embl}) {
    Doc d;
    d.open("/tmp/pTiny.gb", kCircularRecord);
    SaveBytes saved = MakeSaveBytes(d.document, format);
    EXPECT_FALSE(saved.featuresDropped);
    EXPECT_NE(saved.bytes.find("join(10..12,1..2)"), std::string::npos) << saved.bytes;
    d.extract("GAATTCGGATCC");
    saved = MakeSaveBytes(d.document, format);
    EXPECT_FALSE(saved.featuresDropped);
    EXPECT_NE(saved.bytes.find("join(10..12,1..2)"), std::string::npos) << saved.bytes;
    EXPECT_NE(saved.bytes.find("a tiny plasmid."), std::string::npos) << saved.bytes;
    d.extract("GAATTCGGATC");
    saved = MakeSaveBytes(d.document, format);
    EXPECT_TRUE(saved.featuresDropped);
    EXPECT_EQ(saved.bytes.find("join("), std::string::npos) << saved.bytes;
    EXPECT_NE(saved.bytes.find("a tiny plasmid."), std::string::npos) << saved.bytes;
  }
}

TEST(SavePolicy, NamesAndPlainText) {
  Doc d;
  d.open("/data/my seq.v2.txt", "acgt 12\n");
  EXPECT_EQ(MakeSaveBytes(d.document, records::RecordFormat::Fasta).bytes, ">my_seq.v2\nacgt\n");
  EXPECT_EQ(MakeSaveBytes(d.document, records::RecordFormat::PlainText).bytes, "acgt 12\r\n");
  Doc untitled;
  untitled.text = "ac";
  EXPECT_EQ(MakeSaveBytes(untitled.document, records::RecordFormat::Fasta).bytes,
            ">sequence\nac\n");
  EXPECT_EQ(BaseNameOf("/a/b.c/pUC18.gb"), "pUC18");
  EXPECT_EQ(BaseNameOf(".hidden"), ".hidden");
}

// Save As: a record format's ending in the typed name wins over the filter the dialog
// happened to show; other names take the filter.
TEST(SavePolicy, SaveAsFormatFromNameThenFilter) {
  using F = records::RecordFormat;
  struct Row {
    const char* name;
    std::optional<F> filter;
    F expected;
  } rows[] = {
      {"/tmp/p.gb", F::PlainText, F::GenBank},     {"/tmp/p.GBK", std::nullopt, F::GenBank},
      {"/tmp/p.fasta", F::GenBank, F::Fasta},      {"/tmp/p.txt", F::GenBank, F::GenBank},
      {"/tmp/p.seq", F::Fasta, F::Fasta},          {"/tmp/p", std::nullopt, F::PlainText},
      {"/tmp/a.gb/p", F::PlainText, F::PlainText}, {"/tmp/p.embl", F::GenBank, F::Embl},
      {"/tmp/p.EMB", std::nullopt, F::Embl},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ChooseSaveFormat(row.name, row.filter), row.expected) << row.name;
}

// Save As proposes the format the document is in: the one chosen last, else the record
// format of its file; plain text for plain files and new documents.
TEST(SavePolicy, SaveAsProposesTheDocumentsOwnFormat) {
  using F = records::RecordFormat;
  struct Row {
    const char* what;
    const char* path;  // empty: a new document
    const char* fileText;
    std::optional<F> savedAs;
    F expected;
  } rows[] = {
      {"GenBank file", "/tmp/pTiny.gb", kCircularRecord, std::nullopt, F::GenBank},
      {"GenBank record in a .txt", "/tmp/pTiny.txt", kCircularRecord, std::nullopt, F::GenBank},
      {"FASTA file", "/tmp/p.fa", ">p\nACGT\n", std::nullopt, F::Fasta},
      {"plain file", "/tmp/p.txt", "ACGT\n", std::nullopt, F::PlainText},
      {"EMBL file", "/tmp/p.embl", "ID   p; SV 1; linear; DNA; STD; SYN; 4 BP.\nSQ\n acgt\n//\n",
       std::nullopt, F::Embl},
      {"new document", "", "ACGT", std::nullopt, F::PlainText},
      {"plain file saved as FASTA", "/tmp/p.txt", "ACGT\n", F::Fasta, F::Fasta},
      {"GenBank file saved as plain text", "/tmp/pTiny.gb", kCircularRecord, F::PlainText,
       F::GenBank},
  };
  for (const Row& row : rows) {
    Doc d;
    if (*row.path != '\0')
      d.open(row.path, row.fileText);
    else
      d.text = row.fileText;
    if (row.savedAs)
      d.document.saved("/tmp/saved", *row.savedAs, TextEncoding::Latin1);
    EXPECT_EQ(ProposedSaveFormat(d.document), row.expected) << row.what;
  }
}

// An EMBL save goes through the EMBL writer: the ID line takes the document's topology and
// the length, the header and features stay, the letters are those of the page.
TEST(SavePolicy, EmblSaveKeepsTheRecord) {
  const std::string embl =
      "ID   X1; SV 1; linear; genomic DNA; STD; SYN; 12 BP.\nXX\nDE   a tiny entry\nXX\n"
      "FH   Key             Location/Qualifiers\nFH\n"
      "FT   misc_feature    3..5\n"
      "FT                   /note=\"inside\"\nXX\n"
      "SQ   Sequence 12 BP; 3 A; 3 C; 3 G; 3 T; 0 other;\n"
      "     gaattcggat cc" +
      std::string(60, ' ') + "12\n//\n";
  Doc d;
  d.open("/data/x.embl", embl);
  d.extract("GAATTCGGATCC");
  d.document.setTopology(Topology::Circular);
  const std::string saved = MakeSaveBytes(d.document, records::RecordFormat::Embl).bytes;
  EXPECT_EQ(saved,
            "ID   X1; SV 1; circular; genomic DNA; STD; SYN; 12 BP.\nXX\nDE   a tiny entry\nXX\n"
            "FH   Key             Location/Qualifiers\nFH\n"
            "FT   misc_feature    3..5\n"
            "FT                   /note=\"inside\"\nXX\n"
            "SQ   Sequence 12 BP; 3 A; 3 C; 3 G; 3 T; 0 other;\n"
            "     GAATTCGGAT CC" +
                std::string(60, ' ') + "12\n//\n");
  // A GenBank record saved as EMBL keeps its features and what its header says.
  Doc g;
  g.open("/tmp/pTiny.gb", kCircularRecord);
  g.extract("GAATTCGGATCC");
  const records::Record back =
      records::ReadRecords(MakeSaveBytes(g.document, records::RecordFormat::Embl).bytes)
          .records.at(0);
  EXPECT_EQ(back.name, "pTiny");
  EXPECT_EQ(back.description, "a tiny plasmid.");
  EXPECT_EQ(back.topology, Topology::Circular);
  ASSERT_EQ(back.features.size(), 1u);
  EXPECT_EQ(back.features[0].locationText, "join(10..12,1..2)");
}

}  // namespace
}  // namespace strandly::document
