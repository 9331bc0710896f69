#include "restriction/gel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace strandly::restriction {
namespace {

TEST(Gel, EachFitGivesBackTheLaddersOwnBands) {
  for (const Ladder& ladder : StandardLadders()) {
    for (const double agarose : {0.7, 1.0, 2.0}) {
      std::vector<double> sizes, distances;
      for (const std::int64_t s : ladder.Sizes) {
        sizes.push_back(static_cast<double>(s));
        distances.push_back(ModelMigration(static_cast<double>(s), agarose));
      }
      // Log-linear joins the bands themselves: exact at each one.
      const auto line = LadderFit::Fit(sizes, distances, GelFit::LogLinear);
      ASSERT_TRUE(line);
      // The reciprocal curve is one curve through all of them: close, not exact. Southern
      // reports about 1% over a well-run ladder; the S-shaped migration here is harder at its
      // ends, so the bound is looser.
      const auto curve = LadderFit::Fit(sizes, distances, GelFit::Reciprocal);
      ASSERT_TRUE(curve) << ladder.Name << " " << agarose;
      double worst = 0;
      for (std::size_t k = 0; k < sizes.size(); ++k) {
        EXPECT_NEAR(line->sizeAt(distances[k]), sizes[k], sizes[k] * 1e-9) << ladder.Name;
        EXPECT_NEAR(line->distanceOf(sizes[k]), distances[k], 1e-9) << ladder.Name;
        worst = std::max(worst, std::abs(curve->sizeAt(distances[k]) - sizes[k]) / sizes[k]);
        EXPECT_NEAR(curve->distanceOf(curve->sizeAt(distances[k])), distances[k], 1e-9);
      }
      EXPECT_LT(worst, 0.25) << ladder.Name << " at " << agarose << "%";
    }
  }
}

TEST(Gel, ReciprocalFitIsExactOnItsOwnCurve) {
  // Bands that follow (L - 50)(m + 0.2) = 300 exactly are fitted back to the curve.
  std::vector<double> sizes{5000, 3000, 2000, 1000, 600, 400};
  std::vector<double> distances;
  for (const double s : sizes)
    distances.push_back(300 / (s - 50) - 0.2 + 0.25);
  const auto fit = LadderFit::Fit(sizes, distances, GelFit::Reciprocal);
  ASSERT_TRUE(fit);
  for (std::size_t k = 0; k < sizes.size(); ++k)
    EXPECT_NEAR(fit->sizeAt(distances[k]), sizes[k], sizes[k] * 1e-3);
}

TEST(Gel, LanesMergeUnresolvedBandsAndDropWhatRunsOff) {
  GelSettings settings;
  const Ladder& kb = StandardLadders()[0];
  const std::vector<std::int64_t> fragments{3000, 3010, 1000, 10};
  const GelLane lane = DigestLane("A", fragments, kb, settings);
  ASSERT_EQ(lane.Bands.size(), 2u);
  EXPECT_EQ(lane.Bands[0].Sizes, (std::vector<std::int64_t>{3010, 3000}));
  EXPECT_DOUBLE_EQ(lane.Bands[0].Mass, 6010);
  EXPECT_DOUBLE_EQ(lane.Bands[0].Brightness, 1.0);  // the heaviest band
  EXPECT_LT(lane.Bands[1].Brightness, 1.0);
  EXPECT_EQ(lane.OffGel, std::vector<std::int64_t>{10});
  // Larger fragments run less far.
  EXPECT_LT(lane.Bands[0].Distance, lane.Bands[1].Distance);
}

// No text of a picture is smaller than this many pixels at the picture's own size.
constexpr double kSmallestReadable = 9;

TEST(Gel, LaneNamesStayWholeAndEveryTextReadable) {
  // The longest ladder name and four digests, one of six enzymes, at the width the window
  // and the command line give five lanes, a narrow window's, and a cramped one.
  GelSettings settings;
  const Ladder& lambda = StandardLadders()[2];
  const std::vector<std::int64_t> fragments{9000, 4000, 2000, 1200, 500, 240};
  std::vector<GelLane> lanes{LadderLane(lambda, settings)};
  for (const char* name :
       {"EcoRI", "HindIII", "EcoRV/HindIII", "BamHI/EcoRI/HindIII/PstI/SalI/XbaI"})
    lanes.push_back(DigestLane(name, fragments, lambda, settings));
  for (const double width : {70.0 + 90.0 * 5, 400.0, 250.0}) {
    const Drawing d = DrawGel(lanes, width, 480, {});
    EXPECT_GE(d.Width, width);
    EXPECT_GE(d.Height, 480);
    struct Span {
      double Left, Right, Baseline;
    };
    std::vector<Span> spans;
    std::vector<double> sizeBaselines;
    for (const GelLane& lane : lanes) {
      // The lane's lines, top to bottom, give back its name.
      std::string joined;
      for (const DrawItem& item : d.Items) {
        if (item.Type != DrawItem::Kind::Text || item.Tip != lane.Label)
          continue;
        joined += (joined.empty() || joined.back() == '/' ? "" : " ") + item.Text;
        const double w = FixedPitchWidth(item.Text, item.FontSize);
        spans.push_back({item.Points[0].X - w / 2, item.Points[0].X + w / 2, item.Points[0].Y});
      }
      EXPECT_EQ(joined, lane.Label) << "width " << width;
    }
    for (const DrawItem& item : d.Items) {
      if (item.Type != DrawItem::Kind::Text)
        continue;
      EXPECT_GE(item.FontSize, kSmallestReadable) << item.Text;
      EXPECT_EQ(item.Text.find('~'), std::string::npos) << item.Text;
      if (item.Tip.empty())
        sizeBaselines.push_back(item.Points[0].Y);
    }
    EXPECT_EQ(sizeBaselines.size(), lambda.Sizes.size());
    for (std::size_t a = 0; a < spans.size(); ++a) {
      EXPECT_GE(spans[a].Left, 0) << "width " << width;
      EXPECT_LE(spans[a].Right, d.Width) << "width " << width;
      for (std::size_t b = a + 1; b < spans.size(); ++b) {
        if (spans[a].Baseline == spans[b].Baseline) {
          EXPECT_TRUE(spans[a].Right <= spans[b].Left || spans[b].Right <= spans[a].Left)
              << "lane names overlap at width " << width;
        }
      }
    }
    // The ladder's sizes a line apart, even where its bands crowd (2,322 and 2,027).
    for (std::size_t k = 1; k < sizeBaselines.size(); ++k)
      EXPECT_GE(sizeBaselines[k] - sizeBaselines[k - 1], 11 - 1e-9);
  }
}

TEST(Gel, TypedLadders) {
  const auto ladder = ParseLadder("10 kb, 500bp 3000;1.5kb");
  ASSERT_TRUE(ladder);
  EXPECT_EQ(ladder->Sizes, (std::vector<std::int64_t>{10000, 3000, 1500, 500}));
  for (const char* bad : {"", "1000", "1000, -5", "1000, x", "1000, 5 mb", "0, 0"})
    EXPECT_FALSE(ParseLadder(bad)) << bad;
}

}  // namespace
}  // namespace strandly::restriction
