#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "records/record.h"
#include "restriction/circular_scan.h"
#include "restriction/drawing.h"
#include "restriction/enzyme_file.h"

namespace strandly::restriction {

// A feature as the map draws it: one span on one strand, 1-based inclusive, Start > End for
// a feature that runs through the origin of a circle.
struct MapFeature {
  std::string Name;  // /label, else /gene, else /product, else the feature key
  std::string Type;  // the feature key
  std::int64_t Start = 1;
  std::int64_t End = 1;
  int Strand = 1;  // 1 forward, -1 reverse, 0 none
  // The location as people read it: "complement(join(9,791..13,653,1..955))", "5,933^5,934".
  std::string LocationText;
  bool HasColour = false;
  Colour Own;             // the feature's own colour qualifier, when it has one
  std::size_t Index = 0;  // in the record's feature list
};

// A feature's name as it is shown anywhere: a qualifier value may be megabytes long, so a
// name of more than kMaxFeatureNameBytes bytes is cut there (at a character's start) and
// ends with "…".
inline constexpr std::size_t kMaxFeatureNameBytes = 100;
std::string BoundedFeatureName(std::string name);

// The features of a record worth a place on the map: every feature but the source; a gene
// whose span a CDS repeats is left to the CDS (which takes the gene's name when it has
// none); remote locations are skipped (their indices go to `unplaced` when given).
std::vector<MapFeature> MapFeaturesOf(const records::Record& record,
                                      std::vector<std::size_t>* unplaced = nullptr);

// The colour of a feature type (colour-blind-safe; unknown types grey).
Colour FeatureTypeColour(std::string_view type);

// An enzyme drawn around the map: its cut positions (after base p).
struct MapEnzyme {
  std::string Name;
  std::vector<std::int64_t> Positions;
};

// The enzymes, by name (the entries of one name together), that cut between 1 and
// `maxCuts` times; `positions` holds one list per entry as the scan gives it.
std::vector<MapEnzyme> EnzymesCuttingAtMost(std::span<const EnzymeEntry> entries,
                                            std::span<const std::vector<std::int32_t>> positions,
                                            int maxCuts);

struct PlasmidMapOptions {
  double Width = 800;  // the picture grows beyond these when its labels need the room
  double Height = 700;
  double FontSize = 12;
  PicturePalette Palette;
  std::string FontFamily = "monospace";
  TextWidth Measure = FixedPitchWidth;
};

// Where one label went, the place it names and the line joining them; kept so that the
// layout can be checked (no two labels overlap, no line crosses another or runs through a
// label).
struct LabelBox {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  std::string Text;
  Point Anchor;               // on the ring (or the line) where the feature or cut is
  std::vector<Point> Leader;  // from Anchor to the label's edge: straight or with elbows
};

struct PlasmidMap {
  Drawing Picture;
  std::vector<LabelBox> Labels;
  Point Centre;             // circular: the ring's centre
  std::size_t LeftOut = 0;  // features and cut sites drawn without a label, for want of room
};

// The map: circular (a ring with a ruler, features as arrows outside the ring for the
// forward strand and inside it for the reverse strand) or linear (a line with a ruler,
// forward features above, reverse below), the name and length in the middle, enzyme cuts
// as ticks, and features and cut sites labelled.
// Circular: the labels stand in two columns beside the ring, in the order of their places
// down each side (right of the ring for the right half, left for the left half, and above
// or below the centre as their places are), none overlapping; each is joined to its place
// by a line that runs out from the ring and turns once towards the label, so that no two
// lines cross and none runs through a label. The ring is as large as the columns leave
// room for. Labels that do not fit go, the least important first (cut sites before
// features, sites of enzymes cutting twice before those cutting once, short features
// before long ones); the picture says how many went.
// Linear: each label starts beside its place, above the line for forward features and
// cuts, below it for reverse features, in rows so that its line runs straight up (or
// down) past the rows nearer the line; the picture grows taller for the rows.
// Of more than 300 features the 300 longest are labelled.
PlasmidMap LayoutPlasmidMap(const std::string& name, std::int64_t length, Topology shape,
                            std::span<const MapFeature> features,
                            std::span<const MapEnzyme> enzymes,
                            const PlasmidMapOptions& options = {});

}  // namespace strandly::restriction
