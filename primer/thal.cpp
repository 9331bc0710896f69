#include "primer/thal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/alphabet.h"

namespace strandly::primer {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kT37 = 310.15;

// A, C, G, T are 0..3 (a pair is Watson-Crick when the codes sum to 3); anything else is -1.
constexpr int Code(char c) {
  return core::BaseCode(c);
}
int CodeOrDot(char c) {
  return c == '.' ? 4 : Code(c);
}
bool WatsonCrick(int a, int b) {
  return a >= 0 && b >= 0 && a + b == 3;
}

struct Term {
  double H = 0;  // kcal/mol
  double S = 0;  // cal/(K mol)
};
struct Entry {
  const char* Key;  // 5'-XY-3' / 3'-X'Y'-5'; '.' is no base
  double H;
  double S;
};

// Watson-Crick stacks: the unified parameters (SantaLucia 1998), as SantaLucia and Hicks
// (2004) use them.
constexpr Entry kStackEntries[] = {
    {"AA/TT", -7.9, -22.2}, {"AT/TA", -7.2, -20.4}, {"TA/AT", -7.2, -21.3}, {"CA/GT", -8.5, -22.7},
    {"GT/CA", -8.4, -22.4}, {"CT/GA", -7.8, -21.0}, {"GA/CT", -8.2, -22.2}, {"CG/GC", -10.6, -27.2},
    {"GC/CG", -9.8, -24.4}, {"GG/CC", -8.0, -19.9},
};
// Internal single mismatches (Allawi and SantaLucia 1997-1998, Peyret et al. 1999).
constexpr Entry kMismatchEntries[] = {
    {"AG/TT", 1.0, 0.9},    {"AT/TG", -2.5, -8.3},  {"CG/GT", -4.1, -11.7}, {"CT/GG", -2.8, -8.0},
    {"GG/CT", 3.3, 10.4},   {"GG/TT", 5.8, 16.3},   {"GT/CG", -4.4, -12.3}, {"GT/TG", 4.1, 9.5},
    {"TG/AT", -0.1, -1.7},  {"TG/GT", -1.4, -6.2},  {"TT/AG", -1.3, -5.3},  {"AA/TG", -0.6, -2.3},
    {"AG/TA", -0.7, -2.3},  {"CA/GG", -0.7, -2.3},  {"CG/GA", -4.0, -13.2}, {"GA/CG", -0.6, -1.0},
    {"GG/CA", 0.5, 3.2},    {"TA/AG", 0.7, 0.7},    {"TG/AA", 3.0, 7.4},    {"AC/TT", 0.7, 0.2},
    {"AT/TC", -1.2, -6.2},  {"CC/GT", -0.8, -4.5},  {"CT/GC", -1.5, -6.1},  {"GC/CT", 2.3, 5.4},
    {"GT/CC", 5.2, 13.5},   {"TC/AT", 1.2, 0.7},    {"TT/AC", 1.0, 0.7},    {"AA/TC", 2.3, 4.6},
    {"AC/TA", 5.3, 14.6},   {"CA/GC", 1.9, 3.7},    {"CC/GA", 0.6, -0.6},   {"GA/CC", 5.2, 14.2},
    {"GC/CA", -0.7, -3.8},  {"TA/AC", 3.4, 8.0},    {"TC/AA", 7.6, 20.2},   {"AA/TA", 1.2, 1.7},
    {"CA/GA", -0.9, -4.2},  {"GA/CA", -2.9, -9.8},  {"TA/AA", 4.7, 12.9},   {"AC/TC", 0.0, -4.4},
    {"CC/GC", -1.5, -7.2},  {"GC/CC", 3.6, 8.9},    {"TC/AC", 6.1, 16.4},   {"AG/TG", -3.1, -9.5},
    {"CG/GG", -4.9, -15.3}, {"GG/CG", -6.0, -15.8}, {"TG/AG", 1.6, 3.6},    {"AT/TT", -2.7, -10.8},
    {"CT/GT", -5.0, -15.8}, {"GT/CT", -2.2, -8.4},  {"TT/AT", 0.2, -1.5},
};
// Terminal mismatches (SantaLucia and Peyret 2001, as tabulated by SantaLucia and Hicks).
constexpr Entry kTerminalEntries[] = {
    {"AA/TA", -3.1, -7.8},  {"TA/AA", -2.5, -6.3},  {"CA/GA", -4.3, -10.7}, {"GA/CA", -8.0, -22.5},
    {"AC/TC", -0.1, -0.5},  {"TC/AC", -0.7, -1.3},  {"CC/GC", -2.1, -5.1},  {"GC/CC", -3.9, -10.6},
    {"AG/TG", -1.1, -2.1},  {"TG/AG", -1.1, -2.7},  {"CG/GG", -3.8, -9.5},  {"GG/CG", -0.7, -19.2},
    {"AT/TT", -2.4, -6.5},  {"TT/AT", -3.2, -8.9},  {"CT/GT", -6.1, -16.9}, {"GT/CT", -7.4, -21.2},
    {"AA/TC", -1.6, -4.0},  {"AC/TA", -1.8, -3.8},  {"CA/GC", -2.6, -5.9},  {"CC/GA", -2.7, -6.0},
    {"GA/CC", -5.0, -13.8}, {"GC/CA", -3.2, -7.1},  {"TA/AC", -2.3, -5.9},  {"TC/AA", -2.7, -7.0},
    {"AC/TT", -0.9, -1.7},  {"AT/TC", -2.3, -6.3},  {"CC/GT", -3.2, -8.0},  {"CT/GC", -3.9, -10.6},
    {"GC/CT", -4.9, -13.5}, {"GT/CC", -3.0, -7.8},  {"TC/AT", -2.5, -6.3},  {"TT/AC", -0.7, -1.2},
    {"AA/TG", -1.9, -4.4},  {"AG/TA", -2.5, -5.9},  {"CA/GG", -3.9, -9.6},  {"CG/GA", -6.0, -15.5},
    {"GA/CG", -4.3, -11.1}, {"GG/CA", -4.6, -11.4}, {"TA/AG", -2.0, -4.7},  {"TG/AA", -2.4, -5.8},
    {"AG/TT", -3.2, -8.7},  {"AT/TG", -3.5, -9.4},  {"CG/GT", -3.8, -9.0},  {"CT/GG", -6.6, -18.7},
    {"GG/CT", -5.7, -15.9}, {"GT/CG", -5.9, -16.1}, {"TG/AT", -3.9, -10.5}, {"TT/AG", -3.6, -9.8},
};
// Dangling ends (Bommarito et al. 2000).
constexpr Entry kDangleEntries[] = {
    {"AA/.T", 0.2, 2.3},    {"AC/.G", -6.3, -17.1}, {"AG/.C", -3.7, -10.0}, {"AT/.A", -2.9, -7.6},
    {"CA/.T", 0.6, 3.3},    {"CC/.G", -4.4, -12.6}, {"CG/.C", -4.0, -11.9}, {"CT/.A", -4.1, -13.0},
    {"GA/.T", -1.1, -1.6},  {"GC/.G", -5.1, -14.0}, {"GG/.C", -3.9, -10.9}, {"GT/.A", -4.2, -15.0},
    {"TA/.T", -6.9, -20.0}, {"TC/.G", -4.0, -10.9}, {"TG/.C", -4.9, -13.8}, {"TT/.A", -0.2, -0.5},
    {".A/AT", -0.7, -0.8},  {".C/AG", -2.1, -3.9},  {".G/AC", -5.9, -16.5}, {".T/AA", -0.5, -1.1},
    {".A/CT", 4.4, 14.9},   {".C/CG", -0.2, -0.1},  {".G/CC", -2.6, -7.4},  {".T/CA", 4.7, 14.2},
    {".A/GT", -1.6, -3.6},  {".C/GG", -3.9, -11.2}, {".G/GC", -3.2, -10.4}, {".T/GA", -4.1, -13.1},
    {".A/TT", 2.9, 10.4},   {".C/TG", -4.4, -13.1}, {".G/TC", -5.2, -15.0}, {".T/TA", -3.8, -12.6},
};
// Loop free energies at 37 deg. C (SantaLucia and Hicks 2004), all entropic, for the sizes the
// paper tabulates; a size between two of them, or beyond the last, is extrapolated from the
// nearest smaller one: dG(n) = dG(x) + 2.44 R T ln(n / x).
struct LoopSize {
  int Size;
  double G;
};
constexpr LoopSize kInternalLoopG[] = {{3, 3.2},  {4, 3.6},  {5, 4.0},  {6, 4.4},  {7, 4.6},
                                       {8, 4.8},  {9, 4.9},  {10, 4.9}, {12, 5.2}, {14, 5.4},
                                       {16, 5.6}, {18, 5.8}, {20, 5.9}, {25, 6.3}, {30, 6.6}};
constexpr LoopSize kBulgeLoopG[] = {
    {1, 4.0},  {2, 2.9},  {3, 3.1},  {4, 3.2},  {5, 3.3},  {6, 3.5},  {7, 3.7},  {8, 3.9}, {9, 4.1},
    {10, 4.3}, {12, 4.5}, {14, 4.8}, {16, 5.0}, {18, 5.2}, {20, 5.3}, {25, 5.6}, {30, 5.9}};
constexpr LoopSize kHairpinLoopG[] = {{3, 3.5},  {4, 3.5},  {5, 3.3},  {6, 4.0},  {7, 4.2},
                                      {8, 4.3},  {9, 4.5},  {10, 4.6}, {12, 5.0}, {14, 5.1},
                                      {16, 5.3}, {18, 5.5}, {20, 5.7}, {25, 6.1}, {30, 6.3}};
// Special triloops and tetraloops with their closing pair (SantaLucia and Hicks 2004,
// supplement): a bonus on the hairpin loop, enthalpy in kcal/mol and entropy in cal/(K mol).
struct LoopBonus {
  const char* Loop;
  double H;
  double S;
};
constexpr LoopBonus kLoopBonuses[] = {
    {"AGAAT", -1.5, 0.0},   {"AGCAT", -1.5, 0.0},   {"AGGAT", -1.5, 0.0},   {"AGTAT", -1.5, 0.0},
    {"CGAAG", -2.0, 0.0},   {"CGCAG", -2.0, 0.0},   {"CGGAG", -2.0, 0.0},   {"CGTAG", -2.0, 0.0},
    {"GGAAC", -2.0, 0.0},   {"GGCAC", -2.0, 0.0},   {"GGGAC", -2.0, 0.0},   {"GGTAC", -2.0, 0.0},
    {"TGAAA", -1.5, 0.0},   {"TGCAA", -1.5, 0.0},   {"TGGAA", -1.5, 0.0},   {"TGTAA", -1.5, 0.0},
    {"AAAAAT", 0.5, 0.6},   {"AAAACT", 0.7, -1.6},  {"AAACAT", 1.0, -1.6},  {"ACTTGT", 0.0, -4.2},
    {"AGAAAT", -1.1, -1.6}, {"AGAGAT", -1.1, -1.6}, {"AGATAT", -1.5, -1.6}, {"AGCAAT", -1.6, -1.6},
    {"AGCGAT", -1.1, -1.6}, {"AGCTTT", 0.2, -1.6},  {"AGGAAT", -1.1, -1.6}, {"AGGGAT", -1.1, -1.6},
    {"AGGGGT", 0.5, -0.6},  {"AGTAAT", -1.6, -1.6}, {"AGTGAT", -1.1, -1.6}, {"AGTTCT", 0.8, -1.6},
    {"ATTCGT", -0.2, -1.6}, {"ATTTGT", 0.0, -1.6},  {"ATTTTT", -0.5, -1.6}, {"CAAAAG", 0.5, 1.3},
    {"CAAACG", 0.7, 0.0},   {"CAACAG", 1.0, 0.0},   {"CAACCG", 0.0, 0.0},   {"CCTTGG", 0.0, -2.6},
    {"CGAAAG", -1.1, 0.0},  {"CGAGAG", -1.1, 0.0},  {"CGATAG", -1.5, 0.0},  {"CGCAAG", -1.6, 0.0},
    {"CGCGAG", -1.1, 0.0},  {"CGCTTG", 0.2, 0.0},   {"CGGAAG", -1.1, 0.0},  {"CGGGAG", -1.0, 0.0},
    {"CGGGGG", 0.5, 1.0},   {"CGTAAG", -1.6, 0.0},  {"CGTGAG", -1.1, 0.0},  {"CGTTCG", 0.8, 0.0},
    {"CTTCGG", -0.2, 0.0},  {"CTTTGG", 0.0, 0.0},   {"CTTTTG", -0.5, 0.0},  {"GAAAAC", 0.5, 3.2},
    {"GAAACC", 0.7, 0.0},   {"GAACAC", 1.0, 0.0},   {"GCTTGC", 0.0, -2.6},  {"GGAAAC", -1.1, 0.0},
    {"GGAGAC", -1.1, 0.0},  {"GGATAC", -1.6, 0.0},  {"GGCAAC", -1.6, 0.0},  {"GGCGAC", -1.1, 0.0},
    {"GGCTTC", 0.2, 0.0},   {"GGGAAC", -1.1, 0.0},  {"GGGGAC", -1.1, 0.0},  {"GGGGGC", 0.5, 1.0},
    {"GGTAAC", -1.6, 0.0},  {"GGTGAC", -1.1, 0.0},  {"GGTTCC", 0.8, 0.0},   {"GTTCGC", -0.2, 0.0},
    {"GTTTGC", 0.0, 0.0},   {"GTTTTC", -0.5, 0.0},  {"GAAAAT", 0.5, 3.2},   {"GAAACT", 1.0, 0.0},
    {"GAACAT", 1.0, 0.0},   {"GCTTGT", 0.0, -1.6},  {"GGAAAT", -1.1, 0.0},  {"GGAGAT", -1.1, 0.0},
    {"GGATAT", -1.6, 0.0},  {"GGCAAT", -1.6, 0.0},  {"GGCGAT", -1.1, 0.0},  {"GGCTTT", -0.1, 0.0},
    {"GGGAAT", -1.1, 0.0},  {"GGGGAT", -1.1, 0.0},  {"GGGGGT", 0.5, 1.0},   {"GGTAAT", -1.6, 0.0},
    {"GGTGAT", -1.1, 0.0},  {"GTATAT", -0.5, 0.0},  {"GTTCGT", -0.4, 0.0},  {"GTTTGT", -0.4, 0.0},
    {"GTTTTT", -0.5, 0.0},  {"TAAAAA", 0.5, -0.3},  {"TAAACA", 0.7, -1.6},  {"TAACAA", 1.0, -1.6},
    {"TCTTGA", 0.0, -4.2},  {"TGAAAA", -1.1, -1.6}, {"TGAGAA", -1.1, -1.6}, {"TGATAA", -1.6, -1.6},
    {"TGCAAA", -1.6, -1.6}, {"TGCGAA", -1.1, -1.6}, {"TGCTTA", 0.2, -1.6},  {"TGGAAA", -1.1, -1.6},
    {"TGGGAA", -1.1, -1.6}, {"TGGGGA", 0.5, -0.6},  {"TGTAAA", -1.6, -1.6}, {"TGTGAA", -1.1, -1.6},
    {"TGTTCA", 0.8, -1.6},  {"TTTCGA", -0.2, -1.6}, {"TTTTGA", 0.0, -1.6},  {"TTTTTA", -0.5, -1.6},
    {"TAAAAG", 0.5, 1.6},   {"TAAACG", 1.0, -1.6},  {"TAACAG", 1.0, -1.6},  {"TCTTGG", 0.0, -3.2},
    {"TGAAAG", -1.0, -1.6}, {"TGAGAG", -1.0, -1.6}, {"TGATAG", -1.5, -1.6}, {"TGCAAG", -1.5, -1.6},
    {"TGCGAG", -1.0, -1.6}, {"TGCTTG", -0.1, -1.6}, {"TGGAAG", -1.0, -1.6}, {"TGGGAG", -1.0, -1.6},
    {"TGGGGG", 0.5, -0.6},  {"TGTAAG", -1.5, -1.6}, {"TGTGAG", -1.0, -1.6}, {"TTTCGG", -0.4, -1.6},
    {"TTTTAG", -1.0, -1.6}, {"TTTTGG", -0.4, -1.6}, {"TTTTTG", -0.5, -1.6},
};
// The first two bases inside a hairpin loop that could pair but do not (the loop is too
// small for them to close it): the terms the reference calculators give, measured on
// GCGCG-X-TT-Y-CGCGC-style hairpins; the remaining patterns count nothing.
constexpr Entry kLoopPairEntries[] = {
    {"AA/TT", -5.0, -13.5}, {"AT/TA", -5.0, -13.6}, {"TA/AT", -5.0, -14.2}, {"TT/AA", -5.0, -13.5},
    {"CA/GT", -6.0, -16.1}, {"CT/GA", -6.0, -16.1}, {"GA/CT", -6.0, -16.1}, {"GT/CA", -6.0, -16.1},
    {"GG/CC", -7.0, -19.3}, {"CG/GC", -7.0, -19.3}, {"GC/CG", -7.0, -19.3},
};
constexpr Term kInit{0.2, -5.7};
constexpr Term kTerminalAT{2.2, 6.9};
constexpr double kAsymmetryG = 0.3;  // per unpaired base of difference, kcal/mol

using Table = std::array<Term, 625>;  // 5 x 5 x 5 x 5 codes, '.' is 4
constexpr int Index(int a, int b, int c, int d) {
  return ((a * 5 + b) * 5 + c) * 5 + d;
}

// Each table also holds every entry turned end for end (read from the other strand).
template <std::size_t N>
Table MakeTable(const Entry (&entries)[N]) {
  Table t;
  for (Term& term : t) {
    term.H = kInf;
  }
  for (const Entry& e : entries) {
    const int a = CodeOrDot(e.Key[0]), b = CodeOrDot(e.Key[1]);
    const int c = CodeOrDot(e.Key[3]), d = CodeOrDot(e.Key[4]);
    t[Index(a, b, c, d)] = Term{e.H, e.S};
    if (t[Index(d, c, b, a)].H == kInf) {
      t[Index(d, c, b, a)] = Term{e.H, e.S};
    }
  }
  return t;
}

struct Tables {
  Table Stack = MakeTable(kStackEntries);
  Table Mismatch = MakeTable(kMismatchEntries);
  Table Terminal = MakeTable(kTerminalEntries);
  Table Dangle = MakeTable(kDangleEntries);
  Table LoopPair = MakeTable(kLoopPairEntries);
};
const Tables& Params() {
  static const Tables tables;
  return tables;
}

// A term looked up where the table may not hold it (an unknown pattern counts nothing).
Term Look(const Table& t, int a, int b, int c, int d) {
  const Term& term = t[Index(a, b, c, d)];
  return term.H == kInf ? Term{} : term;
}

template <std::size_t N>
Term LoopTerm(const LoopSize (&table)[N], int size) {
  const LoopSize* below = &table[0];
  for (const LoopSize& entry : table) {
    if (entry.Size <= size)
      below = &entry;
  }
  double g = below->G;
  if (below->Size != size) {
    g += 2.44 * kGasConstant * kT37 * std::log(static_cast<double>(size) / below->Size) / 1000.0;
  }
  return Term{0.0, -g * 1000.0 / kT37};
}

// The strand (codes 0..3, 5' to 3') is its own reverse complement.
bool SelfComplementary(const std::vector<int>& codes) {
  const std::size_t n = codes.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (!WatsonCrick(codes[k], codes[n - 1 - k]))
      return false;
  }
  return n > 0;
}

bool WeakPair(int code) {
  return code == 0 || code == 3;
}

// An energy sum without the salt correction, and the number of helix steps the correction
// counts. Structures are compared before the correction (as the reference calculators do);
// it is added once a structure is chosen.
struct Sum {
  double H = kInf;
  double S = 0;
  int Steps = 0;
  bool valid() const { return H != kInf; }
};
Sum operator+(Sum a, Term b) {
  return Sum{a.H + b.H, a.S + b.S, a.Steps};
}
// One more helix step: a stack, a bulge or an internal loop.
Sum Step(Sum a, Term b) {
  return Sum{a.H + b.H, a.S + b.S, a.Steps + 1};
}

// The alignment of `top` (5' to 3') with `bottom` (3' to 5', that is the second strand
// reversed; for a hairpin, the strand itself reversed). A cell (i, j) is a pair of top[i]
// with bottom[j].
class Aligner {
 public:
  Aligner(std::vector<int> top, std::vector<int> bottom, const ThalConditions& c, bool hairpin)
      : m_symmetric(!hairpin &&
                    std::equal(top.begin(), top.end(), bottom.rbegin(), bottom.rend()) &&
                    SelfComplementary(top)),
        m_top(std::move(top)),
        m_bot(std::move(bottom)),
        m_n(static_cast<int>(m_top.size())),
        m_m(static_cast<int>(m_bot.size())),
        m_c(c),
        m_hairpin(hairpin),
        m_kelvin(c.TemperatureC + kKelvin),
        m_saltStep(SaltEntropyPerStep(c.Solution)),
        m_concentrationTerm(hairpin ? 0.0
                                    : kGasConstant * std::log(c.Solution.OligoNm * 1e-9 / 4.0)) {}

  // The duplex of least free energy among those whose last pair `accept(i, j)` allows.
  template <typename Accept>
  ThalResult duplex(Accept&& accept);
  // The most stable stem-loop.
  ThalResult hairpin();

 private:
  struct Cell {
    Sum Best;
    int FromI = -1;  // the neighbouring pair on the helix, -1 when there is none
    int FromJ = -1;
  };

  // Free energy at the chosen temperature, before the salt correction.
  double freeG(const Sum& s) const { return s.H - m_kelvin * s.S / 1000.0; }
  // Melting temperature in K before the salt correction (hairpins); +0 when it has none.
  static double freeTm(const Sum& s) { return s.H < 0 && s.S < 0 ? s.H / s.S : 0.0; }
  double saltedS(const Sum& s) const { return s.S + s.Steps * m_saltStep; }
  bool pairs(int i, int j) const {
    if (!WatsonCrick(m_top[i], m_bot[j]))
      return false;
    // A hairpin pairs a base with one further along, leaving at least three in the loop.
    return !m_hairpin || (m_n - 1 - j) - i - 1 >= 3;
  }
  static Term plus(Term a, Term b) { return Term{a.H + b.H, a.S + b.S}; }
  Term atPenalty(int i, int j) const {
    return WeakPair(m_top[i]) && WatsonCrick(m_top[i], m_bot[j]) ? kTerminalAT : Term{};
  }
  Term endTerm(int i, int j, bool topGoesOn, bool botGoesOn, Term mismatch, Term topDangle,
               Term botDangle) const;
  Term leftEnd(int i, int j) const;
  Term rightEnd(int i, int j) const;
  Term hairpinEnd(const Sum& stem, int i, int j, bool threeFree = true) const;
  Term loop(int i0, int j0, int i1, int j1) const;
  Term hairpinLoop(int i, int j) const;
  ThalResult finish(const Sum& total, std::vector<std::pair<int, int>> pairs) const;

  bool m_symmetric;  // two copies of one self-complementary oligo
  std::vector<int> m_top;
  std::vector<int> m_bot;
  int m_n;
  int m_m;
  const ThalConditions& m_c;
  bool m_hairpin;
  double m_kelvin;
  double m_saltStep;
  double m_concentrationTerm;
};

// The term of a duplex end at pair (i, j): of the candidates, the one of most negative
// enthalpy among those that do not destabilise the end (free energy, with the end pair's
// terminal AT term, not above zero; entropy not above zero); none when no candidate
// qualifies. When both strands go on, the candidates are the terminal mismatch and the two
// dangling bases together; when one does, its dangling base, unless its enthalpy is positive
// (the base is then left unstacked). This is the choice the reference calculators make.
Term Aligner::endTerm(int i, int j, bool topGoesOn, bool botGoesOn, Term mismatch, Term topDangle,
                      Term botDangle) const {
  std::array<Term, 2> options{};
  int count = 0;
  if (topGoesOn && botGoesOn) {
    options[count++] = mismatch;
    options[count++] = plus(topDangle, botDangle);
  } else if (topGoesOn || botGoesOn) {
    const Term single = topGoesOn ? topDangle : botDangle;
    if (single.H > 0)
      return {};
    options[count++] = single;
  }
  const Term at = atPenalty(i, j);
  Term best;
  for (int k = 0; k < count; ++k) {
    const Term& o = options[static_cast<std::size_t>(k)];
    if (o.S > 0 || o.H + at.H - m_kelvin * (o.S + at.S) / 1000.0 > 0)
      continue;
    if (o.H < best.H)
      best = o;
  }
  return best;
}

// The free end to the left of pair (i, j) (before the first pair of the duplex).
Term Aligner::leftEnd(int i, int j) const {
  const Tables& p = Params();
  if (i > 0 && j > 0 && WatsonCrick(m_top[i - 1], m_bot[j - 1]))
    return {};
  const int x = i > 0 ? m_top[i - 1] : 4;
  const int y = j > 0 ? m_bot[j - 1] : 4;
  return endTerm(i, j, i > 0, j > 0, Look(p.Terminal, x, m_top[i], y, m_bot[j]),
                 Look(p.Dangle, x, m_top[i], 4, m_bot[j]),
                 Look(p.Dangle, 4, m_top[i], y, m_bot[j]));
}

// The free end to the right of pair (i, j) (after the last pair of the duplex).
Term Aligner::rightEnd(int i, int j) const {
  const Tables& p = Params();
  const bool topMore = i + 1 < m_n;
  const bool botMore = j + 1 < m_m;
  if (topMore && botMore && WatsonCrick(m_top[i + 1], m_bot[j + 1]))
    return {};
  const int x = topMore ? m_top[i + 1] : 4;
  const int y = botMore ? m_bot[j + 1] : 4;
  return endTerm(i, j, topMore, botMore, Look(p.Terminal, m_top[i], x, m_bot[j], y),
                 Look(p.Dangle, m_top[i], x, m_bot[j], 4),
                 Look(p.Dangle, m_top[i], 4, m_bot[j], y));
}

// The free ends of a hairpin's strand beside the outer pair (i, j) of its stem: no term, a
// dangling base on either side, or the terminal mismatch of both, whichever gives the whole
// hairpin the highest melting temperature (before the salt correction).
Term Aligner::hairpinEnd(const Sum& stem, int i, int j, bool threeFree) const {
  const Tables& p = Params();
  const bool five = i > 0;
  const bool three = j > 0 && threeFree;
  std::array<Term, 4> options{};
  int count = 1;  // options[0]: no term
  if (five)
    options[static_cast<std::size_t>(count++)] =
        Look(p.Dangle, m_top[i - 1], m_top[i], 4, m_bot[j]);
  if (three)
    options[static_cast<std::size_t>(count++)] =
        Look(p.Dangle, 4, m_top[i], m_bot[j - 1], m_bot[j]);
  if (five && three) {
    const Table& t = WatsonCrick(m_top[i - 1], m_bot[j - 1]) ? p.LoopPair : p.Terminal;
    options[static_cast<std::size_t>(count++)] =
        Look(t, m_top[i - 1], m_top[i], m_bot[j - 1], m_bot[j]);
  }
  Term best;
  double bestTm = -kInf;
  for (int k = 0; k < count; ++k) {
    const Term& o = options[static_cast<std::size_t>(k)];
    const double tm = freeTm(stem + o);
    if (tm > bestTm) {
      bestTm = tm;
      best = o;
    }
  }
  return best;
}

Term Aligner::loop(int i0, int j0, int i1, int j1) const {
  const Tables& p = Params();
  const int l1 = i1 - i0 - 1;
  const int l2 = j1 - j0 - 1;
  Term t;
  if (l1 == 0 || l2 == 0) {
    const int size = l1 + l2;
    t = LoopTerm(kBulgeLoopG, size);
    if (size == 1) {
      // A single bulged base: the two pairs still stack.
      const Term s = Look(p.Stack, m_top[i0], m_top[i1], m_bot[j0], m_bot[j1]);
      t.H += s.H;
      t.S += s.S;
    } else {
      for (const Term& at : {atPenalty(i0, j0), atPenalty(i1, j1)}) {
        t.H += at.H;
        t.S += at.S;
      }
    }
    return t;
  }
  if (l1 == 1 && l2 == 1) {
    const Term a = Look(p.Mismatch, m_top[i0], m_top[i0 + 1], m_bot[j0], m_bot[j0 + 1]);
    const Term b = Look(p.Mismatch, m_top[i1 - 1], m_top[i1], m_bot[j1 - 1], m_bot[j1]);
    return Term{a.H + b.H, a.S + b.S};
  }
  t = LoopTerm(kInternalLoopG, l1 + l2);
  t.S -= kAsymmetryG * std::abs(l1 - l2) * 1000.0 / kT37;
  const Term a = Look(p.Terminal, m_top[i0], m_top[i0 + 1], m_bot[j0], m_bot[j0 + 1]);
  const Term b = Look(p.Terminal, m_top[i1 - 1], m_top[i1], m_bot[j1 - 1], m_bot[j1]);
  return Term{t.H + a.H + b.H, t.S + a.S + b.S};
}

// Pair (i, j) closes the loop; j is a bottom index, the strand position is n - 1 - j.
Term Aligner::hairpinLoop(int i, int j) const {
  const Tables& p = Params();
  const int close = m_n - 1 - j;
  const int size = close - i - 1;
  Term t = LoopTerm(kHairpinLoopG, size);
  if (size == 3 || size == 4) {
    // The closing pair and the loop, 5' to 3'.
    static constexpr char kBases[5] = {'A', 'C', 'G', 'T', 'N'};
    char loop[7] = {};
    for (int k = 0; k < size + 2; ++k)
      loop[k] = kBases[m_top[i + k]];
    for (const LoopBonus& bonus : kLoopBonuses) {
      if (std::string_view(bonus.Loop) == loop) {
        // The tetraloops the tables give an entropy term for are not formed at all by the
        // reference calculators; leaving them out agrees with them on the stems they close.
        if (size == 4 && bonus.S != 0.0) {
          t.H = kInf;
          return t;
        }
        t.H += bonus.H;
        t.S += bonus.S;
        break;
      }
    }
  }
  if (size == 3) {
    const Term at = atPenalty(i, j);
    t.H += at.H;
    t.S += at.S;
  } else {
    const Term mm = WatsonCrick(m_top[i + 1], m_top[close - 1])
                        ? Look(p.LoopPair, m_top[i], m_top[i + 1], m_top[close], m_top[close - 1])
                        : Look(p.Terminal, m_top[i], m_top[i + 1], m_top[close], m_top[close - 1]);
    t.H += mm.H;
    t.S += mm.S;
  }
  return t;
}

template <typename Accept>
ThalResult Aligner::duplex(Accept&& accept) {
  const Tables& p = Params();
  const int maxLoop = m_c.MaxLoop;
  std::vector<Cell> cells(static_cast<std::size_t>(m_n * m_m));
  const auto at = [&](int i, int j) -> Cell& {
    return cells[static_cast<std::size_t>(i * m_m + j)];
  };
  // Left to right: each cell holds the most stable helix that ends with its pair.
  for (int i = 0; i < m_n; ++i) {
    for (int j = 0; j < m_m; ++j) {
      if (!pairs(i, j))
        continue;
      Cell best{Sum{0, 0, 0} + kInit + atPenalty(i, j) + leftEnd(i, j)};
      double bestG = freeG(best.Best);
      const auto consider = [&](int i0, int j0, Term step) {
        const Cell& from = at(i0, j0);
        if (!from.Best.valid())
          return;
        const Sum s = Step(from.Best, step);
        const double g = freeG(s);
        if (g < bestG) {
          bestG = g;
          best = Cell{s, i0, j0};
        }
      };
      if (i > 0 && j > 0 && pairs(i - 1, j - 1)) {
        consider(i - 1, j - 1, Look(p.Stack, m_top[i - 1], m_top[i], m_bot[j - 1], m_bot[j]));
      }
      for (int i0 = i - 1; i0 >= 0 && i - i0 - 1 <= maxLoop; --i0) {
        for (int j0 = j - 1; j0 >= 0; --j0) {
          const int l1 = i - i0 - 1;
          const int l2 = j - j0 - 1;
          if (l1 + l2 > maxLoop)
            break;
          if (l1 + l2 == 0 || !pairs(i0, j0))
            continue;
          consider(i0, j0, loop(i0, j0, i, j));
        }
      }
      at(i, j) = best;
    }
  }
  double bestG = kInf;
  int bi = -1, bj = -1;
  Sum bestSum;
  for (int i = 0; i < m_n; ++i) {
    for (int j = 0; j < m_m; ++j) {
      if (!pairs(i, j) || !accept(i, j) || !at(i, j).Best.valid())
        continue;
      const Sum s = at(i, j).Best + atPenalty(i, j) + rightEnd(i, j);
      const double g = freeG(s);
      if (g < bestG) {
        bestG = g;
        bi = i;
        bj = j;
        bestSum = s;
      }
    }
  }
  // A duplex counts whenever it has a melting temperature at all, since its stability also
  // depends on the strand concentration.
  if (bi < 0 || !(bestSum.H < 0) || !(saltedS(bestSum) + m_concentrationTerm < 0))
    return {};
  std::vector<std::pair<int, int>> path;
  for (int a = bi, b = bj; a >= 0;) {
    path.emplace_back(a, b);
    const Cell& c = at(a, b);
    a = c.FromI;
    b = c.FromJ;
  }
  std::reverse(path.begin(), path.end());
  return finish(bestSum, std::move(path));
}

// From the inside out: for every pair (i, j) (j a bottom index, so that the strand position
// of its partner is n - 1 - j) the most stable structure it closes, before the salt
// correction; then the outer pair whose stem, with its free ends, melts highest.
ThalResult Aligner::hairpin() {
  const Tables& p = Params();
  const int n = m_n;
  std::vector<Cell> cells(static_cast<std::size_t>(n * n));  // From: the next pair inwards
  const auto at = [&](int i, int j) -> Cell& { return cells[static_cast<std::size_t>(i * n + j)]; };
  // The reference calculators never stack a weak pair on another weak pair when the inner
  // one closes no more than a small loop: three or five bases of A and T alone, or one more
  // pair round a loop of three. Doing the same keeps our stems theirs.
  const auto weakStackRefused = [&](int k, int l, const Cell& inner) {
    const int size = l - k - 1;
    if (inner.FromI < 0) {
      if (size != 3 && size != 5)
        return false;
      for (int q = k + 1; q < l; ++q) {
        if (!WeakPair(m_top[q]))
          return false;
      }
      return true;
    }
    const Cell& next = at(inner.FromI, inner.FromJ);
    const int nextLoop = (n - 1 - inner.FromJ) - inner.FromI - 1;
    return size == 5 && inner.FromI == k + 1 && next.FromI < 0 && nextLoop == 3;
  };
  for (int span = 4; span < n; ++span) {
    for (int i = 0; i + span < n; ++i) {
      const int close = i + span;
      const int jb = n - 1 - close;
      if (!pairs(i, jb))
        continue;
      Cell best{Sum{0, 0, 0} + hairpinLoop(i, jb)};
      double bestG = freeG(best.Best);
      for (int k = i + 1; k < close && k - i - 1 <= m_c.MaxLoop; ++k) {
        for (int l = close - 1; l > k; --l) {
          const int l1 = k - i - 1;
          const int l2 = close - l - 1;
          if (l1 + l2 > m_c.MaxLoop)
            break;
          const int lb = n - 1 - l;
          if (!pairs(k, lb))
            continue;
          const Cell& inner = at(k, lb);
          if (!inner.Best.valid())
            continue;
          if (l1 + l2 == 0 && WeakPair(m_top[i]) && WeakPair(m_top[k]) &&
              weakStackRefused(k, l, inner)) {
            continue;
          }
          const Term step = l1 + l2 == 0 ? Look(p.Stack, m_top[i], m_top[k], m_bot[jb], m_bot[lb])
                                         : loop(i, jb, k, lb);
          const Sum s = Step(inner.Best, step);
          const double g = freeG(s);
          if (g < bestG) {
            bestG = g;
            best = Cell{s, k, lb};
          }
        }
      }
      at(i, jb) = best;
    }
  }
  // Then along the strand, 5' to 3': at each position, the structure of the bases so far that
  // melts highest, either the one a base back or one ending with a stem closed here, added to
  // the structure before the stem. A stem that is not stable by itself never enters. Like
  // the reference calculators, this keeps a weaker stem found first beside a stronger one.
  struct Prefix {
    Sum Total{0, 0, 0};
    int Stems = 0;
    int I = -1;  // the last stem's outer pair
    int J = -1;
    int Before = -1;    // the prefix the last stem was added to
    int Last = -1;      // the strand position of the last stem's 3' base
    Sum Open{0, 0, 0};  // Total without the last stem's free-end term
  };
  std::vector<Prefix> prefix(static_cast<std::size_t>(n + 1));
  for (int x = 0; x < n; ++x) {
    Prefix best = prefix[static_cast<std::size_t>(x)];
    double bestTm = best.Stems > 0 ? freeTm(best.Total) : 0.0;
    const int jb = n - 1 - x;
    for (int i = 0; i + 4 <= x; ++i) {
      if (!pairs(i, jb) || !at(i, jb).Best.valid())
        continue;
      const Sum stem = at(i, jb).Best + atPenalty(i, jb);
      const Sum alone = stem + hairpinEnd(stem, i, jb);
      if (!(freeG(alone) < 0))
        continue;
      // Stems are at least one base apart; a single base between two dangles on the later.
      const int from = std::max(0, i - 1);
      const Prefix& before = prefix[static_cast<std::size_t>(from)];
      Prefix next{alone, before.Stems + 1, i, jb, from, x, stem};
      if (before.Stems > 0) {
        Sum earlier = before.Total;
        if (i - before.Last - 1 < 2) {
          earlier = before.Open + hairpinEnd(before.Open, before.I, before.J, false);
        }
        const Sum both{earlier.H + stem.H, earlier.S + stem.S, earlier.Steps + stem.Steps};
        next.Open = both;
        next.Total = both + hairpinEnd(both, i, jb);
      }
      const double tm = freeTm(next.Total);
      if (tm > bestTm) {
        bestTm = tm;
        best = next;
      }
    }
    prefix[static_cast<std::size_t>(x + 1)] = best;
  }
  const Prefix& whole = prefix[static_cast<std::size_t>(n)];
  if (whole.Stems == 0)
    return {};
  Sum total = whole.Total;
  // The salt correction counts a step for each pair but two, and one more when the strand
  // goes on past the last stem.
  total.Steps += whole.Stems - 2 + (whole.Last < n - 1 ? 1 : 0);
  std::vector<std::pair<int, int>> path;
  for (const Prefix* q = &whole; q->Stems > 0; q = &prefix[static_cast<std::size_t>(q->Before)]) {
    std::vector<std::pair<int, int>> stem;
    for (int a = q->I, b = q->J; a >= 0;) {
      stem.emplace_back(a, b);
      const Cell& c = at(a, b);
      a = c.FromI;
      b = c.FromJ;
    }
    path.insert(path.begin(), stem.begin(), stem.end());
  }
  // One base pair alone is no helix.
  if (path.size() < 2)
    return {};
  return finish(total, std::move(path));
}

ThalResult Aligner::finish(const Sum& total, std::vector<std::pair<int, int>> pairs) const {
  ThalResult r;
  r.Found = true;
  r.DeltaH = total.H;
  r.DeltaS = saltedS(total);
  r.DeltaG = r.DeltaH - m_kelvin * r.DeltaS / 1000.0;
  r.Pairs = std::move(pairs);
  if (m_hairpin) {
    r.TmC = r.DeltaH * 1000.0 / r.DeltaS - kKelvin;
  } else {
    // A self-complementary oligo pairs with itself: CT instead of CT/4 (SantaLucia 1998).
    // R = 1.9872 cal/(K mol), as the reference calculators use for structures.
    const double strands = m_c.Solution.OligoNm * 1e-9 / (m_symmetric ? 1.0 : 4.0);
    r.TmC = r.DeltaH * 1000.0 / (r.DeltaS + 1.9872 * std::log(strands)) - kKelvin;
  }
  return r;
}

// Bases as 0..3; anything else as 4, the code of "no base" in the tables, so that it never
// pairs and adds no mismatch or dangling term.
std::vector<int> Codes(std::string_view s, bool reversed) {
  std::vector<int> codes(s.size());
  for (std::size_t k = 0; k < s.size(); ++k) {
    const int code = Code(reversed ? s[s.size() - 1 - k] : s[k]);
    codes[k] = code < 0 ? 4 : code;
  }
  return codes;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

// Three lines in the style of the duplex drawings: the first strand 5' to 3', marks under
// paired bases, the second strand 3' to 5'; unpaired stretches inside the duplex face each
// other, padded with '-'.
std::string DrawDuplex(std::string_view top, std::string_view bottomReversed,
                       const std::vector<std::pair<int, int>>& pairs) {
  std::string a, marks, b;
  const int i0 = pairs.front().first;
  const int j0 = pairs.front().second;
  const int lead = std::max(i0, j0);
  a.append(static_cast<std::size_t>(lead - i0), ' ')
      .append(top.substr(0, static_cast<std::size_t>(i0)));
  b.append(static_cast<std::size_t>(lead - j0), ' ')
      .append(bottomReversed.substr(0, static_cast<std::size_t>(j0)));
  marks.append(static_cast<std::size_t>(lead), ' ');
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [i, j] = pairs[k];
    if (k > 0) {
      const auto [pi, pj] = pairs[k - 1];
      const int l1 = i - pi - 1;
      const int l2 = j - pj - 1;
      const int width = std::max(l1, l2);
      a.append(top.substr(static_cast<std::size_t>(pi + 1), static_cast<std::size_t>(l1)))
          .append(static_cast<std::size_t>(width - l1), '-');
      b.append(
           bottomReversed.substr(static_cast<std::size_t>(pj + 1), static_cast<std::size_t>(l2)))
          .append(static_cast<std::size_t>(width - l2), '-');
      marks.append(static_cast<std::size_t>(width), ' ');
    }
    a += top[static_cast<std::size_t>(i)];
    b += bottomReversed[static_cast<std::size_t>(j)];
    marks += '|';
  }
  const auto [il, jl] = pairs.back();
  a.append(top.substr(static_cast<std::size_t>(il + 1)));
  b.append(bottomReversed.substr(static_cast<std::size_t>(jl + 1)));
  const std::size_t width = std::max(a.size(), b.size());
  a.resize(width, ' ');
  b.resize(width, ' ');
  marks.resize(width, ' ');
  return "   5' " + a + " 3'\r\n      " + marks + "   \r\n   3' " + b + " 5'\r\n";
}

std::string DrawHairpin(std::string_view strand, const std::vector<std::pair<int, int>>& pairs) {
  const int n = static_cast<int>(strand.size());
  const std::string reversed(strand.rbegin(), strand.rend());
  // The stem as a duplex of the strand with itself, then the loop turned at the right.
  const auto [i, j] = pairs.back();
  const int close = n - 1 - j;
  const int loopSize = close - i - 1;
  const int upper = (loopSize + 1) / 2;
  std::string top(strand.substr(0, static_cast<std::size_t>(i + 1 + upper)));
  std::string bottom = reversed.substr(0, static_cast<std::size_t>(j + 1 + (loopSize - upper)));
  std::string drawing = DrawDuplex(top, bottom, pairs);
  // No 3' and 5' marks at the loop end: the strand goes on round the loop.
  const auto replaceEnd = [&drawing](std::string_view from, std::string_view to) {
    const std::size_t at = drawing.find(from);
    if (at != std::string::npos)
      drawing.replace(at, from.size(), to);
  };
  replaceEnd(" 3'\r\n", " )\r\n");
  replaceEnd(" 5'\r\n", "  \r\n");
  return drawing;
}

// More than one stem-loop: the strand 5' to 3' with a line under it that marks each paired
// base with '(' when its partner lies further along the strand and ')' when it lies before.
std::string DrawStems(std::string_view strand, const std::vector<std::pair<int, int>>& pairs) {
  std::string marks(strand.size(), ' ');
  for (const auto& [i, j] : pairs) {
    marks[static_cast<std::size_t>(std::min(i, j))] = '(';
    marks[static_cast<std::size_t>(std::max(i, j))] = ')';
  }
  return "   5' " + std::string(strand) + " 3'\r\n      " + marks + "   \r\n";
}

}  // namespace

ThalResult ThalDimer(std::string_view first, std::string_view second, ThalMode mode,
                     const ThalConditions& conditions) {
  if (mode == ThalMode::Hairpin) {
    return ThalHairpin(first, conditions);
  }
  Aligner al(Codes(first, false), Codes(second, true), conditions, false);
  const int last = static_cast<int>(first.size()) - 1;
  ThalResult r = al.duplex([&](int i, int) { return mode == ThalMode::Any || i == last; });
  if (r.Found) {
    const std::string top = Upper(first);
    const std::string bottom = Upper(std::string(second.rbegin(), second.rend()));
    r.ThreePrimeEnd = r.Pairs.back().first == last || r.Pairs.front().second == 0;
    // Pairs are reported on the second strand 5' to 3'.
    r.Drawing = DrawDuplex(top, bottom, r.Pairs);
    const int m = static_cast<int>(second.size());
    for (auto& pair : r.Pairs)
      pair.second = m - 1 - pair.second;
  }
  return r;
}

ThalResult ThalHairpin(std::string_view strand, const ThalConditions& conditions) {
  Aligner al(Codes(strand, false), Codes(strand, true), conditions, true);
  ThalResult r = al.hairpin();
  if (r.Found) {
    // One stem: its pairs go inwards, the bottom index rising with the strand position.
    bool oneStem = true;
    for (std::size_t k = 1; k < r.Pairs.size(); ++k) {
      oneStem = oneStem && r.Pairs[k].second > r.Pairs[k - 1].second;
    }
    const int n = static_cast<int>(strand.size());
    if (oneStem)
      r.Drawing = DrawHairpin(Upper(strand), r.Pairs);
    r.ThreePrimeEnd = false;
    for (auto& pair : r.Pairs) {
      r.ThreePrimeEnd = r.ThreePrimeEnd || pair.second == 0;
      pair.second = n - 1 - pair.second;
    }
    if (!oneStem)
      r.Drawing = DrawStems(Upper(strand), r.Pairs);
  }
  return r;
}

ThalResult ThalThreePrimeDimer(std::string_view first, std::string_view second,
                               const ThalConditions& conditions) {
  ThalResult a = ThalDimer(first, second, ThalMode::End1, conditions);
  ThalResult b = ThalDimer(second, first, ThalMode::End1, conditions);
  if (!b.Found || (a.Found && a.DeltaG <= b.DeltaG)) {
    return a;
  }
  // Drawn and reported with the first strand on top, as asked.
  ThalResult c = ThalDimer(first, second, ThalMode::Any, conditions);
  if (c.Found && c.ThreePrimeEnd && std::abs(c.DeltaG - b.DeltaG) < 1e-9) {
    return c;
  }
  return b;
}

}  // namespace strandly::primer
