#include "document/sequence_document.h"

#include <gtest/gtest.h>

#include <string>

#include "document/save_policy.h"

namespace strandly::document {
namespace {

struct Doc {
  std::string text;
  SequenceDocument document;
  unsigned changes = 0;
  Doc() {
    document.setTextSource([this] { return std::string_view(text); });
    document.setListener([this](unsigned c) { changes |= c; });
  }
};

CommandStates States(std::initializer_list<bool CommandStates::*> on) {
  CommandStates s;
  for (bool CommandStates::*member : on)
    s.*member = true;
  return s;
}

// The states of the main window's commands: empty, raw text, extracted, and the pages.
TEST(SequenceDocument, CommandStatesFollowTheDocumentAndPage) {
  using S = CommandStates;
  Doc d;
  EXPECT_EQ(DeriveCommandStates(d.document, DNA), States({&S::paste}));

  d.text = "acgt 12";
  d.document.edited();
  const CommandStates raw = States({&S::save, &S::saveAs, &S::paste, &S::pastePopup, &S::extract,
                                    &S::find, &S::findNext, &S::selectAll, &S::selector});
  EXPECT_EQ(DeriveCommandStates(d.document, DNA), raw);

  d.text = "ACGT";
  d.document.extracted("4 bases (A:1 C:1 G:1 T:1 X:0)", 0);
  const CommandStates extracted =
      States({&S::save, &S::saveAs, &S::paste, &S::pastePopup, &S::complement, &S::reverse,
              &S::translation, &S::restrictionMap, &S::primerSearch, &S::similarity, &S::find,
              &S::findNext, &S::selectAll, &S::selector});
  EXPECT_EQ(DeriveCommandStates(d.document, DNA), extracted);

  d.document.setPageFilled(Complement);
  d.document.setPageFilled(DNAA);
  CommandStates back = extracted;
  back.complement = back.translation = false;
  EXPECT_EQ(DeriveCommandStates(d.document, DNA), back);
  EXPECT_TRUE(d.document.pageFilled(AminoAcid));
  EXPECT_TRUE(d.document.pageFilled(AAN));
  for (Page page : {Complement, DNAN, RestrictionMap}) {
    EXPECT_EQ(DeriveCommandStates(d.document, page),
              States({&S::find, &S::findNext, &S::selectAll, &S::selector}));
  }

  // An edit discards every derived page.
  d.document.edited();
  EXPECT_EQ(DeriveCommandStates(d.document, DNA), raw);
  EXPECT_FALSE(d.document.complemented());
  EXPECT_TRUE(d.document.compositionText().empty());
}

TEST(SequenceDocument, UnsavedChangesAndFile) {
  Doc d;
  EXPECT_EQ(d.document.displayName(), "Untitled");
  d.text = ">a\nACGT\n";
  records::ReadResult read;
  read.format = records::RecordFormat::Fasta;
  read.records.resize(1);
  d.document.opened("/data/x/a.fasta", TextEncoding::Utf8, 0, std::move(read));
  EXPECT_FALSE(d.document.isModified());
  EXPECT_EQ(d.document.displayName(), "a.fasta");
  EXPECT_EQ(d.changes & SequenceDocument::PathChanged, SequenceDocument::PathChanged);
  d.changes = 0;
  d.document.edited();
  EXPECT_TRUE(d.document.isModified());
  EXPECT_EQ(d.changes, SequenceDocument::ModifiedChanged | SequenceDocument::PagesChanged |
                           SequenceDocument::TextChanged);
  d.document.saved("/data/y/b.txt", records::RecordFormat::PlainText, TextEncoding::Utf8);
  EXPECT_FALSE(d.document.isModified());
  EXPECT_EQ(d.document.filePath(), "/data/y/b.txt");
  EXPECT_EQ(d.document.encoding(), TextEncoding::Utf8);
  d.document.extracted("5 bases (A:1 C:1 G:1 T:1 X:1)", 3);
  EXPECT_TRUE(d.document.isModified());
  EXPECT_EQ(d.document.compositionText(), "5 bases (A:1 C:1 G:1 T:1 X:1), 3 records");
  d.document.clear();
  EXPECT_FALSE(d.document.hasFile());
  EXPECT_FALSE(d.document.isModified());
  EXPECT_TRUE(d.document.records().empty());
}

// Features of joined records are placed on the extracted sequence of the whole file.
TEST(SequenceDocument, FeaturesArePlacedOnTheJoinedSequence) {
  records::ReadResult read;
  read.format = records::RecordFormat::GenBank;
  read.records.resize(2);
  read.records[0].sequence = "acgtacgtac";  // 10 letters
  read.records[1].sequence = "ggggcccc";
  const auto at = [](const char* text) { return *records::ParseLocation(text); };
  const records::Location range = at("2..5");
  const records::Location join = at("join(7..8,1..3)");
  const records::Location complement = at("complement(2..5)");
  const records::Location remote = at("X1.1:1..5");
  read.records[0].features = {{"gene", "2..5", range, {}}};
  read.records[1].features = {
      {"CDS", "", complement, {}}, {"misc", "", join, {}}, {"far", "", remote, {}}};
  Doc d;
  d.document.opened("/f.gb", TextEncoding::Latin1, 0, std::move(read));
  const std::vector<records::PlacedFeature>& placed = d.document.placedFeatures();
  ASSERT_EQ(placed.size(), 4u);
  EXPECT_EQ(records::FormatLocation(placed[0].location), "2..5");
  EXPECT_EQ(placed[1].record, 1u);
  // After the 10 letters before.
  EXPECT_EQ(records::FormatLocation(placed[1].location), "complement(12..15)");
  EXPECT_EQ(records::FormatLocation(placed[2].location), "join(17..18,11..13)");
  EXPECT_EQ(records::FormatLocation(placed[3].location), "X1.1:1..5");
  EXPECT_EQ(d.document.featureCount(), 4u);
  EXPECT_EQ(RecordDescription(d.document), "2 GenBank records of 4 features");
}

// The topology comes from the file's first record, then is the user's; edits and saves keep
// it, a new file or an empty document sets it again. Each change is announced once.
TEST(SequenceDocument, TopologyFollowsTheFileThenTheUser) {
  const auto recordOf = [](Topology t) {
    records::ReadResult read;
    read.format = records::RecordFormat::GenBank;
    read.records.resize(1);
    read.records[0].topology = t;
    read.records[0].sequence = "acgt";
    return read;
  };
  Doc d;
  d.text = "LOCUS ...";
  d.document.opened("/p.gb", TextEncoding::Latin1, 0, recordOf(Topology::Circular));
  EXPECT_EQ(d.document.topology(), Topology::Circular);
  EXPECT_TRUE(d.changes & SequenceDocument::TopologyChanged);
  d.changes = 0;
  d.document.setTopology(Topology::Linear);
  EXPECT_EQ(d.changes, unsigned(SequenceDocument::TopologyChanged));
  d.changes = 0;
  d.document.setTopology(Topology::Linear);
  EXPECT_EQ(d.changes, 0u);
  d.document.setTopology(Topology::Circular);
  d.text = "ACGTA";
  d.document.edited();
  d.document.extracted("5 bases", 1);
  d.document.saved("/p.fasta", records::RecordFormat::Fasta, TextEncoding::Latin1);
  EXPECT_EQ(d.document.topology(), Topology::Circular);
  d.changes = 0;
  d.document.opened("/q.txt", TextEncoding::Latin1, 0, records::ReadResult{});
  EXPECT_EQ(d.document.topology(), Topology::Linear);
  EXPECT_TRUE(d.changes & SequenceDocument::TopologyChanged);
  d.document.setTopology(Topology::Circular);
  d.document.clear();
  EXPECT_EQ(d.document.topology(), Topology::Linear);
}

// The command line and the document decide through one function.
TEST(SequenceDocument, DecideTopology) {
  records::Record circular;
  circular.topology = Topology::Circular;
  records::Record linear;
  struct Case {
    const records::Record* record;
    std::optional<Topology> chosen;
    Topology expected;
  };
  const Case cases[] = {
      {nullptr, std::nullopt, Topology::Linear},
      {&circular, std::nullopt, Topology::Circular},
      {&linear, std::nullopt, Topology::Linear},
      {&circular, Topology::Linear, Topology::Linear},
      {nullptr, Topology::Circular, Topology::Circular},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideTopology(c.record, c.chosen), c.expected);
}

// Features describe the DNA page only while its extracted bases are the records' own.
TEST(SequenceDocument, FeaturesHoldWhileTheLengthIsTheRecords) {
  records::ReadResult read;
  read.format = records::RecordFormat::GenBank;
  read.records.resize(1);
  read.records[0].sequence = "acgtacgt";
  read.records[0].features = {{"gene", "2..5", *records::ParseLocation("2..5"), {}}};
  Doc d;
  d.text = "LOCUS x\nORIGIN\n 1 acgtacgt\n//\n";
  d.document.opened("/x.gb", TextEncoding::Latin1, 0, std::move(read));
  EXPECT_FALSE(d.document.featuresHold());  // not extracted yet
  d.text = "ACGTACGT";
  d.document.extracted("8 bases", 1);
  EXPECT_TRUE(d.document.featuresHold());
  EXPECT_NE(d.document.singleRecord(), nullptr);
  d.text = "ACGTACG";
  d.document.extracted("7 bases", 1);
  EXPECT_FALSE(d.document.featuresHold());
  EXPECT_EQ(d.document.singleRecord(), nullptr);
}

TEST(SequenceDocument, FormatFromTheFileName) {
  using F = records::RecordFormat;
  const std::pair<const char*, F> cases[] = {
      {"a.fa", F::Fasta},      {"a.FASTA", F::Fasta}, {"x/a.fna", F::Fasta},
      {"a.gb", F::GenBank},    {"a.GBK", F::GenBank}, {"a.genbank", F::GenBank},
      {"a.txt", F::PlainText}, {"a", F::PlainText},   {"dir.gb/a", F::PlainText},
  };
  for (const auto& [name, format] : cases)
    EXPECT_EQ(FormatForFileName(name), format) << name;
}

}  // namespace
}  // namespace strandly::document
