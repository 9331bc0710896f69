#pragma once

#include <QSize>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/record.h"
#include "restriction/circular_scan.h"
#include "restriction/digest.h"
#include "restriction/enzyme_file.h"
#include "restriction/gel.h"
#include "restriction/plasmid_map.h"
#include "widgets/tool_window.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace strandly::widgets {
class JobBar;
}  // namespace strandly::widgets

namespace strandly::restriction {

class DrawingView;

// The plasmid map (features, unique cutters, a feature list) and the virtual digest with its
// gel, as two tabs of one tool window. Both show the document as it is: its extracted
// bases, its name, its topology and, while they hold, its features. Every change of the
// document reaches a shown window at once; a hidden one reads the document when it is
// shown again. Text typed or opened but not extracted is not mapped: the window says so
// and keeps its lanes' enzymes for the extracted sequence. A big record's features are read
// and its map laid out as a job (with progress and Cancel); its result is shown only if the
// document did not change meanwhile.
class PlasmidMapWindow : public widgets::ToolWindow {
  Q_OBJECT

 public:
  explicit PlasmidMapWindow(widgets::ToolContext& context, QWidget* parent = nullptr);

  // Reads the document again and redraws both tabs.
  void refresh();

  // The digest tab: a lane for these enzyme names; false when none of them is known.
  bool addLane(const std::vector<std::string>& names);
  void clearLanes();
  void setLadderIndex(int index);

  const Drawing& mapDrawing() const { return m_map; }
  const Drawing& gelDrawing() const { return m_gel; }
  int laneCount() const { return static_cast<int>(m_lanes.size()); }
  // True while the map is being made on the worker.
  bool mapping() const;
  // The map's job: for tests, which move small records onto the worker or delay it.
  widgets::JobBar& mapJob() const { return *m_mapJob; }

  // Export of the map or the gel (the tab shown) by suffix; false with a message.
  bool exportPicture(const QString& path, bool gel);
  void copyPicture(bool gel);
  void print(bool gel);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMapTab(QWidget* tab);
  void buildDigestTab(QWidget* tab);
  void loadEnzymes();
  void documentChanged(unsigned changes);
  // Selects 1-based bases start..end in the DNA page (start > end: through the origin);
  // `raise` brings the document to the front, as a click does (a list browsed with the
  // arrow keys keeps the window in front).
  void selectInDna(std::int64_t start, std::int64_t end, bool raise = true);
  std::string mapName() const;
  // The document's features placed in its extracted bases, copied for the map's job (which
  // must not read the document while it may change).
  std::shared_ptr<const records::Record> placedFeatures() const;
  // Lays out the map again; `reread` reads the features and the cutters too. Big records
  // are mapped on the worker; a map asked for while one is made replaces it.
  void startMap(bool reread);
  struct MadeMap;
  void showMadeMap(MadeMap& made, bool reread);
  void mapCancelled();
  void fillFeatureList();
  void redrawMap();
  void redrawGel();
  void filterEnzymes(const QString& text);
  // The enzymes for a lane: the selected ones the filter shows.
  std::vector<std::string> chosenEnzymes() const;
  // Enter in the filter: a lane for the current enzyme if the filter shows it, else for
  // the first one it shows.
  void addFilteredLane();
  // Down in the filter: into the list, on the first enzyme the filter shows.
  void enterEnzymeList();
  void showLaneFragments(int lane);
  void featureChosen(bool raise);
  // The enzymes the map shows (the twice-cutting ones with their box, those named in the
  // Enzymes box only), and their cuts as rows of the cutter list.
  std::vector<MapEnzyme> shownEnzymes() const;
  void fillCutterList(const std::vector<MapEnzyme>& enzymes);
  void cutterChosen(bool raise);
  PicturePalette screenPalette() const;
  PlasmidMapOptions mapOptions(const PicturePalette& palette) const;
  Drawing drawMap(const PicturePalette& palette) const;
  Drawing drawGel(const PicturePalette& palette) const;
  GelSettings gelSettings() const;
  Ladder currentLadder() const;
  QString askFileName(const QString& title, const QString& suggested);

  std::vector<EnzymeEntry> m_entries;
  QString m_enzymeError;
  // What the window shows, read from the document at the last refresh: its extracted bases
  // (empty before extraction) and their topology.
  std::string m_text;
  Topology m_shape = Topology::Linear;
  // Set by a change of the document while the window is hidden: it reads it when shown.
  bool m_stale = true;
  std::shared_ptr<const std::vector<MapFeature>> m_features;
  std::vector<MapEnzyme> m_cutters;  // cutting once or twice
  // Whether m_features and m_cutters are those of m_text (not while its map is made).
  bool m_featuresRead = false;
  // Counts the changes of the document: a map made before the last one is not shown.
  unsigned m_generation = 0;
  // A map asked for while another was made: it starts once that one has ended.
  enum class Pending { None, Redraw, Reread };
  Pending m_pending = Pending::None;
  bool m_mapRereads = false;  // the running job reads the features
  Drawing m_map;
  Drawing m_gel;
  // The pictures are laid out at their views' sizes, so that their text keeps its size on
  // the screen; a view that changes size has its picture laid out again once it settles.
  QSize m_mapSize;
  QSize m_gelSize;
  QTimer* m_relayout = nullptr;

  struct Lane {
    std::vector<std::string> Enzymes;
    std::string Label;
    std::vector<Fragment> Fragments;  // of m_text; none while there is no sequence
    std::string Refused;              // why the lane has no fragments (too many cuts)
  };
  QString laneText(const Lane& lane) const;
  std::vector<Lane> m_lanes;

  QTabWidget* m_tabs = nullptr;
  DrawingView* m_mapView = nullptr;
  QTreeWidget* m_featureList = nullptr;
  QTreeWidget* m_cutterList = nullptr;
  QCheckBox* m_doubleCutters = nullptr;
  QLineEdit* m_mapEnzymes = nullptr;
  QLabel* m_mapStatus = nullptr;
  QProgressBar* m_mapProgress = nullptr;
  QPushButton* m_cancelMap = nullptr;
  QShortcut* m_escape = nullptr;
  widgets::JobBar* m_mapJob = nullptr;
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
};

}  // namespace strandly::restriction
