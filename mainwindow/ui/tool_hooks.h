#pragma once

#include <QImage>

namespace strandly::mainwindow {

// The steps of the tool windows that the main window runs itself, at their place among its
// own steps: where the order of a command's steps is fixed, or where the main window needs
// an answer. Everything else reaches the tool windows through the signals of their context
// (a page shown, a selection moved, a key typed, a new display font). Each tool window
// implements the part that concerns it; a window that does not exist yet leaves the default,
// which does nothing.
class ToolWindowHooks {
 public:
  virtual ~ToolWindowHooks() = default;

  // --- An emptied document (the DNA text cleared, Reset): the map picture is cleared, the
  // status line emptied, then the primer search and similarity search windows close, then the
  // search window, and last the selector's edits go back to "0".
  virtual void closeSearch() {}
  virtual void resetSelector() {}
  // Reset, after the emptied document: the selector window closes as well.
  virtual void closeSelector() {}

  // --- A changed DNA text: the derived pages are emptied, the map picture is cleared, the
  // DNA selection collapses, then the primer results are emptied and the similarity search
  // returns to its defaults. After extraction, the primer search and similarity search
  // windows then close (as they also do on an emptied document and after Open).
  virtual void clearRestrictionMap() {}
  virtual void clearPrimerResults() {}
  virtual void resetSimilarity() {}
  virtual void closePrimerSearch() {}
  virtual void closeSimilarity() {}

  // --- Open: the read-out command is enabled unless a reading runs.
  virtual bool readOutRunning() const { return false; }

  // --- Copy on the RestrictionMap page: the map, when it is selected, goes to the clipboard
  // first; selected report text then takes its place.
  virtual void copyRestrictionMap() {}
  // Print on the RestrictionMap page: the map in its normal colours, drawn once the print
  // dialog was accepted (null when there is none).
  virtual QImage restrictionMapImage() const { return {}; }

  // --- Exit: once it is confirmed, and before the settings are written, the tool windows put
  // their current places in them.
  virtual void storeWindowPlaces() {}
};

}  // namespace strandly::mainwindow
