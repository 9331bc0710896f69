#include "primer/primer_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/alphabet.h"
#include "core/buffer.h"
#include "core/format.h"
#include "primer/oligo.h"
#include "primer/thal.h"

namespace strandly::primer {

namespace {

constexpr std::string_view kNotFound = "NOT FOUND";
constexpr std::size_t kPieceBytes = 1 << 20;

bool InRange(int value, IntRange range) {
  return value >= range.Min && value <= range.Max;
}

void RequireSettingsInRange(const PrimerSearchSettings& settings) {
  if (!SettingsInRange(settings)) {
    throw std::invalid_argument("primer search settings outside the window's ranges");
  }
}

// A, C, G, T in either case are 0..3 (so a base's complement is 3 - code); everything else,
// ambiguity letters included, is 4.
constexpr std::uint8_t kNotPlain = 4;
constexpr std::array<std::uint8_t, 256> MakeCodes() {
  std::array<std::uint8_t, 256> codes{};
  for (auto& code : codes) {
    code = kNotPlain;
  }
  codes['A'] = codes['a'] = 0;
  codes['C'] = codes['c'] = 1;
  codes['G'] = codes['g'] = 2;
  codes['T'] = codes['t'] = 3;
  return codes;
}
constexpr std::array<std::uint8_t, 256> kCodes = MakeCodes();

inline std::uint8_t CodeOf(char c) {
  return kCodes[static_cast<unsigned char>(c)];
}
inline bool IsGcChar(char c) {
  const std::uint8_t code = CodeOf(c);
  return code == 1 || code == 2;
}

// Whether a first base with this code (0..3) passes the start-base rule.
bool StartCodeOk(StartBase rule, std::uint8_t code) {
  // Base codes of the items "A", "G", "T", "C" (and their "Not" forms).
  static constexpr std::uint8_t kItemCodes[4] = {0, 2, 3, 1};
  const int item = static_cast<int>(rule);
  if (rule == StartBase::DontCare) {
    return true;
  }
  if (code >= kNotPlain) {
    return false;
  }
  if (item < 4) {
    return code == kItemCodes[item];
  }
  return code != kItemCodes[item - 4];
}

// GC% as the candidate carries it: the quotient in extended precision, stored as a float.
long double GcQuotient(std::int64_t gc, std::int64_t n) {
  return static_cast<long double>(gc) * 100.0L / static_cast<long double>(n);
}

bool GcInRange(std::int64_t gc, std::int64_t n, const PrimerSearchSettings& s) {
  const long double percent = GcQuotient(gc, n);
  return static_cast<long double>(s.GcLow) < percent &&
         percent < static_cast<long double>(s.GcHigh);
}

// The ΔG rule: neither the hairpin nor the 3'-end self-dimer below the limit.
bool StructuresPass(std::string_view candidate, const PrimerSearchSettings& s) {
  ThalConditions c;
  c.Solution = s.Options.nn;
  c.TemperatureC = s.Options.structureTempC;
  const double limit = s.DgLimit;
  const ThalResult hairpin = ThalHairpin(candidate, c);
  if (hairpin.Found && hairpin.DeltaG < limit) {
    return false;
  }
  const ThalResult dimer = ThalDimer(candidate, candidate, ThalMode::End1, c);
  return !(dimer.Found && dimer.DeltaG < limit);
}

bool TmInWindow(float tm, const PrimerSearchSettings& s) {
  return static_cast<float>(s.Tm - s.TmTolerance) <= tm &&
         tm <= static_cast<float>(s.Tm + s.TmTolerance);
}

std::string Header(const PrimerSearchSettings& s, std::int64_t count) {
  std::string header;
  switch (s.Method) {
    case TmMethod::tmAuto:
      header = "Tm calculation method is 'AUTO'. Salt Conc.= " + s.Options.saltConc +
               " [mol/L]. Formamide Conc.= " + s.Options.formamideConc + " [mol/L].";
      break;
    case TmMethod::tmWallace:
      header = "Tm calculation method is 'GC=4, AT=2'.";
      break;
    case TmMethod::tmGC:
      header = "Tm calculation method is '%GC'. Salt Conc.= " + s.Options.saltConc +
               " [mol/L]. Formamide Conc.= " + s.Options.formamideConc + " [mol/L].";
      break;
    case TmMethod::tmNN:
      header = NearestNeighbourHeader(s.Options);
      break;
  }
  if (s.DgRule) {
    char temperature[64];
    std::snprintf(temperature, sizeof temperature, "%g", s.Options.structureTempC);
    header += " Hairpin and 3'-end dimer dG >= " + std::to_string(s.DgLimit) + " kcal/mol at " +
              temperature + " deg.C.";
  }
  header += "\r\n";
  header += std::to_string(count);
  header += " candidates were found.\r\n\r\n";
  return header;
}

// ---------------------------------------------------------------------------------------
// One report line. Both report builders size their buffers with LineSize and fill them
// with PutLine, so the text is written once where it ends up.

struct LineParts {
  std::string_view Primer;
  std::int64_t Start;  // 1-based
  std::int64_t End;
  bool AntiSense;
  std::int64_t WidestLength;  // length + tolerance
  std::string_view GcText;
  std::string_view TmText;
  std::int32_t Score;
};

constexpr std::string_view kSenseWord = " nt, sense, ";
constexpr std::string_view kAntiSenseWord = " nt, anti-sense, ";
constexpr std::string_view kMerWord = " mer, GC%: ";
constexpr std::string_view kTmWord = ", Tm: ";
constexpr std::string_view kScoreWord = ", Comp.Score: ";

// Of a number 0 or more.
int DecimalDigits(std::int64_t value) {
  int digits = 1;
  for (std::int64_t bound = 10; value >= bound && digits < 18; bound *= 10) {
    ++digits;
  }
  return digits;
}

// The two runs of blanks that right-align the positions; a negative count means none.
std::pair<std::int64_t, std::int64_t> Blanks(const LineParts& line) {
  const auto length = static_cast<std::int64_t>(line.Primer.size());
  const std::int64_t positionsWidth = line.AntiSense ? 8 : 13;
  const std::int64_t lengthBlanks = std::max<std::int64_t>(0, line.WidestLength - length);
  const std::int64_t positionBlanks = std::max<std::int64_t>(
      0, positionsWidth - (DecimalDigits(line.Start) + DecimalDigits(line.End)));
  return {lengthBlanks, positionBlanks};
}

std::size_t LineSize(const LineParts& line) {
  const auto [lengthBlanks, positionBlanks] = Blanks(line);
  const auto length = static_cast<std::int64_t>(line.Primer.size());
  const std::int64_t size =
      3 + length + 5 + lengthBlanks + positionBlanks + DecimalDigits(line.Start) + 1 +
      DecimalDigits(line.End) +
      static_cast<std::int64_t>(line.AntiSense ? kAntiSenseWord.size() : kSenseWord.size()) +
      DecimalDigits(length) +
      static_cast<std::int64_t>(kMerWord.size() + line.GcText.size() + kTmWord.size() +
                                line.TmText.size() + kScoreWord.size()) +
      DecimalDigits(line.Score) + 2 + 2;
  return static_cast<std::size_t>(size);
}

char* Put(char* out, std::string_view text) {
  std::copy(text.begin(), text.end(), out);
  return out + text.size();
}

char* PutNumber(char* out, std::int64_t value) {
  return std::to_chars(out, out + 24, value).ptr;
}

char* PutLine(char* out, const LineParts& line) {
  const auto [lengthBlanks, positionBlanks] = Blanks(line);
  out = Put(out, "5'-");
  out = Put(out, line.Primer);
  out = Put(out, "-3', ");
  out = std::fill_n(out, lengthBlanks + positionBlanks, ' ');
  if (line.AntiSense) {
    out = PutNumber(out, line.End);
    *out++ = '-';
    out = PutNumber(out, line.Start);
    out = Put(out, kAntiSenseWord);
  } else {
    out = PutNumber(out, line.Start);
    *out++ = '-';
    out = PutNumber(out, line.End);
    out = Put(out, kSenseWord);
  }
  out = PutNumber(out, static_cast<std::int64_t>(line.Primer.size()));
  out = Put(out, kMerWord);
  out = Put(out, line.GcText);
  out = Put(out, kTmWord);
  out = Put(out, line.TmText);
  out = Put(out, kScoreWord);
  out = PutNumber(out, line.Score);
  out = Put(out, ".0\r\n");
  return out;
}

// ---------------------------------------------------------------------------------------
// The literal search.

// The filter chain on one built candidate; fills the figures the report needs.
bool PassesChain(const std::string& candidate, const PrimerSearchSettings& s, float& gcPercent,
                 float& tm, std::int32_t& score) {
  // 1. Plain bases.
  if (candidate.empty()) {
    return false;
  }
  for (const char c : candidate) {
    if (CodeOf(c) == kNotPlain) {
      return false;
    }
  }
  // 2. Start base.
  if (!StartCodeOk(s.Start, CodeOf(candidate.front()))) {
    return false;
  }
  // 3. Tm, with the G/C count taken at the same time.
  const TmResult result = CalcTm(candidate, s.Method, s.Options);
  if (!std::holds_alternative<float>(result)) {
    return false;  // not reached: the option texts were checked before the search
  }
  tm = std::get<float>(result);
  const std::int32_t gc = CountGC(candidate);
  if (!TmInWindow(tm, s)) {
    return false;
  }
  // 4. Poly-X, on the upper-case candidate, A, T, G, C in that order.
  if (s.PolyXRule) {
    std::string upper = candidate;
    core::ToUpperAscii(upper);
    for (const char base : {'A', 'T', 'G', 'C'}) {
      if (upper.find(std::string(static_cast<std::size_t>(s.PolyXLimit) + 1, base)) !=
          std::string::npos) {
        return false;
      }
    }
  }
  // 5. Complementarity, needed by the report whether or not the rule is on.
  score = CalcCompScore(candidate, candidate);
  if (s.CompRule && s.CompLimit < score) {
    return false;
  }
  const auto n = static_cast<std::int64_t>(candidate.size());
  // 6. End rule.
  if (s.EndRule) {
    if (s.EndCount == 0) {
      if (IsGcChar(candidate.back())) {
        return false;
      }
    } else {
      if (n < s.EndCount) {
        return false;
      }
      for (std::int64_t k = n - s.EndCount; k < n; ++k) {
        if (!IsGcChar(candidate[static_cast<std::size_t>(k)])) {
          return false;
        }
      }
    }
  }
  // 7. Last five.
  if (s.LastFiveRule) {
    if (n < 5) {
      return false;
    }
    if (CountGC(std::string_view(candidate).substr(static_cast<std::size_t>(n - 5))) >
        s.LastFiveLimit) {
      return false;
    }
  }
  // 8. GC range.
  if (s.GcRule && !GcInRange(gc, n, s)) {
    return false;
  }
  // 9. Hairpin and 3'-end dimer free energy.
  if (s.DgRule && !StructuresPass(candidate, s)) {
    return false;
  }
  gcPercent = static_cast<float>(GcQuotient(gc, n));
  return true;
}

// ---------------------------------------------------------------------------------------
// The fast search.

// CalcCompScore(s, s) for a candidate of plain bases at most 64 long. With A, C, G, T coded
// 0..3, two bases pair exactly when both bits of their codes differ, so one placement's
// pairs are one popcount over the code bits of the strand and of its mirror image.
constexpr std::size_t kMaxPlaneLength = 64;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
// The popcount instruction where the processor has it, chosen once at load time.
#define STRANDLY_POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define STRANDLY_POPCOUNT_CLONES
#endif

STRANDLY_POPCOUNT_CLONES std::int32_t PlainSelfScore(std::string_view s) {
  const int n = static_cast<int>(s.size());
  std::uint64_t low = 0, high = 0, mirrorLow = 0, mirrorHigh = 0;
  for (int k = 0; k < n; ++k) {
    const std::uint64_t code = CodeOf(s[static_cast<std::size_t>(k)]);
    low |= (code & 1) << k;
    high |= (code >> 1) << k;
    mirrorLow |= (code & 1) << (n - 1 - k);
    mirrorHigh |= (code >> 1) << (n - 1 - k);
  }
  const std::uint64_t all = n == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  int best = 0;
  // Placements with the most columns first: one with n - d columns cannot beat n - d.
  for (int d = 0; d < n && n - d > best; ++d) {
    // The mirror d columns right of the top strand, then d columns left of it.
    const std::uint64_t right =
        (low ^ (mirrorLow << d)) & (high ^ (mirrorHigh << d)) & (all << d & all);
    const std::uint64_t left = (low ^ (mirrorLow >> d)) & (high ^ (mirrorHigh >> d)) & (all >> d);
    const int pairs = std::max(std::popcount(right), std::popcount(left));
    best = std::max(best, 2 * pairs - (n - d));
  }
  return best;
}

std::int32_t SelfScore(std::string_view candidate) {
  return candidate.size() <= kMaxPlaneLength ? PlainSelfScore(candidate)
                                             : CalcCompScore(candidate, candidate);
}

// Per (length, G/C count): whether the Tm and GC% filters pass, and the figures. For a
// candidate of plain bases both depend on nothing else, so CalcTm of a stand-in string
// with the same length and G/C count gives exactly the candidate's value.
class FigureTable {
 public:
  FigureTable(const PrimerSearchSettings& s, std::int64_t shortest, std::int64_t longest)
      : m_shortest(shortest), m_stride(longest + 1) {
    const std::int64_t lengths = std::max<std::int64_t>(0, longest - shortest + 1);
    m_entries.resize(static_cast<std::size_t>(lengths * m_stride));
    for (std::int64_t n = shortest; n <= longest; ++n) {
      std::string standIn(static_cast<std::size_t>(n), 'A');
      for (std::int64_t gc = 0; gc <= n; ++gc) {
        if (gc > 0) {
          standIn[static_cast<std::size_t>(gc - 1)] = 'G';
        }
        Entry& e = at(n, gc);
        if (s.Method == TmMethod::tmNN) {
          // The Tm depends on the order of the bases: checked per candidate.
          e.GcPercent = static_cast<float>(GcQuotient(gc, n));
          e.Pass = !s.GcRule || GcInRange(gc, n, s);
          continue;
        }
        const TmResult tm = CalcTm(standIn, s.Method, s.Options);
        e.Tm = std::holds_alternative<float>(tm) ? std::get<float>(tm)
                                                 : std::numeric_limits<float>::quiet_NaN();
        e.GcPercent = static_cast<float>(GcQuotient(gc, n));
        e.Pass = TmInWindow(e.Tm, s) && (!s.GcRule || GcInRange(gc, n, s));
      }
    }
  }

  struct Entry {
    bool Pass = false;
    float Tm = 0;
    float GcPercent = 0;
    std::string TmText;  // formatted on first use
    std::string GcText;
  };

  Entry& at(std::int64_t n, std::int64_t gc) {
    return m_entries[static_cast<std::size_t>((n - m_shortest) * m_stride + gc)];
  }

  // The entry with its "%.1f" texts.
  const Entry& texts(std::int64_t n, std::int64_t gc) {
    Entry& e = at(n, gc);
    if (e.TmText.empty()) {
      e.TmText = core::FormatFloat(e.Tm, 1);
      e.GcText = core::FormatFloat(e.GcPercent, 1);
    }
    return e;
  }

 private:
  std::int64_t m_shortest;
  std::int64_t m_stride;
  std::vector<Entry> m_entries;
};

// An accepted candidate as the fast search keeps it: a genome can give tens of millions.
struct Hit {
  std::int32_t Start;  // 0-based
  std::uint16_t Length;
  std::uint16_t Gc;
  std::int32_t Score;
};

// Hits in blocks, so that a large list grows without copying what it holds.
class HitList {
 public:
  void push(const Hit& hit) {
    if (m_last == nullptr || m_last->size() == m_last->capacity()) {
      grow();
    }
    m_last->push_back(hit);
    ++m_count;
  }
  std::int64_t size() const { return m_count; }
  template <typename Visit>
  void forEach(Visit&& visit) const {
    for (const auto& block : m_blocks) {
      for (const Hit& hit : block) {
        visit(hit);
      }
    }
  }

 private:
  // The first block starts small (most searches accept a few hundred candidates); once a
  // block is full the next one holds kBlock hits.
  void grow() {
    if (m_last != nullptr && m_last->capacity() < kBlock) {
      m_last->reserve(kBlock);
      return;
    }
    m_blocks.emplace_back();
    m_last = &m_blocks.back();
    m_last->reserve(m_blocks.size() == 1 ? 1024 : kBlock);
  }

  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  std::vector<std::vector<Hit>> m_blocks;
  std::vector<Hit>* m_last = nullptr;
  std::int64_t m_count = 0;
};

// The state of one fast search: the text, its reverse complement for anti-sense, the table.
class FastSearch {
 public:
  FastSearch(std::string_view text, const PrimerSearchSettings& s)
      : m_text(text),
        m_s(s),
        m_n(static_cast<std::int64_t>(text.size())),
        m_shortest(std::max(s.Length - s.LengthTolerance, 1)),
        m_longest(std::min<std::int64_t>(s.Length + s.LengthTolerance, m_n)),
        m_table(s, m_shortest, m_longest) {
    if (s.Direction == PrimerDirection::AntiSense && m_shortest <= m_longest) {
      m_reverse = core::ReverseComplement(text);
    }
  }

  // Calls accept(hit) for every accepted candidate, in report order.
  template <typename Accept>
  void run(const ProgressSink& progress, Accept&& accept);

  std::string_view primer(const Hit& hit) const {
    if (m_s.Direction == PrimerDirection::Sense) {
      return m_text.substr(static_cast<std::size_t>(hit.Start), hit.Length);
    }
    return std::string_view(m_reverse).substr(
        static_cast<std::size_t>(m_n - hit.Start - hit.Length), hit.Length);
  }

  FigureTable& table() { return m_table; }

  // The nearest-neighbour Tm of a candidate, as CalcTm gives it for the built string.
  float NnTm(std::string_view candidate) const {
    return static_cast<float>(NnTmPlain(candidate, m_s.Options.nn));
  }
  // The "%.1f" text of a hit's Tm; valid until the next call.
  std::string_view tmText(const Hit& hit) {
    if (m_s.Method != TmMethod::tmNN) {
      return m_table.texts(hit.Length, hit.Gc).TmText;
    }
    m_tmText = core::FormatFloat(NnTm(primer(hit)), 1);
    return m_tmText;
  }

 private:
  bool gcRun(std::int64_t from, std::int64_t count) const {
    for (std::int64_t k = from; k < from + count; ++k) {
      if (!IsGcChar(m_text[static_cast<std::size_t>(k)])) {
        return false;
      }
    }
    return true;
  }
  std::int64_t gcCount(std::int64_t from, std::int64_t count) const {
    std::int64_t gc = 0;
    for (std::int64_t k = from; k < from + count; ++k) {
      gc += IsGcChar(m_text[static_cast<std::size_t>(k)]) ? 1 : 0;
    }
    return gc;
  }

  std::string_view m_text;
  const PrimerSearchSettings& m_s;
  std::int64_t m_n;
  std::int64_t m_shortest;  // shortest length that can be accepted (at least 1)
  std::int64_t m_longest;   // longest length that can fit
  FigureTable m_table;
  std::string m_reverse;
  std::string m_tmText;
};

template <typename Accept>
void FastSearch::run(const ProgressSink& progress, Accept&& accept) {
  const PrimerSearchSettings& s = m_s;
  const std::int64_t n = m_n;
  // The window visits p = 1 .. n + 1 - (length - tolerance) and reports p * 100 div n.
  const std::int64_t visited = std::max<std::int64_t>(0, n + 1 - (s.Length - s.LengthTolerance));
  const auto value = [n](std::int64_t i) {
    return n > 0 ? static_cast<int>(std::min<std::int64_t>(100, (i + 1) * 100 / n)) : 0;
  };
  ProgressTracker tracker(progress, std::max<std::int64_t>(visited - 1, 0), value);
  if (visited > 0) {
    tracker.report(0);
  }

  const bool anti = s.Direction == PrimerDirection::AntiSense;
  const bool nearest = s.Method == TmMethod::tmNN;
  const std::int64_t shortest = m_shortest;
  const std::int64_t lengthCap = s.Length + s.LengthTolerance;
  bool startOk[4];
  for (std::uint8_t code = 0; code < 4; ++code) {
    startOk[code] = StartCodeOk(s.Start, code);
  }
  const std::int64_t endCount = s.EndCount;
  const std::int64_t polyLimit = s.PolyXLimit;
  const std::int64_t kNoRun = std::numeric_limits<std::int64_t>::max() / 2;

  std::int64_t plainEnd = 0;    // first index >= i that is not a plain base (or n)
  std::int64_t gcShortest = 0;  // G/C count of text[i, i + shortest)
  // Poly-X: `runEnd` is the first j >= i + limit at which a run of limit + 1 equal bases
  // ends (kNoRun if none); the scan behind it only moves forward.
  std::int64_t runEnd = -1;
  std::int64_t scanPos = 0;
  std::int64_t runLength = 0;
  std::uint8_t runCode = kNotPlain;

  for (std::int64_t i = 0; i + shortest <= n; ++i) {
    if (i >= tracker.nextBoundary()) {
      tracker.report(i);
    }
    // Slide the G/C count of the shortest candidate.
    if (i == 0) {
      gcShortest = gcCount(0, shortest);
    } else {
      gcShortest += (IsGcChar(m_text[static_cast<std::size_t>(i + shortest - 1)]) ? 1 : 0) -
                    (IsGcChar(m_text[static_cast<std::size_t>(i - 1)]) ? 1 : 0);
    }
    if (plainEnd < i) {
      plainEnd = i;
    }
    while (plainEnd < n && CodeOf(m_text[static_cast<std::size_t>(plainEnd)]) != kNotPlain) {
      ++plainEnd;
    }
    std::int64_t longest = std::min(lengthCap, plainEnd - i);
    if (longest < shortest) {
      continue;
    }
    if (!anti && !startOk[CodeOf(m_text[static_cast<std::size_t>(i)])]) {
      continue;
    }
    if (s.PolyXRule) {
      const std::int64_t threshold = i + polyLimit;
      while (runEnd < threshold) {
        if (scanPos >= n) {
          runEnd = kNoRun;
          break;
        }
        const std::uint8_t code = CodeOf(m_text[static_cast<std::size_t>(scanPos)]);
        runLength = code != kNotPlain && code == runCode ? runLength + 1
                    : code != kNotPlain                  ? 1
                                                         : 0;
        runCode = code;
        if (scanPos >= threshold && runLength > polyLimit) {
          runEnd = scanPos;
        }
        ++scanPos;
      }
      // A candidate reaching runEnd holds the whole run.
      longest = std::min(longest, runEnd - i);
      if (longest < shortest) {
        continue;
      }
    }
    // Anti-sense: the primer's 3' end is the complement of text[i], so the end rules look
    // at the start of the stretch, whatever its length; decided once per position.
    int antiEnds = -1;  // -1 not yet known, 0 fails, 1 passes
    std::int64_t gc = gcShortest;
    for (std::int64_t len = shortest; len <= longest; ++len) {
      const std::int64_t last = i + len - 1;
      if (len > shortest) {
        gc += IsGcChar(m_text[static_cast<std::size_t>(last)]) ? 1 : 0;
      }
      if (anti && !startOk[3 - CodeOf(m_text[static_cast<std::size_t>(last)])]) {
        continue;
      }
      if (!m_table.at(len, gc).Pass) {
        continue;
      }
      if (anti) {
        if ((s.EndRule && len < endCount) || (s.LastFiveRule && len < 5)) {
          continue;
        }
        if (antiEnds < 0) {
          bool ok = true;
          if (s.EndRule) {
            ok =
                endCount == 0 ? !IsGcChar(m_text[static_cast<std::size_t>(i)]) : gcRun(i, endCount);
          }
          if (ok && s.LastFiveRule) {
            ok = gcCount(i, 5) <= s.LastFiveLimit;
          }
          antiEnds = ok ? 1 : 0;
        }
        if (antiEnds == 0) {
          continue;
        }
      } else {
        if (s.EndRule) {
          if (endCount == 0) {
            if (IsGcChar(m_text[static_cast<std::size_t>(last)])) {
              continue;
            }
          } else if (len < endCount || !gcRun(last + 1 - endCount, endCount)) {
            continue;
          }
        }
        if (s.LastFiveRule && (len < 5 || gcCount(last - 4, 5) > s.LastFiveLimit)) {
          continue;
        }
      }
      const Hit hit{static_cast<std::int32_t>(i), static_cast<std::uint16_t>(len),
                    static_cast<std::uint16_t>(gc), 0};
      const std::string_view candidate = primer(hit);
      if (nearest && !TmInWindow(NnTm(candidate), s)) {
        continue;
      }
      const std::int32_t score = SelfScore(candidate);
      if (s.CompRule && s.CompLimit < score) {
        continue;
      }
      if (s.DgRule && !StructuresPass(candidate, s)) {
        continue;
      }
      accept(Hit{hit.Start, hit.Length, hit.Gc, score});
    }
  }
  if (visited > 0) {
    tracker.report(visited - 1);
  }
}

// The checks shared by every entry point; the error when the option texts are refused.
std::optional<TmError> Prepare(std::string_view text, const PrimerSearchSettings& s) {
  RequireSettingsInRange(s);
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("text longer than 2147483647 characters");
  }
  const auto valid = ValidateTmOptions(s.Options);
  if (const auto* error = std::get_if<TmError>(&valid)) {
    return *error;
  }
  if (s.Method == TmMethod::tmNN || s.DgRule) {
    if (auto refused = ValidateNnConditions(s.Options.nn)) {
      return TmError{TmError::Field::NearestNeighbour, *refused};
    }
  }
  return std::nullopt;
}

LineParts PartsOf(FastSearch& search, const Hit& hit, const PrimerSearchSettings& s) {
  const FigureTable::Entry& e = search.table().texts(hit.Length, hit.Gc);
  const std::string_view tmText = search.tmText(hit);
  return LineParts{search.primer(hit),
                   hit.Start + std::int64_t{1},
                   std::int64_t{hit.Start} + hit.Length,
                   s.Direction == PrimerDirection::AntiSense,
                   s.Length + s.LengthTolerance,
                   e.GcText,
                   tmText,
                   hit.Score};
}

}  // namespace

bool SettingsInRange(const PrimerSearchSettings& s) {
  const int direction = static_cast<int>(s.Direction);
  const int start = static_cast<int>(s.Start);
  const int method = static_cast<int>(s.Method);
  return InRange(s.Length, kLengthRange) && InRange(s.LengthTolerance, kLengthToleranceRange) &&
         direction >= 0 && direction <= 1 && start >= 0 && start <= 8 &&
         InRange(s.EndCount, kEndCountRange) && InRange(s.Tm, kTmRange) &&
         InRange(s.TmTolerance, kTmToleranceRange) && method >= 0 && method <= 3 &&
         InRange(s.GcLow, kGcBoundRange) && InRange(s.GcHigh, kGcBoundRange) &&
         InRange(s.LastFiveLimit, kLastFiveLimitRange) && InRange(s.PolyXLimit, kPolyXLimitRange) &&
         InRange(s.CompLimit, kCompLimitRange) && InRange(s.DgLimit, kDgLimitRange);
}

PrimerSearchResult FindPrimers(std::string_view text, const PrimerSearchSettings& s,
                               const ProgressSink& progress) {
  if (auto error = Prepare(text, s)) {
    return *error;
  }
  std::vector<PrimerCandidate> found;
  const auto n = static_cast<std::int64_t>(text.size());
  const std::int64_t shortest = s.Length - s.LengthTolerance;
  const std::int64_t count = 2 * std::int64_t{s.LengthTolerance} + 1;
  std::vector<std::string> work(static_cast<std::size_t>(count));
  for (std::int64_t p = 1; !(shortest > n - p + 1); ++p) {
    if (n > 0 && progress) {
      progress(static_cast<int>(std::min<std::int64_t>(100, p * 100 / n)));
    }
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t length = shortest + k;
      std::string& candidate = work[static_cast<std::size_t>(k)];
      if (length <= 0 || length > n - p + 1) {
        candidate.clear();
      } else {
        candidate.assign(
            text.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(length)));
      }
      if (s.Direction == PrimerDirection::AntiSense) {
        candidate = core::ReverseComplement(candidate);
      }
    }
    for (const std::string& candidate : work) {
      PrimerCandidate c;
      if (PassesChain(candidate, s, c.GcPercent, c.Tm, c.CompScore)) {
        c.Length = static_cast<std::int32_t>(candidate.size());
        c.Start = static_cast<std::int32_t>(p);
        c.End = static_cast<std::int32_t>(p + c.Length - 1);
        c.Primer = candidate;
        c.Direction = s.Direction;
        found.push_back(std::move(c));
      }
    }
  }
  return found;
}

PrimerSearchResult FindPrimersFast(std::string_view text, const PrimerSearchSettings& s,
                                   const ProgressSink& progress) {
  if (auto error = Prepare(text, s)) {
    return *error;
  }
  FastSearch search(text, s);
  std::vector<PrimerCandidate> found;
  search.run(progress, [&](const Hit& hit) {
    const FigureTable::Entry& e = search.table().at(hit.Length, hit.Gc);
    PrimerCandidate c;
    c.Start = hit.Start + 1;
    c.End = hit.Start + hit.Length;
    c.Length = hit.Length;
    c.Primer = std::string(search.primer(hit));
    c.Direction = s.Direction;
    c.GcPercent = e.GcPercent;
    c.Tm = s.Method == TmMethod::tmNN ? search.NnTm(search.primer(hit)) : e.Tm;
    c.CompScore = hit.Score;
    found.push_back(std::move(c));
  });
  return found;
}

std::string FormatPrimerReport(const std::vector<PrimerCandidate>& candidates,
                               const PrimerSearchSettings& s) {
  if (candidates.empty()) {
    return std::string(kNotFound);
  }
  std::vector<std::pair<std::string, std::string>> texts;
  texts.reserve(candidates.size());
  std::vector<LineParts> lines;
  lines.reserve(candidates.size());
  for (const PrimerCandidate& c : candidates) {
    texts.emplace_back(core::FormatFloat(c.GcPercent, 1), core::FormatFloat(c.Tm, 1));
  }
  const std::string header = Header(s, static_cast<std::int64_t>(candidates.size()));
  std::size_t size = header.size();
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const PrimerCandidate& c = candidates[k];
    lines.push_back(LineParts{c.Primer, c.Start, c.End, c.Direction == PrimerDirection::AntiSense,
                              s.Length + s.LengthTolerance, texts[k].first, texts[k].second,
                              c.CompScore});
    size += LineSize(lines.back());
  }
  std::string report(size, '\0');
  char* out = Put(report.data(), header);
  for (const LineParts& line : lines) {
    out = PutLine(out, line);
  }
  return report;
}

std::variant<std::string, TmError> MakePrimerReport(std::string_view text,
                                                    const PrimerSearchSettings& s,
                                                    const ProgressSink& progress) {
  if (auto error = Prepare(text, s)) {
    return *error;
  }
  FastSearch search(text, s);
  HitList hits;
  search.run(progress, [&hits](const Hit& hit) { hits.push(hit); });
  if (hits.size() == 0) {
    return std::string(kNotFound);
  }
  const std::string header = Header(s, hits.size());
  std::size_t size = header.size();
  hits.forEach([&](const Hit& hit) { size += LineSize(PartsOf(search, hit, s)); });
  std::string report = core::AllocateText(size);
  char* out = Put(report.data(), header);
  hits.forEach([&](const Hit& hit) { out = PutLine(out, PartsOf(search, hit, s)); });
  return report;
}

std::variant<std::int64_t, TmError> WritePrimerReport(std::string_view text,
                                                      const PrimerSearchSettings& s,
                                                      const core::TextWriter& writer,
                                                      const ProgressSink& progress,
                                                      const CancelFlag* cancel) {
  if (auto error = Prepare(text, s)) {
    return *error;
  }
  FastSearch search(text, s);
  HitList hits;
  search.run(progress, [&hits](const Hit& hit) { hits.push(hit); });
  ThrowIfCancelled(cancel);
  if (hits.size() == 0) {
    writer(kNotFound);
    return std::int64_t{0};
  }
  writer(Header(s, hits.size()));
  // A piece is handed over once it passes kPieceBytes; no line is longer than longestLine.
  const std::size_t longestLine = 2 * static_cast<std::size_t>(kLengthRange.Max) + 256;
  std::string piece(kPieceBytes + longestLine, '\0');
  char* const begin = piece.data();
  char* out = begin;
  hits.forEach([&](const Hit& hit) {
    if (static_cast<std::size_t>(out - begin) >= kPieceBytes) {
      ThrowIfCancelled(cancel);
      writer(std::string_view(begin, static_cast<std::size_t>(out - begin)));
      out = begin;
    }
    out = PutLine(out, PartsOf(search, hit, s));
  });
  writer(std::string_view(begin, static_cast<std::size_t>(out - begin)));
  return hits.size();
}

}  // namespace strandly::primer
