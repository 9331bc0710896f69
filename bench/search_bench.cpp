// The pattern search on E. coli with long patterns: the fast search (ForEachMatch, what
// `strandly-cli find` runs) against the literal scan stepped from match to match, which
// compares every start in full. Each run counts every match.
//
// Input: STRANDLY_ECOLI (FASTA, plain or .gz), default ../shared/data/ecoli536_NC_008253.fasta.gz.
// The literal scan of the blowing-up patterns takes minutes, so it runs on a 1/64 prefix of
// the genome; the figure for the whole genome is scaled from that.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/bench_data.h"
#include "search/matching.h"
#include "tests/support/reference_find.h"

namespace {

using strandly::bench::LoadGenome;
using strandly::bench::SettingOr;
namespace search = strandly::search;

const std::string& Ecoli() {
  static const std::string bases =
      LoadGenome(SettingOr("STRANDLY_ECOLI", std::string(STRANDLY_SOURCE_DIR) +
                                                 "/../shared/data/ecoli536_NC_008253.fasta.gz"));
  return bases;
}

// The patterns: 64 kb pieces of the genome that blow the literal scan up, and a short one.
std::string Pattern(int kind) {
  const std::string& g = Ecoli();
  switch (kind) {
    case 0:  // all N: every start matches in full
      return std::string(65536, 'N');
    case 1: {  // a genome piece with every letter but every 1000th made N
      std::string p = g.substr(1000000, 65536);
      for (std::size_t k = 0; k < p.size(); ++k)
        p[k] = k % 1000 == 0 ? p[k] : 'N';
      return p;
    }
    case 2:  // poly-A: every run of A starts a long comparison
      return std::string(65536, 'A');
    case 3:  // an exact genome piece
      return g.substr(2000000, 65536);
    default:
      return "GAATTC";
  }
}

const char* kKindNames[] = {"all-N 64kb", "sparse 64kb", "poly-A 64kb", "piece 64kb", "GAATTC"};

void Run(benchmark::State& state, bool fast, bool ambiguous) {
  const int kind = static_cast<int>(state.range(0));
  const std::string pattern = Pattern(kind);
  std::string_view text = Ecoli();
  if (text.empty()) {
    state.SkipWithError("E. coli genome not found");
    return;
  }
  const auto mode = search::ModeFor(ambiguous, true);
  if (!fast)
    text = text.substr(0, text.size() / 64);
  std::int64_t count = 0;
  for (auto _ : state) {
    count = 0;
    if (fast) {
      search::ForEachMatch(mode, text, pattern, 0, [&count](std::int32_t) {
        ++count;
        return true;
      });
    } else {
      for (std::int32_t at = strandly::reference::LiteralFindNext(mode, text, pattern, 0); at >= 0;
           at = strandly::reference::LiteralFindNext(mode, text, pattern, at + 1)) {
        ++count;
      }
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(std::string(kKindNames[kind]) + (fast ? "" : ", 1/64 of the genome"));
  state.counters["matches"] = static_cast<double>(count);
}

void BM_FindAmbiguousFast(benchmark::State& s) {
  Run(s, true, true);
}
void BM_FindAmbiguousLiteral(benchmark::State& s) {
  Run(s, false, true);
}
void BM_FindExactFast(benchmark::State& s) {
  Run(s, true, false);
}
void BM_FindExactLiteral(benchmark::State& s) {
  Run(s, false, false);
}

BENCHMARK(BM_FindAmbiguousFast)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAmbiguousLiteral)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindExactFast)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindExactLiteral)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
