// The primer search: the fast scan against the literal one (every candidate built as a
// string and run through the filter chain), with the window's default settings, on a 1 Mb
// random sequence and, when STRANDLY_ECOLI names a FASTA file (plain or .gz), on that genome.
// Also the streamed report of an every-rule-off search, which lists ~5 lines per base.
//
// The machines are shared and noisy: read the literal/fast ratio printed at the end, both
// measured in the same run, rather than a lone time.

#include <benchmark/benchmark.h>

#include "bench/bench_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/alphabet.h"
#include "primer/primer_search.h"
#include "tests/support/reference_primer_search.h"

namespace {

namespace core = strandly::core;
namespace primer = strandly::primer;

constexpr std::size_t kRandomBases = 1'000'000;

// splitmix64: the same sequence on every platform and library.
std::uint64_t NextRandom(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

const std::string& RandomDna() {
  static const std::string dna = [] {
    std::uint64_t state = 20240613;
    std::string text(kRandomBases, 'A');
    for (char& c : text) {
      c = "ACGT"[NextRandom(state) & 3];
    }
    return text;
  }();
  return dna;
}

// The genome as the CLI sees it: the file's letters after upper-case extraction. Empty when
// the variable is unset or the file cannot be read.
const std::string& Ecoli() {
  static const std::string text = [] {
    const char* path = std::getenv("STRANDLY_ECOLI");
    if (path == nullptr || *path == '\0') {
      return std::string();
    }
    std::string t = strandly::bench::ReadMaybeGzip(path);
    core::ExtractInPlace(t, core::LetterCase::Upper);
    if (t.empty()) {
      std::fprintf(stderr, "primer_bench: no bases in STRANDLY_ECOLI=%s\n", path);
    }
    return t;
  }();
  return text;
}

// The number of candidates each search accepts, -1 when refused. The fast search is the
// program's: its report streamed to a writer that keeps nothing.
std::int64_t FastCount(std::string_view text, const primer::PrimerSearchSettings& s) {
  const auto count = primer::WritePrimerReport(
      text, s, [](std::string_view piece) { benchmark::DoNotOptimize(piece.data()); });
  return count ? *count : -1;
}

std::int64_t LiteralCount(std::string_view text, const primer::PrimerSearchSettings& s) {
  const auto list = strandly::reference::FindPrimers(text, s);
  return list ? static_cast<std::int64_t>(list->size()) : -1;
}

template <typename Search>
void RunSearch(benchmark::State& state, const std::string& text, Search search) {
  if (text.empty()) {
    state.SkipWithError("STRANDLY_ECOLI is not set (the path of the E. coli FASTA file)");
    return;
  }
  const primer::PrimerSearchSettings defaults;
  std::int64_t found = 0;
  for (auto _ : state) {
    found = search(text, defaults);
    benchmark::ClobberMemory();
  }
  state.counters["candidates"] = static_cast<double>(found);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

// Every rule off and a Tm window that takes everything: the report lists every stretch.
void RunEverythingReport(benchmark::State& state) {
  primer::PrimerSearchSettings s;
  s.EndRule = s.GcRule = s.LastFiveRule = s.PolyXRule = s.CompRule = false;
  s.Tm = 50;
  s.TmTolerance = 100;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    primer::WritePrimerReport(RandomDna(), s, [&bytes](std::string_view piece) {
      bytes += static_cast<std::int64_t>(piece.size());
      benchmark::DoNotOptimize(piece.data());
    });
  }
  state.counters["report_MB"] = static_cast<double>(bytes) / 1e6;
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(RandomDna().size()));
}

void RegisterAll() {
  using Search = std::int64_t (*)(std::string_view, const primer::PrimerSearchSettings&);
  const Search fast = FastCount;
  const Search literal = LiteralCount;
  const auto add = [](const std::string& name, const std::string& (*text)(), Search search,
                      bool slow) {
    auto* b = benchmark::RegisterBenchmark(
        name.c_str(), [text, search](benchmark::State& s) { RunSearch(s, text(), search); });
    b->Unit(benchmark::kMillisecond);
    if (slow) {
      b->Iterations(1)->Repetitions(3);  // seconds per call: three calls, the median kept
    } else {
      b->MinTime(0.5)->Repetitions(3);
    }
    b->ReportAggregatesOnly(true);
  };
  add("FindPrimers/random1Mb", RandomDna, fast, false);
  add("FindPrimers/random1Mb/literal", RandomDna, literal, true);
  add("FindPrimers/ecoli", Ecoli, fast, false);
  add("FindPrimers/ecoli/literal", Ecoli, literal, true);
  benchmark::RegisterBenchmark("WritePrimerReport/random1Mb/every-rule-off", RunEverythingReport)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(3)
      ->ReportAggregatesOnly(true);
}

// The ratio only means something when both give the same report.
bool VersionsAgree() {
  const primer::PrimerSearchSettings defaults;
  const std::string_view slice = std::string_view(RandomDna()).substr(0, 200'000);
  const auto fast = strandly::reference::MakePrimerReport(slice, defaults);
  const auto literal = strandly::reference::FindPrimers(slice, defaults);
  const bool same =
      fast && literal && *fast == strandly::reference::FormatPrimerReport(*literal, defaults);
  if (!same) {
    std::fprintf(stderr, "primer_bench: the fast search differs from the literal one\n");
  }
  return same;
}

// The console table, then literal/fast ratios of the medians (CPU time).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median") {
        m_median[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() {
    std::ostream& out = GetOutputStream();
    out << "\nFast search against the literal one (median CPU time per call):\n";
    for (const auto& [name, literalMs] : m_median) {
      static constexpr std::string_view kSuffix = "/literal";
      if (!name.ends_with(kSuffix)) {
        continue;
      }
      const auto fast = m_median.find(name.substr(0, name.size() - kSuffix.size()));
      if (fast == m_median.end() || fast->second <= 0) {
        continue;
      }
      char line[200];
      std::snprintf(line, sizeof line, "  %-24s fast %9.1f ms   literal %9.1f ms   ratio %6.1f\n",
                    fast->first.c_str(), fast->second, literalMs, literalMs / fast->second);
      out << line;
    }
    if (Ecoli().empty()) {
      out << "  (E. coli skipped: set STRANDLY_ECOLI to its FASTA file, plain or .gz)\n";
    }
  }

 private:
  std::map<std::string, double> m_median;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const bool agree = VersionsAgree();
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
