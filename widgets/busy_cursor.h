#pragma once

#include <QApplication>
#include <QCursor>

namespace strandly::widgets {

// Shows the busy cursor for the lifetime of the guard; guards nest.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace strandly::widgets
