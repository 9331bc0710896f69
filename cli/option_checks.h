#pragma once

#include <string>

namespace CLI {
class App;
}

namespace strandly::cli {

// The first named option of the parsed command line that was given an empty value
// ("--before ''", "--width="), as its name; empty when there is none. An empty value would
// otherwise read as an absent option and quietly fall back to the default.
std::string FindEmptyOptionValue(const CLI::App& app);

}  // namespace strandly::cli
