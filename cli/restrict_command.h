#pragma once

#include <string>

#include "cli/commands.h"
#include "cli/io.h"

namespace strandly::cli {

struct RestrictOptions {
  std::string enzymes;        // empty: redata.dat beside the executable
  std::string map;            // empty: no picture
  std::string width = "800";  // of the picture, 100..100000
};

// The restriction report of every enzyme entry, and optionally the map as an SVG picture.
int RunRestrict(const InputOptions& in, const RestrictOptions& options, Output& out);

}  // namespace strandly::cli
