#include "mainwindow/window_place.h"

#include <algorithm>

namespace strandly::mainwindow {

settings::Rect ClampPlace(const settings::Rect& place, const settings::Rect& available) {
  settings::Rect r;
  r.width = std::clamp(place.width, 1, std::max(1, available.width));
  r.height = std::clamp(place.height, 1, std::max(1, available.height));
  // 64-bit: a stored 2147483647 plus a width must not wrap.
  const long long maxLeft = static_cast<long long>(available.left) + available.width - r.width;
  const long long maxTop = static_cast<long long>(available.top) + available.height - r.height;
  r.left = static_cast<int>(std::clamp<long long>(place.left, available.left, maxLeft));
  r.top = static_cast<int>(std::clamp<long long>(place.top, available.top, maxTop));
  return r;
}

}  // namespace strandly::mainwindow
