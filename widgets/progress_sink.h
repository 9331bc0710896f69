#pragma once

#include <QProgressBar>

#include "core/progress.h"

namespace strandly::widgets {

// A ProgressSink that moves a progress bar and repaints it at once, without handling
// input events meanwhile (a long command cannot be interrupted halfway).
inline ProgressSink BarSink(QProgressBar* bar) {
  return [bar](int value) {
    bar->setValue(value);
    bar->repaint();
  };
}

}  // namespace strandly::widgets
