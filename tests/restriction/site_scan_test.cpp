#include "restriction/site_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "restriction/enzyme_file.h"
#include "search/matching.h"
#include "tests/support/reference_site_scan.h"

namespace strandly::restriction {
namespace {

using Positions = std::vector<std::int32_t>;

const std::string kDataDir = STRANDLY_RESTRICTION_DATA;

// The scan as the program defines it, one whole-text search per occurrence. FindSites is
// this loop; it is written out again here so the reference cannot drift with the code.
Positions LiteralSites(std::string_view text, const EnzymeEntry& entry) {
  Positions positions;
  std::int32_t i = search::FindNextAmbiguousNoCase(text, entry.Pattern, 0);
  while (i != -1) {
    positions.push_back(entry.Cut + i);
    i = search::FindNextAmbiguousNoCase(text, entry.Pattern, i + 1);
  }
  return positions;
}

// An entry as the file reader makes it from "name,site", for sites that no file line could
// hold (line ends, NUL).
EnzymeEntry RawEntry(const std::string& site, const std::string& name = "E") {
  const std::size_t cut = site.find('!');
  EnzymeEntry entry{name, site, static_cast<std::int32_t>(cut), site};
  entry.Pattern.erase(cut, 1);
  return entry;
}

EnzymeEntry Entry(const std::string& site, const std::string& name = "E") {
  const EnzymeList list = ParseEnzymeText(name + "," + site);
  EXPECT_EQ(list.Entries.size(), 1u) << site;
  return list.Entries.empty() ? EnzymeEntry{} : list.Entries[0];
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<EnzymeEntry> DemoEnzymes() {
  const Result<EnzymeList> result = LoadEnzymeFile(kDataDir + "/redata-demo.dat");
  EXPECT_TRUE(result.ok()) << (result ? "" : result.refusal().message);
  return result->Entries;
}

std::string UpperBases(std::string_view text) {
  std::string bases = core::ExtractBases(text);
  core::ToUpperAscii(bases);
  return bases;
}

// Checks ScanAll against the literal loop for every entry.
void ExpectSameAsLiteral(std::string_view text, const std::vector<EnzymeEntry>& entries) {
  const Result<ScanResult> fast = ScanAll(text, entries, {}, std::int64_t{1} << 40);
  ASSERT_TRUE(fast.ok());
  ASSERT_EQ(fast->Positions.size(), entries.size());
  std::int64_t total = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const Positions literal = LiteralSites(text, entries[e]);
    ASSERT_EQ(fast->Positions[e], literal)
        << "site " << entries[e].Site << " in a text of " << text.size() << " bytes";
    total += static_cast<std::int64_t>(literal.size());
  }
  EXPECT_EQ(fast->Total, total);
}

TEST(SiteScan, WorkedExamples) {
  struct Case {
    std::string text, site;
    Positions expected;
  } cases[] = {
      {"GAATTCGAATTC", "G!AATTC", {1, 7}},
      {"GATC", "!GATC", {0}},
      {"GATC", "GATC!", {4}},
      {"AAAAAA", "AA!AA", {2, 3, 4}},
      {"gaattc", "G!AATTC", {1}},
      {"GAATTC", "g!aattc", {1}},
      {"ttgaattcaa", "g!AaTtC", {3}},
      // A site letter accepts its bases and N; an ambiguity letter of the text only a site N.
      {"AGTC", "R!", {1, 2}},
      {"NNNNNN", "G!AATTC", {1}},
      {"NNNNN", "G!AATTC", {}},
      {"RAATTC", "G!AATTC", {}},
      {"RAATTC", "N!AATTC", {1}},
      {"GAATTC", "G!AAUTC", {}},
      {"GAATTC", "G!AA TC", {}},
      {"GAATTC", " G!AATTC", {}},
      // Cuts outside the site, written as N padding, stay inside the text.
      {"GGTCTCA", "GGTCTCN!", {7}},
      {"GGTCTC", "GGTCTCN!", {}},
      {"AAAAAGAGACC", "!NNNNNGAGACC", {0}},
      {"AAAAGAGACC", "!NNNNNGAGACC", {}},
      {"", "G!AATTC", {}},
      {"GAATTC", "GAATTCGAATTC!", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.site);
    // Sites the file reader refuses (blanks, letters outside IUPAC) are scanned as given.
    const EnzymeEntry entry = RawEntry(c.site);
    EXPECT_EQ(reference::FindSites(c.text, entry), c.expected);
    const Result<ScanResult> scan = ScanAll(c.text, std::vector<EnzymeEntry>{entry});
    ASSERT_TRUE(scan.ok());
    EXPECT_EQ(scan->Positions[0], c.expected);
  }
}

TEST(SiteScan, ReferencePositions) {
  const std::vector<EnzymeEntry> enzymes = DemoEnzymes();
  ASSERT_EQ(enzymes.size(), 10u);
  const std::string puc18 = UpperBases(ReadFile(kDataDir + "/puc18.seq"));
  ASSERT_EQ(puc18.size(), 2686u);
  // Sequence lines only: the FASTA header's letters would shift every position.
  std::string lambdaFile = ReadFile(kDataDir + "/lambda.fasta");
  ASSERT_EQ(lambdaFile[0], '>');
  const std::string lambda = UpperBases(std::string_view(lambdaFile).substr(lambdaFile.find('\n')));
  ASSERT_EQ(lambda.size(), 48502u);

  const Positions expectedPuc18[] = {{2232}, {2253}, {2283}, {},     {},
                                     {2275}, {2250}, {2248}, {2242}, {2259}};
  const Positions expectedLambda[] = {{21226, 26104, 31747, 39168, 44972},
                                      {5505, 22346, 27972, 34499, 41732},
                                      {23130, 25157, 27479, 36895, 37459, 44141},
                                      {},
                                      {33498},
                                      {},  // PstI: checked below
                                      {19399, 31619, 39890},
                                      {17057, 18560},
                                      {24776, 25881},
                                      {24508}};
  for (const auto& [text, expected] :
       {std::pair{&puc18, expectedPuc18}, std::pair{&lambda, expectedLambda}}) {
    const Result<ScanResult> scan = ScanAll(*text, enzymes);
    ASSERT_TRUE(scan.ok());
    for (std::size_t e = 0; e < enzymes.size(); ++e) {
      SCOPED_TRACE(enzymes[e].Name);
      EXPECT_EQ(reference::FindSites(*text, enzymes[e]), scan->Positions[e]);
      if (text == &lambda && enzymes[e].Name == "PstI")
        continue;
      EXPECT_EQ(scan->Positions[e], expected[e]);
    }
  }
  const Positions pst = reference::FindSites(lambda, enzymes[5]);
  ASSERT_EQ(pst.size(), 28u);
  EXPECT_EQ(Positions(pst.begin(), pst.begin() + 3), (Positions{2560, 2824, 3629}));
  EXPECT_EQ(Positions(pst.end() - 3, pst.end()), (Positions{32009, 32256, 37005}));

  // The textbook lambda EcoRI fragments.
  const Positions eco = ScanAll(lambda, enzymes)->Positions[0];
  Positions fragments;
  std::int32_t last = 0;
  for (const std::int32_t p : eco) {
    fragments.push_back(p - last);
    last = p;
  }
  fragments.push_back(static_cast<std::int32_t>(lambda.size()) - last);
  EXPECT_EQ(fragments, (Positions{21226, 4878, 5643, 7421, 5804, 3530}));
}

TEST(SiteScan, ShippedEnzymesOnLambda) {
  const Result<EnzymeList> shipped = LoadEnzymeFile(STRANDLY_ENZYME_DATA);
  ASSERT_TRUE(shipped.ok());
  std::string lambdaFile = ReadFile(kDataDir + "/lambda.fasta");
  const std::string lambda = UpperBases(std::string_view(lambdaFile).substr(lambdaFile.find('\n')));
  ExpectSameAsLiteral(lambda, shipped->Entries);
  // 37,087 cuts, counting each enzyme's cut positions once over its entries, as counted when
  // the list was made.
  const Result<ScanResult> scan = ScanAll(lambda, shipped->Entries);
  std::set<std::pair<std::string, std::int32_t>> cuts;
  for (std::size_t e = 0; e < shipped->Entries.size(); ++e) {
    for (const std::int32_t p : scan->Positions[e])
      cuts.emplace(shipped->Entries[e].Name, p);
  }
  EXPECT_EQ(cuts.size(), 37087u);
}

// Random texts and enzyme lists: ambiguity letters and N on both sides, both cases, bytes
// that are no letters, overlapping occurrences, sites at the very start and end, N padding.
class RandomCases {
 public:
  explicit RandomCases(std::uint32_t seed) : m_rng(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
  bool chance(int percent) { return below(100) < percent; }

  char caseOf(char c, int lowerPercent) {
    return chance(lowerPercent) && c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }

  // `junk`: bytes no letter stands for may appear. A few texts are mostly N.
  std::string text(int length, bool junk) {
    static const std::string kBases = "ACGT", kAmbiguous = "BDHKMRSVWY";
    // NUL among them: the search treats it as the end of the text.
    static const std::string kJunk = std::string("U0- \n\xff.Xx\0", 10);
    const int nPercent = chance(10) ? 60 : 5;
    const int ambiguousPercent = below(12);
    const int lowerPercent = chance(50) ? 0 : below(100);
    std::string t;
    for (int i = 0; i < length; ++i) {
      char c;
      if (junk && chance(3)) {
        t += kJunk[static_cast<std::size_t>(below(static_cast<int>(kJunk.size())))];
        continue;
      }
      if (chance(nPercent)) {
        c = 'N';
      } else if (chance(ambiguousPercent)) {
        c = kAmbiguous[static_cast<std::size_t>(below(10))];
      } else {
        c = kBases[static_cast<std::size_t>(below(4))];
      }
      t += caseOf(c, lowerPercent);
    }
    return t;
  }

  std::string site(const std::string& text) {
    static const std::string kLetters = "ACGTACGTACGTBDHKMRSVWYN";
    std::string pattern;
    if (!text.empty() && chance(40)) {
      // Cut from the text, often at its very start or end, so that it occurs.
      const int length =
          1 + below(std::min<int>(static_cast<int>(text.size()), chance(10) ? 90 : 10));
      const int maxStart = static_cast<int>(text.size()) - length;
      const int start = chance(20) ? 0 : chance(25) ? maxStart : below(maxStart + 1);
      pattern = text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
      // Widen some letters, as sites do.
      for (char& c : pattern) {
        if (chance(15))
          c = 'N';
      }
    } else {
      const int length = chance(5) ? 60 + below(80) : 1 + below(10);
      for (int j = 0; j < length; ++j)
        pattern += kLetters[static_cast<std::size_t>(below(static_cast<int>(kLetters.size())))];
    }
    if (chance(15))
      pattern.insert(0, static_cast<std::size_t>(1 + below(20)), 'N');
    if (chance(15))
      pattern.append(static_cast<std::size_t>(1 + below(20)), 'N');
    if (chance(2))
      pattern[static_cast<std::size_t>(below(static_cast<int>(pattern.size())))] = 'U';
    for (char& c : pattern)
      c = caseOf(c, 30);
    const int cut = below(static_cast<int>(pattern.size()) + 1);
    return pattern.substr(0, static_cast<std::size_t>(cut)) + "!" +
           pattern.substr(static_cast<std::size_t>(cut));
  }

  std::vector<EnzymeEntry> entries(const std::string& text) {
    std::vector<EnzymeEntry> list;
    const int count = 1 + below(12);
    for (int k = 0; k < count; ++k)
      list.push_back(RawEntry(site(text), "E" + std::to_string(k)));
    return list;
  }

 private:
  std::mt19937 m_rng;
};

TEST(SiteScanDifferential, ShortRandomTexts) {
  RandomCases random(20240611);
  for (int round = 0; round < 10000; ++round) {
    const int length = random.chance(5) ? 0 : random.below(random.chance(20) ? 600 : 150);
    const std::string text = random.text(length, random.chance(30));
    const std::vector<EnzymeEntry> entries = random.entries(text);
    ExpectSameAsLiteral(text, entries);
    if (HasFatalFailure())
      return;
  }
}

TEST(SiteScanDifferential, TextsAcrossChunks) {
  // The scan works in pieces of 131,072 positions; occurrences that straddle a piece's end
  // and sites longer than a 64-bit word must come out the same.
  RandomCases random(77);
  for (int round = 0; round < 16; ++round) {
    const int length = 131072 * (1 + random.below(2)) + random.below(300) - 150;
    const std::string text = random.text(length, round % 3 == 0);
    // Even rounds have short sites only, so the scan keeps the least room after a piece.
    const bool longSites = round % 2 == 1;
    std::vector<EnzymeEntry> entries;
    if (longSites)
      entries = random.entries(text);
    for (const int at : {131072 - 3, 131072 - 70, 2 * 131072 - 5, length - 8}) {
      if (at < 1 || at + 7 > length)
        continue;
      const auto from = static_cast<std::size_t>(at);
      entries.push_back(RawEntry("N" + text.substr(from, 7) + "!"));
      if (longSites && at + 75 <= length)
        entries.push_back(RawEntry("!" + text.substr(from, 75)));
    }
    ExpectSameAsLiteral(text, entries);
    if (HasFatalFailure())
      return;
  }
}

TEST(SiteScanDifferential, TextsWithNul) {
  // A NUL ends the forward search's stepping, but the position a search starts from is
  // tried without that test: a text that begins with NUL is searched past it, and after a
  // one-letter occurrence right before a NUL the next search starts on the NUL and steps
  // over it.
  struct Case {
    std::string text, site;
    Positions expected;
  } cases[] = {
      {std::string("GAATTC\0GAATTC", 13), "G!AATTC", {1}},
      {std::string("\0GAATTC", 7), "G!AATTC", {2}},
      {std::string("A\0A", 3), "A!", {1, 3}},
      {std::string("A\0\0A", 4), "A!", {1}},
      {std::string("AA\0A", 4), "A!A", {1}},
  };
  for (const Case& c : cases) {
    const EnzymeEntry entry = Entry(c.site);
    EXPECT_EQ(LiteralSites(c.text, entry), c.expected) << c.site;
    EXPECT_EQ(ScanAll(c.text, std::vector<EnzymeEntry>{entry})->Positions[0], c.expected);
  }

  RandomCases random(4242);
  int differFromBeforeFirstNul = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = random.text(random.below(200), random.chance(30));
    const int nuls = 1 + random.below(3);
    for (int k = 0; k < nuls && !text.empty(); ++k) {
      const int at = random.chance(15)   ? 0
                     : random.chance(15) ? static_cast<int>(text.size()) - 1
                                         : random.below(static_cast<int>(text.size()));
      text[static_cast<std::size_t>(at)] = '\0';
    }
    const std::vector<EnzymeEntry> entries = random.entries(text);
    ExpectSameAsLiteral(text, entries);
    if (HasFatalFailure())
      return;
    // Where neither exception applies, the scan finds exactly the occurrences before the
    // first NUL.
    const std::size_t firstNul = text.find('\0');
    for (const EnzymeEntry& entry : entries) {
      Positions beforeNul;
      for (const std::int32_t p : LiteralSites(text.substr(0, firstNul), entry))
        beforeNul.push_back(p);
      const Positions literal = LiteralSites(text, entry);
      if (literal != beforeNul) {
        ++differFromBeforeFirstNul;
        EXPECT_TRUE(text[0] == '\0' || entry.Pattern.size() <= 1) << entry.Site;
      } else if (!text.empty() && text[0] != '\0' && entry.Pattern.size() > 1) {
        EXPECT_EQ(literal, beforeNul);
      }
    }
  }
  // Both exceptions do turn up among the random cases.
  EXPECT_GT(differFromBeforeFirstNul, 0);
}

TEST(SiteScan, EmptyPatternMatchesEverywhere) {
  // The file reader skips such lines; the scan still agrees with the search for them.
  EnzymeEntry empty{"E", "!", 0, ""};
  for (const std::string& text : {std::string(), std::string("ACGT"), std::string("A\0C", 3)}) {
    const Positions literal = LiteralSites(text, empty);
    EXPECT_EQ(literal.size(), text.size() + 1);
    EXPECT_EQ(ScanAll(text, std::vector<EnzymeEntry>{empty})->Positions[0], literal);
  }
}

TEST(SiteScan, StopsAtTheSiteLimit) {
  // Every site matches throughout a run of N.
  const std::string text = "ACGT" + std::string(10000, 'N') + "ACGT";
  const std::vector<EnzymeEntry> entries = DemoEnzymes();
  const Result<ScanResult> full = ScanAll(text, entries);
  ASSERT_TRUE(full.ok());
  std::int64_t literalTotal = 0;
  for (const EnzymeEntry& entry : entries)
    literalTotal += static_cast<std::int64_t>(LiteralSites(text, entry).size());
  EXPECT_EQ(full->Total, literalTotal);
  EXPECT_GT(full->Total, 90000);
  const Result<ScanResult> limited = ScanAll(text, entries, {}, full->Total - 1);
  ASSERT_FALSE(limited.ok());
  EXPECT_EQ(limited.refusal().field, kTooManySitesField);
  EXPECT_EQ(limited.refusal().message, TooManySitesMessage(text, full->Total - 1));
  EXPECT_TRUE(ScanAll(text, entries, {}, full->Total).ok());
}

TEST(SiteScan, TooManySitesNamesTheCause) {
  const struct {
    std::string text;
    const char* cause;
  } cases[] = {
      {"ACGT" + std::string(10000, 'N') + "ACGT",
       "every site matches throughout a run of N, and the sequence holds long runs of N (the "
       "longest 10000 bases)"},
      {std::string(500, 'n') + "A" + std::string(1500, 'n'),
       "every site matches throughout a run of N, and the sequence holds long runs of N (the "
       "longest 1500 bases)"},
      {std::string(999, 'N') + "A" + std::string(999, 'N'),
       "every site matches throughout a run of N, and the sequence holds 1998 N in 2 runs"},
      {std::string(600, 'N') + "A" + std::string(399, 'N'), "the sequence is highly repetitive"},
      {std::string(100000, 'A'), "the sequence is highly repetitive"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TooManySitesMessage(c.text, 7),
              std::string("too many sites: more than 7 cut positions in all; ") + c.cause);
  }
}

TEST(SiteScan, ProgressRisesToTheEnd) {
  const std::string text(400000, 'A');
  std::vector<int> seen;
  ScanAll(text, DemoEnzymes(), [&seen](int v) { seen.push_back(v); });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), 0);
  EXPECT_EQ(seen.back(), 100);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

}  // namespace
}  // namespace strandly::restriction
