#pragma once

#include <string>

#include "cli/commands.h"
#include "cli/io.h"
#include "cli/shape_input.h"
#include "restriction/enzyme_file.h"

namespace strandly::cli {

struct RestrictOptions {
  std::string enzymes;        // empty: redata.dat beside the executable
  std::string map;            // empty: no picture
  std::string width = "800";  // of the picture, 100..100000
  ShapeFlags shape;
};

// The enzyme list at `path` (empty: redata.dat beside the executable), its skipped lines
// warned about on standard error; CliError (3) when it cannot be read.
std::vector<restriction::EnzymeEntry> LoadEnzymeEntries(const std::string& path);

// The restriction report of every enzyme entry, and optionally the map as an SVG picture.
int RunRestrict(const InputOptions& in, const RestrictOptions& options, Output& out);

}  // namespace strandly::cli
