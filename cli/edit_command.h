#pragma once

#include <string>
#include <vector>

#include "CLI/CLI.hpp"
#include "cli/commands.h"
#include "cli/io.h"
#include "cli/shape_input.h"

namespace strandly::cli {

// One change asked for on the command line, as typed.
struct EditStep {
  std::string option;  // "--insert", "--delete", "--replace", "--revcomp" or "--origin"
  std::string value;   // "POS:SEQ", "A..B", "A..B:SEQ" or "POS"
};

struct EditCommandOptions {
  // The values of each option, as CLI11 collects them; `steps` puts them in command-line order.
  std::vector<std::string> insert, erase, replace, revcomp, origin;
  std::vector<EditStep> steps;
  std::string format = "genbank";  // genbank, embl or fasta
  ShapeFlags shape;
};

void AddEditOptions(CLI::App& command, EditCommandOptions& options);
// After parsing: the changes in the order they were given.
void CollectEditSteps(const CLI::App& command, EditCommandOptions& options);

// Applies the changes to the record's extracted sequence, one after the other, its features
// following each, and writes the record in the chosen format.
int RunEdit(const InputOptions& in, const EditCommandOptions& options, Output& out);

}  // namespace strandly::cli
