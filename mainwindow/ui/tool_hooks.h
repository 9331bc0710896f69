#pragma once

#include <QImage>

class QKeyEvent;

namespace strandly::mainwindow {

// What the main window asks of the tool windows when its document or page changes. Each
// tool window implements the part that concerns it; a window that does not exist yet
// leaves the default, which does nothing.
class ToolWindowHooks {
 public:
  virtual ~ToolWindowHooks() = default;

  // Pattern search window: its "Use Ambiguous Code" box (unchecked when disabled).
  virtual void setSearchAmbiguousEnabled(bool /*enabled*/) {}
  // A selection change in a page box that starts after the first character.
  virtual void selectionMovedFromTop() {}
  virtual void closeSearch() {}
  // Selector window: both edits back to "0"; and closing it.
  virtual void resetSelector() {}
  virtual void closeSelector() {}
  // Primer search window.
  virtual void setPrimerFindEnabledOnDnaPage(bool /*onDnaPage*/) {}
  virtual void closePrimerSearch() {}
  virtual void clearPrimerResults() {}
  virtual void resetPrimerMethod() {}
  // Similarity search window.
  virtual void closeSimilarity() {}
  virtual void resetSimilarity() {}
  // Read-out window.
  virtual bool readOutRunning() const { return false; }
  // A page switch: both timers stop and the letter display is cleared.
  virtual void stopReadOut() {}
  // A selection changed in a page box (the letter display may be cleared).
  virtual void readOutSelectionChanged(bool /*onDnaPage*/) {}
  // A key typed into the DNA page, sounded while the read-out window is shown.
  virtual void echoKey(QKeyEvent* /*event*/) {}
  // Restriction map: picture back to 25 x 25 and the held data discarded.
  virtual void clearRestrictionMap() {}
  // Copy on the RestrictionMap page: the map, when it is selected, goes to the clipboard.
  virtual void copyRestrictionMap() {}
  // The map in its normal colours, for printing (null when there is none).
  virtual QImage restrictionMapImage() const { return {}; }
  // The display font changed: every tool window box takes it.
  virtual void applyDisplayFont() {}
  // Before the settings are written at exit: tool windows put their current places in them.
  virtual void storeWindowPlaces() {}
};

}  // namespace strandly::mainwindow
