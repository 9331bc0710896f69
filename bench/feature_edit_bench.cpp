// Features that follow an edit: one change of a 5 Mb circular record with 5,000 features
// (genes and CDSs, a tenth of them joins, one through the origin), at a random place each
// time, as typing, deleting, pasting, turning a stretch around and moving the origin do it.
// The target is under a millisecond for the common changes. `/undo` undoes each change right
// after making it, as Ctrl+Z does.

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "records/feature_edit.h"

namespace {

using strandly::Topology;
using namespace strandly::records;

constexpr std::int64_t kLength = 5'000'000;
constexpr int kFeatures = 5000;

std::vector<PlacedFeature> ManyFeatures() {
  std::mt19937 rng(5);
  std::vector<PlacedFeature> features;
  for (int k = 0; k < kFeatures; ++k) {
    PlacedFeature f;
    f.feature = static_cast<std::size_t>(k);
    const std::int64_t start = 1 + static_cast<std::int64_t>(k) * (kLength / kFeatures);
    LocationPart part;
    part.start = start;
    part.end = start + 600 + static_cast<std::int64_t>(rng() % 300);
    part.reverse = k % 2 == 1;
    f.location.parts.push_back(part);
    if (k % 10 == 0) {
      LocationPart exon = part;
      exon.start = part.end + 50;
      exon.end = exon.start + 80;
      f.location.parts.push_back(exon);
      f.location.op = Location::Operator::Join;
    }
    features.push_back(std::move(f));
  }
  features.back().location = *ParseLocation("join(4999500..5000000,1..300)");
  return features;
}

SequenceChange RandomChange(std::mt19937& rng, int kind) {
  const auto at = static_cast<std::int64_t>(rng() % (kLength - 100));
  switch (kind) {
    case 0:
      return SequenceChange::replace(at, 0, 1);  // a keystroke
    case 1:
      return SequenceChange::replace(at, 1, 0);  // Delete
    case 2:
      return SequenceChange::replace(at, 30, 1000);  // a paste over a selection
    case 3:
      return SequenceChange::reverseComplement(at, 2000);
    default:
      return SequenceChange::setOrigin(at + 1);
  }
}

void BM_Edit(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool undo = state.range(1) != 0;
  std::vector<PlacedFeature> features = ManyFeatures();
  std::mt19937 rng(11);
  std::int64_t length = kLength;
  for (auto _ : state) {
    const SequenceChange change = RandomChange(rng, kind);
    FeatureUndo back = ApplyChange(features, change, length, Topology::Circular);
    if (undo) {
      UndoChange(features, back);
    } else if (kind != 4) {
      // Keep the record's length: the next change undoes this one's length difference.
      state.PauseTiming();
      UndoChange(features, back);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(features.data());
  }
  state.SetLabel(kind == 0   ? "keystroke"
                 : kind == 1 ? "delete"
                 : kind == 2 ? "paste"
                 : kind == 3 ? "reverse-complement"
                             : "new origin");
}
BENCHMARK(BM_Edit)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->ArgNames({"kind", "undo"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
