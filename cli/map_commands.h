#pragma once

#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/commands.h"
#include "cli/io.h"
#include "cli/shape_input.h"

namespace strandly::cli {

struct MapCommandOptions {
  std::string svg;            // the picture's file
  std::string png;            // refused: a PNG needs the desktop program's painter
  std::string enzymeFile;     // empty: redata.dat beside the executable
  std::string enzymes;        // "A,B": only these; empty: every entry
  std::string cutters = "1";  // enzymes cutting at most this many times (1 or 2)
  std::string width = "1000";
  ShapeFlags shape;
};

// Prints the map's contents (name, length, shape, features, enzymes drawn) and writes the
// picture.
int RunMap(const InputOptions& in, const MapCommandOptions& options, Output& out);
void AddMapOptions(CLI::App& command, MapCommandOptions& options);

struct DigestCommandOptions {
  std::vector<std::string> enzymes;  // one digest per --enzymes, names separated by commas
  std::string enzymeFile;
  std::string gel;             // SVG picture of the gel
  std::string ladder = "1kb";  // 1kb, 100bp, lambda, or sizes "10kb,5000,500"
  std::string agarose = "1.0";
  std::string fit = "reciprocal";  // or loglinear
  ShapeFlags shape;
};

// The fragments of each digest, and optionally the gel picture with a ladder lane first.
int RunDigest(const InputOptions& in, const DigestCommandOptions& options, Output& out);
void AddDigestOptions(CLI::App& command, DigestCommandOptions& options);

// --circular and --linear on a command.
void AddShapeFlags(CLI::App& command, ShapeFlags& flags);

}  // namespace strandly::cli
