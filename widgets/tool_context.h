#pragma once

#include <QColor>
#include <QFont>
#include <QKeyEvent>
#include <QObject>
#include <QString>

#include <string>

#include "core/progress.h"
#include "core/topology.h"
#include "document/sequence_document.h"

class QAction;

namespace strandly::settings {
struct AppSettings;
class SettingsStore;
}  // namespace strandly::settings

namespace strandly::widgets {

class JobBar;
class SequenceEdit;

// What a tool window may see and do of the program around it: the document (read only, with
// its change signal), the page boxes, the display font, the settings, a progress sink, the
// status line and the commands it takes part in. Tool windows hold this, never the main window, so
// a tool window's test builds the window and a small stand-in context, not the whole program.
class ToolContext : public QObject {
  Q_OBJECT

 public:
  // The pages of the document, in the main window's tab order.
  using Page = document::Page;
  using enum document::Page;

  using QObject::QObject;
  ~ToolContext() override = default;

  // --- The document, read only: its text, file, records, topology, placed features and
  // pages. documentChanged() announces each change with its SequenceDocument::Change bits.
  virtual const document::SequenceDocument& document() const = 0;
  // The DNA page's text (the document's text, as its box holds it).
  virtual const std::string& dnaText() const = 0;
  // True once the DNA page's letters were extracted (the derived pages can be built).
  bool basesExtracted() const { return document().basesExtracted(); }
  // The user's choice of topology, from a tool window's Circular box or command.
  virtual void setTopology(Topology topology) = 0;

  // --- The page boxes.
  virtual SequenceEdit* pageBox(Page page) const = 0;
  virtual SequenceEdit* activeBox() const = 0;
  virtual Page activePage() const = 0;
  // Switches pages as a click on a tab does; false when the page may not be shown yet.
  virtual bool requestPage(Page page) = 0;
  // Brings the document's window to the front (after a tool window selected text in it).
  virtual void raiseDocument() = 0;

  // --- The display font every sequence and result box takes.
  virtual const QFont& displayFont() const = 0;
  // True while a new display font is being applied: text-changed signals then come from
  // the re-layout, not from the user.
  virtual bool fontChanging() const = 0;

  // --- Settings: the values, and the store (null when the program runs without one).
  virtual settings::AppSettings& settings() = 0;
  virtual settings::SettingsStore* settingsStore() const = 0;

  // --- Progress and status.
  // The program's own progress bar, for work a tool runs in the document's name.
  virtual ProgressSink progressSink() const = 0;
  // Repaints the status line at once (a read-out step that must be seen before a pause).
  virtual void repaintStatus() = 0;

  // --- What a page the document's window hosts (the restriction map page) shares with it.
  // The window's progress bar, Cancel button and job runner: one long command at a time,
  // the page's among the window's own.
  virtual JobBar& jobBar() const = 0;
  // The restriction map command has a result (or a refusal) to show: the RestrictionMap
  // page is shown, the commands that do not apply there are disabled and the page is
  // marked as built.
  virtual void beginRestrictionMap() = 0;
  // Puts `text` into the first panel of the status line (the base under the mouse).
  virtual void showStatus(const QString& text) = 0;
  // The colour of the display font, for what is drawn in that font.
  virtual QColor textColour() const = 0;

  // --- Typed commands.
  // The read-out command ("SBRead"): the read-out window opens on it and disables it while
  // it is shown. Null when the program has no such command.
  virtual QAction* readOutCommand() const = 0;
  // Puts a tool's command into the Tools menu and, with `toolBar`, onto the tool bar.
  virtual void addToolCommand(QAction* action, bool toolBar) = 0;

 signals:
  // The document changed: SequenceDocument::Change bits. Emitted once per change, after
  // the main window's own handling of it.
  void documentChanged(unsigned changes);
  // The DNA text changed (after the document's own change handling).
  void dnaTextChanged();
  // A new display font was applied to the document's boxes; every tool box takes it now,
  // while fontChanging() is still true.
  void displayFontChanged();
  // Another page is shown. It comes first on arriving there, before the document's window
  // updates its own status line and commands.
  void pageChanged(Page page);
  // The selection or caret of the shown page's box changed.
  void selectionChanged(Page page);
  // A key typed into the DNA page, before the page takes it (the page takes every key).
  void dnaKeyPressed(QKeyEvent* event);
};

}  // namespace strandly::widgets
