#pragma once

#include <QFont>
#include <QKeyEvent>
#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "core/progress.h"
#include "document/sequence_document.h"
#include "document/text_file.h"
#include "mainwindow/ui/tool_hooks.h"
#include "settings/settings.h"
#include "widgets/job_bar.h"
#include "widgets/replaced_file.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTabWidget;
class QToolBar;
class QPrinter;

namespace strandly::widgets {
class PrintJob;
class SequenceEdit;
}  // namespace strandly::widgets

namespace strandly::settings {
class SettingsStore;
}  // namespace strandly::settings

namespace strandly::mainwindow {

class DocumentSignals;
class TOptionDlg;
class TFmAmbi;
class TFmCodon;
class TAboutBox;

// The main window: the one sequence document (the DNA page) and the pages derived from it.
class TFmStrandly : public QMainWindow {
  Q_OBJECT

 public:
  using Page = document::Page;
  using enum document::Page;

  // `store` may be null (tests): then closing saves nothing.
  TFmStrandly(settings::AppSettings& settings, settings::SettingsStore* store,
              QWidget* parent = nullptr);
  ~TFmStrandly() override;

  // The tool windows' side of the couplings; the main window never owns it.
  void setToolHooks(ToolWindowHooks* hooks);

  // --- What the tool windows read and set.
  const std::string& dnaText() const;
  widgets::SequenceEdit* pageBox(Page page) const { return m_boxes[page]; }
  widgets::SequenceEdit* activeBox() const;
  Page activePage() const;
  const QFont& displayFont() const { return m_displayFont; }
  ProgressSink progressSink() const;
  int progressValue() const;
  QProgressBar* progressBar() const { return m_progress; }
  settings::AppSettings& settings() { return m_settings; }
  // The settings store, or null when the window runs without one (tests).
  settings::SettingsStore* settingsStore() const { return m_store; }
  QLabel* statusPanel(int index) const { return m_panels[static_cast<std::size_t>(index)]; }

  // The document shown, and its changes as a signal.
  const document::SequenceDocument& document() const { return m_document; }
  // The user's choice of topology (Tools > Circular and the tool windows' Circular boxes).
  void setTopology(Topology topology);
  DocumentSignals* documentSignals() const { return m_documentSignals; }
  bool basesExtracted() const { return m_document.basesExtracted(); }
  bool translated() const { return m_document.translated(); }
  bool restrictionMapped() const { return m_document.restrictionMapped(); }
  bool complemented() const { return m_document.complemented(); }
  bool reversed() const { return m_document.reversed(); }
  void setRestrictionMapped(bool mapped);
  bool fontChanging() const { return m_fontChanging; }
  QString compositionText() const { return QString::fromStdString(m_document.compositionText()); }

  // Puts `content` in place of the page's box: the restriction map page, which lays the box
  // out under its picture.
  void hostPage(Page page, QWidget* content);
  // The progress bar, its Cancel button (and Esc) and the runner of the long commands.
  widgets::JobBar& jobs() const { return *m_jobs; }

  // From this many bytes of DNA text on (about 0.2 s of work), extraction, complement and
  // reverse run as jobs; translation (three texts to make) from half as many.
  static constexpr std::size_t kBackgroundFrom = 32u << 20;
  // Printing a page (to a printer or a PDF file) runs as a job from this many characters on.
  static constexpr std::size_t kPrintBackgroundFrom = 256u << 10;

  // --- Commands, as the menus and buttons run them (public for tests and tool windows).
  void SBBASEClick();
  void SBbaseLClick();
  void SBCompClick();
  void SBReverseClick();
  void SBTranslationClick();
  void SBResetClick();
  // The first steps of the restriction map command: its page shown, the commands that do
  // not apply there disabled, and the page marked as built.
  void beginRestrictionMap();
  void MnuOpenClick();
  void mnuSaveClick();
  void mnuSaveAsClick();
  void PrintSetup1Click();
  void Print1Click();
  void Font1Click();
  void MnuFormatClick();
  void Help1Click();
  void MnuAmbiClick();
  void MnuCodonClick();
  void AboutA1Click();
  void Copy1Click();
  void Cut1Click();
  void Paste1Click();
  void SelectAll1Click();
  // Undo and redo of the DNA page's edits, with what they did to the record's features.
  void undoEdit();
  void redoEdit();
  // The DNA page's selected letters reverse-complemented where they stand.
  void reverseComplementSelection();
  // On a circular sequence: the letter at the caret becomes the first.
  void setOriginHere();

  // Loads a file into the DNA page as Open does after its dialog. False when it could not
  // be read (the user has been told why; the document is unchanged).
  bool openFile(const QString& path);
  // Writes the DNA text to `path` as plain text (no questions). False with a message
  // giving the system's reason when it failed; the file then is as it was.
  bool writeFile(const QString& path);
  // Save and Save As; true when the document was written.
  bool save();
  bool saveAs();
  // Before the document is replaced or the program ends: "Save the changes to NAME?" when
  // something is unsaved. True when the caller may go on.
  bool maybeSave();
  // Applies a display font to every box as the Font command does after its dialog.
  void applyFont(const QFont& font);
  // The re-layout after the Options dialog, given the counts from before it opened.
  void relayout(int oldCodons, int oldDna, int oldAa);
  // Switches pages as a click on a tab does: refused unless the text is extracted.
  bool requestPage(Page page);

  // A menu or tool-bar command by its name (for example "Find1"), for the tool windows.
  QAction* command(const char* objectName) const;

  // Tests: how Help opens the user guide (the system's browser otherwise).
  void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }
  // Every command's enabled state from the document and the page shown.
  void updateCommandStates();

 signals:
  // The DNA text changed (after the main window's own change handling).
  void dnaTextChanged();
  // Another page is shown: the first step on arriving there.
  void pageShown(Page page);
  // The selection or caret of the shown page's box changed (after the status line shows it).
  void shownSelectionChanged(Page page);
  // A key typed into the DNA page, before the page takes it.
  void dnaKeyPressed(QKeyEvent* event);
  // The display font was given to the page boxes; the font change is still under way
  // (fontChanging() is true).
  void displayFontApplied();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void createPages();
  void createActions();
  void createMenus();
  void createToolBar();
  void createStatusBar();
  void placeStatusPanels();
  void applyInitialBounds();

  void REDNAChange();
  void resetDerivedState();
  void emptyDocumentState();
  void pageArrived(int index);
  void boxSelectionChanged(Page page);
  void showPosition(Page page);
  void setStatus(int panel, const QString& text);
  void extract(bool upper);
  void fillPage(Page page, std::string&& text);
  void fillStrandPage(Page page, std::string (*make)(std::string_view, const ProgressSink&));
  // Prints a page's text as a job: to the system's printer or the PDF file startPrinter set.
  void printPage(Page page);
  // Runs a main-window job; `layouts` names the layout options its text depends on (the
  // LayoutOption flags), so that changing one of them cancels it.
  void runJob(unsigned layouts, bool inBackground, widgets::JobBar::Work work,
              widgets::JobBar::Apply apply, std::function<void(const QString&)> failed = {});
  bool isJobCommand(const QAction* action) const;
  void closeToolWindowsOnChange();
  void updateCaption();
  // The enabled state of the commands that follow the DNA page's selection and history.
  void updateEditCommands();
  // The DNA page's edits as the document's features follow them.
  void followDnaEdits();
  bool writeDocument(const QString& path, records::RecordFormat format);
  // `formatChosen`: Save As chose the format, which Save then keeps writing.
  bool saveTo(const QString& path, records::RecordFormat format, bool formatChosen);
  bool startPrinter(QPrinter& printer, const QString& title);
  // Puts the PDF printed in place of a printer over its target, or drops it.
  void finishPdf(bool printed);
  QMenu* makePopupMenu();

  settings::AppSettings& m_settings;
  settings::SettingsStore* m_store;
  ToolWindowHooks m_noHooks;
  ToolWindowHooks* m_hooks = &m_noHooks;

  QTabWidget* m_pages = nullptr;
  std::array<widgets::SequenceEdit*, PageCount> m_boxes{};
  std::array<QLabel*, 4> m_panels{};
  QProgressBar* m_progress = nullptr;
  QWidget* m_cancelJob = nullptr;
  widgets::JobBar* m_jobs = nullptr;
  QAction* m_cancelJobAction = nullptr;
  std::unique_ptr<widgets::PrintJob> m_printJob;
  // The layout options the running job's text depends on.
  enum LayoutOption : unsigned { CodonsPerLine = 1, DnaPerLine = 2, AaPerLine = 4 };
  unsigned m_jobLayouts = 0;
  QToolBar* m_toolBar = nullptr;

  // Actions named as the program's commands.
  QAction *MnuOpen = nullptr, *mnuSave = nullptr, *mnuSaveAs = nullptr, *PrintSetup1 = nullptr,
          *Print1 = nullptr, *mnuExit = nullptr;
  QAction *Font1 = nullptr, *Copy1 = nullptr, *Cut1 = nullptr, *Paste1 = nullptr,
          *SelectAll1 = nullptr, *Selecter1 = nullptr, *MnuWordWrap = nullptr;
  QAction *Find1 = nullptr, *FindNext1 = nullptr, *PrimerSearch1 = nullptr,
          *PrimerEvaluation1 = nullptr, *LocalBlast1 = nullptr;
  QAction *MnuFormat = nullptr, *Tm1 = nullptr;
  QAction *Help1 = nullptr, *MnuAmbi = nullptr, *MnuCodon = nullptr, *AboutA1 = nullptr;
  QAction *Copy2 = nullptr, *Cut2 = nullptr, *Paste2 = nullptr, *SelectAll2 = nullptr,
          *Selector1 = nullptr;
  QAction *m_undoCommand = nullptr, *m_redoCommand = nullptr, *m_reverseComplementCommand = nullptr,
          *m_setOriginCommand = nullptr;
  QAction *SBReset = nullptr, *SBBASE = nullptr, *SBbaseL = nullptr, *SBComp = nullptr,
          *SBReverse = nullptr, *SBTranslation = nullptr, *SBReMap = nullptr, *SBRead = nullptr;

  TOptionDlg* m_optionDlg = nullptr;
  TFmAmbi* m_ambi = nullptr;
  TFmCodon* m_codon = nullptr;
  TAboutBox* m_about = nullptr;
  std::unique_ptr<QPrinter> m_printer;

  QFont m_displayFont;
  widgets::ReplacedFile m_pdfFile;
  std::function<bool(const QUrl&)> m_openUrl;

  document::SequenceDocument m_document;
  DocumentSignals* m_documentSignals = nullptr;
  bool m_loading = false;  // a file is being read into the DNA box
  bool m_fontChanging = false;
  bool m_firstShow = true;
  bool m_closing = false;
};

}  // namespace strandly::mainwindow
