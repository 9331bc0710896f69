#include "primer/nn_tm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/alphabet.h"

namespace strandly::primer {

namespace {

// A, C, G, T are 0..3, so a base's complement is 3 - code; anything else is -1.
constexpr int Code(char c) {
  return core::BaseCode(c);
}

struct Step {
  double H;
  double S;
};

// SantaLucia (1998) unified stacks, 5'-XY-3' / 3'-X'Y'-5', indexed [X][Y].
constexpr std::array<std::array<Step, 4>, 4> kStacks = {{
    // A: AA, AC, AG, AT
    {{{-7.9, -22.2}, {-8.4, -22.4}, {-7.8, -21.0}, {-7.2, -20.4}}},
    // C: CA, CC, CG, CT
    {{{-8.5, -22.7}, {-8.0, -19.9}, {-10.6, -27.2}, {-7.8, -21.0}}},
    // G: GA, GC, GG, GT
    {{{-8.2, -22.2}, {-9.8, -24.4}, {-8.0, -19.9}, {-8.4, -22.4}}},
    // T: TA, TC, TG, TT
    {{{-7.2, -21.3}, {-8.2, -22.2}, {-8.5, -22.7}, {-7.9, -22.2}}},
}};
constexpr Step kInitGC{0.1, -2.8};
constexpr Step kInitAT{2.3, 4.1};
constexpr Step kSymmetry{0.0, -1.4};
constexpr double kGasConstantOwczarzy = 1.9872;  // cal / (K mol)

// The plain bases an ambiguity code stands for, as a bit set over A, C, G, T (an RNA U
// reads as T).
int BaseSet(char c) {
  return c == 'U' || c == 'u' ? 8 : static_cast<int>(core::BaseSet(static_cast<unsigned char>(c)));
}

std::string Number(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

// Free Mg2+ [M] beside dNTPs that bind it one to one with Ka = 3 x 10^4 per M
// (Owczarzy et al. 2008): the positive root of Ka x^2 + (1 + Ka (dNTP - Mg)) x - Mg = 0.
double FreeMagnesiumM(double mg, double dntp) {
  if (mg <= 0)
    return 0.0;
  if (dntp <= 0)
    return mg;
  constexpr double ka = 3e4;
  const double p = 1.0 + ka * (dntp - mg);
  return (-p + std::sqrt(p * p + 4.0 * ka * mg)) / (2.0 * ka);
}

// Owczarzy et al. (2004): the 1/Tm shift from 1 M to `molar` monovalent ions.
double Owczarzy2004Shift(double molar, double gcFraction) {
  const double l = std::log(molar);
  return (4.29 * gcFraction - 3.95) * 1e-5 * l + 9.40e-6 * l * l;
}

}  // namespace

const char* SaltCorrectionName(SaltCorrection s) {
  switch (s) {
    case SaltCorrection::Owczarzy2004:
      return "Owczarzy 2004";
    case SaltCorrection::Owczarzy2008:
      return "Owczarzy 2008";
    case SaltCorrection::SantaLucia1998:
      break;
  }
  return "SantaLucia 1998";
}

std::optional<std::string> ValidateNnConditions(const NnConditions& c) {
  const auto finite = [](double v) { return std::isfinite(v); };
  if (!finite(c.MonovalentMm) || !finite(c.MagnesiumMm) || !finite(c.DntpMm) ||
      !finite(c.OligoNm) || c.MonovalentMm < 0 || c.MagnesiumMm < 0 || c.DntpMm < 0) {
    return std::string("Na+, Mg2+ and dNTP conc. must be 0 or larger [mM]");
  }
  if (!(c.OligoNm > 0)) {
    return std::string("Oligo conc. must be larger than 0 [nM]");
  }
  if (!(MonovalentEquivalentMm(c) > 0)) {
    return std::string("Na+ must be larger than 0 unless Mg2+ exceeds dNTPs");
  }
  return std::nullopt;
}

double MonovalentEquivalentMm(const NnConditions& c) {
  const double freeMg = c.MagnesiumMm - c.DntpMm;
  return c.MonovalentMm + (freeMg > 0 ? 120.0 * std::sqrt(freeMg) : 0.0);
}

std::string DescribeNnConditions(const NnConditions& c) {
  return "Na+= " + Number(c.MonovalentMm) + " [mM]. Mg2+= " + Number(c.MagnesiumMm) +
         " [mM]. dNTPs= " + Number(c.DntpMm) + " [mM]. Oligo= " + Number(c.OligoNm) +
         " [nM]. Salt correction: " + SaltCorrectionName(c.Salt) + ".";
}

std::optional<NnSums> NnDuplexSums(std::string_view seq) {
  const std::size_t n = seq.size();
  if (n < 2) {
    return std::nullopt;
  }
  NnSums sums;
  int previous = Code(seq[0]);
  if (previous < 0) {
    return std::nullopt;
  }
  for (std::size_t k = 1; k < n; ++k) {
    const int code = Code(seq[k]);
    if (code < 0) {
      return std::nullopt;
    }
    sums.DeltaH += kStacks[previous][code].H;
    sums.DeltaS += kStacks[previous][code].S;
    previous = code;
  }
  for (const int end : {Code(seq.front()), Code(seq.back())}) {
    const Step& init = end == 0 || end == 3 ? kInitAT : kInitGC;
    sums.DeltaH += init.H;
    sums.DeltaS += init.S;
  }
  // Self-complementary: the oligo is its own reverse complement (most fail at once).
  bool self = true;
  for (std::size_t k = 0; k < n / 2 + 1 && self; ++k) {
    self = Code(seq[n - 1 - k]) == 3 - Code(seq[k]);
  }
  if (self) {
    sums.DeltaH += kSymmetry.H;
    sums.DeltaS += kSymmetry.S;
  }
  sums.SelfComplementary = self;
  return sums;
}

namespace {

// The logarithms of one solution, kept for the next call with the same solution (a search
// computes millions of Tm values under one solution).
struct SolutionLogs {
  NnConditions Conditions;
  double SaltPerStep = 0;  // 0.368 ln[Na+ equivalent]
  double LogStrands = 0;   // ln(CT)
  double LogStrands4 = 0;  // ln(CT / 4)
};

const SolutionLogs& LogsOf(const NnConditions& c) {
  thread_local SolutionLogs logs;
  thread_local bool filled = false;
  if (!filled || !(logs.Conditions == c)) {
    logs.Conditions = c;
    logs.SaltPerStep = 0.368 * std::log(MonovalentEquivalentMm(c) / 1000.0);
    logs.LogStrands = std::log(c.OligoNm * 1e-9);
    logs.LogStrands4 = std::log(c.OligoNm * 1e-9 / 4.0);
    filled = true;
  }
  return logs;
}

}  // namespace

double SaltEntropyPerStep(const NnConditions& c) {
  return LogsOf(c).SaltPerStep;
}

double NnTmFromSums(double deltaH, double deltaS, int length, double gcFraction,
                    bool selfComplementary, const NnConditions& c) {
  // Self-complementary oligos pair with themselves: CT; otherwise two strands at CT each
  // give CT/4 (SantaLucia 1998).
  const SolutionLogs& logs = LogsOf(c);
  const double concentrationTerm =
      kGasConstant * (selfComplementary ? logs.LogStrands : logs.LogStrands4);
  if (c.Salt == SaltCorrection::SantaLucia1998) {
    const double s = deltaS + logs.SaltPerStep * (length - 1);
    return deltaH * 1000.0 / (s + concentrationTerm) - kKelvin;
  }
  // The Owczarzy corrections start from the 1 M Tm with R = 1.9872 cal/(K mol), as the
  // calculators bench users compare against do (0.004 deg. C on a 10-mer); the SantaLucia
  // path keeps the 1.987 of the 1998 paper.
  const double tm1M =
      deltaH * 1000.0 /
      (deltaS + kGasConstantOwczarzy * (selfComplementary ? logs.LogStrands : logs.LogStrands4));
  const double monoM = MonovalentEquivalentMm(c) / 1000.0;
  if (c.Salt == SaltCorrection::Owczarzy2004) {
    return 1.0 / (1.0 / tm1M + Owczarzy2004Shift(monoM, gcFraction)) - kKelvin;
  }
  // Owczarzy et al. (2008): free Mg2+ (dNTPs bind it one to one) against monovalent ions.
  // dNTPs hold Mg2+ with Ka = 3 x 10^4 per M; the free Mg2+ solves that equilibrium.
  const double mg = FreeMagnesiumM(c.MagnesiumMm / 1000.0, c.DntpMm / 1000.0);
  const double mon = c.MonovalentMm / 1000.0;
  if (mg <= 0) {
    return 1.0 / (1.0 / tm1M + Owczarzy2004Shift(mon, gcFraction)) - kKelvin;
  }
  const double ratio = mon > 0 ? std::sqrt(mg) / mon : 1e9;
  if (ratio < 0.22) {
    return 1.0 / (1.0 / tm1M + Owczarzy2004Shift(mon, gcFraction)) - kKelvin;
  }
  // Owczarzy et al. (2008), equation 16, with the constants of its Table 2; between the
  // Mg2+ and the monovalent regimes a, d and g follow [Mon+] (equations 18 to 20).
  double a = 3.92e-5;
  const double b = -9.11e-6;
  const double cc = 6.26e-5;
  double d = 1.42e-5;
  const double e = -4.82e-4;
  const double f = 5.25e-4;
  double g = 8.31e-5;
  if (ratio < 6.0) {
    const double lm = std::log(mon);
    a = 3.92e-5 * (0.843 - 0.352 * std::sqrt(mon) * lm);
    d = 1.42e-5 * (1.279 - 4.03e-3 * lm - 8.03e-3 * lm * lm);
    g = 8.31e-5 * (0.486 - 0.258 * lm + 5.25e-3 * lm * lm * lm);
  }
  const double lg = std::log(mg);
  // The length term, (e + f ln[Mg2+] + g ln^2[Mg2+]) / (2 (Nbp - 1)), is part of the
  // equation: short primers feel Mg2+ more than long duplexes.
  const double lengthTerm = length > 1 ? (e + f * lg + g * lg * lg) / (2.0 * (length - 1)) : 0.0;
  const double shift = a + b * lg + gcFraction * (cc + d * lg) + lengthTerm;
  return 1.0 / (1.0 / tm1M + shift) - kKelvin;
}

double NnTmPlain(std::string_view seq, const NnConditions& c) {
  const std::optional<NnSums> sums = NnDuplexSums(seq);
  if (!sums) {
    return std::nan("");
  }
  int gc = 0;
  if (c.Salt != SaltCorrection::SantaLucia1998) {  // only the Owczarzy corrections use it
    for (const char ch : seq) {
      const int code = Code(ch);
      gc += code == 1 || code == 2 ? 1 : 0;
    }
  }
  const int n = static_cast<int>(seq.size());
  return NnTmFromSums(sums->DeltaH, sums->DeltaS, n, static_cast<double>(gc) / n,
                      sums->SelfComplementary, c);
}

std::variant<NnTmRange, std::string> CalcTmNN(std::string_view seq, const NnConditions& c) {
  if (auto error = ValidateNnConditions(c)) {
    return *error;
  }
  if (seq.size() < 2) {
    return std::string("The nearest-neighbour Tm needs at least two bases.");
  }
  long expansions = 1;
  std::vector<std::size_t> ambiguous;
  for (std::size_t k = 0; k < seq.size(); ++k) {
    const int set = BaseSet(seq[k]);
    if (set == 0) {
      return "'" + std::string(1, seq[k]) + "' is not a base or an ambiguity code.";
    }
    const int count = __builtin_popcount(static_cast<unsigned>(set));
    if (count > 1 || seq[k] == 'U' || seq[k] == 'u') {
      ambiguous.push_back(k);
      expansions *= count;
      if (expansions > kMaxExpansions) {
        return std::string("Too many ambiguity codes: more than 4096 expansions.");
      }
    }
  }
  std::string work(seq);
  NnTmRange range{1e300, -1e300};
  // Counts through every expansion, one ambiguous position per digit.
  std::vector<int> digit(ambiguous.size(), 0);
  static constexpr char kBases[4] = {'A', 'C', 'G', 'T'};
  for (long index = 0; index < expansions; ++index) {
    for (std::size_t p = 0; p < ambiguous.size(); ++p) {
      const int set = BaseSet(seq[ambiguous[p]]);
      int seen = 0;
      for (int b = 0; b < 4; ++b) {
        if ((set >> b & 1) != 0 && seen++ == digit[p]) {
          work[ambiguous[p]] = kBases[b];
        }
      }
    }
    const double tm = NnTmPlain(work, c);
    range.Low = std::min(range.Low, tm);
    range.High = std::max(range.High, tm);
    for (std::size_t p = 0; p < ambiguous.size(); ++p) {
      const int count = __builtin_popcount(static_cast<unsigned>(BaseSet(seq[ambiguous[p]])));
      if (++digit[p] < count) {
        break;
      }
      digit[p] = 0;
    }
  }
  return range;
}

std::string FormatTmRange(const NnTmRange& range) {
  char low[64];
  char high[64];
  std::snprintf(low, sizeof low, "%.1f", range.Low);
  std::snprintf(high, sizeof high, "%.1f", range.High);
  if (std::string(low) == high) {
    return low;
  }
  return std::string(low) + "-" + high;
}

}  // namespace strandly::primer
