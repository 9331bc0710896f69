#include "restriction/plasmid_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <set>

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

// The checks' own geometry, apart from the layout's.
double Turn(Point o, Point a, Point b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}
// Each segment has the other's ends strictly on either side.
bool Cross(Point a, Point b, Point c, Point d) {
  constexpr double kEps = 1e-7;
  const double d1 = Turn(c, d, a), d2 = Turn(c, d, b), d3 = Turn(a, b, c), d4 = Turn(a, b, d);
  return ((d1 > kEps && d2 < -kEps) || (d1 < -kEps && d2 > kEps)) &&
         ((d3 > kEps && d4 < -kEps) || (d3 < -kEps && d4 > kEps));
}
// The segment reaches the inside of the box: an end inside, or across a side or a diagonal.
bool ThroughBox(Point a, Point b, const LabelBox& box) {
  const double l = box.Left + 0.01, r = box.Right - 0.01, t = box.Top + 0.01, u = box.Bottom - 0.01;
  const auto inside = [&](Point p) { return p.X > l && p.X < r && p.Y > t && p.Y < u; };
  if (inside(a) || inside(b))
    return true;
  const Point c[4] = {{l, t}, {r, t}, {r, u}, {l, u}};
  for (int k = 0; k < 4; ++k) {
    if (Cross(a, b, c[k], c[(k + 1) % 4]))
      return true;
  }
  return Cross(a, b, c[0], c[2]) || Cross(a, b, c[1], c[3]);
}

// Clockwise from the top, as the map counts.
double AngleOf(Point p, Point centre) {
  const double a = std::atan2(p.X - centre.X, centre.Y - p.Y);
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

// How many labels a map has to place: each feature, and each place enzymes cut at (those
// cutting once apart from those cutting twice).
std::size_t LabelsWanted(const std::vector<MapFeature>& features,
                         const std::vector<MapEnzyme>& enzymes) {
  std::set<std::pair<std::int64_t, bool>> places;
  for (const MapEnzyme& e : enzymes) {
    for (const std::int64_t p : e.Positions)
      places.insert({p, e.Positions.size() == 1});
  }
  return features.size() + places.size();
}

// Every rule the labels of a map keep; empty when all hold.
std::string BrokenRule(const PlasmidMap& map, Topology shape) {
  const auto& labels = map.Labels;
  const Drawing& d = map.Picture;
  const auto name = [&](std::size_t k) { return "'" + labels[k].Text + "'"; };
  double lineY = 0;  // linear: the backbone
  for (const DrawItem& item : d.Items) {
    if (item.Type == DrawItem::Kind::Line && item.StrokeWidth == 2) {
      lineY = item.Points[0].Y;
      break;
    }
  }
  const Point c = map.Centre;
  for (std::size_t a = 0; a < labels.size(); ++a) {
    const LabelBox& box = labels[a];
    if (box.Left < 0 || box.Top < 0 || box.Right > d.Width || box.Bottom > d.Height)
      return name(a) + " is outside the picture";
    if (box.Leader.size() < 2)
      return name(a) + " has no line";
    const Point anchor = box.Anchor, end = box.Leader.back();
    if (std::abs(box.Leader.front().X - anchor.X) + std::abs(box.Leader.front().Y - anchor.Y) > 60)
      return name(a) + "'s line starts away from its place";
    // The line ends at the label's edge, halfway up it.
    if (end.Y < box.Top || end.Y > box.Bottom ||
        std::min(std::abs(end.X - box.Left), std::abs(end.X - box.Right)) > 4)
      return name(a) + "'s line does not reach it";
    if (shape == Topology::Circular) {
      // Beside its place: on the same side of the ring, above or below the centre with it.
      if ((anchor.X > c.X + 1e-6 && box.Left < c.X) || (anchor.X < c.X - 1e-6 && box.Right > c.X))
        return name(a) + " is on the other side of the ring";
      if ((anchor.Y < c.Y - 1e-6 && box.Bottom > c.Y) || (anchor.Y > c.Y + 1e-6 && box.Top < c.Y))
        return name(a) + " is in another quarter";
    } else {
      if (anchor.X < box.Left - 4 || anchor.X > box.Right + 4)
        return name(a) + " is not beside its place";
      if ((anchor.Y < lineY && box.Bottom > anchor.Y) || (anchor.Y > lineY && box.Top < anchor.Y))
        return name(a) + " is on the other side of the line";
    }
    for (std::size_t b = 0; b < labels.size(); ++b) {
      if (b == a)
        continue;
      const LabelBox& other = labels[b];
      if (b > a && Overlap(box, other))
        return name(a) + " and " + name(b) + " overlap";
      for (std::size_t s = 0; s + 1 < box.Leader.size(); ++s) {
        if (ThroughBox(box.Leader[s], box.Leader[s + 1], other))
          return name(a) + "'s line runs through " + name(b);
        for (std::size_t t = 0; b > a && t + 1 < other.Leader.size(); ++t) {
          if (Cross(box.Leader[s], box.Leader[s + 1], other.Leader[t], other.Leader[t + 1]))
            return "the lines of " + name(a) + " and " + name(b) + " cross";
        }
      }
      // In order of their places: down each side of a ring, along a row of a line.
      if (shape == Topology::Circular) {
        const bool right = box.Left >= c.X;
        if (right != (other.Left >= c.X))
          continue;
        const auto down = [&](const LabelBox& l) {
          const double angle = AngleOf(l.Anchor, c);
          return right ? (angle > 1.5 * std::numbers::pi ? angle - 2 * std::numbers::pi : angle)
                       : (angle < 0.5 * std::numbers::pi ? -angle : 2 * std::numbers::pi - angle);
        };
        if (down(box) < down(other) - 1e-9 && box.Top >= other.Top)
          return name(a) + " stands below " + name(b) + " out of the order of their places";
      } else if (box.Top == other.Top && anchor.X < other.Anchor.X - 1 && box.Left > other.Left) {
        return name(a) + " stands right of " + name(b) + " out of the order of their places";
      }
    }
  }
  bool noted = false;
  for (const DrawItem& item : d.Items)
    noted = noted || item.Text.find("Not labelled") != std::string::npos;
  if (noted != (map.LeftOut > 0))
    return "the picture does not say that " + std::to_string(map.LeftOut) + " labels are left out";
  return {};
}

TEST(PlasmidMap, LabelsStandBesideTheirPlacesWithLinesThatNeverCross) {
  // Random maps, sparse and crowded, on random lengths and picture sizes; the layout keeps
  // every rule or leaves a label out and says so.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const std::int64_t length =
        static_cast<std::int64_t>(std::pow(10.0, 2 + (random() % 5000) / 1000.0));
    // Bunched features are the hard case: many labels want the same place.
    const int count = round % 7 == 0 ? 300 + round : static_cast<int>(random() % 60);
    std::vector<MapFeature> features = RandomFeatures(random, length, count);
    if (round % 3 == 0) {
      const std::int64_t at = 1 + static_cast<std::int64_t>(random() % length);
      for (MapFeature& f : features) {
        f.Start = std::min(length, at + static_cast<std::int64_t>(random() % 50));
        f.End = std::min(length, f.Start + static_cast<std::int64_t>(random() % 3));
      }
    }
    std::vector<MapEnzyme> enzymes;
    const int sites = static_cast<int>(random() % 60);
    const std::int64_t cluster = 1 + static_cast<std::int64_t>(random() % length);
    for (int e = 0; e < sites; ++e) {
      // Some crowd together as in a cloning site; a few cut twice.
      const auto place = [&] {
        return round % 2 ? 1 + (cluster + static_cast<std::int64_t>(random() % 60)) % length
                         : 1 + static_cast<std::int64_t>(random() % length);
      };
      MapEnzyme enzyme{"Enz" + std::to_string(e), {place()}};
      if (e % 5 == 4)
        enzyme.Positions.push_back(place());
      std::sort(enzyme.Positions.begin(), enzyme.Positions.end());
      enzymes.push_back(enzyme);
    }
    PlasmidMapOptions options;
    if (round % 2) {
      options.Width = 300 + static_cast<double>(random() % 1300);
      options.Height = options.Width * (0.5 + (random() % 100) / 100.0);
    }
    for (const Topology shape : {Topology::Circular, Topology::Linear}) {
      const PlasmidMap map = LayoutPlasmidMap("p", length, shape, features, enzymes, options);
      const std::string broken = BrokenRule(map, shape);
      ASSERT_EQ(broken, "") << "round " << round
                            << (shape == Topology::Circular ? " circular" : " linear");
      ASSERT_EQ(map.Labels.size() + map.LeftOut, LabelsWanted(features, enzymes))
          << "round " << round;
    }
  }
}

// The backbone: the largest circle drawn with a stroke.
const DrawItem* Backbone(const Drawing& d) {
  const DrawItem* ring = nullptr;
  for (const DrawItem& item : d.Items) {
    if (item.Type == DrawItem::Kind::Circle && item.Stroke.A != 0 &&
        (ring == nullptr || item.Radius > ring->Radius))
      ring = &item;
  }
  return ring;
}

TEST(PlasmidMap, SparseMapsLabelEverythingAndTheRingFillsThePicture) {
  // The rules are not kept by leaving labels out: a plasmid's handful of features and
  // single cutters all find a place, and the ring takes the room the label columns leave.
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    const std::int64_t length = 2000 + static_cast<std::int64_t>(random() % 20000);
    std::vector<MapFeature> features = RandomFeatures(random, length, 1 + random() % 12);
    std::vector<MapEnzyme> enzymes;
    for (int e = 0; e < static_cast<int>(random() % 16); ++e)
      enzymes.push_back(
          {"Enz" + std::to_string(e), {1 + static_cast<std::int64_t>(random() % length)}});
    PlasmidMapOptions options;
    options.Width = 600 + static_cast<double>(random() % 600);
    options.Height = options.Width * (0.7 + (random() % 40) / 100.0);
    for (const Topology shape : {Topology::Circular, Topology::Linear}) {
      const PlasmidMap map = LayoutPlasmidMap("p", length, shape, features, enzymes, options);
      const char* kind = shape == Topology::Circular ? " circular" : " linear";
      EXPECT_EQ(map.LeftOut, 0u) << "round " << round << kind;
      EXPECT_EQ(map.Picture.Width, options.Width) << "round " << round << kind;
      if (shape == Topology::Circular) {
        const DrawItem* ring = Backbone(map.Picture);
        ASSERT_NE(ring, nullptr);
        EXPECT_GE(ring->Radius, 0.15 * std::min(options.Width, options.Height))
            << "round " << round;
        // As large as the columns allow: a label column reaches the picture's edge, or the
        // ring its height.
        double reach = 0;
        for (const LabelBox& box : map.Labels)
          reach = std::max({reach, box.Right, map.Picture.Width - box.Left});
        EXPECT_TRUE(reach > options.Width - 12 || ring->Radius > options.Height / 2 - 90)
            << "round " << round << ": radius " << ring->Radius;
      }
    }
  }
}

TEST(PlasmidMap, CrowdsKeepFeaturesThenSingleCuttersThenDoubleCutters) {
  // Fifty labels want one spot of the ring: the ones that stay are the features (the longer
  // first), then the sites of enzymes cutting once, then those cutting twice.
  std::vector<MapFeature> features;
  for (int k = 0; k < 10; ++k) {
    MapFeature f;
    f.Start = 1000 + k;
    f.End = f.Start + 10 + k;
    f.Name = "feature" + std::to_string(k);
    f.Type = "misc_feature";
    features.push_back(f);
  }
  std::vector<MapEnzyme> enzymes;
  for (int k = 0; k < 20; ++k)
    enzymes.push_back({"Once" + std::to_string(k), {1010 + k}});
  for (int k = 0; k < 20; ++k)
    enzymes.push_back({"Twice" + std::to_string(k), {1005 + k, 7000 + 50 * k}});
  const PlasmidMap map = LayoutPlasmidMap("p", 8000, Topology::Circular, features, enzymes);
  ASSERT_EQ(BrokenRule(map, Topology::Circular), "");
  ASSERT_GT(map.LeftOut, 0u);
  const auto shown = [&](const std::string& text) {
    for (const LabelBox& box : map.Labels) {
      if (box.Text == text)
        return true;
    }
    return false;
  };
  // Each kind in order of rank: once one is missing, every later one is too.
  std::vector<std::string> ranked;
  for (int k = 9; k >= 0; --k)
    ranked.push_back("feature" + std::to_string(k));
  for (int k = 0; k < 20; ++k)
    ranked.push_back("Once" + std::to_string(k) + " (" + std::to_string(1010 + k) + ")");
  for (int k = 0; k < 20; ++k)
    ranked.push_back("Twice" + std::to_string(k) + " (" + std::to_string(1005 + k) + ")");
  std::size_t first = ranked.size();
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    if (!shown(ranked[k]) && first == ranked.size())
      first = k;
    if (first < k) {
      EXPECT_FALSE(shown(ranked[k])) << ranked[k] << " shown though " << ranked[first] << " is not";
    }
  }
  EXPECT_GT(first, 10u);  // every feature has its label, and some sites
}

TEST(PlasmidMap, EveryTextIsReadableAtTheDefaultSize) {
  // Labels, ruler, name, length and the note of labels left out, on both shapes.
  std::mt19937 random(3);
  const std::vector<MapFeature> features = RandomFeatures(random, 9000, 120);
  std::vector<MapEnzyme> enzymes;
  for (int e = 0; e < 40; ++e)
    enzymes.push_back(
        {"Enz" + std::to_string(e), {1 + static_cast<std::int64_t>(random() % 9000)}});
  for (const Topology shape : {Topology::Circular, Topology::Linear}) {
    const PlasmidMap map = LayoutPlasmidMap("pTest", 9000, shape, features, enzymes);
    double smallest = 1e9;
    for (const DrawItem& item : map.Picture.Items) {
      if (item.Type == DrawItem::Kind::Text)
        smallest = std::min(smallest, item.FontSize);
    }
    EXPECT_GE(smallest, 9) << (shape == Topology::Circular ? "circular" : "linear");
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
