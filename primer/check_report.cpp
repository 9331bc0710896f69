#include "primer/check_report.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "core/format.h"
#include "primer/oligo.h"
#include "primer/thal.h"

namespace strandly::primer {

namespace {

constexpr std::string_view kHyphenLine = "-----------------------------------------------";
constexpr std::string_view kEqualsLine = "===============================================";

std::string ScoreText(std::int32_t score) {
  return std::to_string(score) + ".0";
}

// "%.2f" of the weight divided by ten in extended precision, as the concentration was always
// printed (the float itself would round the quotient first).
std::string TenthText(float weight) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2Lf", static_cast<long double>(weight) / 10.0L);
  return buffer;
}

// One primer's block; returns its self score for the maximum line.
std::int32_t AppendPrimerBlock(std::string& report, int number, std::string_view primer,
                               TmMethod method, const TmOptions& options,
                               const CancelFlag* cancel) {
  const DuplexResult self = AlignDuplex(primer, primer, cancel);
  const auto length = static_cast<std::int64_t>(primer.size());
  const float gcPercent = static_cast<float>(static_cast<long double>(CountGC(primer)) * 100.0L /
                                             static_cast<long double>(length));
  const Result<float> tm = CalcTm(primer, method, options);
  // The options were checked before the report was begun.
  const float tmValue = tm ? *tm : 0.0f;
  // The nearest-neighbour method prints a range for oligos with ambiguity codes.
  std::string tmText = core::FormatFloat(tmValue, 1);
  if (method == TmMethod::tmNN) {
    const auto range = CalcTmNN(primer, options.nn);
    tmText = FormatTmRange(std::get<NnTmRange>(range));
  }
  const float weight = CalcMolWeight(primer);
  const std::optional<float> perOd = CalcUgPerOD260(primer);

  report += "Primer " + std::to_string(number) + ": 5'-" + SplitTriplets(primer) + "-3'\r\n";
  report += "  " + std::to_string(length) + " mer, GC%: " + core::FormatFloat(gcPercent, 1) +
            ", Tm: " + tmText + ", Comp.Score: " + ScoreText(self.Score) + "\r\n";
  report += "  mw: " + core::FormatFloat(weight, 2) + ", " +
            (perOd ? core::FormatFloat(*perOd, 2) : std::string("n/a")) +
            " ug/OD260, 100uM= " + TenthText(weight) + " ng/uL\r\n\r\n";
  report += self.Drawing;
  return self.Score;
}

std::string EnergyText(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

// One structure's lines: its name, free energy and Tm, then its drawing.
void AppendStructure(std::string& report, const std::string& name, const ThalResult& r,
                     bool flagEnd) {
  if (!r.Found) {
    report += name + ": none\r\n\r\n";
    return;
  }
  char tm[64];
  std::snprintf(tm, sizeof tm, "%.1f", r.TmC);
  report += name + ": dG= " + EnergyText(r.DeltaG) + " kcal/mol, Tm: " + tm;
  if (flagEnd && r.ThreePrimeEnd) {
    report += ", 3'-end dimer";
  }
  report += "\r\n\r\n" + r.Drawing + "\r\n";
}

// Below the complementarity drawings: the most stable hairpin of each primer and the most
// stable self- and cross-dimer, by thermodynamic alignment.
void AppendStructures(std::string& report, std::string_view primer1, std::string_view primer2,
                      const TmOptions& options) {
  ThalConditions c;
  c.Solution = options.nn;
  c.TemperatureC = options.structureTempC;
  char temperature[64];
  std::snprintf(temperature, sizeof temperature, "%g", options.structureTempC);
  report.append(kHyphenLine).append("\r\n");
  report += std::string("Secondary structures, dG at ") + temperature + " deg.C:\r\n\r\n";
  // The alignment grows with the square of the length (and its memory too): structures are
  // computed for oligos up to kMaxStructureLength bases, as the common thermodynamic tools do.
  const auto fits = [](std::string_view primer) { return primer.size() <= kMaxStructureLength; };
  const auto notComputed = [&report](const std::string& name) {
    report += name + ": not computed (structures are computed for oligos up to " +
              std::to_string(kMaxStructureLength) + " bases)\r\n\r\n";
  };
  const auto structure = [&](const std::string& name, bool computable, auto compute, bool flagEnd) {
    if (computable)
      AppendStructure(report, name, compute(), flagEnd);
    else
      notComputed(name);
  };
  structure(
      "Primer 1 hairpin", fits(primer1), [&] { return ThalHairpin(primer1, c); }, false);
  structure(
      "Primer 1 self-dimer", fits(primer1),
      [&] { return ThalDimer(primer1, primer1, ThalMode::Any, c); }, true);
  if (!primer2.empty()) {
    structure(
        "Primer 2 hairpin", fits(primer2), [&] { return ThalHairpin(primer2, c); }, false);
    structure(
        "Primer 2 self-dimer", fits(primer2),
        [&] { return ThalDimer(primer2, primer2, ThalMode::Any, c); }, true);
    structure(
        "Primer 1 x Primer 2 dimer", fits(primer1) && fits(primer2),
        [&] { return ThalDimer(primer1, primer2, ThalMode::Any, c); }, true);
  }
}

// A primer longer than the complementarity checks take.
Refusal TooLong(const char* name, const char* field) {
  return Refusal{
      std::string(name) + " is longer than " + std::to_string(kMaxPrimerLength) + " bases.", field};
}

// The refusals before any work, in the order the user meets them: the option texts, an
// empty Primer 1, a primer too long, then (nearest neighbour) a primer the method refuses.
Status CheckInputs(std::string_view primer1, std::string_view primer2, TmMethod method,
                   const TmOptions& options) {
  if (const Status valid = ValidateTmOptions(options); !valid) {
    return valid;
  }
  if (primer1.empty()) {
    return Refusal{kEmptyPrimer1Message, kPrimer1Field};
  }
  if (primer1.size() > kMaxPrimerLength)
    return TooLong("Primer 1", kPrimer1Field);
  if (primer2.size() > kMaxPrimerLength)
    return TooLong("Primer 2", kPrimer2Field);
  if (method == TmMethod::tmNN) {
    for (const std::string_view primer : {primer1, primer2}) {
      if (primer.empty())
        continue;
      const auto range = CalcTmNN(primer, options.nn);
      if (const auto* refused = std::get_if<std::string>(&range)) {
        return Refusal{*refused, kNearestNeighbourField};
      }
    }
  }
  return Done{};
}

// The lines naming the method and its solution.
std::string MethodHeader(TmMethod method, const TmOptions& options) {
  switch (method) {
    case TmMethod::tmAuto:
      return "Tm calculation method is 'AUTO'.\r\nSalt Conc.= " + options.saltConc +
             " [mol/L]. Formamide Conc.= " + options.formamideConc + " [mol/L].\r\n\r\n";
    case TmMethod::tmWallace:
      return "Tm calculation method is 'GC=4, AT=2'.\r\n\r\n";
    case TmMethod::tmGC:
      return "Tm calculation method is '%GC'.\r\nSalt Conc.= " + options.saltConc +
             " [mol/L]. Formamide Conc.= " + options.formamideConc + " [mol/L].\r\n\r\n";
    case TmMethod::tmNN:
      return std::string("Tm calculation method is '") + kNearestNeighbourName + "'.\r\n" +
             DescribeNnConditions(options.nn) + "\r\n\r\n";
  }
  return {};
}

}  // namespace

Result<std::string> MakeCheckReport(std::string_view primer1, std::string_view primer2,
                                    TmMethod method, const TmOptions& options,
                                    const ProgressSink& progress, const CancelFlag* cancel) {
  if (Status inputs = CheckInputs(primer1, primer2, method, options); !inputs) {
    return inputs.refusal();
  }
  // The three alignments take nearly all the time; each is a third of the bar.
  const auto reached = [&](int percent) {
    ThrowIfCancelled(cancel);
    if (progress)
      progress(percent);
  };
  std::string report = MethodHeader(method, options);
  const std::int32_t score1 = AppendPrimerBlock(report, 1, primer1, method, options, cancel);
  reached(33);
  if (primer2.empty()) {
    if (method == TmMethod::tmNN) {
      AppendStructures(report, primer1, primer2, options);
    }
    return report;
  }
  report.append(kHyphenLine).append("\r\n");
  const std::int32_t score2 = AppendPrimerBlock(report, 2, primer2, method, options, cancel);
  reached(66);

  // The longer primer is the top strand; of two equally long ones, Primer 1.
  const bool firstOnTop = primer1.size() >= primer2.size();
  const DuplexResult pair =
      firstOnTop ? AlignDuplex(primer1, primer2, cancel) : AlignDuplex(primer2, primer1, cancel);
  reached(100);
  const std::int32_t maximum = std::max({score1, score2, pair.Score});

  report.append(kHyphenLine).append("\r\n");
  report += "Comp.Score between Primer 1 and 2:         " + ScoreText(pair.Score) + "\r\n\r\n";
  report += pair.Drawing;
  report += "\r\n";
  report.append(kEqualsLine).append("\r\n");
  report += "Maximum Comp.Score between Primer 1 and 2: " + ScoreText(maximum) + "\r\n";
  report.append(kEqualsLine).append("\r\n");
  if (method == TmMethod::tmNN) {
    AppendStructures(report, primer1, primer2, options);
  }
  return report;
}

}  // namespace strandly::primer
