#pragma once

#include "settings/settings.h"

namespace strandly::mainwindow {

// A stored window place made to fit the available screen area: the size no larger than
// the area (and at least 1 x 1), then the window moved so that all of it lies inside.
settings::Rect ClampPlace(const settings::Rect& place, const settings::Rect& available);

}  // namespace strandly::mainwindow
