#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/drawing.h"

namespace strandly::restriction {

// A size standard run beside the digests.
struct Ladder {
  std::string Name;
  std::vector<std::int64_t> Sizes;  // bp, largest first
};

// The 1 kb ladder, the 100 bp ladder and lambda DNA cut with HindIII.
std::span<const Ladder> StandardLadders();

// A ladder the user types: sizes in bp separated by commas or blanks, "kb" after a number
// for kilobases ("10 kb, 8, 500 bp" is not allowed: a unit is for its own number only).
// Nothing when a size is not a positive number below 10^9 or fewer than two are given.
std::optional<Ladder> ParseLadder(std::string_view text, std::string name = "Custom");

// How far a band runs, as a share (0 at the well, 1 at the end of the run) of the run: a
// model of migration in agarose at `agarosePercent`, used for the ladder's own bands.
double ModelMigration(double sizeBp, double agarosePercent);

enum class GelFit {
  LogLinear,   // log(size) against distance, straight between neighbouring ladder bands
  Reciprocal,  // Southern (1979): (L - L0)(m - m0) = c, fitted to all ladder bands
};

// A size-against-distance curve fitted to a ladder's bands.
class LadderFit {
 public:
  // `sizes` and `distances` pair up; at least two bands of different size.
  static std::optional<LadderFit> Fit(std::span<const double> sizes,
                                      std::span<const double> distances, GelFit kind);
  double sizeAt(double distance) const;
  double distanceOf(double size) const;
  GelFit kind() const { return m_kind; }

 private:
  GelFit m_kind = GelFit::LogLinear;
  std::vector<std::pair<double, double>> m_points;  // (distance, log10 size), by distance
  double m_m0 = 0, m_c = 0, m_l0 = 0;
};

struct GelBand {
  double Distance = 0;              // share of the run
  double Mass = 0;                  // relative amount of DNA (bp of all its molecules)
  double Brightness = 0;            // 0..1
  std::vector<std::int64_t> Sizes;  // the fragments in this band (several: unresolved)
};

struct GelLane {
  std::string Label;
  bool IsLadder = false;
  std::vector<GelBand> Bands;        // top to bottom
  std::vector<std::int64_t> OffGel;  // fragments that ran off the end or are under 20 bp
};

struct GelSettings {
  double AgarosePercent = 1.0;
  GelFit Fit = GelFit::Reciprocal;
  double Resolution = 0.012;  // bands nearer than this share of the run are seen as one
};

// The ladder lane, its bands where the model runs them.
GelLane LadderLane(const Ladder& ladder, const GelSettings& settings);
// A digest's lane: each fragment where the ladder's fit puts its size; equimolar, so a
// band's mass is its length (times the fragments in it).
GelLane DigestLane(std::string label, std::span<const std::int64_t> fragmentSizes,
                   const Ladder& ladder, const GelSettings& settings);

// The gel as a picture: wells, lanes side by side with their names on top, the ladder's
// sizes to its left, bands as bright bars on a dark gel. Every text is 11 px. A name too
// long for its lane is broken into lines (after a '/' between enzymes, or at a space), never
// cut; the picture grows wider when one enzyme's name is wider than a lane, and taller for
// the lines.
Drawing DrawGel(std::span<const GelLane> lanes, double width, double height,
                const PicturePalette& palette, const std::string& fontFamily = "monospace");

}  // namespace strandly::restriction
