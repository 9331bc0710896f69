// Reads oligos (one per line, or two separated by a comma for dimers) and prints the
// nearest-neighbour Tm or the structure free energy of each, for the comparison with the
// peer's programs (compare_primer3.py). The time of the computation alone, in process, goes
// to standard error as oligos per second.
//
//   nn_peer_tool tm|hairpin|any|end1 NA_MM MG_MM DNTP_MM OLIGO_NM [SALT 0|1|2]
//
// tm prints "%.6f"; the others print "dG dH dS Tm" (cal/mol, cal/(K mol), deg. C) or "none".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "primer/nn_tm.h"
#include "primer/thal.h"

namespace pr = strandly::primer;

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fputs("usage: nn_peer_tool tm|hairpin|any|end1 NA MG DNTP OLIGO [SALT]\n", stderr);
    return 2;
  }
  const std::string mode = argv[1];
  pr::ThalConditions c;
  c.Solution.MonovalentMm = std::atof(argv[2]);
  c.Solution.MagnesiumMm = std::atof(argv[3]);
  c.Solution.DntpMm = std::atof(argv[4]);
  c.Solution.OligoNm = std::atof(argv[5]);
  c.Solution.Salt = static_cast<pr::SaltCorrection>(argc > 6 ? std::atoi(argv[6]) : 0);

  std::vector<std::pair<std::string, std::string>> input;
  std::string line;
  while (std::getline(std::cin, line)) {
    const std::size_t comma = line.find(',');
    input.emplace_back(line.substr(0, comma),
                       comma == std::string::npos ? line : line.substr(comma + 1));
  }
  std::vector<std::string> output(input.size());
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t k = 0; k < input.size(); ++k) {
    const auto& [a, b] = input[k];
    char buffer[160];
    if (mode == "tm") {
      std::snprintf(buffer, sizeof buffer, "%.6f", pr::NnTmPlain(a, c.Solution));
    } else {
      const pr::ThalResult r = mode == "hairpin" ? pr::ThalHairpin(a, c)
                               : mode == "any"   ? pr::ThalDimer(a, b, pr::ThalMode::Any, c)
                                                 : pr::ThalDimer(a, b, pr::ThalMode::End1, c);
      if (r.Found) {
        std::snprintf(buffer, sizeof buffer, "%.2f %.1f %.3f %.4f", r.DeltaG * 1000,
                      r.DeltaH * 1000, r.DeltaS, r.TmC);
      } else {
        std::snprintf(buffer, sizeof buffer, "none");
      }
    }
    output[k] = buffer;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const std::string& text : output) {
    std::puts(text.c_str());
  }
  std::fprintf(stderr, "%.1f\n", seconds > 0 ? static_cast<double>(input.size()) / seconds : 0.0);
  return 0;
}
