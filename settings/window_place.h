#pragma once

#include <span>

#include "settings/settings.h"

namespace strandly::settings {

// A stored window place made to fit the available screen area: the size no larger than
// the area (and at least 1 x 1), then the window moved so that all of it lies inside.
Rect ClampPlace(const Rect& place, const Rect& available);

// A stored window place fitted to the screens attached now (their available areas): it is
// clamped into the area that holds its centre, or else into the nearest one, since the
// screen it was left on may be gone. Every window restored from the settings goes through
// here: a hand-edited or stale file must not open a window off screen, nor one so large
// that its backing store takes gigabytes. Without any area the place is kept.
Rect FitPlace(const Rect& place, std::span<const Rect> areas);

}  // namespace strandly::settings
