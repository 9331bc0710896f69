#pragma once

#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/io.h"

namespace CLI {
class App;
}

namespace strandly::cli {

// The nearest-neighbour solution as typed (mM, nM, deg. C); checked before any work.
struct NnCommandOptions {
  std::string na = "50";
  std::string mg = "1.5";
  std::string dntp = "0.8";
  std::string oligo = "250";
  std::string saltCorrection = "santalucia";
  std::string dgTemp = "37";
};

// The `primers` options as typed; a rule's value and its "-any" form exclude each other.
struct PrimersCommandOptions {
  std::string length = "20";
  std::string tolerance = "2";
  bool antisense = false;
  std::string start = "any";
  std::optional<std::string> endGc;  // absent: 2, or the length when that is smaller
  bool endAny = false;
  std::string tm = "65";
  std::string tmTolerance = "2";
  std::string method = "auto";
  std::string salt = "0.05";
  std::string formamide = "0";
  std::optional<std::string> gc;  // "LO,HI"
  bool gcAny = false;
  std::optional<std::string> last5;
  bool last5Any = false;
  std::optional<std::string> polyx;  // absent: 2
  bool polyxAny = false;
  std::optional<std::string> comp;  // absent: 3
  bool compAny = false;
  std::optional<std::string> dg;  // kcal/mol; absent: no free energy rule
  bool dgAny = false;
  NnCommandOptions nn;
};

struct CheckCommandOptions {
  std::string primer1;
  std::string primer2;
  std::string method = "auto";
  std::string salt = "0.05";
  std::string formamide = "0";
  NnCommandOptions nn;
};

// Adds the options of each command to its subcommand.
void AddPrimersOptions(CLI::App& command, PrimersCommandOptions& options);
void AddCheckOptions(CLI::App& command, CheckCommandOptions& options);

// The nearest-neighbour options of `tm`, `primers` and `check`.
void AddNnOptions(CLI::App& command, NnCommandOptions& options);
// `tm --method nn`: one Tm per oligo, or "LOW-HIGH" for one with ambiguity codes.
int RunTmNearestNeighbour(const TmCommandOptions& options, const NnCommandOptions& nn, Output& out);

// The primer search report over the input, streamed.
int RunPrimers(const InputOptions& in, const PrimersCommandOptions& options, Output& out);
// The primer check report; the primers are extracted like the input unless raw.
int RunCheck(const InputOptions& in, const CheckCommandOptions& options, Output& out);

}  // namespace strandly::cli
