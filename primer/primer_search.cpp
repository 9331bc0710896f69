#include "primer/primer_search.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/alphabet.h"
#include "core/buffer.h"
#include "core/format.h"
#include "core/piece_writer.h"
#include "primer/oligo.h"
#include "primer/primer_rules.h"

namespace strandly::primer {

namespace {

bool InRange(int value, IntRange range) {
  return value >= range.Min && value <= range.Max;
}

void RequireSettingsInRange(const PrimerSearchSettings& settings) {
  if (!SettingsInRange(settings)) {
    throw std::invalid_argument("primer search settings outside the window's ranges");
  }
}

std::string HeaderText(const PrimerSearchSettings& s, std::int64_t count) {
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
// One report line, written by PutLine straight into the piece being filled.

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
        const Result<float> tm = CalcTm(standIn, s.Method, s.Options);
        e.Tm = tm ? *tm : std::numeric_limits<float>::quiet_NaN();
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
  // What the rules need, worked out once per search.
  struct Rules {
    explicit Rules(const PrimerSearchSettings& s)
        : anti(s.Direction == PrimerDirection::AntiSense),
          nearest(s.Method == TmMethod::tmNN),
          lengthCap(s.Length + s.LengthTolerance),
          endCount(s.EndCount),
          polyLimit(s.PolyXLimit) {
      for (std::uint8_t code = 0; code < 4; ++code) {
        startOk[code] = StartCodeOk(s.Start, code);
      }
    }
    bool anti;
    bool nearest;
    std::int64_t lengthCap;
    std::int64_t endCount;
    std::int64_t polyLimit;
    bool startOk[4];
  };

  static constexpr std::int64_t kNoRun = std::numeric_limits<std::int64_t>::max() / 2;

  // The state the scan carries from one position to the next; every scan only moves forward.
  struct Scan {
    std::int64_t plainEnd = 0;    // first index >= i that is not a plain base (or n)
    std::int64_t gcShortest = 0;  // G/C count of text[i, i + shortest)
    // Poly-X: `runEnd` is the first j >= i + limit at which a run of limit + 1 equal bases
    // ends (kNoRun if none).
    std::int64_t runEnd = -1;
    std::int64_t scanPos = 0;
    std::int64_t runLength = 0;
    std::uint8_t runCode = kNotPlain;
  };

  // Phase 1 at position i: the longest candidate starting there that holds only plain
  // bases, starts as the start rule asks and holds no whole poly-X run; below m_shortest when
  // none can.
  std::int64_t longestAt(std::int64_t i, const Rules& rules, Scan& scan) const {
    // Slide the G/C count of the shortest candidate.
    if (i == 0) {
      scan.gcShortest = gcCount(0, m_shortest);
    } else {
      scan.gcShortest += (IsGcChar(m_text[static_cast<std::size_t>(i + m_shortest - 1)]) ? 1 : 0) -
                         (IsGcChar(m_text[static_cast<std::size_t>(i - 1)]) ? 1 : 0);
    }
    if (scan.plainEnd < i) {
      scan.plainEnd = i;
    }
    while (scan.plainEnd < m_n &&
           CodeOf(m_text[static_cast<std::size_t>(scan.plainEnd)]) != kNotPlain) {
      ++scan.plainEnd;
    }
    std::int64_t longest = std::min(rules.lengthCap, scan.plainEnd - i);
    if (longest < m_shortest) {
      return longest;
    }
    if (!rules.anti && !rules.startOk[CodeOf(m_text[static_cast<std::size_t>(i)])]) {
      return 0;
    }
    if (m_s.PolyXRule) {
      const std::int64_t threshold = i + rules.polyLimit;
      while (scan.runEnd < threshold) {
        if (scan.scanPos >= m_n) {
          scan.runEnd = kNoRun;
          break;
        }
        const std::uint8_t code = CodeOf(m_text[static_cast<std::size_t>(scan.scanPos)]);
        scan.runLength = code != kNotPlain && code == scan.runCode ? scan.runLength + 1
                         : code != kNotPlain                       ? 1
                                                                   : 0;
        scan.runCode = code;
        if (scan.scanPos >= threshold && scan.runLength > rules.polyLimit) {
          scan.runEnd = scan.scanPos;
        }
        ++scan.scanPos;
      }
      // A candidate reaching runEnd holds the whole run.
      longest = std::min(longest, scan.runEnd - i);
    }
    return longest;
  }

  // Phase 2 at position i: each length from the shortest to `longest`, through the G/C
  // table, the end rules and the structure checks; the ones that pass go to `accept`.
  template <typename Accept>
  void candidatesAt(std::int64_t i, std::int64_t longest, std::int64_t gcShortest,
                    const Rules& rules, Accept& accept) {
    int antiEnds = -1;  // anti-sense end rules at i: -1 not yet known, 0 fail, 1 pass
    std::int64_t gc = gcShortest;
    for (std::int64_t len = m_shortest; len <= longest; ++len) {
      const std::int64_t last = i + len - 1;
      if (len > m_shortest) {
        gc += IsGcChar(m_text[static_cast<std::size_t>(last)]) ? 1 : 0;
      }
      if (rules.anti && !rules.startOk[3 - CodeOf(m_text[static_cast<std::size_t>(last)])]) {
        continue;
      }
      if (!m_table.at(len, gc).Pass) {
        continue;
      }
      if (rules.anti ? !antiEndsPass(i, len, rules, antiEnds) : !senseEndsPass(last, len, rules)) {
        continue;
      }
      const Hit hit{static_cast<std::int32_t>(i), static_cast<std::uint16_t>(len),
                    static_cast<std::uint16_t>(gc), 0};
      std::int32_t score = 0;
      if (structurePasses(primer(hit), rules, score)) {
        accept(Hit{hit.Start, hit.Length, hit.Gc, score});
      }
    }
  }

  // Anti-sense: the primer's 3' end is the complement of text[i], so the end rules look at
  // the start of the stretch, whatever its length; decided once per position.
  bool antiEndsPass(std::int64_t i, std::int64_t len, const Rules& rules, int& known) const {
    if ((m_s.EndRule && len < rules.endCount) || (m_s.LastFiveRule && len < 5)) {
      return false;
    }
    if (known < 0) {
      bool ok = true;
      if (m_s.EndRule) {
        ok = rules.endCount == 0 ? !IsGcChar(m_text[static_cast<std::size_t>(i)])
                                 : gcRun(i, rules.endCount);
      }
      if (ok && m_s.LastFiveRule) {
        ok = gcCount(i, 5) <= m_s.LastFiveLimit;
      }
      known = ok ? 1 : 0;
    }
    return known == 1;
  }

  // Sense: the end rules look at the candidate's last bases.
  bool senseEndsPass(std::int64_t last, std::int64_t len, const Rules& rules) const {
    if (m_s.EndRule) {
      if (rules.endCount == 0) {
        if (IsGcChar(m_text[static_cast<std::size_t>(last)])) {
          return false;
        }
      } else if (len < rules.endCount || !gcRun(last + 1 - rules.endCount, rules.endCount)) {
        return false;
      }
    }
    return !(m_s.LastFiveRule && (len < 5 || gcCount(last - 4, 5) > m_s.LastFiveLimit));
  }

  // Phase 3 for one candidate: the nearest-neighbour Tm window, the self-complementarity
  // score and the hairpin and dimer free energies.
  bool structurePasses(std::string_view candidate, const Rules& rules, std::int32_t& score) const {
    if (rules.nearest && !TmInWindow(NnTm(candidate), m_s)) {
      return false;
    }
    score = SelfScore(candidate);
    if (m_s.CompRule && m_s.CompLimit < score) {
      return false;
    }
    return !(m_s.DgRule && !StructuresPass(candidate, m_s));
  }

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
  // The window visits p = 1 .. n + 1 - (length - tolerance) and reports p * 100 div n.
  const std::int64_t visited = std::max<std::int64_t>(0, m_n + 1 - (s.Length - s.LengthTolerance));
  const auto value = [n = m_n](std::int64_t i) {
    return n > 0 ? static_cast<int>(std::min<std::int64_t>(100, (i + 1) * 100 / n)) : 0;
  };
  ProgressTracker tracker(progress, std::max<std::int64_t>(visited - 1, 0), value);
  if (visited > 0) {
    tracker.report(0);
  }
  const Rules rules(s);
  Scan scan;
  for (std::int64_t i = 0; i + m_shortest <= m_n; ++i) {
    if (i >= tracker.nextBoundary()) {
      tracker.report(i);
    }
    const std::int64_t longest = longestAt(i, rules, scan);
    if (longest >= m_shortest) {
      candidatesAt(i, longest, scan.gcShortest, rules, accept);
    }
  }
  if (visited > 0) {
    tracker.report(visited - 1);
  }
}

// The checks before a search: the settings in their ranges (the callers hold them there),
// then the refusals: a text too long for 32-bit positions, option texts that are refused.
Status Prepare(std::string_view text, const PrimerSearchSettings& s) {
  RequireSettingsInRange(s);
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Refusal{"text longer than 2147483647 characters", kSequenceField};
  }
  if (Status valid = ValidateTmOptions(s.Options); !valid) {
    return valid;
  }
  if (s.Method == TmMethod::tmNN || s.DgRule) {
    if (auto refused = ValidateNnConditions(s.Options.nn)) {
      return Refusal{*refused, kNearestNeighbourField};
    }
  }
  return Done{};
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

std::string PrimerReportHeader(const PrimerSearchSettings& settings, std::int64_t count) {
  return HeaderText(settings, count);
}

Result<std::int64_t> WritePrimerReport(std::string_view text, const PrimerSearchSettings& s,
                                       const core::TextWriter& out, const ProgressSink& progress,
                                       const CancelFlag* cancel) {
  if (Status ready = Prepare(text, s); !ready) {
    return ready.refusal();
  }
  FastSearch search(text, s);
  HitList hits;
  search.run(progress, [&hits](const Hit& hit) { hits.push(hit); });
  ThrowIfCancelled(cancel);
  const core::TextWriter writer = [&out, cancel](std::string_view piece) {
    ThrowIfCancelled(cancel);
    out(piece);
  };
  if (hits.size() == 0) {
    writer(kPrimerNotFound);
    return std::int64_t{0};
  }
  writer(HeaderText(s, hits.size()));
  // No line is longer than longestLine.
  const std::size_t longestLine = 2 * static_cast<std::size_t>(kLengthRange.Max) + 256;
  core::PieceWriter pieces(writer, longestLine);
  hits.forEach(
      [&](const Hit& hit) { pieces.advance(PutLine(pieces.end(), PartsOf(search, hit, s))); });
  pieces.flush();
  return hits.size();
}

}  // namespace strandly::primer
