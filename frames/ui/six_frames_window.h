#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frames/orf_finder.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace strandly::widgets {
class ToolContext;
}  // namespace strandly::widgets

namespace strandly::frames {

class SixFrameView;
class OrfMap;
class OrfListModel;

// "Six frames": the translations of all six reading frames of the DNA page's sequence in a
// chosen genetic code, and its open reading frames as a list and a six-lane map. Picking a
// residue or an ORF selects its bases in the DNA page.
class TFmSixFrames : public QWidget {
  Q_OBJECT

 public:
  explicit TFmSixFrames(widgets::ToolContext& context, QWidget* parent = nullptr);
  ~TFmSixFrames() override;

  void showOrRaise();
  void applyDisplayFont();
  // The main window's text changed: the views are rebuilt when next shown.
  void dnaChanged();

  // --- For tests and the menu.
  void showOrfTab();
  const std::vector<Orf>& orfs() const { return m_orfs; }
  void selectOrf(int index);
  // Writes the ORFs' proteins as FASTA to `path` (no dialog); false with a message.
  bool exportProteins(const QString& path);
  // Tests: the export's file dialog is skipped when a name is given here.
  void setNextFileName(const QString& path) { m_nextFileName = path; }
  void BtnExportClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void findOrfs();
  void codeChanged();
  void selectInDna(std::int64_t from, std::int64_t length);
  void applyZoom();
  OrfOptions orfOptions() const;

  widgets::ToolContext& m_context;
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
  bool m_stale = true;
  bool m_orfsStale = true;
  bool m_placed = false;
  QString m_nextFileName;
};

}  // namespace strandly::frames
