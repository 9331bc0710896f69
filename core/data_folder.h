#pragma once

#include <string>
#include <string_view>

namespace strandly::core {

// The folder that holds the program's data files (redata.dat, sounds/, readme.htm), given the
// folder of the running executable: that folder itself when the data lie beside the
// executable (the build tree), else ../share/strandly/ (an installed program), else the
// executable's folder again, so that a missing file is reported where it was first looked
// for. The result ends with '/'.
std::string DataFolder(std::string_view programDir);

}  // namespace strandly::core
