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

// The LOCUS line carries the document's topology, whether the header is kept (same length)
// or written afresh (plain text, FASTA, or a changed length); columns after the word stay.
TEST(SavePolicy, GenBankLocusCarriesTheTopology) {
  struct Case {
    const char* what;
    bool fromRecord;
    const char* bases;
    Topology topology;
    const char* locus;
  };
  const Case cases[] = {
      {"record kept, circular", true, "GAATTCGGATCC", Topology::Circular,
       "LOCUS       pTiny                     12 bp    DNA     circular SYN 01-JAN-2020"},
      {"record kept, made linear", true, "GAATTCGGATCC", Topology::Linear,
       "LOCUS       pTiny                     12 bp    DNA     linear   SYN 01-JAN-2020"},
      {"record, length changed", true, "GAATTCGGA", Topology::Circular,
       "LOCUS       pTiny                      9 bp    DNA     circular"},
      {"plain text ticked circular", false, "GAATTCGGATCC", Topology::Circular,
       "LOCUS       seq                       12 bp    DNA     circular"},
      {"plain text linear", false, "GAATTCGGATCC", Topology::Linear,
       "LOCUS       seq                       12 bp    DNA     linear"},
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
    EXPECT_EQ(FirstLine(saved.bytes), c.locus) << c.what;
    // What was written reads back with the same topology.
    const records::ReadResult back = records::ReadRecords(saved.bytes);
    ASSERT_EQ(back.records.size(), 1u) << c.what;
    EXPECT_EQ(back.records[0].topology, c.topology) << c.what;
  }
}

TEST(SavePolicy, FeaturesKeptWhileTheLengthHolds) {
  Doc d;
  d.open("/tmp/pTiny.gb", kCircularRecord);
  d.extract("GAATTCGGATCC");
  SaveBytes saved = MakeSaveBytes(d.document, records::RecordFormat::GenBank);
  EXPECT_FALSE(saved.featuresDropped);
  EXPECT_NE(saved.bytes.find("join(10..12,1..2)"), std::string::npos);
  d.extract("GAATTCGGATC");
  saved = MakeSaveBytes(d.document, records::RecordFormat::GenBank);
  EXPECT_TRUE(saved.featuresDropped);
  EXPECT_EQ(saved.bytes.find("FEATURES"), std::string::npos);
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
      {"/tmp/a.gb/p", F::PlainText, F::PlainText},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ChooseSaveFormat(row.name, row.filter), row.expected) << row.name;
}

// Save As proposes the format the document is in: the one chosen last, else the record
// format of its file; plain text for plain files, new documents and EMBL files.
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
       std::nullopt, F::PlainText},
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

// An EMBL file is saved as its text: the ID line takes the document's topology, other
// lines and other layouts stay as they are.
TEST(SavePolicy, EmblIdLineCarriesTheTopology) {
  struct Row {
    const char* text;
    Topology topology;
    const char* expected;
  } rows[] = {
      {"ID   X1; SV 1; linear; DNA; STD; SYN; 12 BP.\nXX\n", Topology::Circular,
       "ID   X1; SV 1; circular; DNA; STD; SYN; 12 BP.\nXX\n"},
      {"ID   X1; SV 1; circular; DNA; STD; SYN; 12 BP.\r\n", Topology::Linear,
       "ID   X1; SV 1; linear; DNA; STD; SYN; 12 BP.\r\n"},
      {"ID   X1 standard; circular DNA; SYN; 12 BP.\n", Topology::Linear,
       "ID   X1 standard; circular DNA; SYN; 12 BP.\n"},
      {"ID   X1; SV 1\nDE   linear; x; y\n", Topology::Circular,
       "ID   X1; SV 1\nDE   linear; x; y\n"},
      {"acgt; a; linear;\n", Topology::Circular, "acgt; a; linear;\n"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(WithEmblTopology(row.text, row.topology), row.expected) << row.text;

  Doc d;
  d.open("/data/x.embl",
         "ID   X1; SV 1; linear; DNA; STD; SYN; 12 BP.\nXX\nSQ   Sequence 12 BP;\n"
         "     gaattcggat cc                                                     12\n//\n");
  d.document.setTopology(Topology::Circular);
  const std::string saved = MakeSaveBytes(d.document, records::RecordFormat::Embl).bytes;
  EXPECT_EQ(FirstLine(saved), "ID   X1; SV 1; circular; DNA; STD; SYN; 12 BP.\r");
  EXPECT_EQ(records::ReadRecords(saved).records.front().topology, Topology::Circular);
}

}  // namespace
}  // namespace strandly::document
