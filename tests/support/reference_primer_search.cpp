#include "tests/support/reference_primer_search.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "core/alphabet.h"
#include "core/format.h"
#include "primer/oligo.h"
#include "primer/primer_rules.h"
#include "primer/tm.h"

namespace strandly::reference {

using namespace primer;  // the engine's own types and rules

namespace {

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
  const Result<float> result = CalcTm(candidate, s.Method, s.Options);
  if (!result) {
    return false;  // not reached: the option texts were checked before the search
  }
  tm = *result;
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

std::string Digits(std::int64_t value) {
  return std::to_string(value);
}

std::string Line(const PrimerCandidate& c, const PrimerSearchSettings& s) {
  const bool anti = c.Direction == PrimerDirection::AntiSense;
  const auto length = static_cast<std::int64_t>(c.Primer.size());
  const std::string start = Digits(c.Start), end = Digits(c.End);
  // Blanks right-align the positions: for the widest length, then for the two numbers.
  const std::int64_t lengthBlanks =
      std::max<std::int64_t>(0, s.Length + s.LengthTolerance - length);
  const std::int64_t positionBlanks = std::max<std::int64_t>(
      0, (anti ? 8 : 13) - static_cast<std::int64_t>(start.size() + end.size()));
  std::string line = "5'-" + c.Primer + "-3', ";
  line += std::string(static_cast<std::size_t>(lengthBlanks + positionBlanks), ' ');
  line += anti ? end + "-" + start + " nt, anti-sense, " : start + "-" + end + " nt, sense, ";
  line += Digits(length) + " mer, GC%: " + core::FormatFloat(c.GcPercent, 1) +
          ", Tm: " + core::FormatFloat(c.Tm, 1) + ", Comp.Score: " + Digits(c.CompScore) + ".0\r\n";
  return line;
}

}  // namespace

Result<std::vector<PrimerCandidate>> FindPrimers(std::string_view text,
                                                 const PrimerSearchSettings& s,
                                                 const ProgressSink& progress) {
  if (!SettingsInRange(s)) {
    throw std::invalid_argument("primer search settings outside the window's ranges");
  }
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return Refusal{"text longer than 2147483647 characters", kSequenceField};
  }
  if (Status valid = ValidateTmOptions(s.Options); !valid) {
    return valid.refusal();
  }
  if (s.Method == TmMethod::tmNN || s.DgRule) {
    if (auto refused = ValidateNnConditions(s.Options.nn)) {
      return Refusal{*refused, kNearestNeighbourField};
    }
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

std::string FormatPrimerReport(const std::vector<PrimerCandidate>& candidates,
                               const PrimerSearchSettings& s) {
  if (candidates.empty()) {
    return kPrimerNotFound;
  }
  std::string report = PrimerReportHeader(s, static_cast<std::int64_t>(candidates.size()));
  for (const PrimerCandidate& c : candidates) {
    report += Line(c, s);
  }
  return report;
}

Result<std::string> MakePrimerReport(std::string_view text, const PrimerSearchSettings& s,
                                     const ProgressSink& progress) {
  std::string report;
  const Result<std::int64_t> count = WritePrimerReport(
      text, s, [&report](std::string_view piece) { report.append(piece); }, progress);
  if (!count) {
    return count.refusal();
  }
  return report;
}

}  // namespace strandly::reference
