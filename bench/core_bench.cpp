// Throughput of the core text operations on a 100 Mb sequence.
//
// The machines this runs on are shared and noisy, so a lone MB/s figure says little. Extraction
// and reverse complement are therefore measured next to a plain per-byte version written here
// (one character at a time, a 256-entry table built per call), registered right after the core
// version so both see the same machine state; the run ends with a table of their ratios.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include "bench/bench_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/alphabet.h"
#include "core/layouts.h"
#include "core/progress.h"
#include "core/translation.h"

namespace {

namespace core = strandly::core;
using strandly::ProgressSink;

constexpr std::size_t kBases = 100'000'000;
constexpr std::size_t kFastaColumns = 70;
constexpr double kMinSeconds = 0.5;
constexpr double kWarmUpSeconds = 0.3;

using strandly::bench::SplitMix64;

// Mostly ACGT with about one ambiguity letter in a thousand, so the X counter and the
// non-trivial complement pairs are exercised too.
std::string MakeDna(std::size_t length) {
  static constexpr char kPlain[] = "ACGT";
  static constexpr char kAmbiguous[] = "NRYKMSWBDHV";
  SplitMix64 rng(20240601);
  std::string dna(length, 'A');
  for (char& c : dna) {
    const std::uint64_t r = rng.next();
    if ((r >> 54) == 0) {
      c = kAmbiguous[(r >> 8) % (sizeof kAmbiguous - 1)];
    } else {
      c = kPlain[r & 3];
    }
  }
  return dna;
}

// The same sequence as a FASTA file: a header and 70-column lines, so extraction has bytes
// to drop (the line feeds, and the header's non-letters).
std::string MakeFasta(std::string_view dna) {
  std::string fasta = ">bench random sequence, 100000000 bases, seed 20240601\n";
  fasta.reserve(fasta.size() + dna.size() + dna.size() / kFastaColumns + 1);
  for (std::size_t i = 0; i < dna.size(); i += kFastaColumns) {
    fasta.append(dna.substr(i, kFastaColumns));
    fasta.push_back('\n');
  }
  return fasta;
}

// Built on first use and kept for the whole run; generating 100 Mb takes about a second.
const std::string& Dna() {
  static const std::string dna = MakeDna(kBases);
  return dna;
}

const std::string& Fasta() {
  static const std::string fasta = MakeFasta(Dna());
  return fasta;
}

const std::string& AminoAcids() {
  static const std::string aminoAcids = core::Translate(Dna());
  return aminoAcids;
}

// ---- Plain per-byte versions, written to be obviously right rather than fast ----

// clang-format off
bool LiteralIsSequenceLetter(char c) {
  switch (c) {
    case 'A': case 'B': case 'C': case 'D': case 'G': case 'H': case 'K': case 'M':
    case 'N': case 'R': case 'S': case 'T': case 'V': case 'W': case 'Y':
    case 'a': case 'b': case 'c': case 'd': case 'g': case 'h': case 'k': case 'm':
    case 'n': case 'r': case 's': case 't': case 'v': case 'w': case 'y':
      return true;
    default:
      return false;
  }
}
// clang-format on

core::ExtractionResult LiteralExtractWithComposition(std::string_view text,
                                                     const ProgressSink& progress = {}) {
  core::ExtractionResult result;
  long long a = 0, c = 0, g = 0, t = 0, x = 0;
  const long long length = static_cast<long long>(text.size());
  int lastReported = -1;
  for (long long i = 0; i < length; ++i) {
    const char ch = text[static_cast<std::size_t>(i)];
    if (LiteralIsSequenceLetter(ch)) {
      result.Bases.push_back(ch);
      // clang-format off
      switch (ch) {
        case 'A': case 'a': ++a; break;
        case 'C': case 'c': ++c; break;
        case 'G': case 'g': ++g; break;
        case 'T': case 't': ++t; break;
        default: ++x; break;
      }
      // clang-format on
    }
    if (progress) {
      const int value = static_cast<int>((i + 1) * 100 / length);
      if (value != lastReported) {
        lastReported = value;
        progress(value);
      }
    }
  }
  result.Composition = std::to_string(a + c + g + t + x) + " bases (A:" + std::to_string(a) +
                       " C:" + std::to_string(c) + " G:" + std::to_string(g) +
                       " T:" + std::to_string(t) + " X:" + std::to_string(x) + ")";
  return result;
}

std::string LiteralExtractBases(std::string_view text) {
  std::string bases;
  for (const char ch : text) {
    if (LiteralIsSequenceLetter(ch))
      bases.push_back(ch);
  }
  return bases;
}

std::string LiteralReverseComplement(std::string_view text, const ProgressSink& progress = {}) {
  std::array<char, 256> table{};
  for (int i = 0; i < 256; ++i)
    table[static_cast<std::size_t>(i)] = static_cast<char>(i);
  static constexpr const char* kPairs[] = {"AT", "GC", "RY", "MK", "BV", "DH",
                                           "at", "gc", "ry", "mk", "bv", "dh"};
  for (const char* pair : kPairs) {
    table[static_cast<unsigned char>(pair[0])] = pair[1];
    table[static_cast<unsigned char>(pair[1])] = pair[0];
  }
  const long long length = static_cast<long long>(text.size());
  std::string result(text.size(), ' ');
  int lastReported = -1;
  for (long long i = 0; i < length; ++i) {
    const long long d = length - 1 - i;
    result[static_cast<std::size_t>(d)] =
        table[static_cast<unsigned char>(text[static_cast<std::size_t>(i)])];
    if (progress) {
      const int value = static_cast<int>((length - d) * 100 / length);
      if (value != lastReported) {
        lastReported = value;
        progress(value);
      }
    }
  }
  return result;
}

// ---- Benchmarks ----

// A sink as cheap as a sink can be, counting its calls so the output shows how often the
// operation reported.
struct SinkProbe {
  long long calls = 0;
  int last = -1;
  ProgressSink sink() {
    return [this](int value) {
      ++calls;
      last = value;
    };
  }
  std::string label(benchmark::State& state) const {
    return std::to_string(calls / std::max<long long>(1, state.iterations())) + " sink calls";
  }
};

void SetInputBytes(benchmark::State& state, std::size_t inputBytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(inputBytes));
}

template <typename Extract>
void RunExtraction(benchmark::State& state, Extract extract, bool withProgress) {
  const std::string& fasta = Fasta();
  SinkProbe probe;
  const ProgressSink sink = withProgress ? probe.sink() : ProgressSink{};
  for (auto _ : state) {
    core::ExtractionResult result = extract(fasta, sink);
    benchmark::DoNotOptimize(result.Bases.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, fasta.size());
  if (withProgress)
    state.SetLabel(probe.label(state));
}

template <typename Complement>
void RunReverseComplement(benchmark::State& state, Complement complement, bool withProgress) {
  const std::string& dna = Dna();
  SinkProbe probe;
  const ProgressSink sink = withProgress ? probe.sink() : ProgressSink{};
  for (auto _ : state) {
    std::string result = complement(dna, sink);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, dna.size());
  if (withProgress)
    state.SetLabel(probe.label(state));
}

template <typename Operation>
void RunOnText(benchmark::State& state, const std::string& input, Operation operation) {
  for (auto _ : state) {
    std::string result = operation(input);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetInputBytes(state, input.size());
}

core::ExtractionResult CoreExtract(std::string_view text, const ProgressSink& sink) {
  return core::ExtractWithComposition(text, sink);
}

std::string CoreReverseComplement(std::string_view text, const ProgressSink& sink) {
  // The form without a sink is a separate overload: call that one when there is no sink.
  return sink ? core::ReverseComplement(text, sink) : core::ReverseComplement(text);
}

void RegisterAll() {
  const auto add = [](const std::string& name, auto function) {
    benchmark::RegisterBenchmark(name.c_str(), function)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(kMinSeconds)
        // Untimed calls first: the first large allocations of a run pay for the kernel
        // gathering huge pages, which later calls (and a long-running program) do not.
        ->MinWarmUpTime(kWarmUpSeconds);
  };

  // Each core benchmark is followed at once by its literal twin (same name + "/literal").
  add("ExtractWithComposition", [](benchmark::State& s) { RunExtraction(s, CoreExtract, false); });
  add("ExtractWithComposition/literal",
      [](benchmark::State& s) { RunExtraction(s, LiteralExtractWithComposition, false); });
  add("ExtractWithComposition/progress",
      [](benchmark::State& s) { RunExtraction(s, CoreExtract, true); });
  add("ExtractWithComposition/progress/literal",
      [](benchmark::State& s) { RunExtraction(s, LiteralExtractWithComposition, true); });
  add("ExtractBases", [](benchmark::State& s) {
    RunOnText(s, Fasta(), [](std::string_view t) { return core::ExtractBases(t); });
  });
  add("ExtractBases/literal",
      [](benchmark::State& s) { RunOnText(s, Fasta(), LiteralExtractBases); });
  add("ReverseComplement",
      [](benchmark::State& s) { RunReverseComplement(s, CoreReverseComplement, false); });
  add("ReverseComplement/literal",
      [](benchmark::State& s) { RunReverseComplement(s, LiteralReverseComplement, false); });
  add("ReverseComplement/progress",
      [](benchmark::State& s) { RunReverseComplement(s, CoreReverseComplement, true); });
  add("ReverseComplement/progress/literal",
      [](benchmark::State& s) { RunReverseComplement(s, LiteralReverseComplement, true); });
  add("ReverseText", [](benchmark::State& s) {
    RunOnText(s, Dna(), [](std::string_view t) { return core::ReverseText(t); });
  });
  add("Translate", [](benchmark::State& s) {
    RunOnText(s, Dna(), [](std::string_view t) { return core::Translate(t); });
  });
  add("NumberedLayout/P:50", [](benchmark::State& s) {
    RunOnText(s, Dna(), [](std::string_view t) { return core::NumberedLayout(t, 50); });
  });
  add("CodonLayout/C:14", [](benchmark::State& s) {
    const std::string& aminoAcids = AminoAcids();
    RunOnText(s, Dna(),
              [&aminoAcids](std::string_view t) { return core::CodonLayout(t, aminoAcids, 14); });
  });
}

// A ratio only means something when both versions give the same answer; check on a slice.
bool LiteralVersionsAgree() {
  const std::string_view fasta = std::string_view(Fasta()).substr(0, 1'000'000);
  const std::string_view dna = std::string_view(Dna()).substr(0, 1'000'000);
  const ProgressSink ignore = [](int) {};
  bool agree = true;
  const auto expect = [&agree](bool same, const char* what) {
    if (!same) {
      std::fprintf(stderr, "core_bench: %s differs from its literal version\n", what);
      agree = false;
    }
  };
  const core::ExtractionResult fast = core::ExtractWithComposition(fasta);
  const core::ExtractionResult slow = LiteralExtractWithComposition(fasta);
  expect(fast.Bases == slow.Bases && fast.Composition == slow.Composition,
         "ExtractWithComposition");
  expect(core::ExtractBases(fasta) == LiteralExtractBases(fasta), "ExtractBases");
  const std::string complement = LiteralReverseComplement(dna);
  expect(core::ReverseComplement(dna) == complement, "ReverseComplement");
  expect(core::ReverseComplement(dna, ignore) == complement, "ReverseComplement (progress)");
  expect(core::ReverseText(dna) == std::string(dna.rbegin(), dna.rend()), "ReverseText");
  return agree;
}

// The console table as usual, then literal/core time ratios of the paired benchmarks. CPU
// time, like the MB/s column: it is what other load on a shared machine disturbs least.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred)
        continue;
      Times& times = m_times[run.run_name.function_name];
      if (run.run_type == Run::RT_Iteration) {
        times.runs.push_back(run.GetAdjustedCPUTime());
      } else if (run.aggregate_name == "median") {
        times.median = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() {
    std::ostream& out = GetOutputStream();
    bool header = false;
    for (const auto& [name, times] : m_times) {
      static constexpr std::string_view kSuffix = "/literal";
      if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
        continue;
      const auto core = m_times.find(name.substr(0, name.size() - kSuffix.size()));
      if (core == m_times.end())
        continue;
      const double coreMs = core->second.time();
      const double literalMs = times.time();
      if (coreMs <= 0 || literalMs <= 0)
        continue;
      if (!header) {
        out << "\nCore against the literal per-byte version (same run, CPU time per call):\n";
        header = true;
      }
      char line[200];
      std::snprintf(line, sizeof line,
                    "  %-34s core %8.1f ms   literal %8.1f ms   literal/core %5.2f\n",
                    core->first.c_str(), coreMs, literalMs, literalMs / coreMs);
      out << line;
    }
  }

 private:
  struct Times {
    std::vector<double> runs;
    double median = 0;
    // The median of the repetitions when there were several.
    double time() const {
      if (runs.empty())
        return median;
      std::vector<double> sorted = runs;
      std::sort(sorted.begin(), sorted.end());
      return sorted[sorted.size() / 2];
    }
  };
  std::map<std::string, Times> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  // Another output format asked for on the command line gets the library's own reporter.
  bool console = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--benchmark_format=") && arg != "--benchmark_format=console") {
      console = false;
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 2;

  const bool agree = LiteralVersionsAgree();
  RegisterAll();
  if (console) {
    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                 : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return agree ? 0 : 1;
}
