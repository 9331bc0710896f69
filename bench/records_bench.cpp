// The record reader on 100 MB multi-record files, beside a plain line-by-line reader.
//
// Two generated inputs: a FASTA file of 100 records (70-column lines) and a GenBank file of
// 1,000 records of 60 kb, each with a gene and a CDS (with its translation) per kilobase,
// so about half of it is feature table. ReadRecords, SequenceLines and KeepSequenceLines
// run on each, beside `Copy` (one copy of the input into fresh memory, the floor set by
// first-touch page faults); `/literal` is a plain reader written here (std::getline, one letter appended
// at a time) over the FASTA file, run right after the core version. The allocation counter
// of this program (global operator new) gives each call's peak of live heap bytes, reported
// as `peak/input` (the bytes the call holds at its highest beside the input, over the input's
// size).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "records/record.h"

namespace {

std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void noteAllocated(void* p) {
  const auto n = static_cast<std::int64_t>(malloc_usable_size(p));
  const std::int64_t live = g_live.fetch_add(n) + n;
  std::int64_t peak = g_peak.load();
  while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
  }
}

}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr)
    throw std::bad_alloc();
  noteAllocated(p);
  return p;
}
namespace {
void release(void* p) {
  if (p != nullptr)
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace
void operator delete(void* p) noexcept {
  release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  release(p);
}

namespace {

namespace rec = strandly::records;
using strandly::bench::SplitMix64;

constexpr std::size_t kTargetBytes = 100'000'000;

std::string randomDna(SplitMix64& rng, std::size_t n, const char* letters) {
  std::string s(n, 'a');
  for (char& c : s)
    c = letters[rng.next() & 3];
  return s;
}

std::string makeFasta() {
  SplitMix64 rng(11);
  std::string text;
  text.reserve(kTargetBytes + (1 << 20));
  for (int r = 0; text.size() < kTargetBytes; ++r) {
    text += ">rec" + std::to_string(r) + " generated record for the reader benchmark\n";
    const std::string dna = randomDna(rng, 990'000, "ACGT");
    for (std::size_t i = 0; i < dna.size(); i += 70) {
      text.append(dna, i, 70);
      text += '\n';
    }
  }
  return text;
}

std::string makeGenBank() {
  SplitMix64 rng(12);
  constexpr std::size_t kLength = 60'000;
  std::string text;
  text.reserve(kTargetBytes + (1 << 20));
  for (int r = 0; text.size() < kTargetBytes; ++r) {
    const std::string name = "BENCH" + std::to_string(r);
    text += "LOCUS       " + name + "    " + std::to_string(kLength) +
            " bp    DNA     linear   SYN 01-JAN-2020\n"
            "DEFINITION  Generated record for the reader benchmark.\n"
            "ACCESSION   " + name + "\nVERSION     " + name + ".1\n"
            "FEATURES             Location/Qualifiers\n"
            "     source          1..60000\n"
            "                     /organism=\"synthetic construct\"\n";
    for (std::size_t g = 1; g + 900 < kLength; g += 1000) {
      const std::string range = std::to_string(g) + ".." + std::to_string(g + 899);
      const std::string location = (g / 1000) % 2 ? "complement(" + range + ")" : range;
      text += "     gene            " + location + "\n                     /locus_tag=\"" + name +
              "_" + std::to_string(g) + "\"\n";
      text += "     CDS             " + location + "\n                     /locus_tag=\"" + name +
              "_" + std::to_string(g) + "\"\n"
              "                     /note=\"a generated coding sequence whose note goes on\n"
              "                     over a second line\"\n"
              "                     /translation=\"";
      const std::string protein = randomDna(rng, 299, "MKLV");
      text += protein.substr(0, 44) + "\n";
      for (std::size_t i = 44; i < protein.size(); i += 58)
        text += "                     " + protein.substr(i, 58) + "\n";
      text.back() = '"';
      text += '\n';
    }
    text += "ORIGIN\n";
    const std::string dna = randomDna(rng, kLength, "acgt");
    for (std::size_t i = 0; i < dna.size(); i += 60) {
      char number[32];
      std::snprintf(number, sizeof number, "%9zu", i + 1);
      text += number;
      for (std::size_t k = i; k < i + 60; k += 10) {
        text += ' ';
        text.append(dna, k, 10);
      }
      text += '\n';
    }
    text += "//\n";
  }
  return text;
}

const std::string& fasta() {
  static const std::string text = makeFasta();
  return text;
}

const std::string& genBank() {
  static const std::string text = makeGenBank();
  return text;
}

// A reader as one would first write it: getline, a letter at a time.
std::vector<rec::Record> literalFasta(const std::string& text) {
  std::vector<rec::Record> records;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>') {
      records.emplace_back();
      records.back().name = line.substr(1, line.find(' ') - 1);
      continue;
    }
    if (records.empty() || (!line.empty() && line[0] == ';'))
      continue;
    for (char c : line) {
      if (c != '\r' && c != ' ')
        records.back().sequence.push_back(c);
    }
  }
  return records;
}

template <typename Work>
void measure(benchmark::State& state, const std::string& input, Work work) {
  std::int64_t peak = 0;
  for (auto _ : state) {
    g_peak.store(g_live.load());
    const std::int64_t before = g_live.load();
    {
      auto result = work(input);
      benchmark::DoNotOptimize(result);
      peak = std::max(peak, g_peak.load() - before);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
  state.counters["peak/input"] = static_cast<double>(peak) / static_cast<double>(input.size());
  state.counters["MB"] = static_cast<double>(input.size()) / 1e6;
}

void registerAll() {
  struct Input {
    const char* name;
    const std::string& (*text)();
  };
  for (const Input input : {Input{"fasta", fasta}, Input{"genbank", genBank}}) {
    const std::string suffix = std::string("/") + input.name;
    auto add = [](const std::string& name, auto function) {
      benchmark::RegisterBenchmark(name.c_str(), function)
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.5);
    };
    // The floor: one copy of the input into fresh memory, whose first touch (page faults)
    // every reader pays for its output too.
    add("Copy" + suffix, [input](benchmark::State& state) {
      measure(state, input.text(), [](const std::string& t) { return std::string(t); });
    });
    add("ReadRecords" + suffix, [input](benchmark::State& state) {
      measure(state, input.text(), [](const std::string& t) { return rec::ReadRecords(t); });
    });
    if (input.text == fasta) {
      add("ReadRecords/literal" + suffix, [input](benchmark::State& state) {
        measure(state, input.text(), [](const std::string& t) { return literalFasta(t); });
      });
    }
    add("SequenceLines" + suffix, [input](benchmark::State& state) {
      measure(state, input.text(), [](const std::string& t) { return rec::SequenceLines(t); });
    });
    // In place on a copy made outside the timing.
    add("KeepSequenceLines" + suffix, [input](benchmark::State& state) {
      std::int64_t records = 0;
      for (auto _ : state) {
        state.PauseTiming();
        std::string copy = input.text();
        state.ResumeTiming();
        records = static_cast<std::int64_t>(rec::KeepSequenceLines(copy));
        benchmark::DoNotOptimize(copy);
      }
      state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text().size()));
      state.counters["records"] = static_cast<double>(records);
    });
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  registerAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
