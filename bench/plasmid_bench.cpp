// The speed goals of the plasmid map and the virtual digest:
//   the map of pPCP1 with its features (record read, all entries scanned round the circle,
//   layout, SVG written)                                                   goal: < 50 ms
//   a digest of E. coli with three enzymes and its gel picture             goal: < 0.2 s
//   the layout of a 5 Mb record with 5,000 features (stays interactive)    goal: < 100 ms
//   a 5 Mb record with 100,000 features: its features read and the map laid out (the map
//   window does both as a job, off the interface thread)                   goal: < 1 s
// Each is shown beside the part of it that is the site scan alone, so the ratio says where
// the time goes.
//
// Inputs: STRANDLY_PPCP1 (GenBank, default ../shared/data/pPCP1_NC_005816.gb), STRANDLY_ECOLI
// (FASTA, plain or .gz, default ../shared/data/ecoli536_NC_008253.fasta.gz), STRANDLY_ENZYMES
// (default data/redata.dat). A file that cannot be read is skipped with a note.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "core/alphabet.h"
#include "records/record.h"
#include "restriction/digest.h"
#include "restriction/gel.h"
#include "restriction/plasmid_map.h"

namespace re = strandly::restriction;
using strandly::bench::LoadGenome;
using strandly::bench::ReadMaybeGzip;
using strandly::bench::SettingOr;

namespace {

const std::string kShared = std::string(STRANDLY_SOURCE_DIR) + "/../shared/data/";

const std::vector<re::EnzymeEntry>& Enzymes() {
  static const std::vector<re::EnzymeEntry> entries =
      re::LoadEnzymeFile(
          SettingOr("STRANDLY_ENZYMES", std::string(STRANDLY_SOURCE_DIR) + "/data/redata.dat"))
          ->Entries;
  return entries;
}

const std::string& PPCP1File() {
  static const std::string file =
      ReadMaybeGzip(SettingOr("STRANDLY_PPCP1", kShared + "pPCP1_NC_005816.gb"));
  return file;
}

const std::string& Ecoli() {
  static const std::string bases =
      LoadGenome(SettingOr("STRANDLY_ECOLI", kShared + "ecoli536_NC_008253.fasta.gz"));
  return bases;
}

void PlasmidMapOfPPCP1(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto read = strandly::records::ReadRecords(PPCP1File());
    const strandly::records::Record& record = read.records.at(0);
    std::string text = record.sequence;
    strandly::core::ExtractInPlace(text, strandly::core::LetterCase::Upper);
    const strandly::Result<re::ScanResult> scan =
        re::ScanAllShaped(text, Enzymes(), strandly::Topology::Circular);
    const auto enzymes = re::EnzymesCuttingAtMost(Enzymes(), scan->Positions, 1);
    const auto features = re::MapFeaturesOf(record);
    const re::PlasmidMap map =
        re::LayoutPlasmidMap(record.name, static_cast<std::int64_t>(text.size()),
                             strandly::Topology::Circular, features, enzymes);
    bytes += re::DrawingSvg(map.Picture).size();
  }
  benchmark::DoNotOptimize(bytes);
}

void ScanOnlyPPCP1(benchmark::State& state) {
  const auto read = strandly::records::ReadRecords(PPCP1File());
  std::string text = read.records.at(0).sequence;
  strandly::core::ExtractInPlace(text, strandly::core::LetterCase::Upper);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        re::ScanAllShaped(text, Enzymes(), strandly::Topology::Circular)->Total);
}

void DigestOfEcoli(benchmark::State& state) {
  const std::vector<std::string> names{"EcoRI", "HindIII", "BamHI"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto cuts = re::CutsOfEnzymes(Ecoli(), Enzymes(), names, strandly::Topology::Circular);
    const re::DigestResult digest =
        re::Digest(static_cast<std::int64_t>(Ecoli().size()), strandly::Topology::Circular, cuts);
    std::vector<std::int64_t> sizes;
    for (const re::Fragment& f : digest.Fragments)
      sizes.push_back(f.Length);
    const re::Ladder& ladder = re::StandardLadders()[0];
    const std::vector<re::GelLane> lanes{re::LadderLane(ladder, {}),
                                         re::DigestLane("EcoRI/HindIII/BamHI", sizes, ladder, {})};
    bytes += re::DrawingSvg(re::DrawGel(lanes, 250, 480, {})).size();
  }
  benchmark::DoNotOptimize(bytes);
}

void ScanOnlyEcoli(benchmark::State& state) {
  const std::vector<std::string> names{"EcoRI", "HindIII", "BamHI"};
  for (auto _ : state)
    benchmark::DoNotOptimize(
        re::CutsOfEnzymes(Ecoli(), Enzymes(), names, strandly::Topology::Circular));
}

std::vector<re::MapFeature> ManyFeatures(std::int64_t length, int count) {
  strandly::bench::SplitMix64 random(5);
  std::vector<re::MapFeature> features;
  for (int k = 0; k < count; ++k) {
    re::MapFeature f;
    f.Start = 1 + static_cast<std::int64_t>(random.next() % static_cast<std::uint64_t>(length));
    f.End = std::min(length, f.Start + 300 + static_cast<std::int64_t>(random.next() % 3000));
    f.Strand = random.next() % 2 ? 1 : -1;
    f.Type = f.Strand > 0 ? "CDS" : "gene";
    f.Name = "gene" + std::to_string(k);
    features.push_back(f);
  }
  return features;
}

void LayoutOf5MbWith5000Features(benchmark::State& state) {
  const std::int64_t length = 5'000'000;
  const auto features = ManyFeatures(length, 5000);
  for (auto _ : state) {
    const re::PlasmidMap map =
        re::LayoutPlasmidMap("genome", length, strandly::Topology::Circular, features, {});
    benchmark::DoNotOptimize(map.Picture.Items.size());
  }
}

// The labels' worst case: 300 features and 120 single cutters crowding a fiftieth of a
// 10 kb plasmid, where the layout tries its standoffs and drops labels one by one.
void LayoutOfACrowdedMap(benchmark::State& state) {
  const std::int64_t length = 10'000;
  strandly::bench::SplitMix64 random(9);
  std::vector<re::MapFeature> features;
  for (int k = 0; k < 300; ++k) {
    re::MapFeature f;
    f.Start = 1 + static_cast<std::int64_t>(random.next() % 200);
    f.End = f.Start + static_cast<std::int64_t>(random.next() % 100);
    f.Strand = random.next() % 2 ? 1 : -1;
    f.Type = "misc_feature";
    f.Name = "feature " + std::to_string(k);
    features.push_back(f);
  }
  std::vector<re::MapEnzyme> enzymes;
  for (int k = 0; k < 120; ++k)
    enzymes.push_back(
        {"Enz" + std::to_string(k), {1 + static_cast<std::int64_t>(random.next() % 200)}});
  const auto shape = state.range(0) ? strandly::Topology::Circular : strandly::Topology::Linear;
  for (auto _ : state) {
    const re::PlasmidMap map = re::LayoutPlasmidMap("crowded", length, shape, features, enzymes);
    benchmark::DoNotOptimize(map.Labels.size());
  }
}

// A record as the reader leaves it: each feature with its location and a /gene name, every
// other one on the complementary strand.
strandly::records::Record RecordWithManyFeatures(std::int64_t length, int count) {
  strandly::records::Record record;
  record.name = "genome";
  record.topology = strandly::Topology::Circular;
  for (const re::MapFeature& f : ManyFeatures(length, count)) {
    strandly::records::Feature feature;
    feature.key = f.Type;
    feature.location.parts.resize(1);
    feature.location.parts[0].start = f.Start;
    feature.location.parts[0].end = f.End;
    feature.location.parts[0].reverse = f.Strand < 0;
    feature.qualifiers.push_back({"gene", f.Name, true, true});
    record.features.push_back(std::move(feature));
  }
  return record;
}

void FeaturesAndLayoutOf5MbWith100000Features(benchmark::State& state) {
  const std::int64_t length = 5'000'000;
  const strandly::records::Record record = RecordWithManyFeatures(length, 100'000);
  for (auto _ : state) {
    const std::vector<re::MapFeature> features = re::MapFeaturesOf(record);
    const re::PlasmidMap map =
        re::LayoutPlasmidMap(record.name, length, strandly::Topology::Circular, features, {});
    benchmark::DoNotOptimize(map.Picture.Items.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 2;
  const auto add = [](const char* name, void (*function)(benchmark::State&)) {
    benchmark::RegisterBenchmark(name, function)->Unit(benchmark::kMillisecond);
  };
  if (PPCP1File().empty()) {
    std::fprintf(stderr, "plasmid_bench: pPCP1 not found (STRANDLY_PPCP1): skipped\n");
  } else {
    add("PlasmidMap/pPCP1/whole", PlasmidMapOfPPCP1);
    add("PlasmidMap/pPCP1/scan_only", ScanOnlyPPCP1);
  }
  if (Ecoli().empty()) {
    std::fprintf(stderr, "plasmid_bench: E. coli not found (STRANDLY_ECOLI): skipped\n");
  } else {
    add("Digest/ecoli/3_enzymes_and_gel", DigestOfEcoli);
    add("Digest/ecoli/scan_only", ScanOnlyEcoli);
  }
  add("PlasmidMap/5Mb/5000_features_layout", LayoutOf5MbWith5000Features);
  benchmark::RegisterBenchmark("PlasmidMap/crowded_labels/circular", LayoutOfACrowdedMap)
      ->Arg(1)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlasmidMap/crowded_labels/linear", LayoutOfACrowdedMap)
      ->Arg(0)
      ->Unit(benchmark::kMillisecond);
  add("PlasmidMap/5Mb/100000_features_read_and_layout", FeaturesAndLayoutOf5MbWith100000Features);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
