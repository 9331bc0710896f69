#include "settings/window_place.h"

#include <algorithm>
#include <cmath>

namespace strandly::settings {

Rect ClampPlace(const Rect& place, const Rect& available) {
  Rect r;
  r.width = std::clamp(place.width, 1, std::max(1, available.width));
  r.height = std::clamp(place.height, 1, std::max(1, available.height));
  // 64-bit: a stored 2147483647 plus a width must not wrap.
  const long long maxLeft = static_cast<long long>(available.left) + available.width - r.width;
  const long long maxTop = static_cast<long long>(available.top) + available.height - r.height;
  r.left = static_cast<int>(std::clamp<long long>(place.left, available.left, maxLeft));
  r.top = static_cast<int>(std::clamp<long long>(place.top, available.top, maxTop));
  return r;
}

namespace {

// How far a point lies from an area: 0 inside it. In double, since the distance between
// two stored extremes squared does not fit 64 bits.
double DistanceSquared(double x, double y, const Rect& area) {
  const double left = area.left;
  const double top = area.top;
  const double right = left + std::max(0, area.width);
  const double bottom = top + std::max(0, area.height);
  const double dx = x < left ? left - x : (x >= right ? x - right : 0.0);
  const double dy = y < top ? top - y : (y >= bottom ? y - bottom : 0.0);
  return dx * dx + dy * dy;
}

}  // namespace

Rect FitPlace(const Rect& place, std::span<const Rect> areas) {
  if (areas.empty())
    return place;
  const double centreX = static_cast<double>(place.left) + std::max(0, place.width) / 2.0;
  const double centreY = static_cast<double>(place.top) + std::max(0, place.height) / 2.0;
  const Rect* best = &areas.front();
  double bestDistance = DistanceSquared(centreX, centreY, *best);
  for (const Rect& area : areas.subspan(1)) {
    const double d = DistanceSquared(centreX, centreY, area);
    if (d < bestDistance) {
      best = &area;
      bestDistance = d;
    }
  }
  return ClampPlace(place, *best);
}

}  // namespace strandly::settings
