#pragma once

#include <cstddef>

#include "core/buffer.h"

namespace strandly::widgets {

// The most letters a text box holds in memory: the sequence pages and the inputs.
inline constexpr std::size_t kMaxBoxText = core::kMaxInputBytes;

// A result pane holds a report up to this size in memory and shows a longer one from a
// temporary file (ReportCollector): a report in memory is collected in blocks that are
// joined (each block given back as it is copied) and ends up held once, while one shown from
// its file costs little more than its line index. The file is also the faster way for a large
// report.
inline constexpr std::size_t kMaxPaneMemory = 64'000'000;

}  // namespace strandly::widgets
