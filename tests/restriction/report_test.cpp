#include "restriction/report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "restriction/site_scan.h"

namespace strandly::restriction {
namespace {

using Positions = std::vector<std::int32_t>;

std::string Collected(std::span<const EnzymeEntry> entries, std::span<const Positions> positions) {
  std::string text;
  WriteRestrictionReport(entries, positions, [&text](std::string_view piece) { text += piece; });
  return text;
}

TEST(RestrictionReport, ThreeLinesPerEntryInFileOrder) {
  std::vector<EnzymeEntry> entries =
      ParseEnzymeText("EcoRI,G!AATTC\r\nNotI,GC!GGCCGC\r\nSau3AI,!GATC\r\n").Entries;
  // Names and sites are shown as written, blanks and all.
  entries.insert(entries.begin() + 2, EnzymeEntry{"Aaa ", "g!aattc ", 1, "gaattc "});
  const std::vector<Positions> positions = {{1, 7}, {}, {1}, {0, 4, 2147483647}};
  const std::string expected =
      "EcoRI [G!AATTC]\r\n1, 7\r\n\r\n"
      "NotI [GC!GGCCGC]\r\nNOT FOUND\r\n\r\n"
      "Aaa  [g!aattc ]\r\n1\r\n\r\n"
      "Sau3AI [!GATC]\r\n0, 4, 2147483647\r\n\r\n";
  const RestrictionMap map = BuildRestrictionMap(entries, positions);
  EXPECT_EQ(map.Report, expected);
  EXPECT_EQ(Collected(entries, positions), expected);
  EXPECT_EQ(map.MapNames, (std::vector<std::string>{"EcoRI", "NotI", "Aaa ", "Sau3AI"}));
  EXPECT_EQ(map.MapPositions,
            (std::vector<std::string>{"1, 7", "NOT FOUND", "1", "0, 4, 2147483647"}));
}

TEST(RestrictionReport, NoEntries) {
  const RestrictionMap map = BuildRestrictionMap({}, {});
  EXPECT_EQ(map.Report, "");
  EXPECT_TRUE(map.MapNames.empty());
  EXPECT_TRUE(map.MapPositions.empty());
}

TEST(RestrictionReport, PositionsTextReadsBack) {
  const Positions cases[] = {{}, {0}, {1, 7}, {3, 3, 9}, {2147483647}};
  for (const Positions& p : cases)
    EXPECT_EQ(ParseMapPositions(PositionsText(p)), p);
  EXPECT_EQ(PositionsText({}), "NOT FOUND");
  // Split at commas and blanks, however many.
  EXPECT_EQ(ParseMapPositions(" 5 ,,6  7,"), (Positions{5, 6, 7}));
  EXPECT_TRUE(ParseMapPositions("NOT").empty());
  EXPECT_TRUE(ParseMapPositions("").empty());
}

TEST(RestrictionReport, Puc18WithTheDemoEnzymes) {
  const std::string dir = STRANDLY_RESTRICTION_DATA;
  const Result<EnzymeList> enzymes = LoadEnzymeFile(dir + "/redata-demo.dat");
  ASSERT_TRUE(enzymes.ok());
  std::ifstream in(dir + "/puc18.seq", std::ios::binary);
  std::string text = core::ExtractBases(std::string(std::istreambuf_iterator<char>(in), {}));
  core::ToUpperAscii(text);
  const Result<ScanResult> scan = ScanAll(text, enzymes->Entries);
  ASSERT_TRUE(scan.ok());
  EXPECT_EQ(BuildRestrictionMap(enzymes->Entries, scan->Positions).Report,
            "EcoRI [G!AATTC]\r\n2232\r\n\r\n"
            "BamHI [G!GATCC]\r\n2253\r\n\r\n"
            "HindIII [A!AGCTT]\r\n2283\r\n\r\n"
            "NotI [GC!GGCCGC]\r\nNOT FOUND\r\n\r\n"
            "XhoI [C!TCGAG]\r\nNOT FOUND\r\n\r\n"
            "PstI [CTGCA!G]\r\n2275\r\n\r\n"
            "SmaI [CCC!GGG]\r\n2250\r\n\r\n"
            "KpnI [GGTAC!C]\r\n2248\r\n\r\n"
            "SacI [GAGCT!C]\r\n2242\r\n\r\n"
            "XbaI [T!CTAGA]\r\n2259\r\n\r\n");
}

}  // namespace
}  // namespace strandly::restriction
