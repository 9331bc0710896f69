// Reads a FASTA file (or plain sequence) and prints the low-complexity intervals that the
// similarity search masks, as 0-based inclusive "start - end" lines, the interval format of
// the common DUST masking program, for compare_dust.py.
//
//   dust_tool FILE
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "similarity/dust.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: dust_tool FILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "dust_tool: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string sequence, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '>')
      continue;
    for (const char c : line) {
      if (c != '\r' && c != ' ')
        sequence += c;
    }
  }
  const std::vector<bool> mask = strandly::similarity::DustMask(sequence);
  std::string out;
  for (std::size_t k = 0; k < mask.size();) {
    if (!mask[k]) {
      ++k;
      continue;
    }
    std::size_t end = k;
    while (end + 1 < mask.size() && mask[end + 1])
      ++end;
    out += std::to_string(k) + " - " + std::to_string(end) + "\n";
    k = end + 1;
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}
