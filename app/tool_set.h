#pragma once

#include <memory>

#include "app/main_window_context.h"
#include "mainwindow/ui/tool_hooks.h"

namespace strandly::search {
class TFm_Search;
class TFm_Selector;
}  // namespace strandly::search
namespace strandly::primer {
class TFmTm;
class TFmPrimer;
class TFmPrimerCheck;
}  // namespace strandly::primer

namespace strandly::similarity {
class TFmBlastn;
}  // namespace strandly::similarity
namespace strandly::frames {
class TFmSixFrames;
}  // namespace strandly::frames
namespace strandly::restriction {
class RestrictionMapView;
class PlasmidTools;
}  // namespace strandly::restriction
namespace strandly::readout {
class SoundOutput;
class TFmRead;
}  // namespace strandly::readout

namespace strandly::mainwindow {
class TFmStrandly;
}  // namespace strandly::mainwindow

namespace strandly::app {

// The tool windows, created once after the main window in the program's fixed order, and
// the main window's couplings with them.
class ToolSet : public mainwindow::ToolWindowHooks {
 public:
  // `sound` plays the read-out's letters; null: the system's sound output.
  explicit ToolSet(mainwindow::TFmStrandly& main, readout::SoundOutput* sound = nullptr);
  ~ToolSet() override;

  search::TFm_Search& searchWindow() { return *m_search; }
  search::TFm_Selector& selectorWindow() { return *m_selector; }
  primer::TFmTm& tmDialog() { return *m_tm; }
  primer::TFmPrimer& primerWindow() { return *m_primer; }
  primer::TFmPrimerCheck& primerCheckWindow() { return *m_primerCheck; }
  similarity::TFmBlastn& similarityWindow() { return *m_blastn; }
  restriction::RestrictionMapView& restrictionMap() { return *m_map; }
  readout::TFmRead& readWindow() { return *m_read; }
  frames::TFmSixFrames& sixFramesWindow() { return *m_sixFrames; }
  restriction::PlasmidTools& plasmidTools() { return *m_plasmid; }
  // What the tool windows see of the main window.
  widgets::ToolContext& context() { return *m_context; }

  void closeSearch() override;
  void resetSelector() override;
  void closeSelector() override;
  void storeWindowPlaces() override;
  void closePrimerSearch() override;
  void clearPrimerResults() override;
  void closeSimilarity() override;
  void resetSimilarity() override;
  void clearRestrictionMap() override;
  void copyRestrictionMap() override;
  QImage restrictionMapImage() const override;
  bool readOutRunning() const override;

 private:
  void addSixFramesCommand();
  // The tool windows follow the main window through the context's signals.
  void followMainWindow();
  // Every tool window box takes the display font.
  void applyDisplayFont();

  mainwindow::TFmStrandly& m_main;
  std::unique_ptr<MainWindowContext> m_context;
  restriction::RestrictionMapView* m_map = nullptr;  // owned by the main window's page
  std::unique_ptr<readout::SoundOutput> m_ownSound;
  std::unique_ptr<readout::TFmRead> m_read;
  std::unique_ptr<search::TFm_Search> m_search;
  std::unique_ptr<search::TFm_Selector> m_selector;
  // The Tm options come first: both primer windows share them.
  std::unique_ptr<primer::TFmTm> m_tm;
  std::unique_ptr<primer::TFmPrimer> m_primer;
  std::unique_ptr<primer::TFmPrimerCheck> m_primerCheck;
  std::unique_ptr<similarity::TFmBlastn> m_blastn;
  std::unique_ptr<frames::TFmSixFrames> m_sixFrames;
  std::unique_ptr<restriction::PlasmidTools> m_plasmid;
};

}  // namespace strandly::app
