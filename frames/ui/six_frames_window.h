#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frames/orf_finder.h"
#include "widgets/tool_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace strandly::frames {

class SixFrameView;
class OrfMap;
class OrfListModel;

// "Six frames": the translations of all six reading frames of the DNA page's sequence in a
// chosen genetic code, and its open reading frames as a list and a six-lane map. Picking a
// residue or an ORF selects its bases in the DNA page.
//
// While shown, the window follows the document: an edit, an extraction or another file
// rebuilds the frames and the ORFs once the main window has finished with the change, and
// the Circular box is the document's topology (a toggle here sets it for every window).
// A hidden window rebuilds when it is shown again.
class TFmSixFrames : public widgets::ToolWindow {
  Q_OBJECT

 public:
  explicit TFmSixFrames(widgets::ToolContext& context, QWidget* parent = nullptr);
  ~TFmSixFrames() override;

  // The frames take the display font when it is fixed-pitch, else the system's fixed font.
  void applyDisplayFont() override;

  // --- For tests and the menu.
  void showOrfTab();
  const std::vector<Orf>& orfs() const { return m_orfs; }
  void selectOrf(int index);
  // Writes the ORFs' proteins as FASTA to `path` (no dialog); false with a message.
  bool exportProteins(const QString& path);
  void BtnExportClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void documentChanged(unsigned changes);
  void refresh();
  void showTopology();
  void findOrfs();
  void codeChanged();
  void selectInDna(std::int64_t from, std::int64_t length);
  void applyZoom();
  OrfOptions orfOptions() const;

  QComboBox* CBCode = nullptr;
  QLabel* LblNote = nullptr;
  QTabWidget* PCFrames = nullptr;
  SixFrameView* m_view = nullptr;
  QSpinBox* SEMinLength = nullptr;
  QComboBox* CBStart = nullptr;
  QCheckBox* CBNested = nullptr;
  QCheckBox* CBCircular = nullptr;
  QPushButton* BtnExport = nullptr;
  QLabel* LblOrfCount = nullptr;
  QTableView* m_list = nullptr;
  OrfMap* m_map = nullptr;
  QScrollArea* m_mapScroll = nullptr;
  QSpinBox* SEZoom = nullptr;
  std::unique_ptr<OrfListModel> m_model;

  std::string m_dna;  // the DNA page's text when the views were built
  std::vector<Orf> m_orfs;
  // The views no longer show the document (rebuilt when shown, or once the main window
  // has finished with the change).
  bool m_stale = true;
  bool m_orfsStale = true;
};

}  // namespace strandly::frames
