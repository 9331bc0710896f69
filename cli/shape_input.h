#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"
#include "records/record.h"
#include "restriction/circular_scan.h"

namespace strandly::cli {

// --circular / --linear; neither: the record's own topology (GenBank LOCUS, EMBL ID), and
// linear for any other input.
struct ShapeFlags {
  bool circular = false;
  bool linear = false;
};

struct ShapedInput {
  std::string sequence;  // as LoadSequence gives it: the bases of the records' sequence lines
  Topology shape = Topology::Linear;
  std::optional<records::Record> record;  // the first record of a record file
};

// Reads the input once. Plain text with neither flag gives exactly LoadSequence's text and
// a linear shape.
ShapedInput LoadShapedInput(const InputOptions& in, const ShapeFlags& flags,
                            bool wantRecord = false);

}  // namespace strandly::cli
