#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include "mainwindow/ui/document_signals.h"
#include "records/feature_edit.h"
#include "widgets/busy_cursor.h"
#include "widgets/job_bar.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::MessageBox;
using widgets::SequenceEdit;

// ---------------------------------------------------------------- document state

void TFmStrandly::updateCommandStates() {
  const document::CommandStates s = document::DeriveCommandStates(m_document, activePage());
  const std::pair<QAction*, bool> states[] = {
      {mnuSave, s.save},
      {mnuSaveAs, s.saveAs},
      {Paste1, s.paste},
      {Paste2, s.pastePopup},
      {SBBASE, s.extract},
      {SBbaseL, s.extract},
      {SBComp, s.complement},
      {SBReverse, s.reverse},
      {SBTranslation, s.translation},
      {SBReMap, s.restrictionMap},
      {PrimerSearch1, s.primerSearch},
      {LocalBlast1, s.similarity},
      {Find1, s.find},
      {FindNext1, s.findNext},
      {SelectAll1, s.selectAll},
      {Selecter1, s.selector},
  };
  // One long command at a time: the others wait until it ends or is cancelled.
  const bool busy = m_jobs != nullptr && m_jobs->running();
  for (const auto& [action, enabled] : states)
    action->setEnabled(enabled && !(busy && isJobCommand(action)));
  Print1->setEnabled(!busy);
  updateEditCommands();
}

namespace {

// What an edit of the DNA page did to the document's features, kept with the edit's undo
// step. Redo makes the step again, so the note holds the latest.
struct FeatureNote : widgets::EditNote {
  explicit FeatureNote(std::shared_ptr<const document::SequenceDocument::FeatureStep> s)
      : step(std::move(s)) {}
  std::shared_ptr<const document::SequenceDocument::FeatureStep> step;
};

records::SequenceChange ChangeOf(const widgets::TextEdit& edit) {
  switch (edit.kind) {
    case widgets::TextEdit::Kind::ReverseComplement:
      return records::SequenceChange::reverseComplement(edit.at, edit.removed);
    case widgets::TextEdit::Kind::Rotate:
      return records::SequenceChange::setOrigin(edit.at);
    case widgets::TextEdit::Kind::Replace:
      break;
  }
  return records::SequenceChange::replace(edit.at, edit.removed, edit.inserted);
}

}  // namespace

void TFmStrandly::followDnaEdits() {
  SequenceEdit* dna = m_boxes[DNA];
  // Only the DNA box's own notes are ever handed back to these hooks.
  dna->setEditHook([this](const widgets::TextEdit& edit) -> std::shared_ptr<widgets::EditNote> {
    std::shared_ptr<const document::SequenceDocument::FeatureStep> step =
        m_document.changeSequence(ChangeOf(edit));
    if (!step)
      return nullptr;
    return std::make_shared<FeatureNote>(std::move(step));
  });
  dna->setUndoHook([this](const std::vector<std::shared_ptr<widgets::EditNote>>& notes, bool redo) {
    if (redo) {
      for (const std::shared_ptr<widgets::EditNote>& note : notes) {
        auto& feature = static_cast<FeatureNote&>(*note);
        if (auto again = m_document.redoChange(*feature.step))
          feature.step = std::move(again);
      }
      return;
    }
    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
      m_document.undoChange(*static_cast<const FeatureNote&>(**it).step);
  });
}

void TFmStrandly::updateEditCommands() {
  const SequenceEdit* dna = m_boxes[DNA];
  const bool onDna = activePage() == DNA;
  // The sequence commands work on letters, not on a file's text as it was opened.
  const bool letters = onDna && m_document.lettersExtracted() && dna->length() > 0;
  const qsizetype caret = dna->cursorPosition();
  m_undoCommand->setEnabled(onDna && dna->isUndoAvailable());
  m_redoCommand->setEnabled(onDna && dna->isRedoAvailable());
  m_reverseComplementCommand->setEnabled(letters && dna->selectionLength() > 0);
  // On a circle the end is the start again.
  m_setOriginCommand->setEnabled(letters && m_document.topology() == Topology::Circular &&
                                 caret > 0 && caret < dna->length());
}

bool TFmStrandly::isJobCommand(const QAction* action) const {
  return action == SBBASE || action == SBbaseL || action == SBComp || action == SBReverse ||
         action == SBTranslation || action == SBReMap;
}

void TFmStrandly::updateCaption() {
  const QString path = QString::fromStdString(m_document.filePath());
  setWindowFilePath(path);
  // The caption is the file's full path, or the program's title before the first save.
  setWindowTitle(path.isEmpty() ? QString::fromLatin1(settings::kAppTitle) : path);
}

void TFmStrandly::setTopology(Topology topology) {
  m_document.setTopology(topology);
}

void TFmStrandly::setRestrictionMapped(bool mapped) {
  m_document.setPageFilled(RestrictionMap, mapped);
  updateCommandStates();
}

void TFmStrandly::closeToolWindowsOnChange() {
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
}

void TFmStrandly::resetDerivedState() {
  setStatus(0, {});
  setStatus(1, {});
  for (int i = AminoAcid; i < PageCount; ++i) {
    if (m_boxes[static_cast<std::size_t>(i)]->length() != 0) {
      m_boxes[static_cast<std::size_t>(i)]->clear();
    }
  }
  m_hooks->clearRestrictionMap();
  SequenceEdit* dna = m_boxes[DNA];
  if (dna->selectionLength() != 0)
    dna->setSelection(dna->cursorPosition(), 0);
  m_hooks->clearPrimerResults();
  m_hooks->resetSimilarity();
}

void TFmStrandly::emptyDocumentState() {
  m_pages->setCurrentIndex(DNA);
  for (SequenceEdit* box : m_boxes) {
    if (box->length() != 0)
      box->clear();
  }
  // The derived pages, the file and its records are gone with the text.
  m_document.clear();
  m_hooks->clearRestrictionMap();
  setStatus(0, {});
  setStatus(1, {});
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
  m_hooks->closeSearch();
  m_hooks->resetSelector();
  updateCommandStates();
}

void TFmStrandly::REDNAChange() {
  // A job made from the text as it was would not fit the new one.
  if (m_jobs != nullptr)
    m_jobs->cancel();
  const std::string& text = dnaText();
  if (!text.empty()) {
    const bool extracted = m_document.basesExtracted();
    if (!extracted || !m_fontChanging) {
      resetDerivedState();
      if (extracted)
        closeToolWindowsOnChange();
      // A file being read is not a change of the user's; Open records it afterwards.
      if (!m_loading)
        m_document.edited();
    }
    setStatus(1, QString::number(m_boxes[DNA]->cursorPosition() + 1));
    updateCommandStates();
  } else {
    emptyDocumentState();
  }
  emit dnaTextChanged();
}

bool TFmStrandly::requestPage(Page page) {
  if (page == activePage())
    return true;
  if (dnaText().empty() || !basesExtracted())
    return false;
  SequenceEdit* leaving = activeBox();
  leaving->setSelection(leaving->selectionStart(), 0);
  m_pages->setCurrentIndex(page);
  return true;
}

bool TFmStrandly::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pages->tabBar() || watched == m_pages) {
    // Leaving a page: only after base extraction, and the selection left behind collapses.
    int target = -1;
    if (event->type() == QEvent::MouseButtonPress && watched == m_pages->tabBar()) {
      auto* me = static_cast<QMouseEvent*>(event);
      target = m_pages->tabBar()->tabAt(me->position().toPoint());
    } else if (event->type() == QEvent::Wheel && watched == m_pages->tabBar()) {
      return true;  // no page switching by the wheel
    } else if (event->type() == QEvent::KeyPress) {
      auto* ke = static_cast<QKeyEvent*>(event);
      const int count = m_pages->count();
      const int current = m_pages->currentIndex();
      const bool ctrl = ke->modifiers() & Qt::ControlModifier;
      if (ctrl && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_PageDown)) {
        target = (current + 1) % count;
      } else if (ctrl && (ke->key() == Qt::Key_Backtab || ke->key() == Qt::Key_PageUp)) {
        target = (current + count - 1) % count;
      } else if (watched == m_pages->tabBar() &&
                 (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right ||
                  ke->key() == Qt::Key_Home || ke->key() == Qt::Key_End)) {
        if (dnaText().empty() || !basesExtracted())
          return true;
      }
    }
    if (target >= 0 && target != m_pages->currentIndex()) {
      requestPage(static_cast<Page>(target));
      return true;
    }
  } else if (event->type() == QEvent::Resize && m_panels[0] &&
             watched == m_panels[0]->parentWidget()) {
    placeStatusPanels();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFmStrandly::pageArrived(int index) {
  if (index < 0)
    return;
  const Page page = static_cast<Page>(index);
  // The tool windows first: the read-out stops before anything else on the new page.
  emit pageShown(page);
  setStatus(1, {});
  BusyCursor busy;
  setStatus(0, page == DNA ? compositionText() : QString());
  updateCommandStates();
  showPosition(page);
}

void TFmStrandly::showPosition(Page page) {
  const SequenceEdit* box = m_boxes[page];
  setStatus(1, QString::fromStdString(settings::PositionText(
                   box->selectionStart(), box->selectionLength(), box->length())));
}

void TFmStrandly::boxSelectionChanged(Page page) {
  if (page != activePage())
    return;
  if (page == DNA)
    updateEditCommands();
  showPosition(page);
  emit shownSelectionChanged(page);
}

void TFmStrandly::SBResetClick() {
  // Unsaved work is asked about instead of the plain confirmation.
  if (m_document.isModified() && !dnaText().empty()) {
    if (!maybeSave())
      return;
  } else if (!MessageBox::confirm(this, "Do you really want to reset?")) {
    return;
  }
  // Emptying the DNA box runs the empty-document handling; run it anyway for a box that
  // was empty already, so the window ends in the same state either way.
  if (m_boxes[DNA]->length() != 0)
    m_boxes[DNA]->clear();
  emptyDocumentState();
  m_hooks->closeSelector();
}

}  // namespace strandly::mainwindow
