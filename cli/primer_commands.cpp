#include "cli/primer_commands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <variant>
#include <vector>

#include "core/alphabet.h"
#include "core/format.h"
#include "primer/check_report.h"
#include "primer/primer_search.h"

namespace strandly::cli {
namespace {

namespace pr = primer;

const std::map<std::string, pr::StartBase> kStartBases = {
    {"A", pr::StartBase::A},       {"G", pr::StartBase::G},       {"T", pr::StartBase::T},
    {"C", pr::StartBase::C},       {"notA", pr::StartBase::NotA}, {"notG", pr::StartBase::NotG},
    {"notT", pr::StartBase::NotT}, {"notC", pr::StartBase::NotC}, {"any", pr::StartBase::DontCare},
};

void AddMethodOption(CLI::App& command, std::string& method) {
  command
      .add_option("--method", method,
                  "auto, wallace (GC=4, AT=2), gc (GC%) or nn (nearest neighbour) (default auto)")
      ->check(CLI::IsMember({"auto", "wallace", "gc", "nn"}));
}

void AddTmOptionTexts(CLI::App& command, std::string& salt, std::string& formamide) {
  command.add_option("--salt", salt, "Monovalent cation concentration [mol/L] (default 0.05)");
  command.add_option("--formamide", formamide, "Formamide concentration [mol/L] (default 0)");
}

// An option whose value is kept as typed, remembering that it was given.
CLI::Option* AddOptionalText(CLI::App& command, const std::string& name,
                             std::optional<std::string>& target, const std::string& help) {
  return command.add_option_function<std::string>(
      name, [&target](const std::string& value) { target = value; }, help);
}

pr::TmMethod MethodOf(const std::string& name) {
  return name == "wallace" ? pr::TmMethod::tmWallace
         : name == "gc"    ? pr::TmMethod::tmGC
         : name == "nn"    ? pr::TmMethod::tmNN
                           : pr::TmMethod::tmAuto;
}

// The solution of the nearest-neighbour method, refused before any work when it cannot be
// used (negative, or no cations at all).
void ApplyNnOptions(const NnCommandOptions& o, pr::TmOptions& options) {
  pr::NnConditions& c = options.nn;
  // The Tm dialog's ranges.
  c.MonovalentMm = ParseNumberOption("--na", o.na, 0, 10000);
  c.MagnesiumMm = ParseNumberOption("--mg", o.mg, 0, 1000);
  c.DntpMm = ParseNumberOption("--dntp", o.dntp, 0, 1000);
  c.OligoNm = ParseNumberOption("--oligo", o.oligo, 0.01, 1e9);
  c.Salt = o.saltCorrection == "owczarzy"       ? pr::SaltCorrection::Owczarzy2004
           : o.saltCorrection == "owczarzy2008" ? pr::SaltCorrection::Owczarzy2008
                                                : pr::SaltCorrection::SantaLucia1998;
  options.structureTempC = ParseNumberOption("--dg-temp", o.dgTemp, -20, 120);
  if (auto refused = pr::ValidateNnConditions(c))
    throw CliError(kUsageError, *refused);
}

// The option texts are checked before any work, whatever the method.
pr::TmOptions CheckTmOptions(const std::string& salt, const std::string& formamide) {
  CheckSaltAndFormamide(salt, formamide);
  pr::TmOptions options;
  options.saltConc = salt;
  options.formamideConc = formamide;
  return options;
}

int ParseRange(const std::string& name, const std::string& text, pr::IntRange range) {
  return ParseIntOption(name, text, range.Min, range.Max);
}

// A primer given on the command line, extracted like the input unless raw.
std::string PrimerArgument(const InputOptions& in, const std::string& argument) {
  std::string primer = ReadSequenceArgument(in, argument);
  if (in.raw)
    return primer;
  primer = core::ExtractBases(primer);
  if (in.lower) {
    core::ToLowerAscii(primer);
  } else {
    core::ToUpperAscii(primer);
  }
  return primer;
}

pr::PrimerSearchSettings SearchSettings(const PrimersCommandOptions& o) {
  pr::PrimerSearchSettings s;
  s.Length = ParseRange("--length", o.length, pr::kLengthRange);
  s.LengthTolerance = ParseRange("--tolerance", o.tolerance, pr::kLengthToleranceRange);
  s.Direction = o.antisense ? pr::PrimerDirection::AntiSense : pr::PrimerDirection::Sense;
  s.Start = kStartBases.at(o.start);

  s.EndRule = !o.endAny;
  // The end count's upper bound follows the length, as in the window.
  const int endMax = std::min(pr::kEndCountRange.Max, s.Length);
  if (o.endGc) {
    s.EndCount = ParseIntOption("--end-gc", *o.endGc, pr::kEndCountRange.Min, endMax);
  } else {
    s.EndCount = std::min(s.EndCount, endMax);
  }

  s.Tm = ParseRange("--tm", o.tm, pr::kTmRange);
  s.TmTolerance = ParseRange("--tm-tolerance", o.tmTolerance, pr::kTmToleranceRange);
  s.Method = MethodOf(o.method);

  s.GcRule = o.gc.has_value();
  if (o.gc) {
    const std::size_t comma = o.gc->find(',');
    if (comma == std::string::npos)
      throw CliError(kUsageError, "--gc takes LO,HI, e.g. 40,60");
    s.GcLow = ParseRange("--gc", o.gc->substr(0, comma), pr::kGcBoundRange);
    s.GcHigh = ParseRange("--gc", o.gc->substr(comma + 1), pr::kGcBoundRange);
    if (s.GcLow >= s.GcHigh)
      throw CliError(kUsageError, "--gc " + *o.gc + ": LO must be smaller than HI");
  }
  s.LastFiveRule = o.last5.has_value();
  if (o.last5)
    s.LastFiveLimit = ParseRange("--last5", *o.last5, pr::kLastFiveLimitRange);
  s.PolyXRule = !o.polyxAny;
  if (o.polyx)
    s.PolyXLimit = ParseRange("--polyx", *o.polyx, pr::kPolyXLimitRange);
  s.CompRule = !o.compAny;
  if (o.comp)
    s.CompLimit = ParseRange("--comp", *o.comp, pr::kCompLimitRange);
  s.DgRule = o.dg.has_value();
  if (o.dg)
    s.DgLimit = ParseRange("--dg", *o.dg, pr::kDgLimitRange);
  return s;
}

}  // namespace

void AddPrimersOptions(CLI::App& command, PrimersCommandOptions& o) {
  command.add_option("--length", o.length, "Primer length, 0..999 (default 20)");
  command.add_option("--tolerance", o.tolerance, "Length tolerance, 0..10 (default 2)");
  command.add_flag("--antisense", o.antisense, "List anti-sense primers (reverse complements)");
  std::vector<std::string> starts;
  for (const auto& [name, base] : kStartBases)
    starts.push_back(name);
  command.add_option("--start", o.start, "First base: A, G, T, C, notA, notG, notT, notC or any")
      ->check(CLI::IsMember(starts));
  auto* endGc = AddOptionalText(command, "--end-gc", o.endGc,
                                "The last N bases are G or C, 0..20 and at most the length "
                                "(0: the last base is A or T) (default 2)");
  auto* endAny = command.add_flag("--end-any", o.endAny, "No rule on the 3' end");
  endGc->excludes(endAny);
  command.add_option("--tm", o.tm, "Tm centre, 0..100 deg. C (default 65)");
  command.add_option("--tm-tolerance", o.tmTolerance, "Tm tolerance, 0..100 (default 2)");
  AddMethodOption(command, o.method);
  AddTmOptionTexts(command, o.salt, o.formamide);
  auto* gc = AddOptionalText(command, "--gc", o.gc, "LO < GC% < HI, each 0..100, LO < HI");
  auto* gcAny = command.add_flag("--gc-any", o.gcAny, "No GC% rule (default)");
  gc->excludes(gcAny);
  auto* last5 =
      AddOptionalText(command, "--last5", o.last5, "At most M G/C among the last five bases, 0..5");
  auto* last5Any = command.add_flag("--last5-any", o.last5Any, "No last-five rule (default)");
  last5->excludes(last5Any);
  auto* polyx = AddOptionalText(command, "--polyx", o.polyx,
                                "No run of one base longer than X, 1..999 (default 2)");
  auto* polyxAny = command.add_flag("--polyx-any", o.polyxAny, "No poly-X rule");
  polyx->excludes(polyxAny);
  auto* comp = AddOptionalText(command, "--comp", o.comp,
                               "Self-complementarity score at most S, 0..999 (default 3)");
  auto* compAny = command.add_flag("--comp-any", o.compAny, "No complementarity rule");
  comp->excludes(compAny);
  auto* dg = AddOptionalText(command, "--dg", o.dg,
                             "Hairpin and 3'-end self-dimer dG at least D kcal/mol, -50..0");
  auto* dgAny = command.add_flag("--dg-any", o.dgAny, "No free energy rule (default)");
  dg->excludes(dgAny);
  AddNnOptions(command, o.nn);
}

void AddNnOptions(CLI::App& command, NnCommandOptions& o) {
  command.add_option("--na", o.na, "nn: Na+ + K+ [mM] (default 50)");
  command.add_option("--mg", o.mg, "nn: Mg2+ [mM] (default 1.5)");
  command.add_option("--dntp", o.dntp, "nn: dNTPs, all four together [mM] (default 0.8)");
  command.add_option("--oligo", o.oligo,
                     "nn: oligo concentration, the total of both strands [nM] (default 250)");
  command
      .add_option("--salt-correction", o.saltCorrection,
                  "nn: santalucia (1998), owczarzy (2004) or owczarzy2008 (default santalucia)")
      ->check(CLI::IsMember({"santalucia", "owczarzy", "owczarzy2008"}));
  command.add_option("--dg-temp", o.dgTemp,
                     "Temperature of hairpin and dimer free energies [deg. C] (default 37)");
}

int RunTmNearestNeighbour(const TmCommandOptions& options, const NnCommandOptions& nn,
                          Output& out) {
  pr::TmOptions tmOptions = CheckTmOptions(options.salt, options.formamide);
  ApplyNnOptions(nn, tmOptions);
  // Every value is computed before the first is printed: an error leaves no partial output.
  std::vector<std::string> lines;
  for (const std::string& argument : options.oligos) {
    const std::string oligo = ReadArgument(argument);
    const auto range = pr::CalcTmNN(oligo, tmOptions.nn);
    if (const auto* refused = std::get_if<std::string>(&range))
      throw CliError(kInputError, *refused);
    lines.push_back(pr::FormatTmRange(std::get<pr::NnTmRange>(range)));
  }
  for (const std::string& text : lines)
    out.line(text);
  return kSuccess;
}

void AddCheckOptions(CLI::App& command, CheckCommandOptions& o) {
  command.add_option("PRIMER1", o.primer1, "Primer 1, 5' to 3' (@PATH reads it from a file)")
      ->required();
  command.add_option("PRIMER2", o.primer2, "Primer 2, 5' to 3' (optional)");
  AddMethodOption(command, o.method);
  AddTmOptionTexts(command, o.salt, o.formamide);
  AddNnOptions(command, o.nn);
}

int RunPrimers(const InputOptions& in, const PrimersCommandOptions& options, Output& out) {
  pr::PrimerSearchSettings settings = SearchSettings(options);
  settings.Options = CheckTmOptions(options.salt, options.formamide);
  ApplyNnOptions(options.nn, settings.Options);
  const std::string text = LoadSequence(in);
  ValueOrExit(
      pr::WritePrimerReport(text, settings, [&out](std::string_view piece) { out.write(piece); }));
  out.endReport();
  return kSuccess;
}

int RunCheck(const InputOptions& in, const CheckCommandOptions& options, Output& out) {
  pr::TmOptions tmOptions = CheckTmOptions(options.salt, options.formamide);
  ApplyNnOptions(options.nn, tmOptions);
  const std::string primer1 = PrimerArgument(in, options.primer1);
  if (primer1.empty())
    throw CliError(kInputError, "PRIMER1 holds no bases");
  const std::string primer2 =
      options.primer2.empty() ? std::string() : PrimerArgument(in, options.primer2);
  out.report(
      ValueOrExit(pr::MakeCheckReport(primer1, primer2, MethodOf(options.method), tmOptions)));
  return kSuccess;
}

}  // namespace strandly::cli
