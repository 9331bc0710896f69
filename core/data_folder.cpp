#include "core/data_folder.h"

#include <filesystem>
#include <system_error>

namespace strandly::core {

namespace {

std::string WithSlash(std::string_view dir) {
  std::string path(dir);
  if (path.empty() || path.back() != '/')
    path.push_back('/');
  return path;
}

// The enzyme list marks a data folder: every data folder ships it.
bool HoldsData(const std::string& dir) {
  std::error_code error;
  return std::filesystem::is_regular_file(dir + "redata.dat", error);
}

}  // namespace

std::string DataFolder(std::string_view programDir) {
  const std::string beside = WithSlash(programDir);
  if (HoldsData(beside))
    return beside;
  const std::string installed = beside + "../share/strandly/";
  if (HoldsData(installed)) {
    std::error_code error;
    const std::filesystem::path clean = std::filesystem::weakly_canonical(installed, error);
    return error ? installed : WithSlash(clean.string());
  }
  return beside;
}

}  // namespace strandly::core
