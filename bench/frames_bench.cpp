// Six-frame translation and the ORF finder on E. coli 536 (STRANDLY_ECOLI, default
// ../shared/data/ecoli536_NC_008253.fasta.gz), each beside a plain version measured in the
// same run: six frames codon by codon through a reverse-complement copy, and ORFs found by
// walking from every start codon to its stop.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_data.h"
#include "core/alphabet.h"
#include "frames/genetic_code.h"
#include "frames/orf_finder.h"
#include "frames/six_frames.h"

namespace {

namespace frames = strandly::frames;

const std::string& genome() {
  static const std::string g = strandly::bench::LoadGenome(strandly::bench::SettingOr(
      "STRANDLY_ECOLI",
      std::string(STRANDLY_SOURCE_DIR) + "/../shared/data/ecoli536_NC_008253.fasta.gz"));
  return g;
}

bool haveGenome(benchmark::State& state) {
  if (genome().empty()) {
    state.SkipWithError("E. coli not found (STRANDLY_ECOLI)");
    return false;
  }
  return true;
}

void SixFrames(benchmark::State& state) {
  if (!haveGenome(state))
    return;
  const frames::GeneticCode& code = *frames::FindGeneticCode(11);
  for (auto _ : state) {
    for (const int frame : {1, 2, 3, -1, -2, -3})
      benchmark::DoNotOptimize(frames::TranslateFrame(genome(), frame, code));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * genome().size()));
}

void SixFramesPlain(benchmark::State& state) {
  if (!haveGenome(state))
    return;
  const frames::GeneticCode& code = *frames::FindGeneticCode(11);
  for (auto _ : state) {
    const std::string rc = strandly::core::ReverseComplement(genome());
    for (const std::string* strand : {&genome(), &rc}) {
      for (std::size_t f = 0; f < 3; ++f) {
        std::string protein;
        for (std::size_t i = f; i + 3 <= strand->size(); i += 3)
          protein += code.residue((*strand)[i], (*strand)[i + 1], (*strand)[i + 2]);
        benchmark::DoNotOptimize(protein);
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * genome().size()));
}

void Orfs(benchmark::State& state) {
  if (!haveGenome(state))
    return;
  frames::OrfOptions o;
  o.start = static_cast<frames::StartMode>(state.range(0));
  o.circular = state.range(1) != 0;
  o.minCodons = o.start == frames::StartMode::None ? 10 : 100;
  std::size_t found = 0;
  for (auto _ : state) {
    const auto orfs = frames::FindOrfs(genome(), o);
    found = orfs.size();
    benchmark::DoNotOptimize(orfs.data());
  }
  state.counters["orfs"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * genome().size()));
}

// Every ATG walked to its stop; only the first start of a region kept.
void OrfsPlain(benchmark::State& state) {
  if (!haveGenome(state))
    return;
  const frames::GeneticCode& code = *frames::FindGeneticCode(1);
  std::size_t found = 0;
  for (auto _ : state) {
    found = 0;
    const std::string rc = strandly::core::ReverseComplement(genome());
    for (const std::string* strand : {&genome(), &rc}) {
      const std::string& s = *strand;
      for (std::size_t p = 0; p + 3 <= s.size(); ++p) {
        if (s.compare(p, 3, "ATG") != 0)
          continue;
        bool first = true;
        for (std::size_t q = p; q >= 3;) {
          q -= 3;
          const char aa = code.residue(s[q], s[q + 1], s[q + 2]);
          if (aa == '*')
            break;
          if (s.compare(q, 3, "ATG") == 0) {
            first = false;
            break;
          }
        }
        if (!first)
          continue;
        std::size_t n = 0;
        while (p + 3 * n + 3 <= s.size() &&
               code.residue(s[p + 3 * n], s[p + 3 * n + 1], s[p + 3 * n + 2]) != '*')
          ++n;
        found += n >= 100;
      }
    }
    benchmark::DoNotOptimize(found);
  }
  state.counters["orfs"] = static_cast<double>(found);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * genome().size()));
}

BENCHMARK(SixFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(SixFramesPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(Orfs)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"start", "circular"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OrfsPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
