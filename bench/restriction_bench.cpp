// The restriction site scan on real genomes: the one-pass scan of all entries (ScanAll)
// against the literal scan (FindSites per entry, one forward search per occurrence), in the
// same run.
//
// Inputs (FASTA, plain or .gz; the header line is dropped, the rest extracted and upper-cased):
//   STRANDLY_ECOLI   E. coli 536     default ../shared/data/ecoli536_NC_008253.fasta.gz
//   STRANDLY_CHRX26  human chrX 26 Mb slice
//                    default ../shared/data/human_chrX_GRCh37_10788675-37098256.fasta.gz
//   STRANDLY_ENZYMES the enzyme file, default data/redata.dat of the source tree
// A genome that cannot be read is skipped with a note.
//
// The literal scan of all 754 entries takes seconds on E. coli and half a minute on the chrX
// slice, so on the slice it runs on every eighth entry only, beside the one-pass scan of the
// same entries; the estimate for all entries is scaled from that.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/bench_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/alphabet.h"
#include "restriction/enzyme_file.h"
#include "restriction/site_scan.h"
#include "tests/support/reference_site_scan.h"

namespace {

using strandly::bench::LoadGenome;
using strandly::bench::ReadMaybeGzip;
using strandly::bench::SettingOr;
using strandly::bench::SplitMix64;

namespace re = strandly::restriction;
namespace core = strandly::core;

constexpr std::size_t kSubsetStep = 8;

struct Genome {
  std::string name;
  std::string bases;
};

const std::vector<re::EnzymeEntry>& Enzymes() {
  static const std::vector<re::EnzymeEntry> entries = [] {
    const std::string path =
        SettingOr("STRANDLY_ENZYMES", std::string(STRANDLY_SOURCE_DIR) + "/data/redata.dat");
    strandly::Result<re::EnzymeList> result = re::LoadEnzymeFile(path);
    if (!result) {
      std::fprintf(stderr, "restriction_bench: cannot read %s: %s\n", path.c_str(),
                   result.refusal().message.c_str());
      std::exit(1);
    }
    return result->Entries;
  }();
  return entries;
}

const std::vector<re::EnzymeEntry>& Subset() {
  static const std::vector<re::EnzymeEntry> entries = [] {
    std::vector<re::EnzymeEntry> subset;
    for (std::size_t e = 0; e < Enzymes().size(); e += kSubsetStep)
      subset.push_back(Enzymes()[e]);
    return subset;
  }();
  return entries;
}

void RunScanAll(benchmark::State& state, const Genome& genome,
                const std::vector<re::EnzymeEntry>& entries) {
  std::int64_t sites = 0;
  for (auto _ : state) {
    const strandly::Result<re::ScanResult> result = re::ScanAll(genome.bases, entries);
    sites = result->Total;
    benchmark::DoNotOptimize(result->Positions.data());
  }
  state.counters["sites"] = static_cast<double>(sites);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(genome.bases.size()));
}

void RunLiteral(benchmark::State& state, const Genome& genome,
                const std::vector<re::EnzymeEntry>& entries) {
  std::int64_t sites = 0;
  for (auto _ : state) {
    sites = 0;
    for (const re::EnzymeEntry& entry : entries) {
      const std::vector<std::int32_t> positions =
          strandly::reference::FindSites(genome.bases, entry);
      sites += static_cast<std::int64_t>(positions.size());
      benchmark::DoNotOptimize(positions.data());
    }
  }
  state.counters["sites"] = static_cast<double>(sites);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(genome.bases.size()));
}

// A ratio only means something when both give the same answer: checked on the subset.
bool AgreeOn(const Genome& genome) {
  const strandly::Result<re::ScanResult> fast = re::ScanAll(genome.bases, Subset());
  for (std::size_t e = 0; e < Subset().size(); ++e) {
    if (fast->Positions[e] != strandly::reference::FindSites(genome.bases, Subset()[e])) {
      std::fprintf(stderr, "restriction_bench: %s: %s [%s] differs from the literal scan\n",
                   genome.name.c_str(), Subset()[e].Name.c_str(), Subset()[e].Site.c_str());
      return false;
    }
  }
  return true;
}

// The console table, then literal/fast ratios of the paired benchmarks (CPU time).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        m_cpu[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios(std::size_t allEntries, std::size_t subsetEntries) {
    std::ostream& out = GetOutputStream();
    out << "\nOne-pass scan against the literal scan (CPU time per call, same run):\n";
    for (const auto& [name, literalMs] : m_cpu) {
      static constexpr std::string_view kSuffix = "/literal";
      if (!name.ends_with(kSuffix))
        continue;
      const std::string fastName = name.substr(0, name.size() - kSuffix.size());
      const auto fast = m_cpu.find(fastName);
      if (fast == m_cpu.end() || fast->second <= 0)
        continue;
      char line[256];
      std::snprintf(line, sizeof line,
                    "  %-28s fast %9.1f ms   literal %9.1f ms   literal/fast %6.1f\n",
                    fastName.c_str(), fast->second, literalMs, literalMs / fast->second);
      out << line;
      // The subset's literal time scaled to all entries, against the measured one-pass scan.
      if (fastName.ends_with("/subset")) {
        const std::string allName = fastName.substr(0, fastName.size() - 7) + "/all";
        const auto all = m_cpu.find(allName);
        if (all != m_cpu.end() && all->second > 0) {
          const double scaled =
              literalMs * static_cast<double>(allEntries) / static_cast<double>(subsetEntries);
          std::snprintf(line, sizeof line,
                        "  %-28s fast %9.1f ms   literal %9.1f ms   literal/fast %6.1f "
                        "(literal scaled from %zu of %zu entries)\n",
                        allName.c_str(), all->second, scaled, scaled / all->second, subsetEntries,
                        allEntries);
          out << line;
        }
      }
    }
  }

 private:
  std::map<std::string, double> m_cpu;
};

}  // namespace

int main(int argc, char** argv) {
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--benchmark_format=") && arg != "--benchmark_format=console")
      console = false;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 2;

  const std::string shared = std::string(STRANDLY_SOURCE_DIR) + "/../shared/data/";
  static const Genome ecoli{
      "ecoli", LoadGenome(SettingOr("STRANDLY_ECOLI", shared + "ecoli536_NC_008253.fasta.gz"))};
  static const Genome chrX{
      "chrX26", LoadGenome(SettingOr("STRANDLY_CHRX26",
                                     shared + "human_chrX_GRCh37_10788675-37098256.fasta.gz"))};

  bool agree = true;
  const auto add = [](const std::string& name, auto function) {
    return benchmark::RegisterBenchmark(name.c_str(), function)->Unit(benchmark::kMillisecond);
  };
  if (ecoli.bases.empty()) {
    std::fprintf(stderr, "restriction_bench: E. coli not found (STRANDLY_ECOLI): skipped\n");
  } else {
    std::fprintf(stderr, "E. coli: %zu bases, %zu entries\n", ecoli.bases.size(), Enzymes().size());
    agree = AgreeOn(ecoli) && agree;
    add("ScanAll/ecoli/all", [](benchmark::State& s) {
      RunScanAll(s, ecoli, Enzymes());
    })->MinTime(1.0);
    // Seconds per call: one call is enough.
    add("ScanAll/ecoli/all/literal", [](benchmark::State& s) {
      RunLiteral(s, ecoli, Enzymes());
    })->Iterations(1);
  }
  if (chrX.bases.empty()) {
    std::fprintf(stderr, "restriction_bench: chrX slice not found (STRANDLY_CHRX26): skipped\n");
  } else {
    std::fprintf(stderr, "chrX slice: %zu bases; literal on %zu of %zu entries\n",
                 chrX.bases.size(), Subset().size(), Enzymes().size());
    add("ScanAll/chrX26/all", [](benchmark::State& s) {
      RunScanAll(s, chrX, Enzymes());
    })->MinTime(2.0);
    add("ScanAll/chrX26/subset", [](benchmark::State& s) {
      RunScanAll(s, chrX, Subset());
    })->MinTime(1.0);
    add("ScanAll/chrX26/subset/literal", [](benchmark::State& s) {
      RunLiteral(s, chrX, Subset());
    })->Iterations(1);
  }

  if (console) {
    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                 : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(Enzymes().size(), Subset().size());
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
