#include "restriction/plasmid_map.h"

#include <gtest/gtest.h>

#include <random>

namespace strandly::restriction {
namespace {

bool Overlap(const LabelBox& a, const LabelBox& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

std::vector<MapFeature> RandomFeatures(std::mt19937& random, std::int64_t length, int count) {
  std::vector<MapFeature> features;
  const char* types[] = {"CDS", "promoter", "rep_origin", "misc_feature", "terminator"};
  for (int k = 0; k < count; ++k) {
    MapFeature f;
    f.Start = 1 + static_cast<std::int64_t>(random() % length);
    f.End = 1 + static_cast<std::int64_t>(random() % length);  // may run through the origin
    f.Strand = static_cast<int>(random() % 3) - 1;
    f.Type = types[random() % 5];
    f.Name = std::string(1 + random() % 18, static_cast<char>('a' + random() % 26));
    features.push_back(f);
  }
  return features;
}

records::Location RangeAt(std::int64_t start, std::int64_t end) {
  records::Location location;
  location.parts.resize(1);
  location.parts[0].start = start;
  location.parts[0].end = end;
  return location;
}

TEST(PlasmidMap, LabelsNeverOverlap) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const std::int64_t length = 1000 + static_cast<std::int64_t>(random() % 5'000'000);
    // Bunched features are the hard case: many labels want the same place.
    const int count = round % 3 == 0 ? 300 + round : static_cast<int>(random() % 120);
    std::vector<MapFeature> features = RandomFeatures(random, length, count);
    if (round % 2 == 0) {
      for (MapFeature& f : features)
        f.Start = f.End = 1 + static_cast<std::int64_t>(random() % 50);
    }
    std::vector<MapEnzyme> enzymes;
    for (int e = 0; e < static_cast<int>(random() % 30); ++e)
      enzymes.push_back(
          {"Enz" + std::to_string(e), {1 + static_cast<std::int64_t>(random() % length)}});
    for (const Topology shape : {Topology::Circular, Topology::Linear}) {
      const PlasmidMap map = LayoutPlasmidMap("p", length, shape, features, enzymes);
      ASSERT_EQ(map.Labels.size(), std::min<std::size_t>(features.size(), 300) + enzymes.size());
      for (std::size_t a = 0; a < map.Labels.size(); ++a) {
        const LabelBox& box = map.Labels[a];
        EXPECT_GE(box.Left, 0);
        EXPECT_GE(box.Top, 0);
        EXPECT_LE(box.Right, map.Picture.Width);
        EXPECT_LE(box.Bottom, map.Picture.Height);
        for (std::size_t b = a + 1; b < map.Labels.size(); ++b)
          ASSERT_FALSE(Overlap(box, map.Labels[b]))
              << "round " << round << ": '" << box.Text << "' and '" << map.Labels[b].Text << "'";
      }
    }
  }
}

TEST(PlasmidMap, SvgHoldsFeaturesEnzymesNameAndLength) {
  records::Record record;
  record.name = "pTest";
  record.topology = Topology::Circular;
  record.sequence = std::string(3000, 'A');
  const auto at = [](const char* text) { return *records::ParseLocation(text); };
  records::Feature source{"source", "1..3000", at("1..3000"), {}};
  records::Feature gene{"gene", "complement(100..900)", {}, {{"gene", "bla", true, true}}};
  gene.location = at("complement(100..900)");
  records::Feature cds = gene;
  cds.key = "CDS";
  cds.qualifiers = {{"product", "beta-lactamase", true, true}};
  records::Feature ori{"rep_origin",
                       "join(2900..3000,1..50)",
                       {},
                       {{"label", "ori & co", true, true}, {"color", "#ff0000", true, true}}};
  ori.location = at("join(2900..3000,1..50)");
  record.features = {source, gene, cds, ori};

  const std::vector<MapFeature> features = MapFeaturesOf(record);
  ASSERT_EQ(features.size(), 2u);  // no source; the gene is drawn as its CDS
  EXPECT_EQ(features[0].Type, "CDS");
  EXPECT_EQ(features[0].Name, "bla");  // the gene's name before the CDS's product
  EXPECT_EQ(features[0].Strand, -1);
  EXPECT_EQ(features[1].Start, 2900);
  EXPECT_EQ(features[1].End, 50);
  EXPECT_TRUE(features[1].HasColour);

  const std::vector<MapEnzyme> enzymes{{"EcoRI", {396}}, {"PstI", {10, 2000}}};
  for (const Topology shape : {Topology::Circular, Topology::Linear}) {
    const std::string svg =
        DrawingSvg(LayoutPlasmidMap(record.name, 3000, shape, features, enzymes).Picture);
    for (const char* text :
         {"pTest", "3,000 bp", ">bla<", ">ori &amp; co<", ">EcoRI (396)<", ">PstI (10)<",
          ">PstI (2000)<", "fill=\"#ff0000\"", "fill=\"#0072b2\""}) {
      EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
  }
}

TEST(PlasmidMap, FeatureNamesAreBounded) {
  const std::string hundred(100, 'n');
  const struct {
    std::string name, shown;
  } cases[] = {
      {"bla", "bla"},
      {hundred, hundred},
      {hundred + "x", hundred + "\u2026"},
      // A cut never splits a character: the two-byte e-acute at bytes 99-100 goes whole.
      {std::string(99, 'n') + "\u00e9tail", std::string(99, 'n') + "\u2026"},
      {std::string(50'000'000, 'q'), std::string(100, 'q') + "\u2026"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BoundedFeatureName(c.name), c.shown) << c.name.size();

  // A 50 MB note names its feature by 100 bytes.
  records::Record record;
  record.sequence = std::string(100, 'A');
  records::Feature note{
      "misc_feature", "1..10", {}, {{"note", std::string(50'000'000, 'z'), true, true}}};
  note.location = RangeAt(1, 10);
  record.features = {note};
  const std::vector<MapFeature> features = MapFeaturesOf(record);
  ASSERT_EQ(features.size(), 1u);
  EXPECT_EQ(features[0].Name, std::string(100, 'z') + "\u2026");
}

TEST(PlasmidMap, GenesPairWithTheirCdsAmongManyFeatures) {
  // 50,000 gene + CDS pairs, each CDS taking its gene's name: done in one pass (the earlier
  // pairing compared every feature with every other one).
  records::Record record;
  record.sequence = std::string(200'000, 'A');
  for (int k = 0; k < 50'000; ++k) {
    records::Feature gene{"gene", "", {}, {{"gene", "g" + std::to_string(k), true, true}}};
    gene.location = RangeAt(1 + 3 * k, 3 + 3 * k);
    records::Feature cds{"CDS", "", gene.location, {{"product", "p", true, true}}};
    record.features.push_back(gene);
    record.features.push_back(cds);
  }
  // A gene with no CDS twin stays; a CDS whose gene names it only by /note keeps its product.
  records::Feature lone{"gene", "", {}, {{"gene", "lone", true, true}}};
  lone.location = RangeAt(150'001, 150'010);
  records::Feature noted{"gene", "", {}, {{"note", "weak", true, true}}};
  noted.location = RangeAt(160'001, 160'010);
  records::Feature product{"CDS", "", noted.location, {{"product", "strong", true, true}}};
  record.features.insert(record.features.end(), {lone, noted, product});
  const std::vector<MapFeature> features = MapFeaturesOf(record);
  ASSERT_EQ(features.size(), 50'002u);
  EXPECT_EQ(features[0].Type, "CDS");
  EXPECT_EQ(features[0].Name, "g0");
  EXPECT_EQ(features[49'999].Name, "g49999");
  EXPECT_EQ(features[50'000].Name, "lone");
  EXPECT_EQ(features[50'001].Name, "strong");
}

}  // namespace
}  // namespace strandly::restriction
