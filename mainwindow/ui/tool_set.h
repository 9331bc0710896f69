#pragma once

#include <memory>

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

namespace strandly::mainwindow {

class TFmStrandly;

// The tool windows, created once after the main window in the program's fixed order, and
// the main window's couplings with them.
class ToolSet : public ToolWindowHooks {
public:
  explicit ToolSet(TFmStrandly& main);
  ~ToolSet() override;

  search::TFm_Search& searchWindow() { return *m_search; }
  search::TFm_Selector& selectorWindow() { return *m_selector; }
  primer::TFmTm& tmDialog() { return *m_tm; }
  primer::TFmPrimer& primerWindow() { return *m_primer; }
  primer::TFmPrimerCheck& primerCheckWindow() { return *m_primerCheck; }
  similarity::TFmBlastn& similarityWindow() { return *m_blastn; }

  void setSearchAmbiguousEnabled(bool enabled) override;
  void selectionMovedFromTop() override;
  void closeSearch() override;
  void resetSelector() override;
  void closeSelector() override;
  void applyDisplayFont() override;
  void setPrimerFindEnabledOnDnaPage(bool onDnaPage) override;
  void closePrimerSearch() override;
  void clearPrimerResults() override;
  void closeSimilarity() override;
  void resetSimilarity() override;

private:
  TFmStrandly& m_main;
  std::unique_ptr<search::TFm_Search> m_search;
  std::unique_ptr<search::TFm_Selector> m_selector;
  // The Tm options come first: both primer windows share them.
  std::unique_ptr<primer::TFmTm> m_tm;
  std::unique_ptr<primer::TFmPrimer> m_primer;
  std::unique_ptr<primer::TFmPrimerCheck> m_primerCheck;
  std::unique_ptr<similarity::TFmBlastn> m_blastn;
};

}  // namespace strandly::mainwindow
