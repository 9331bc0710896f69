#include "cli/option_checks.h"

#include <CLI/CLI.hpp>

namespace strandly::cli {

std::string FindEmptyOptionValue(const CLI::App& app) {
  for (const CLI::Option* option : app.get_options()) {
    // Flags take no value; positionals (a PATTERN, a second primer) judge their own text.
    if (option->get_positional() || option->get_type_size_max() == 0)
      continue;
    for (const std::string& value : option->results()) {
      if (value.empty())
        return option->get_name();
    }
  }
  for (const CLI::App* sub : app.get_subcommands()) {
    std::string name = FindEmptyOptionValue(*sub);
    if (!name.empty())
      return name;
  }
  return {};
}

}  // namespace strandly::cli
