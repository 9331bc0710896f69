#include "restriction/digest.h"

#include <gtest/gtest.h>

#include <numeric>

namespace strandly::restriction {
namespace {

struct Expected {
  std::int64_t Start, End, Length;
  std::string Left, Right;
};

struct DigestCase {
  const char* Name;
  Topology Form;
  std::vector<EnzymeCuts> Cuts;
  std::vector<Expected> Fragments;
};

TEST(Digest, FragmentsWithNoneOneTwoAndManyCuts) {
  const std::int64_t L = 100;
  const std::vector<DigestCase> cases{
      {"circle, no cut", Topology::Circular, {{"A", {}}}, {{1, 100, 100, "", ""}}},
      {"circle, one cut", Topology::Circular, {{"A", {30}}}, {{31, 30, 100, "A", "A"}}},
      {"circle, one cut on the origin",
       Topology::Circular,
       {{"A", {100}}},
       {{1, 100, 100, "A", "A"}}},
      {"circle, two cuts",
       Topology::Circular,
       {{"A", {30}}, {"B", {70}}},
       {{31, 70, 40, "A", "B"}, {71, 30, 60, "B", "A"}}},
      {"circle, many cuts, two enzymes at one place",
       Topology::Circular,
       {{"A", {10, 50, 90}}, {"B", {50, 95}}},
       {{11, 50, 40, "A", "A/B"},
        {51, 90, 40, "A/B", "A"},
        {91, 95, 5, "A", "B"},
        {96, 10, 15, "B", "A"}}},
      {"line, no cut", Topology::Linear, {{"A", {}}}, {{1, 100, 100, "", ""}}},
      {"line, cuts on the ends make nothing",
       Topology::Linear,
       {{"A", {0, 100}}},
       {{1, 100, 100, "", ""}}},
      {"line, one cut",
       Topology::Linear,
       {{"A", {30}}},
       {{1, 30, 30, "", "A"}, {31, 100, 70, "A", ""}}},
      {"line, two cuts",
       Topology::Linear,
       {{"A", {30}}, {"B", {70}}},
       {{1, 30, 30, "", "A"}, {31, 70, 40, "A", "B"}, {71, 100, 30, "B", ""}}},
  };
  for (const DigestCase& c : cases) {
    const DigestResult result = Digest(L, c.Form, c.Cuts);
    ASSERT_EQ(result.Fragments.size(), c.Fragments.size()) << c.Name;
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < c.Fragments.size(); ++k) {
      const Fragment& f = result.Fragments[k];
      const Expected& e = c.Fragments[k];
      EXPECT_EQ(f.Start, e.Start) << c.Name << " #" << k;
      EXPECT_EQ(f.End, e.End) << c.Name << " #" << k;
      EXPECT_EQ(f.Length, e.Length) << c.Name << " #" << k;
      EXPECT_EQ(JoinEnzymeNames(f.LeftEnzymes), e.Left) << c.Name << " #" << k;
      EXPECT_EQ(JoinEnzymeNames(f.RightEnzymes), e.Right) << c.Name << " #" << k;
      sum += f.Length;
    }
    EXPECT_EQ(sum, L) << c.Name;  // nothing lost, nothing counted twice
  }
  EXPECT_TRUE(Digest(L, Topology::Circular, {}).Fragments.front().Uncut);
}

TEST(Digest, EnzymesByNameFromTheScan) {
  // Two entries under one name (a site and its reverse complement) count as one enzyme;
  // names match without regard to case; an unknown name is reported.
  const std::vector<EnzymeEntry> entries{{"BsmI", "GAATGCN!", 7, "GAATGCN"},
                                         {"BsmI", "G!CATTC", 1, "GCATTC"},
                                         {"EcoRI", "G!AATTC", 1, "GAATTC"}};
  const std::string text = "AAGAATGCAAAGCATTCAAGAATTCAA";
  std::vector<std::string> unknown;
  const std::vector<std::string> names{"bsmi", "EcoRI", "NoSuch", "BSMI"};
  const auto cuts = CutsOfEnzymes(text, entries, names, Topology::Linear, &unknown);
  ASSERT_EQ(cuts.size(), 2u);
  EXPECT_EQ(cuts[0].Name, "BsmI");
  EXPECT_EQ(cuts[0].Positions, (std::vector<std::int32_t>{9, 12}));
  EXPECT_EQ(cuts[1].Positions, (std::vector<std::int32_t>{20}));
  EXPECT_EQ(unknown, std::vector<std::string>{"NoSuch"});
  const DigestResult digest =
      Digest(static_cast<std::int64_t>(text.size()), Topology::Linear, cuts);
  EXPECT_EQ(FragmentTable(digest),
            "#\tstart\tend\tlength\tleft end\tright end\n"
            "1\t1\t9\t9\t-\tBsmI\n"
            "2\t10\t12\t3\tBsmI\tBsmI\n"
            "3\t13\t20\t8\tBsmI\tEcoRI\n"
            "4\t21\t27\t7\tEcoRI\t-\n");
}

TEST(Digest, TooManyCutsAreRefusedNotDroppedSilently) {
  // 100 EcoRI sites: refused above 99 cut places, taken at 100.
  const std::vector<EnzymeEntry> entries{{"EcoRI", "G!AATTC", 1, "GAATTC"}};
  std::string text;
  for (int k = 0; k < 100; ++k)
    text += "AAGAATTCAA";
  const std::vector<std::string> names{"EcoRI"};
  for (const std::int64_t limit : {std::int64_t{99}, std::int64_t{100}}) {
    std::string refusal;
    const auto cuts =
        CutsOfEnzymes(text, entries, names, Topology::Linear, nullptr, &refusal, limit);
    ASSERT_EQ(cuts.size(), 1u);
    if (limit == 99) {
      EXPECT_EQ(refusal,
                "too many cuts: more than 99 cut places in all; choose fewer or rarer "
                "enzymes");
      EXPECT_TRUE(cuts[0].Positions.empty());
    } else {
      EXPECT_EQ(refusal, "");
      EXPECT_EQ(cuts[0].Positions.size(), 100u);
    }
  }
}

}  // namespace
}  // namespace strandly::restriction
