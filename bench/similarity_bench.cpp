// The similarity search, indexed engine against the literal one (a forward text search of the
// whole subject per query word), with a 1,000-base query cut from E. coli 536 and lightly
// changed: about one base in fifty substituted, inserted or deleted.
//
// Input (FASTA, plain or .gz; the header line is dropped, the rest extracted and upper-cased):
//   STRANDLY_ECOLI   default ../shared/data/ecoli536_NC_008253.fasta.gz
//
// The literal engine needs several seconds per megabase of subject, so it runs on a 1 Mb
// slice of the genome around the query's origin, beside the indexed engine on the same
// slice; the indexed engine also runs on the whole genome, and the literal time for the whole
// genome is estimated from the slice (its cost grows with the subject's length: one text
// search per query word and strand).

#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/bench_data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/alphabet.h"
#include "similarity/engine.h"
#include "tests/support/reference_similarity.h"

namespace {

using strandly::bench::LoadGenome;
using strandly::bench::ReadMaybeGzip;
using strandly::bench::SettingOr;
using strandly::bench::SplitMix64;

namespace core = strandly::core;
namespace sim = strandly::similarity;

constexpr std::size_t kQueryStart = 2'000'000;
constexpr std::size_t kQueryLength = 1'000;
constexpr std::size_t kSliceStart = 1'500'000;
constexpr std::size_t kSliceLength = 1'000'000;

// A stretch of the genome with about one change in fifty: four in five substitutions, the
// rest one-base insertions and deletions.
std::string MutatedSlice(const std::string& genome, std::size_t start, std::size_t length) {
  SplitMix64 rng(20240611);
  static constexpr char kBases[] = "ACGT";
  std::string out;
  for (std::size_t k = start; k < start + length && k < genome.size(); ++k) {
    if (rng.next() % 50 != 0) {
      out += genome[k];
      continue;
    }
    const std::uint64_t kind = rng.next() % 10;
    if (kind < 8) {
      out += kBases[rng.next() % 4];
    } else if (kind == 8) {
      out += genome[k];
      out += kBases[rng.next() % 4];
    }
  }
  return out;
}

struct Inputs {
  std::string genome;
  std::string slice;
  std::string query;
};

const Inputs& Data() {
  static const Inputs inputs = [] {
    Inputs in;
    const std::string shared = std::string(STRANDLY_SOURCE_DIR) + "/../shared/data/";
    in.genome = LoadGenome(SettingOr("STRANDLY_ECOLI", shared + "ecoli536_NC_008253.fasta.gz"));
    if (in.genome.size() >= kSliceStart + kSliceLength) {
      in.slice = in.genome.substr(kSliceStart, kSliceLength);
      in.query = MutatedSlice(in.genome, kQueryStart, kQueryLength);
    }
    return in;
  }();
  return inputs;
}

template <typename Engine>
void RunSearch(benchmark::State& state, const std::string& subject, Engine engine) {
  const Inputs& in = Data();
  std::size_t alignments = 0;
  for (auto _ : state) {
    const strandly::reference::SimilaritySearchOutput out =
        engine(in.query, subject, sim::SimilarityParams{});
    alignments = out.Alignments.size();
    benchmark::DoNotOptimize(out.Alignments.data());
  }
  state.SetLabel(std::to_string(alignments) + " alignments");
}

strandly::reference::SimilaritySearchOutput Indexed(std::string_view q, std::string_view s,
                                                    const sim::SimilarityParams& p) {
  return strandly::reference::SimilaritySearch(q, s, p);
}

strandly::reference::SimilaritySearchOutput Literal(std::string_view q, std::string_view s,
                                                    const sim::SimilarityParams& p) {
  return strandly::reference::LiteralSimilaritySearch(q, s, p);
}

// The console table, then the literal/indexed ratio of CPU times measured in this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        m_ms[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios(std::size_t genomeLength) {
    std::ostream& out = GetOutputStream();
    const double sliceIndexed = time("Similarity/ecoli1Mb");
    const double sliceLiteral = time("Similarity/ecoli1Mb/literal");
    const double wholeIndexed = time("Similarity/ecoli");
    char line[300];
    if (sliceIndexed > 0 && sliceLiteral > 0) {
      std::snprintf(
          line, sizeof line,
          "\nIndexed against literal, 1,000-base query (CPU time per search):\n"
          "  1 Mb slice     indexed %9.2f ms   literal %9.1f ms   literal/indexed %7.0f\n",
          sliceIndexed, sliceLiteral, sliceLiteral / sliceIndexed);
      out << line;
      if (wholeIndexed > 0) {
        const double scaled = sliceLiteral * static_cast<double>(genomeLength) / kSliceLength;
        std::snprintf(line, sizeof line,
                      "  whole genome   indexed %9.2f ms   literal %9.1f ms (scaled from the "
                      "slice)   literal/indexed %7.0f\n",
                      wholeIndexed, scaled, scaled / wholeIndexed);
        out << line;
      }
    }
  }

 private:
  double time(const std::string& name) const {
    const auto it = m_ms.find(name);
    return it == m_ms.end() ? 0 : it->second;
  }
  std::map<std::string, double> m_ms;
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

  const Inputs& in = Data();
  if (in.query.empty()) {
    std::fprintf(stderr, "similarity_bench: E. coli not found or too short (STRANDLY_ECOLI)\n");
    return 1;
  }
  std::fprintf(stderr, "E. coli: %zu bases; query: %zu bases from %zu; slice: %zu..%zu\n",
               in.genome.size(), in.query.size(), kQueryStart + 1, kSliceStart + 1,
               kSliceStart + kSliceLength);

  // A ratio only means something when both engines give the same answer.
  const strandly::reference::SimilaritySearchOutput indexed = Indexed(in.query, in.slice, {});
  const bool agree = indexed.Alignments == Literal(in.query, in.slice, {}).Alignments;
  if (!agree)
    std::fprintf(stderr, "similarity_bench: the engines DISAGREE on the slice\n");

  benchmark::RegisterBenchmark("Similarity/ecoli1Mb",
                               [](benchmark::State& s) { RunSearch(s, Data().slice, Indexed); })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
  // Seconds per call: one call is enough.
  benchmark::RegisterBenchmark("Similarity/ecoli1Mb/literal",
                               [](benchmark::State& s) { RunSearch(s, Data().slice, Literal); })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("Similarity/ecoli",
                               [](benchmark::State& s) { RunSearch(s, Data().genome, Indexed); })
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);

  if (console) {
    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                 : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(in.genome.size());
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
