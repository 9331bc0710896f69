#include "frames/orf_finder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>

#include "core/alphabet.h"

namespace strandly::frames {
namespace {

struct Expect {
  int frame;
  std::int64_t start, end;  // 1-based, as printed
  std::int64_t protein;
};

std::vector<Expect> found(std::string_view dna, const OrfOptions& o) {
  std::vector<Expect> out;
  for (const Orf& orf : FindOrfs(dna, o))
    out.push_back({orf.frame, orf.first + 1, orf.last(static_cast<std::int64_t>(dna.size())) + 1,
                   orf.proteinLength()});
  return out;
}

bool operator==(const Expect& a, const Expect& b) {
  return std::tie(a.frame, a.start, a.end, a.protein) ==
         std::tie(b.frame, b.start, b.end, b.protein);
}
std::ostream& operator<<(std::ostream& os, const Expect& e) {
  return os << FrameName(e.frame) << " " << e.start << ".." << e.end << " " << e.protein;
}

OrfOptions opts(StartMode start = StartMode::Atg, bool circular = false, bool nested = false,
                int code = 1) {
  OrfOptions o;
  o.minCodons = 1;
  o.start = start;
  o.circular = circular;
  o.nested = nested;
  o.code = code;
  return o;
}

TEST(OrfFinderTest, OrfsAtBothEndsOfALine) {
  // An ORF from the first base; one that runs off the end (no stop: it ends with the last
  // whole codon, 27); on the reverse strand one that runs off base 1 (ending at 3, the
  // last whole codon) and one with its stop (19..14).
  const std::string dna = "ATGAAATAGCCCCTTACATCCATGCCCGG";
  EXPECT_EQ(found(dna, opts()),
            (std::vector<Expect>{{1, 1, 9, 2}, {-1, 23, 3, 7}, {-2, 19, 14, 1}, {1, 22, 27, 2}}));
  EXPECT_EQ(found("CCCTTACAT", opts()), (std::vector<Expect>{{-1, 9, 4, 1}}));
  EXPECT_EQ(found("TTTCAT", opts()), (std::vector<Expect>{{-1, 6, 1, 2}}));
}

TEST(OrfFinderTest, ReverseFrameCoordinates) {
  // The reverse complement of ATG AAA TAG placed after 0, 1 and 2 extra bases at the end:
  // the frame counts from the last base.
  const std::string orf = "CTATTTCAT";
  EXPECT_EQ(found(orf, opts()), (std::vector<Expect>{{-1, 9, 1, 2}}));
  EXPECT_EQ(found(orf + "C", opts()), (std::vector<Expect>{{-2, 9, 1, 2}}));
  EXPECT_EQ(found(orf + "CC", opts()), (std::vector<Expect>{{-3, 9, 1, 2}}));
  EXPECT_EQ(found("C" + orf, opts()), (std::vector<Expect>{{-1, 10, 2, 2}}));
}

TEST(OrfFinderTest, NestedStartsAndStartModes) {
  const std::string dna = "ATGTTGATGAAATAA";  // M L M K stop
  EXPECT_EQ(found(dna, opts()), (std::vector<Expect>{{1, 1, 15, 4}}));
  EXPECT_EQ(found(dna, opts(StartMode::Atg, false, true)),
            (std::vector<Expect>{{1, 1, 15, 4}, {1, 7, 15, 2}}));
  // TTG is a start of the standard code too.
  EXPECT_EQ(found(dna, opts(StartMode::AnyStart, false, true)),
            (std::vector<Expect>{{1, 1, 15, 4}, {1, 4, 15, 3}, {1, 7, 15, 2}}));
  // Stop to stop: the region from the start of the line to the stop; nested has no meaning.
  const OrfOptions none = opts(StartMode::None);
  EXPECT_EQ(found("CCCATGTAACCC", none)[0], (Expect{1, 1, 9, 2}));
  // An alternative start is read as M.
  const std::string gtg = "GTGCCCTAA";
  const auto orfs = FindOrfs(gtg, opts(StartMode::AnyStart, false, false, 11));
  ASSERT_EQ(orfs.size(), 1u);
  EXPECT_EQ(OrfProtein(gtg, orfs[0], *FindGeneticCode(11)), "MP");
  EXPECT_TRUE(FindOrfs(gtg, opts(StartMode::AnyStart)).empty());  // GTG is no start in code 1
  EXPECT_EQ(OrfProtein(gtg, FindOrfs(gtg, opts(StartMode::None))[0], *FindGeneticCode(1)), "VP");
}

TEST(OrfFinderTest, MinimumLengthCountsResiduesWithoutTheStop) {
  const std::string dna = "ATGAAACCCTAG";  // MKP + stop
  OrfOptions o = opts();
  o.minCodons = 3;
  EXPECT_EQ(found(dna, o).size(), 1u);
  o.minCodons = 4;
  EXPECT_TRUE(found(dna, o).empty());
}

TEST(OrfFinderTest, CircularOrfsRunThroughTheOrigin) {
  // ATG at 9, its stop at 3..5 past the origin: on a circle one ORF 9..5; on a line it
  // stops short at the end (9..11, no stop), and a reverse ORF 10..2 runs off base 1, which
  // on the circle reads round without a stop and so is no ORF.
  const std::string dna = "AATAGCCCATGA";
  EXPECT_EQ(found(dna, opts(StartMode::Atg, true)), (std::vector<Expect>{{3, 9, 5, 2}}));
  EXPECT_EQ(found(dna, opts(StartMode::Atg, false)),
            (std::vector<Expect>{{-3, 10, 2, 3}, {3, 9, 11, 1}}));
  // The reverse strand through the origin: the reverse complement of the above.
  std::string rc = dna;
  core::ReverseComplementInPlace(rc);  // TCATGGGCTATT
  EXPECT_EQ(found(rc, opts(StartMode::Atg, true)), (std::vector<Expect>{{-3, 4, 8, 2}}));
  // A length that is not a multiple of 3 moves the frame at the origin: +3 leads into +2.
  EXPECT_EQ(found("CATAGGGGGGATGC", opts(StartMode::Atg, true)),
            (std::vector<Expect>{{2, 11, 5, 2}}));
  // No stop all round: no ORF.
  EXPECT_TRUE(FindOrfs("ATGAAA", opts(StartMode::Atg, true)).empty());
}

// --- A literal finder: for every start codon, walk to the stop and decide from the codons
// before it whether it is the first start of its region.
std::set<std::tuple<int, std::int64_t, std::int64_t, bool>> literal(const std::string& dna,
                                                                    const OrfOptions& o) {
  const GeneticCode& code = *FindGeneticCode(o.code);
  const auto L = static_cast<std::int64_t>(dna.size());
  std::set<std::tuple<int, std::int64_t, std::int64_t, bool>> out;
  std::string rc = dna;
  core::ReverseComplementInPlace(rc);
  for (const bool reverse : {false, true}) {
    const std::string& s = reverse ? rc : dna;
    auto codonOk = [&](std::int64_t p) { return o.circular || (p >= 0 && p + 3 <= L); };
    auto flags = [&](std::int64_t p) {
      const char c[3] = {s[static_cast<std::size_t>(((p % L) + L) % L)],
                         s[static_cast<std::size_t>(((p + 1) % L + L) % L)],
                         s[static_cast<std::size_t>(((p + 2) % L + L) % L)]};
      return code.flags(c);
    };
    const std::uint8_t startBit =
        o.start == StartMode::Atg ? GeneticCode::kAtg : GeneticCode::kStart;
    const std::int64_t cap = o.circular ? L / 3 : L;
    for (std::int64_t p = 0; p < L; ++p) {
      if (!codonOk(p) || !(flags(p) & startBit))
        continue;
      std::int64_t n = 0;
      bool stop = false;
      while (n < cap && codonOk(p + 3 * n)) {
        ++n;
        if (flags(p + 3 * (n - 1)) & GeneticCode::kStop) {
          stop = true;
          break;
        }
      }
      if (o.circular && !stop)
        continue;
      bool first = true;
      for (std::int64_t j = 1; !o.nested && n + j <= cap && codonOk(p - 3 * j); ++j) {
        const auto f = flags(p - 3 * j);
        if (f & GeneticCode::kStop)
          break;
        if (f & startBit) {
          first = false;
          break;
        }
      }
      if (!first || n - (stop ? 1 : 0) < o.minCodons)
        continue;
      const int frame = static_cast<int>(p % 3) + 1;
      out.insert({reverse ? -frame : frame, reverse ? L - 1 - p : p, n, stop});
    }
  }
  return out;
}

TEST(OrfFinderTest, AgreesWithALiteralFinder) {
  std::mt19937 rng(11);
  for (int i = 0; i < 1500; ++i) {
    const std::size_t length = 1 + rng() % 90;
    std::string dna(length, 'A');
    for (char& c : dna)
      c = "ACGT"[rng() % 4];
    OrfOptions o;
    o.minCodons = 1 + static_cast<int>(rng() % 3);
    o.start = rng() % 2 ? StartMode::Atg : StartMode::AnyStart;
    o.code = rng() % 2 ? 1 : 11;
    o.nested = rng() % 2;
    o.circular = rng() % 2;
    std::set<std::tuple<int, std::int64_t, std::int64_t, bool>> fast;
    for (const Orf& orf : FindOrfs(dna, o))
      fast.insert({orf.frame, orf.first, orf.codons, orf.hasStop});
    ASSERT_EQ(fast, literal(dna, o))
        << dna << " circular " << o.circular << " nested " << o.nested << " code " << o.code;
  }
}

TEST(OrfFinderTest, TableAndFasta) {
  const std::string dna = "ATGAAATAGCCCCTTACATCCATGCCCGG";
  const auto orfs = FindOrfs(dna, opts());
  std::string table, fasta;
  WriteOrfTable(dna, orfs, [&](std::string_view s) { table += s; });
  WriteOrfProteins(dna, orfs, *FindGeneticCode(1), [&](std::string_view s) { fasta += s; });
  EXPECT_EQ(table,
            "frame\tstart\tend\tlength\tprotein\r\n"
            "+1\t1\t9\t9\t2\r\n"
            "-1\t23\t3\t21\t7\r\n"
            "-2\t19\t14\t6\t1\r\n"
            "+1\t22\t27\t6\t2\r\n");
  EXPECT_EQ(fasta,
            ">orf1 frame=+1 start=1 end=9 protein=2\r\nMK\r\n"
            ">orf2 frame=-1 start=23 end=3 protein=7\r\nMDVRGYF\r\n"
            ">orf3 frame=-2 start=19 end=14 protein=1\r\nM\r\n"
            ">orf4 frame=+1 start=22 end=27 protein=2\r\nMP\r\n");
}

}  // namespace
}  // namespace strandly::frames
