#include "restriction/gel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace strandly::restriction {

std::span<const Ladder> StandardLadders() {
  static const std::vector<Ladder> kLadders{
      {"1 kb ladder", {10000, 8000, 6000, 5000, 4000, 3000, 2000, 1500, 1000, 500}},
      {"100 bp ladder", {1517, 1200, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}},
      {"Lambda HindIII", {23130, 9416, 6557, 4361, 2322, 2027, 564, 125}},
  };
  return kLadders;
}

std::optional<Ladder> ParseLadder(std::string_view text, std::string name) {
  Ladder ladder{std::move(name), {}};
  std::size_t pos = 0;
  const auto isSeparator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == ';'; };
  while (pos < text.size()) {
    while (pos < text.size() && isSeparator(text[pos]))
      ++pos;
    if (pos >= text.size())
      break;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    if (ec != std::errc() || !(value > 0))
      return std::nullopt;
    pos = static_cast<std::size_t>(ptr - text.data());
    while (pos < text.size() && text[pos] == ' ')
      ++pos;
    const auto unit = [&](std::string_view u) {
      if (text.substr(pos, u.size()).size() == u.size() &&
          std::equal(u.begin(), u.end(), text.begin() + static_cast<std::ptrdiff_t>(pos),
                     [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); })) {
        pos += u.size();
        return true;
      }
      return false;
    };
    if (unit("kb"))
      value *= 1000;
    else
      unit("bp");
    if (pos < text.size() && !isSeparator(text[pos]))
      return std::nullopt;
    if (value >= 1e9 || std::round(value) < 1)
      return std::nullopt;
    ladder.Sizes.push_back(static_cast<std::int64_t>(std::round(value)));
  }
  std::sort(ladder.Sizes.rbegin(), ladder.Sizes.rend());
  ladder.Sizes.erase(std::unique(ladder.Sizes.begin(), ladder.Sizes.end()), ladder.Sizes.end());
  if (ladder.Sizes.size() < 2)
    return std::nullopt;
  return ladder;
}

double ModelMigration(double sizeBp, double agarosePercent) {
  // Mobility falls with the log of the size along an S-shaped curve: large fragments crowd
  // near the well, small ones near the end. A denser gel moves the steep middle, where it
  // resolves best, to smaller sizes: about 2.5 kb at 1%, 1 kb at 2%, 4 kb at 0.7%.
  const double percent = std::clamp(agarosePercent, 0.3, 4.0);
  const double middle = std::log10(2500.0) - 1.3 * std::log10(percent);
  const double x = std::log10(std::max(sizeBp, 1.0)) - middle;
  return 0.03 + 0.95 / (1.0 + std::exp(2.2 * x));
}

std::optional<LadderFit> LadderFit::Fit(std::span<const double> sizes,
                                        std::span<const double> distances, GelFit kind) {
  if (sizes.size() != distances.size())
    return std::nullopt;
  std::vector<std::pair<double, double>> points;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    if (sizes[k] > 0)
      points.push_back({distances[k], std::log10(sizes[k])});
  }
  std::sort(points.begin(), points.end());
  // Bands at one distance tell the fit nothing new; keep the first.
  points.erase(std::unique(points.begin(), points.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               points.end());
  if (points.size() < 2)
    return std::nullopt;
  LadderFit fit;
  fit.m_kind = kind;
  fit.m_points = points;
  if (kind == GelFit::LogLinear)
    return fit;

  // L = L0 + c / (m - m0). For a given m0 the rest is a straight line in x = 1 / (m - m0);
  // m0 (below the first band) is searched for the smallest relative error in L.
  const double first = points.front().first;
  const double span = points.back().first - first;
  if (span <= 0)
    return std::nullopt;
  const auto solve = [&](double m0, double& c, double& l0) {
    // Weighted least squares with weights 1/L^2: errors relative to the size.
    double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [m, logSize] : points) {
      const double size = std::pow(10.0, logSize);
      const double w = 1 / (size * size);
      const double x = 1 / (m - m0);
      sw += w;
      sx += w * x;
      sy += w * size;
      sxx += w * x * x;
      sxy += w * x * size;
    }
    const double det = sw * sxx - sx * sx;
    if (std::abs(det) < 1e-300)
      return 1e300;
    c = (sw * sxy - sx * sy) / det;
    l0 = (sy - c * sx) / sw;
    double error = 0;
    for (const auto& [m, logSize] : points) {
      const double size = std::pow(10.0, logSize);
      const double e = (l0 + c / (m - m0) - size) / size;
      error += e * e;
    }
    return error;
  };
  double lo = first - 20 * span, hi = first - 1e-6 * span;
  // The error is smooth but need not have one minimum: scan, then refine the best cell.
  double best = lo, bestError = 1e300, c = 0, l0 = 0;
  constexpr int kCells = 400;
  for (int k = 0; k <= kCells; ++k) {
    // Denser near the first band, where the curve changes fastest.
    const double t = static_cast<double>(k) / kCells;
    const double m0 = first - (first - lo) * t * t - 1e-6 * span;
    const double e = solve(m0, c, l0);
    if (e < bestError) {
      bestError = e;
      best = m0;
    }
  }
  lo = best - span * 0.05;
  hi = std::min(best + span * 0.05, first - 1e-6 * span);
  for (int k = 0; k < 100; ++k) {
    const double a = lo + (hi - lo) * 0.382, b = lo + (hi - lo) * 0.618;
    if (solve(a, c, l0) < solve(b, c, l0))
      hi = b;
    else
      lo = a;
  }
  fit.m_m0 = (lo + hi) / 2;
  solve(fit.m_m0, fit.m_c, fit.m_l0);
  if (!(fit.m_c > 0))  // not a falling curve: the ladder cannot be described this way
    return std::nullopt;
  return fit;
}

double LadderFit::sizeAt(double distance) const {
  if (m_kind == GelFit::Reciprocal)
    return m_l0 + m_c / (distance - m_m0);
  std::size_t k = 1;
  while (k + 1 < m_points.size() && m_points[k].first < distance)
    ++k;
  const auto& [m1, s1] = m_points[k - 1];
  const auto& [m2, s2] = m_points[k];
  return std::pow(10.0, s1 + (s2 - s1) * (distance - m1) / (m2 - m1));
}

double LadderFit::distanceOf(double size) const {
  if (m_kind == GelFit::Reciprocal) {
    // Past the curve's asymptote a fragment is smaller than any the fit describes.
    if (size <= m_l0)
      return 2.0;
    return m_m0 + m_c / (size - m_l0);
  }
  const double s = std::log10(std::max(size, 1.0));
  // Points go by distance, so sizes fall along them.
  std::size_t k = 1;
  while (k + 1 < m_points.size() && m_points[k].second > s)
    ++k;
  const auto& [m1, s1] = m_points[k - 1];
  const auto& [m2, s2] = m_points[k];
  return m1 + (m2 - m1) * (s - s1) / (s2 - s1);
}

namespace {

// Bands nearer than the resolution merge, their masses added.
void mergeBands(GelLane& lane, double resolution) {
  std::sort(lane.Bands.begin(), lane.Bands.end(),
            [](const GelBand& a, const GelBand& b) { return a.Distance < b.Distance; });
  std::vector<GelBand> merged;
  for (GelBand& band : lane.Bands) {
    if (!merged.empty() && band.Distance - merged.back().Distance < resolution) {
      GelBand& into = merged.back();
      const double total = into.Mass + band.Mass;
      into.Distance = (into.Distance * into.Mass + band.Distance * band.Mass) / total;
      into.Mass = total;
      into.Sizes.insert(into.Sizes.end(), band.Sizes.begin(), band.Sizes.end());
      continue;
    }
    merged.push_back(std::move(band));
  }
  double heaviest = 0;
  for (const GelBand& band : merged)
    heaviest = std::max(heaviest, band.Mass);
  for (GelBand& band : merged)
    band.Brightness = heaviest > 0 ? 0.3 + 0.7 * std::sqrt(band.Mass / heaviest) : 1;
  lane.Bands = std::move(merged);
}

}  // namespace

GelLane LadderLane(const Ladder& ladder, const GelSettings& settings) {
  GelLane lane;
  lane.Label = ladder.Name;
  lane.IsLadder = true;
  for (const std::int64_t size : ladder.Sizes) {
    const double d = ModelMigration(static_cast<double>(size), settings.AgarosePercent);
    lane.Bands.push_back({d, static_cast<double>(size), 0, {size}});
  }
  mergeBands(lane, settings.Resolution);
  return lane;
}

namespace {
constexpr std::int64_t kSmallestVisible = 20;
}  // namespace

GelLane DigestLane(std::string label, std::span<const std::int64_t> fragmentSizes,
                   const Ladder& ladder, const GelSettings& settings) {
  GelLane lane;
  lane.Label = std::move(label);
  std::vector<double> sizes, distances;
  for (const std::int64_t size : ladder.Sizes) {
    sizes.push_back(static_cast<double>(size));
    distances.push_back(ModelMigration(static_cast<double>(size), settings.AgarosePercent));
  }
  std::optional<LadderFit> fit = LadderFit::Fit(sizes, distances, settings.Fit);
  if (!fit)  // a ladder the reciprocal curve cannot describe still has its straight lines
    fit = LadderFit::Fit(sizes, distances, GelFit::LogLinear);
  for (const std::int64_t size : fragmentSizes) {
    const double d = fit ? fit->distanceOf(static_cast<double>(size))
                         : ModelMigration(static_cast<double>(size), settings.AgarosePercent);
    // Past the end of the run, or too little DNA for a stain to show (tens of bases).
    if (!(d >= 0.0 && d <= 1.0) || size < kSmallestVisible) {
      lane.OffGel.push_back(size);
      continue;
    }
    lane.Bands.push_back({d, static_cast<double>(size), 0, {size}});
  }
  mergeBands(lane, settings.Resolution);
  return lane;
}

namespace {

// A lane's name in lines no wider than `room`, broken after a '/' (between the enzymes of a
// digest) or at a space; a part wider than the room has a line of its own, whole.
std::vector<std::string> wrapLabel(const std::string& label, double room, double size) {
  struct Part {
    std::string Text;
    bool Spaced = false;  // a space stood before it
  };
  std::vector<Part> parts;
  bool spaced = false;
  for (const char c : label) {
    if (c == ' ') {
      spaced = !parts.empty();
      if (!parts.empty() && !parts.back().Text.empty())
        parts.push_back({"", true});
      continue;
    }
    if (parts.empty())
      parts.push_back({"", false});
    if (parts.back().Text.empty())
      parts.back().Spaced = spaced;
    parts.back().Text += c;
    spaced = false;
    if (c == '/')
      parts.push_back({"", false});
  }
  std::vector<std::string> lines;
  for (const Part& part : parts) {
    if (part.Text.empty())
      continue;
    const std::string joined =
        lines.empty() ? part.Text : lines.back() + (part.Spaced ? " " : "") + part.Text;
    if (!lines.empty() && FixedPitchWidth(joined, size) <= room)
      lines.back() = joined;
    else
      lines.push_back(part.Text);
  }
  if (lines.empty())
    lines.push_back("");
  return lines;
}

// The widest part a lane's name breaks into.
double widestPart(const std::string& label, double size) {
  double widest = 0;
  for (const std::string& line : wrapLabel(label, 0, size))
    widest = std::max(widest, FixedPitchWidth(line, size));
  return widest;
}

DrawItem gelText(std::string text, double x, double y, double size, TextAnchor anchor, Colour ink) {
  DrawItem item;
  item.Type = DrawItem::Kind::Text;
  item.Points = {{x, y}};
  item.Text = std::move(text);
  item.FontSize = size;
  item.Anchor = anchor;
  item.Fill = ink;
  return item;
}

}  // namespace

Drawing DrawGel(std::span<const GelLane> lanes, double width, double height,
                const PicturePalette& palette, const std::string& fontFamily) {
  Drawing d;
  d.Background = palette.Background;
  d.FontFamily = fontFamily;
  // One size for every text, readable at the picture's own scale.
  const double fs = 11;
  const double lineHeight = std::ceil(fs * 1.25);
  // The ladder's sizes to the left of the gel, as wide as the longest.
  double sizeWidth = FixedPitchWidth("500", fs);
  for (const GelLane& lane : lanes) {
    if (!lane.IsLadder)
      continue;
    for (const GelBand& band : lane.Bands)
      sizeWidth = std::max(sizeWidth, FixedPitchWidth(std::to_string(band.Sizes.front()), fs));
  }
  const double gelLeft = std::ceil(sizeWidth + 12);
  const double laneCount = static_cast<double>(std::max<std::size_t>(lanes.size(), 1));
  // Lanes share the width; a lane whose name has a part (an enzyme) wider than that widens
  // them all, and the picture with them. Names are broken into lines, never cut.
  double pitch = (width - gelLeft - 10) / laneCount;
  for (const GelLane& lane : lanes)
    pitch = std::max(pitch, widestPart(lane.Label, fs) + 8);
  const double gelRight = gelLeft + pitch * laneCount;
  d.Width = std::max(width, gelRight + 10);
  std::vector<std::vector<std::string>> names;
  std::size_t lines = 1;
  for (const GelLane& lane : lanes) {
    names.push_back(wrapLabel(lane.Label, pitch - 6, fs));
    lines = std::max(lines, names.back().size());
  }
  const double top = 14 + static_cast<double>(lines) * lineHeight + 6;
  d.Height = std::max(height, top + 200);
  const double bottom = d.Height - 14;
  const double wellWidth = pitch * 0.7;
  const double runTop = top + 16, runBottom = bottom - 8;
  const auto yOf = [&](double distance) { return runTop + (runBottom - runTop) * distance; };

  DrawItem gel;
  gel.Type = DrawItem::Kind::Rect;
  gel.Points = {{gelLeft, top}, {gelRight - gelLeft, bottom - top}};
  gel.Fill = {24, 26, 32};
  gel.Stroke = palette.Muted;
  d.Items.push_back(gel);

  for (std::size_t k = 0; k < lanes.size(); ++k) {
    const GelLane& lane = lanes[k];
    const double centre = gelLeft + pitch * (static_cast<double>(k) + 0.5);
    const double left = centre - wellWidth / 2;
    DrawItem well;
    well.Type = DrawItem::Kind::Rect;
    well.Points = {{left, top + 6}, {wellWidth, 5}};
    well.Fill = {0, 0, 0};
    well.Stroke = {90, 90, 90};
    well.StrokeWidth = 0.6;
    d.Items.push_back(well);
    // The name above the lane, its last line just over the well.
    const std::vector<std::string>& name = names[k];
    for (std::size_t line = 0; line < name.size(); ++line) {
      const double baseline = top - 8 - static_cast<double>(name.size() - 1 - line) * lineHeight;
      DrawItem text =
          gelText(name[line], centre, baseline, fs, TextAnchor::Middle, palette.Foreground);
      text.Tip = lane.Label;
      d.Items.push_back(std::move(text));
    }
    // The ladder's sizes beside its bands, moved apart where bands lie closer than a line.
    std::vector<double> sizeAt;
    for (const GelBand& band : lane.Bands) {
      DrawItem bar;
      bar.Type = DrawItem::Kind::Rect;
      const double y = yOf(band.Distance);
      bar.Points = {{left, y - 2}, {wellWidth, 4}};
      const auto level = static_cast<std::uint8_t>(std::clamp(band.Brightness, 0.0, 1.0) * 255);
      bar.Fill = {level, level, static_cast<std::uint8_t>(std::min(255, level + 10))};
      std::string tip;
      for (const std::int64_t size : band.Sizes)
        tip += (tip.empty() ? "" : " + ") + std::to_string(size);
      bar.Tip = tip + " bp";
      d.Items.push_back(bar);
      sizeAt.push_back(y + fs * 0.35);
    }
    if (!lane.IsLadder || k != 0)
      continue;
    for (std::size_t b = 1; b < sizeAt.size(); ++b)
      sizeAt[b] = std::max(sizeAt[b], sizeAt[b - 1] + fs);
    for (std::size_t b = sizeAt.size(); b-- > 0;) {
      const double limit = b + 1 == sizeAt.size() ? d.Height - 2 : sizeAt[b + 1] - fs;
      sizeAt[b] = std::min(sizeAt[b], limit);
    }
    for (std::size_t b = 0; b < lane.Bands.size(); ++b) {
      d.Items.push_back(gelText(std::to_string(lane.Bands[b].Sizes.front()), gelLeft - 4, sizeAt[b],
                                fs, TextAnchor::End, palette.Foreground));
    }
  }
  return d;
}

}  // namespace strandly::restriction
