#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"
#include "restriction/circular_scan.h"
#include "restriction/digest.h"
#include "restriction/enzyme_file.h"
#include "restriction/gel.h"
#include "restriction/plasmid_map.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;

namespace strandly::restriction {

class DrawingView;

// What the map window needs of the document, and how it selects in the DNA page.
struct PlasmidMapContext {
  std::function<std::string_view()> text;             // the DNA page's text
  std::function<std::string()> name;                  // for the middle of the map
  std::function<const records::Record*()> record;     // features; null when there are none
  std::function<Topology()> shape;                       // the document's topology
  // Selects 1-based bases start..end in the DNA page (start > end: through the origin).
  std::function<void(std::int64_t start, std::int64_t end)> select;
  std::string enzymeFile;                             // redata.dat
};

// The plasmid map (features, unique cutters, a feature list) and the virtual digest with its
// gel, as two tabs of one tool window.
class PlasmidMapWindow : public QWidget {
  Q_OBJECT

 public:
  explicit PlasmidMapWindow(PlasmidMapContext context, QWidget* parent = nullptr);

  // Reads the document again and redraws both tabs.
  void refresh();
  void showOrRaise();

  // The digest tab: a lane for these enzyme names; false when none of them is known.
  bool addLane(const std::vector<std::string>& names);
  void clearLanes();
  void setLadderIndex(int index);

  const Drawing& mapDrawing() const { return m_map; }
  const Drawing& gelDrawing() const { return m_gel; }
  int laneCount() const { return static_cast<int>(m_lanes.size()); }

  // Export of the map or the gel (the tab shown) by suffix; false with a message.
  bool exportPicture(const QString& path, bool gel);
  void copyPicture(bool gel);
  void print(bool gel);
  // Tests and scripts: the next file dialog is skipped for this name.
  void setNextFileName(const QString& path) { m_nextFileName = path; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildMapTab(QWidget* tab);
  void buildDigestTab(QWidget* tab);
  void loadEnzymes();
  void redrawMap();
  void redrawGel();
  void filterEnzymes(const QString& text);
  void showLaneFragments(int lane);
  void featureChosen();
  PicturePalette screenPalette() const;
  Drawing drawMap(const PicturePalette& palette) const;
  Drawing drawGel(const PicturePalette& palette) const;
  GelSettings gelSettings() const;
  Ladder currentLadder() const;
  QString askFileName(const QString& title, const QString& suggested);

  PlasmidMapContext m_context;
  std::vector<EnzymeEntry> m_entries;
  QString m_enzymeError;
  std::string m_text;
  Topology m_shape = Topology::Linear;
  std::vector<MapFeature> m_features;
  std::vector<MapEnzyme> m_cutters;  // cutting once or twice
  Drawing m_map;
  Drawing m_gel;

  struct Lane {
    std::vector<std::string> Enzymes;
    std::string Label;
    std::vector<Fragment> Fragments;
  };
  std::vector<Lane> m_lanes;

  QTabWidget* m_tabs = nullptr;
  DrawingView* m_mapView = nullptr;
  QTreeWidget* m_featureList = nullptr;
  QCheckBox* m_doubleCutters = nullptr;
  QLineEdit* m_mapEnzymes = nullptr;
  QLabel* m_mapStatus = nullptr;
  QLineEdit* m_enzymeFilter = nullptr;
  QListWidget* m_enzymeList = nullptr;
  QListWidget* m_laneList = nullptr;
  QComboBox* m_ladder = nullptr;
  QLineEdit* m_customLadder = nullptr;
  QDoubleSpinBox* m_agarose = nullptr;
  QComboBox* m_fit = nullptr;
  QTreeWidget* m_fragmentList = nullptr;
  DrawingView* m_gelView = nullptr;
  QLabel* m_gelStatus = nullptr;
  QString m_nextFileName;
};

}  // namespace strandly::restriction
