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

// A one-record GenBank file of 20 bases with three features, opened and extracted.
struct TrackedDoc : Doc {
  TrackedDoc() {
    records::ReadResult read;
    read.format = records::RecordFormat::GenBank;
    read.records.resize(1);
    read.records[0].sequence = "acgtacgtacgtacgtacgt";
    read.records[0].topology = Topology::Circular;
    for (const char* at : {"5..10", "12..15", "17..19"})
      read.records[0].features.push_back({"gene", at, *records::ParseLocation(at), {}});
    text = "LOCUS ...";
    document.opened("/t.gb", TextEncoding::Latin1, 0, std::move(read));
    text = "ACGTACGTACGTACGTACGT";
    document.extracted("20 bases", 1);
  }
  // The placed features as "start..end" (the first and last part's ends), in order.
  std::vector<std::string> spans() const {
    std::vector<std::string> out;
    for (const records::PlacedFeature& p : document.placedFeatures()) {
      const auto& parts = p.location.parts;
      out.push_back(std::to_string(parts.front().start) + ".." + std::to_string(parts.back().end) +
                    (parts.front().reverse ? "r" : ""));
    }
    return out;
  }
  // The text changed as the DNA page would, then the document told.
  std::shared_ptr<const SequenceDocument::FeatureStep> replace(std::size_t at, std::size_t removed,
                                                               const std::string& inserted) {
    text.replace(at, removed, inserted);
    return document.changeSequence(records::SequenceChange::replace(
        static_cast<std::int64_t>(at), static_cast<std::int64_t>(removed),
        static_cast<std::int64_t>(inserted.size())));
  }
};

// Features follow every edit while they are live, even though the edit drops the derived
// pages; undo puts back exactly what was there, redo does the edit again.
TEST(SequenceDocument, FeaturesFollowEditsUndoAndRedo) {
  TrackedDoc d;
  const std::vector<std::string> opened = d.spans();
  ASSERT_EQ(opened, (std::vector<std::string>{"5..10", "12..15", "17..19"}));
  d.changes = 0;
  std::vector<std::shared_ptr<const SequenceDocument::FeatureStep>> steps;
  steps.push_back(d.replace(2, 0, "G"));  // before every feature: all move
  EXPECT_EQ(d.changes, 0u);               // announced with the edit, once
  d.document.edited();
  EXPECT_EQ(d.changes & (SequenceDocument::RecordsChanged | SequenceDocument::PagesChanged),
            SequenceDocument::RecordsChanged | SequenceDocument::PagesChanged);
  steps.push_back(d.replace(12, 4, ""));  // the misc feature's bases (13..16 by now) go
  d.document.edited();
  std::vector<std::string> after = d.spans();
  EXPECT_EQ(after, (std::vector<std::string>{"6..11", "14..16"}));
  EXPECT_TRUE(d.document.featuresHold());
  EXPECT_NE(d.document.singleRecord(), nullptr);
  d.text = "ACGTACGTACGTACGTACGT";
  d.document.undoChange(*steps[1]);
  d.document.undoChange(*steps[0]);
  EXPECT_EQ(d.spans(), opened);
  for (auto& step : steps) {
    ASSERT_TRUE(step);
    step = d.document.redoChange(*step);
  }
  EXPECT_EQ(d.spans(), after);
  d.document.undoChange(*steps[1]);
  d.document.undoChange(*steps[0]);
  EXPECT_EQ(d.spans(), opened);
}

// The two edits that move letters without adding any: features turn round with the
// letters, or follow the new origin of the circle.
TEST(SequenceDocument, FeaturesFollowReverseComplementAndOrigin) {
  TrackedDoc d;
  const std::vector<std::string> opened = d.spans();
  const auto rc = d.document.changeSequence(records::SequenceChange::reverseComplement(3, 9));
  ASSERT_TRUE(rc);
  EXPECT_EQ(d.spans()[0], "6..11r");  // 5..10 within 4..12 turned round
  d.document.undoChange(*rc);
  EXPECT_EQ(d.spans(), opened);
  const auto origin = d.document.changeSequence(records::SequenceChange::setOrigin(11));
  ASSERT_TRUE(origin);
  EXPECT_EQ(d.spans()[1], "1..4");
  EXPECT_EQ(d.spans()[2], "6..8");
  d.document.undoChange(*origin);
  EXPECT_EQ(d.spans(), opened);
}

// Tracking starts with the first extraction that fits the records and ends with another
// file or an empty text: an undo step from before then changes nothing.
TEST(SequenceDocument, FeatureTrackingStartsAndEnds) {
  Doc raw;
  raw.text = "ACGT";
  EXPECT_EQ(raw.document.changeSequence(records::SequenceChange::replace(0, 0, 1)), nullptr);

  TrackedDoc d;
  const auto step = d.replace(0, 0, "G-");
  ASSERT_TRUE(step);
  EXPECT_EQ(d.spans()[0], "7..12");
  // An extraction again: the features move with the letters kept.
  std::optional<std::vector<records::PlacedFeature>> followed = d.document.featuresToFollow();
  ASSERT_TRUE(followed);
  records::FollowExtraction(*followed, d.text);
  d.text = "GACGTACGTACGTACGTACGT";
  d.document.extracted("21 bases", 1, std::move(followed));
  EXPECT_TRUE(d.document.featuresHold());
  EXPECT_EQ(d.spans()[0], "6..11");
  // One that cannot follow (no features given): the file's placement again, which does
  // not fit 21 bases.
  d.document.extracted("21 bases", 1);
  EXPECT_FALSE(d.document.featuresHold());
  EXPECT_EQ(d.spans()[0], "5..10");
  EXPECT_FALSE(d.document.featuresToFollow().has_value());
  d.document.undoChange(*step);
  EXPECT_EQ(d.spans()[0], "5..10");
  EXPECT_EQ(d.document.redoChange(*step), nullptr);

  TrackedDoc cleared;
  const auto before = cleared.replace(0, 0, "A");
  cleared.document.clear();
  EXPECT_FALSE(cleared.document.featuresHold());
  cleared.document.undoChange(*before);
  EXPECT_TRUE(cleared.document.placedFeatures().empty());
}

// Save writes the text as it stands until the bases are extracted, then the file's own
// record format; a format chosen in Save As stays; a Save does not choose.
TEST(SequenceDocument, SaveFormatFollowsExtractionAndSaveAs) {
  using F = records::RecordFormat;
  struct Row {
    const char* what;
    F file;
    bool extracted;
    std::optional<F> savedAs;  // chosen in Save As
    std::optional<F> saved;    // written by Save
    F expected;
  } rows[] = {
      {"GenBank as read", F::GenBank, false, {}, {}, F::PlainText},
      {"GenBank extracted", F::GenBank, true, {}, {}, F::GenBank},
      {"EMBL extracted", F::Embl, true, {}, {}, F::Embl},
      {"FASTA extracted", F::Fasta, true, {}, {}, F::Fasta},
      {"plain text extracted", F::PlainText, true, {}, {}, F::PlainText},
      {"saved as text before extraction", F::GenBank, true, {}, F::PlainText, F::GenBank},
      {"saved as FASTA", F::GenBank, true, F::Fasta, {}, F::Fasta},
      {"saved as plain text", F::GenBank, true, F::PlainText, F::PlainText, F::PlainText},
  };
  for (const Row& row : rows) {
    Doc d;
    records::ReadResult read;
    read.format = row.file;
    if (row.file != F::PlainText)
      read.records.resize(1);
    d.document.opened("/f", TextEncoding::Latin1, 0, std::move(read));
    if (row.saved)
      d.document.saved("/f", *row.saved, TextEncoding::Latin1, false);
    if (row.savedAs)
      d.document.saved("/g", *row.savedAs, TextEncoding::Latin1);
    if (row.extracted)
      d.document.extracted("0 bases", 1);
    EXPECT_EQ(d.document.saveFormat(), row.expected) << row.what;
  }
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
