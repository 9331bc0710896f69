#include "restriction/circular_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "restriction/enzyme_file.h"
#include "search/matching.h"

namespace strandly::restriction {
namespace {

using Positions = std::vector<std::int32_t>;

EnzymeEntry Entry(const std::string& site, const std::string& name = "E") {
  const std::size_t cut = site.find('!');
  EnzymeEntry entry{name, site, static_cast<std::int32_t>(cut), site};
  entry.Pattern.erase(cut, 1);
  return entry;
}

// The circle read literally: every start s, the site compared letter by letter round the
// end, the position (cut + s) taken into 1..L.
Positions LiteralCircular(const std::string& text, const EnzymeEntry& entry) {
  Positions positions;
  const auto n = static_cast<std::int64_t>(text.size());
  const auto m = static_cast<std::int64_t>(entry.Pattern.size());
  if (m > n)
    return positions;
  for (std::int64_t s = 0; s < n; ++s) {
    std::string window;
    for (std::int64_t j = 0; j < m; ++j)
      window += text[static_cast<std::size_t>((s + j) % n)];
    if (search::FindNextAmbiguousNoCase(window, entry.Pattern, 0) == 0)
      positions.push_back(static_cast<std::int32_t>((entry.Cut + s - 1 + n) % n + 1));
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

TEST(CircularScan, SiteSplitAtEveryPointOfTheOrigin) {
  // GAATTC cut G!AATTC, its site moved round a circle so that the origin falls at every
  // place in it, the cut included.
  const EnzymeEntry ecoRI = Entry("G!AATTC", "EcoRI");
  const std::string site = "GAATTC";
  const std::string filler = "TTTTTTTTTTTTTT";  // holds no site
  for (std::size_t split = 0; split <= site.size(); ++split) {
    // The circle is site[split..] + filler + site[..split]: the site starts at L - split.
    const std::string text = site.substr(split) + filler + site.substr(0, split);
    const auto n = static_cast<std::int32_t>(text.size());
    const std::int32_t start = split == 0 ? 0 : n - static_cast<std::int32_t>(split);
    const std::int32_t expected = (start + 1 - 1 + n) % n + 1;
    const Result<ScanResult> circular =
        ScanAllShaped(text, std::span(&ecoRI, 1), Topology::Circular);
    ASSERT_TRUE(circular.ok());
    EXPECT_EQ(circular->Positions[0], Positions{expected}) << "split " << split;
    EXPECT_EQ(circular->Total, 1);
    const Result<ScanResult> linear = ScanAllShaped(text, std::span(&ecoRI, 1), Topology::Linear);
    EXPECT_EQ(linear->Positions[0].size(), split == 0 || split == site.size() ? 1u : 0u)
        << "split " << split;
  }
}

TEST(CircularScan, CutOnTheOriginAndCutsOutsideTheSite) {
  // A cut before the first letter of the site is the origin itself: position L, not 0.
  // A cut past the end of a site near the origin wraps into the start.
  const std::string text = "GGTCTCAAAAAAAAAAAAAA";  // 20 bases, BsaI site at 0
  const std::vector<EnzymeEntry> entries{Entry("!GGTCTC", "front"), Entry("GGTCTCN!", "after"),
                                         Entry("AAAAAGG!TC", "wrapping")};
  const Result<ScanResult> scan = ScanAllShaped(text, entries, Topology::Circular);
  EXPECT_EQ(scan->Positions[0], Positions{20});
  EXPECT_EQ(scan->Positions[1], Positions{7});
  // AAAAA at 15..19 then GGTC at 0..3: cut after the GG, i.e. after base 2.
  EXPECT_EQ(scan->Positions[2], Positions{2});
}

TEST(CircularScan, AgreesWithTheLiteralCircleOnRandomTexts) {
  std::mt19937 random(15);
  const std::vector<EnzymeEntry> entries{
      Entry("G!AATTC"),       Entry("CC!WGG"),   Entry("GCNNNNN!NNGC"),
      Entry("!NNNNNGAGACC"),  Entry("GGTCTCN!"), Entry("R!CATGY"),
      Entry("ACGT!ACGTACGT"), Entry("!"),        Entry("AC!")};
  const char letters[] = "ACGTACGTACGTN";
  for (int round = 0; round < 400; ++round) {
    const auto n = static_cast<std::size_t>(random() % 40);
    std::string text;
    for (std::size_t k = 0; k < n; ++k)
      text += letters[random() % 13];
    const Result<ScanResult> scan = ScanAllShaped(text, entries, Topology::Circular);
    ASSERT_TRUE(scan.ok());
    std::int64_t total = 0;
    for (std::size_t e = 0; e < entries.size(); ++e) {
      if (text.empty())
        continue;  // an empty text has no circle: the linear scan's answer stands
      EXPECT_EQ(scan->Positions[e], LiteralCircular(text, entries[e]))
          << text << " " << entries[e].Site;
      total += static_cast<std::int64_t>(scan->Positions[e].size());
    }
    if (!text.empty()) {
      EXPECT_EQ(scan->Total, total);
    }
  }
}

}  // namespace
}  // namespace strandly::restriction
