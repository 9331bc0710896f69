#pragma once

class QWidget;

namespace strandly::widgets {

// Gives every control of `window` that has none an accessible name and description, from
// what a sighted user reads beside it: the label that is its buddy, its own text, its
// hint (tool tip), or the tab it fills. The hint, where there is one, also becomes the
// description. Names set by the window itself are kept. Call it once the window's
// controls exist (and again after controls were added).
void NameControls(QWidget& window);

}  // namespace strandly::widgets
