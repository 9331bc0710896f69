#pragma once

#include <cstddef>

namespace strandly::widgets {

// The most letters a text box holds in memory: the sequence pages, the inputs and the result
// panes. A result pane shows a longer report from a file instead (ReportCollector).
inline constexpr std::size_t kMaxBoxText = 1'000'000'000;

}  // namespace strandly::widgets
