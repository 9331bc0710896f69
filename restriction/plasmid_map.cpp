#include "restriction/plasmid_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>
#include <unordered_map>

namespace strandly::restriction {
namespace {

const records::Qualifier* findQualifier(const records::Feature& feature, std::string_view key) {
  for (const auto& q : feature.qualifiers) {
    if (q.key == key && q.hasValue && !q.value.empty())
      return &q;
  }
  return nullptr;
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Plasmid editors keep a feature's colour in a qualifier of its own: /color, /colour, a
// pair ending in "fwdcolor" and "revcolor" (one per strand), or a note "color: #rrggbb".
bool ownColour(const records::Feature& feature, int strand, Colour& colour) {
  for (const auto& q : feature.qualifiers) {
    if (!q.hasValue)
      continue;
    if (q.key == "color" || q.key == "colour" || (strand >= 0 && endsWith(q.key, "fwdcolor")) ||
        (strand < 0 && endsWith(q.key, "revcolor"))) {
      if (ParseColour(q.value, colour))
        return true;
    }
    if (q.key == "note") {
      const auto at = q.value.find("color: ");
      if (at != std::string::npos && ParseColour(q.value.substr(at + 7, 7), colour))
        return true;
    }
  }
  return false;
}

constexpr double kPi = std::numbers::pi;

double niceStep(double rough) {
  if (rough <= 1)
    return 1;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= rough)
      return m * power;
  }
  return 10 * power;
}

std::string withThousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int k = 0; k < n; ++k) {
    out += digits[static_cast<std::size_t>(k)];
    if ((n - k - 1) % 3 == 0 && k != n - 1)
      out += ',';
  }
  return out;
}

// Long names are cut so that the map keeps its room; the feature list has them whole.
constexpr std::size_t kMaxLabelLetters = 28;
std::string shortLabel(const std::string& text) {
  if (text.size() <= kMaxLabelLetters)
    return text;
  std::size_t cut = kMaxLabelLetters - 3;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
    --cut;  // not inside a UTF-8 letter
  return text.substr(0, cut) + "...";
}

// Enzymes that cut at one place share one label: "EcoRI, XmnI (396)"; isoschizomers are
// common, and a label each would crowd the map. At most four names, then "+N".
struct CutLabel {
  std::int64_t Position = 0;
  std::vector<std::string> Names;
  bool Unique = true;
};
std::vector<CutLabel> cutLabels(std::span<const MapEnzyme> enzymes) {
  std::map<std::pair<std::int64_t, bool>, std::vector<std::string>> places;
  for (const MapEnzyme& e : enzymes) {
    for (const std::int64_t p : e.Positions)
      places[{p, e.Positions.size() == 1}].push_back(e.Name);
  }
  std::vector<CutLabel> labels;
  for (auto& [key, names] : places)
    labels.push_back({key.first, std::move(names), key.second});
  return labels;
}
std::string cutLabelText(const CutLabel& label) {
  std::string text;
  const std::size_t shown = label.Names.size() > 4 ? 3 : label.Names.size();
  for (std::size_t k = 0; k < shown; ++k)
    text += (k ? ", " : "") + label.Names[k];
  if (shown < label.Names.size())
    text += " +" + std::to_string(label.Names.size() - shown);
  return text + " (" + std::to_string(label.Position) + ")";
}
std::string cutTip(const CutLabel& label) {
  std::string names;
  for (const std::string& n : label.Names)
    names += (names.empty() ? "" : ", ") + n;
  return names + (label.Unique ? " cut once, after " : " cut twice, one cut after ") +
         std::to_string(label.Position);
}

// A map of thousands of features cannot show a readable name for each: the longest
// kMaxFeatureLabels are named, the rest are drawn and described on hover only.
constexpr std::size_t kMaxFeatureLabels = 300;
std::vector<bool> labelledFeatures(std::span<const MapFeature> features, std::int64_t length) {
  std::vector<bool> labelled(features.size(), true);
  if (features.size() <= kMaxFeatureLabels)
    return labelled;
  std::vector<std::size_t> order(features.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  const auto span = [&](const MapFeature& f) {
    return f.End >= f.Start ? f.End - f.Start : f.End + length - f.Start;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return span(features[a]) > span(features[b]);
  });
  for (std::size_t k = kMaxFeatureLabels; k < order.size(); ++k)
    labelled[order[k]] = false;
  return labelled;
}

// One label waiting for a place: its text and where it points.
struct PendingLabel {
  std::string Text;
  double Angle = 0;    // circular: clockwise from the top
  double AnchorX = 0;  // linear: the x it points at
  int Below = 0;       // linear: 1 for a label under the line
  Colour Ink;
  std::int64_t LinkStart = 0, LinkEnd = 0;
  std::string Tip;
  double Width = 0;
};

// Lanes so that features on one strand that overlap lie side by side, at most `maxLanes`.
std::vector<int> assignLanes(std::span<const MapFeature> features, int strandSign,
                             std::int64_t length, int maxLanes, int& lanesUsed) {
  std::vector<int> lane(features.size(), 0);
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < features.size(); ++k) {
    if ((strandSign < 0) == (features[k].Strand < 0))
      order.push_back(k);
  }
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return features[a].Start < features[b].Start; });
  std::vector<std::int64_t> laneEnd;
  lanesUsed = 0;
  for (const std::size_t k : order) {
    const MapFeature& f = features[k];
    const std::int64_t end = f.End >= f.Start ? f.End : f.End + length;
    int chosen = -1;
    for (std::size_t l = 0; l < laneEnd.size(); ++l) {
      if (laneEnd[l] < f.Start) {
        chosen = static_cast<int>(l);
        break;
      }
    }
    if (chosen < 0) {
      if (static_cast<int>(laneEnd.size()) < maxLanes) {
        laneEnd.push_back(0);
        chosen = static_cast<int>(laneEnd.size()) - 1;
      } else {
        chosen = maxLanes - 1;
      }
    }
    laneEnd[static_cast<std::size_t>(chosen)] =
        std::max(laneEnd[static_cast<std::size_t>(chosen)], end);
    lane[k] = chosen;
    lanesUsed = std::max(lanesUsed, chosen + 1);
  }
  return lane;
}

DrawItem textItem(std::string text, double x, double y, double size, TextAnchor anchor, Colour ink,
                  bool bold = false) {
  DrawItem item;
  item.Type = DrawItem::Kind::Text;
  item.Points = {{x, y}};
  item.Text = std::move(text);
  item.FontSize = size;
  item.Anchor = anchor;
  item.Fill = ink;
  item.Bold = bold;
  return item;
}

// A label on a patch of the background, so that the lines to other labels pass behind it.
void addLabel(std::vector<DrawItem>& out, DrawItem text, const LabelBox& box, Colour background) {
  DrawItem patch;
  patch.Type = DrawItem::Kind::Rect;
  patch.Points = {{box.Left - 1, box.Top - 1},
                  {box.Right - box.Left + 2, box.Bottom - box.Top + 2}};
  patch.Fill = background;
  out.push_back(std::move(patch));
  out.push_back(std::move(text));
}

DrawItem lineItem(Point a, Point b, Colour ink, double width) {
  DrawItem item;
  item.Type = DrawItem::Kind::Line;
  item.Points = {a, b};
  item.Stroke = ink;
  item.StrokeWidth = width;
  return item;
}

std::string featureTip(const MapFeature& f, std::int64_t length) {
  const std::int64_t span = f.End >= f.Start ? f.End - f.Start + 1 : f.End + length - f.Start + 1;
  return f.Name + " (" + f.Type + ") " + std::to_string(f.Start) + ".." + std::to_string(f.End) +
         (f.Strand < 0   ? ", reverse"
          : f.Strand > 0 ? ", forward"
                         : "") +
         ", " + std::to_string(span) + " bp";
}

// Places labels of one column so that none overlaps the next: each as near its wish as the
// ones before it allow, then pushed back up from the bottom when the column ran over.
std::vector<double> spreadColumn(const std::vector<double>& wishes, double pitch, double top,
                                 double bottom) {
  std::vector<double> at(wishes.size());
  for (std::size_t k = 0; k < wishes.size(); ++k)
    at[k] = std::max(k == 0 ? top : at[k - 1] + pitch, std::max(wishes[k], top));
  for (std::size_t k = wishes.size(); k-- > 0;) {
    const double limit = k + 1 == wishes.size() ? bottom : at[k + 1] - pitch;
    at[k] = std::min(at[k], limit);
  }
  return at;
}

constexpr double kLaneWidth = 11;
constexpr double kLaneGap = 3;
constexpr int kMaxLanes = 3;

void addArcArrow(Drawing& d, double cx, double cy, double a0, double a1, double rIn, double rOut,
                 int strand, Colour fill, Colour edge, const MapFeature& f, std::int64_t length) {
  const double rMid = (rIn + rOut) / 2;
  const double head = std::min(9.0 / rMid, (a1 - a0) * 0.5);
  const auto at = [&](double angle, double r) {
    return Point{cx + r * std::sin(angle), cy - r * std::cos(angle)};
  };
  DrawItem item;
  item.Type = DrawItem::Kind::Polygon;
  const double bodyFrom = strand < 0 ? a0 + head : a0;
  const double bodyTo = strand > 0 ? a1 - head : a1;
  const int steps = std::max(1, static_cast<int>(std::ceil((bodyTo - bodyFrom) / 0.02)));
  for (int k = 0; k <= steps; ++k)
    item.Points.push_back(at(bodyFrom + (bodyTo - bodyFrom) * k / steps, rOut));
  if (strand > 0)
    item.Points.push_back(at(a1, rMid));
  for (int k = steps; k >= 0; --k)
    item.Points.push_back(at(bodyFrom + (bodyTo - bodyFrom) * k / steps, rIn));
  if (strand < 0)
    item.Points.push_back(at(a0, rMid));
  item.Fill = fill;
  item.Stroke = edge;
  item.StrokeWidth = 0.6;
  item.LinkStart = f.Start;
  item.LinkEnd = f.End;
  item.Tip = featureTip(f, length);
  d.Items.push_back(std::move(item));
}

PlasmidMap layoutCircular(const std::string& name, std::int64_t length,
                          std::span<const MapFeature> features, std::span<const MapEnzyme> enzymes,
                          const PlasmidMapOptions& o) {
  PlasmidMap map;
  Drawing& d = map.Picture;
  d.Background = o.Palette.Background;
  d.FontFamily = o.FontFamily;
  const double fs = o.FontSize;
  const double pitch = std::ceil(fs * 1.3);
  const double L = static_cast<double>(length);
  const auto angleOf = [L](double basesBefore) { return 2 * kPi * basesBefore / L; };

  int fwdLanes = 0, revLanes = 0;
  const std::vector<int> fwdLane = assignLanes(features, 1, length, kMaxLanes, fwdLanes);
  const std::vector<int> revLane = assignLanes(features, -1, length, kMaxLanes, revLanes);

  std::vector<PendingLabel> labels;
  const std::vector<bool> labelled = labelledFeatures(features, length);
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    if (!labelled[k])
      continue;
    const double end = f.End >= f.Start ? static_cast<double>(f.End) : f.End + L;
    double mid = (f.Start - 1 + end) / 2;
    if (mid >= L)
      mid -= L;
    labels.push_back({shortLabel(f.Name), angleOf(mid), 0, 0, o.Palette.Foreground, f.Start, f.End,
                      featureTip(f, length), 0});
  }
  for (const CutLabel& c : cutLabels(enzymes)) {
    labels.push_back({cutLabelText(c), angleOf(static_cast<double>(c.Position)), 0, 0,
                      c.Unique ? o.Palette.Foreground : o.Palette.Muted, c.Position, c.Position,
                      cutTip(c), 0});
  }
  double widest = 0;
  for (PendingLabel& l : labels) {
    l.Width = o.Measure(l.Text, fs);
    widest = std::max(widest, l.Width);
  }
  // Labels keep to their half: the right half holds angles below pi.
  std::vector<std::size_t> right, left;
  for (std::size_t k = 0; k < labels.size(); ++k)
    (labels[k].Angle < kPi ? right : left).push_back(k);

  const double ringOut = fwdLanes * (kLaneWidth + kLaneGap) + 8;
  const double ringIn = revLanes * (kLaneWidth + kLaneGap) + 4;
  const double labelGap = labels.empty() ? 10 : 26;
  const double sideRoom = labels.empty() ? 20 : widest + 14;
  double W = o.Width;
  double radius = (W - 2 * sideRoom) / 2 - ringOut - labelGap;
  radius = std::min(radius, (o.Height - 40) / 2 - ringOut - labelGap);
  radius = std::max(radius, 90.0);
  const double labelRadius = radius + ringOut + labelGap;
  W = std::max(W, 2 * (labelRadius + sideRoom));
  const double column = static_cast<double>(std::max(right.size(), left.size()));
  double H = std::max({o.Height, 2 * labelRadius + 40, column * pitch + 20});
  d.Width = W;
  d.Height = H;
  const double cx = W / 2, cy = H / 2;
  const auto at = [&](double angle, double r) {
    return Point{cx + r * std::sin(angle), cy - r * std::cos(angle)};
  };

  // Backbone and ruler.
  DrawItem ring;
  ring.Type = DrawItem::Kind::Circle;
  ring.Points = {{cx, cy}};
  ring.Radius = radius;
  ring.Stroke = o.Palette.Foreground;
  ring.StrokeWidth = 2;
  d.Items.push_back(ring);
  const double rulerR = radius - ringIn;
  // Ruler numbers far enough apart along their circle not to touch.
  const double numberRoom = 2 * kPi * std::max(rulerR - 9 - fs * 0.75, 10.0);
  double step = niceStep(L / 10);
  while (L / step > 1 && numberRoom / (L / step) < o.Measure(withThousands(length), fs * 0.85) + 8)
    step = niceStep(step * 1.5);
  for (double pos = 0; pos < L; pos += step) {
    const double a = angleOf(pos);
    d.Items.push_back(lineItem(at(a, rulerR), at(a, rulerR - 5), o.Palette.Muted, 1));
    if (pos > 0 && L - pos < step * 0.4)
      continue;
    const Point p = at(a, rulerR - 9 - fs * 0.75);
    d.Items.push_back(textItem(withThousands(pos == 0 ? 1 : static_cast<std::int64_t>(pos)), p.X,
                               p.Y + fs * 0.35, fs * 0.85, TextAnchor::Middle, o.Palette.Muted));
  }
  d.Items.push_back(
      textItem(name, cx, cy - 2, fs * 1.4, TextAnchor::Middle, o.Palette.Foreground, true));
  d.Items.push_back(textItem(withThousands(length) + " bp", cx, cy + fs * 1.4, fs,
                             TextAnchor::Middle, o.Palette.Foreground));

  // Features: forward lanes outward from the ring, reverse lanes inward.
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    const double end = f.End >= f.Start ? static_cast<double>(f.End) : f.End + L;
    const double a0 = angleOf(static_cast<double>(f.Start - 1));
    const double a1 = std::max(angleOf(end), a0 + 0.004);
    double rIn = 0, rOut = 0;
    if (f.Strand < 0) {
      rOut = radius - 2 - revLane[k] * (kLaneWidth + kLaneGap);
      rIn = rOut - kLaneWidth;
    } else {
      rIn = radius + 2 + fwdLane[k] * (kLaneWidth + kLaneGap);
      rOut = rIn + kLaneWidth;
    }
    const Colour fill = f.HasColour ? f.Own : FeatureTypeColour(f.Type);
    addArcArrow(d, cx, cy, a0, a1, rIn, rOut, f.Strand, fill, o.Palette.Foreground, f, length);
  }
  // Enzyme cuts: a tick across the ring.
  for (const MapEnzyme& e : enzymes) {
    for (const std::int64_t p : e.Positions) {
      const double a = angleOf(static_cast<double>(p));
      DrawItem tick = lineItem(at(a, radius - 5), at(a, radius + 6), o.Palette.Foreground, 1.5);
      tick.LinkStart = tick.LinkEnd = p;
      d.Items.push_back(tick);
    }
  }

  // Labels: each half a column beside the ring; the lines first, the labels over them.
  const double edgeR = radius + ringOut - 4;
  std::vector<DrawItem> leaders, texts;
  for (int side = 0; side < 2; ++side) {
    std::vector<std::size_t>& members = side == 0 ? right : left;
    std::vector<std::pair<double, std::size_t>> wished;
    for (const std::size_t k : members)
      wished.push_back({cy - labelRadius * std::cos(labels[k].Angle), k});
    std::sort(wished.begin(), wished.end());
    std::vector<double> wishes;
    for (const auto& w : wished)
      wishes.push_back(w.first);
    const std::vector<double> centres = spreadColumn(wishes, pitch, 10 + fs / 2, H - 10 - fs / 2);
    // Labels follow the ring while they fit beside it; a side with more than that stands
    // in a straight column, so that none is pushed over the top of the ring.
    const bool straight = static_cast<double>(wishes.size()) * pitch > 1.6 * labelRadius;
    for (std::size_t j = 0; j < wished.size(); ++j) {
      const PendingLabel& l = labels[wished[j].second];
      const double yc = centres[j];
      const double near = std::max(std::abs(yc - cy) - fs / 2 - 1, 0.0);
      const double off =
          straight ? labelRadius
                   : std::max(std::sqrt(std::max(labelRadius * labelRadius - near * near, 0.0)),
                              labelRadius * 0.45);
      const double x = side == 0 ? cx + off : cx - off;
      DrawItem leader;
      leader.Type = DrawItem::Kind::Polyline;
      leader.Points = {
          at(l.Angle, edgeR), at(l.Angle, labelRadius - 10), {side == 0 ? x - 2 : x + 2, yc}};
      leader.Stroke = o.Palette.Muted;
      leader.StrokeWidth = 0.7;
      leaders.push_back(std::move(leader));
      DrawItem text = textItem(l.Text, x, yc + fs * 0.35, fs,
                               side == 0 ? TextAnchor::Start : TextAnchor::End, l.Ink);
      text.LinkStart = l.LinkStart;
      text.LinkEnd = l.LinkEnd;
      text.Tip = l.Tip;
      map.Labels.push_back({side == 0 ? x : x - l.Width, yc - fs / 2, side == 0 ? x + l.Width : x,
                            yc + fs / 2, l.Text});
      addLabel(texts, std::move(text), map.Labels.back(), o.Palette.Background);
    }
  }
  for (auto* list : {&leaders, &texts})
    std::move(list->begin(), list->end(), std::back_inserter(d.Items));
  return map;
}

PlasmidMap layoutLinear(const std::string& name, std::int64_t length,
                        std::span<const MapFeature> features, std::span<const MapEnzyme> enzymes,
                        const PlasmidMapOptions& o) {
  PlasmidMap map;
  Drawing& d = map.Picture;
  d.Background = o.Palette.Background;
  d.FontFamily = o.FontFamily;
  const double fs = o.FontSize;
  const double pitch = std::ceil(fs * 1.3);
  const double W = std::max(o.Width, 300.0);
  const double x0 = 40, x1 = W - 40;
  const double L = static_cast<double>(length);
  const auto xOf = [&](double basesBefore) { return x0 + (x1 - x0) * basesBefore / L; };

  int fwdLanes = 0, revLanes = 0;
  const std::vector<int> fwdLane = assignLanes(features, 1, length, kMaxLanes, fwdLanes);
  const std::vector<int> revLane = assignLanes(features, -1, length, kMaxLanes, revLanes);

  std::vector<PendingLabel> labels;
  std::vector<std::size_t> labelFeature;  // the feature of each feature label
  const std::vector<bool> labelled = labelledFeatures(features, length);
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    if (!labelled[k])
      continue;
    labelFeature.push_back(k);
    labels.push_back({shortLabel(f.Name), 0, xOf((f.Start - 1 + f.End) / 2.0), f.Strand < 0 ? 1 : 0,
                      o.Palette.Foreground, f.Start, f.End, featureTip(f, length), 0});
  }
  for (const CutLabel& c : cutLabels(enzymes)) {
    labels.push_back({cutLabelText(c), 0, xOf(static_cast<double>(c.Position)), 0,
                      c.Unique ? o.Palette.Foreground : o.Palette.Muted, c.Position, c.Position,
                      cutTip(c), 0});
  }
  // Rows: each label goes into the first row with room for it, nearest the line first.
  struct Placed {
    std::size_t Label;
    int Row;
    double Left;
  };
  std::vector<Placed> placed;
  std::vector<double> rowEnd[2];
  std::vector<std::size_t> order(labels.size());
  for (std::size_t k = 0; k < order.size(); ++k) {
    labels[k].Width = o.Measure(labels[k].Text, fs);
    order[k] = k;
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return labels[a].AnchorX - labels[a].Width / 2 < labels[b].AnchorX - labels[b].Width / 2;
  });
  for (const std::size_t k : order) {
    const PendingLabel& l = labels[k];
    const double left = std::clamp(l.AnchorX - l.Width / 2, 4.0, std::max(4.0, W - 4 - l.Width));
    auto& rows = rowEnd[l.Below];
    int row = -1;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (rows[r] + 6 <= left) {
        row = static_cast<int>(r);
        break;
      }
    }
    if (row < 0) {
      rows.push_back(0);
      row = static_cast<int>(rows.size()) - 1;
    }
    rows[static_cast<std::size_t>(row)] = left + l.Width;
    placed.push_back({k, row, left});
  }
  const double titleH = fs * 2.6;
  const double aboveRows = static_cast<double>(rowEnd[0].size());
  const double belowRows = static_cast<double>(rowEnd[1].size());
  const double lineY = titleH + aboveRows * pitch + 14 + fwdLanes * (kLaneWidth + kLaneGap) + 4;
  const double rulerBottom = lineY + 6 + fs + 4;
  const double revBottom = rulerBottom + revLanes * (kLaneWidth + kLaneGap);
  const double H = std::max(o.Height * 0.4, revBottom + 14 + belowRows * pitch + 10);
  d.Width = W;
  d.Height = H;

  d.Items.push_back(textItem(name + "  " + withThousands(length) + " bp", W / 2, fs * 1.6, fs * 1.3,
                             TextAnchor::Middle, o.Palette.Foreground, true));
  d.Items.push_back(lineItem({x0, lineY}, {x1, lineY}, o.Palette.Foreground, 2));
  const double step = niceStep(L / 10);
  for (double pos = 0; pos <= L; pos += step) {
    const double x = xOf(pos);
    d.Items.push_back(lineItem({x, lineY}, {x, lineY + 5}, o.Palette.Muted, 1));
    d.Items.push_back(textItem(withThousands(pos == 0 ? 1 : static_cast<std::int64_t>(pos)), x,
                               lineY + 6 + fs, fs * 0.85, TextAnchor::Middle, o.Palette.Muted));
  }
  std::vector<double> featureTop(features.size()), featureBottom(features.size());
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    // A linear text has no origin to run through; such a span is drawn to the end.
    const double end = f.End >= f.Start ? static_cast<double>(f.End) : L;
    const double a = xOf(static_cast<double>(f.Start - 1));
    const double b = std::max(xOf(end), a + 1);
    double top = 0;
    if (f.Strand < 0)
      top = rulerBottom + revLane[k] * (kLaneWidth + kLaneGap);
    else
      top = lineY - 4 - (fwdLane[k] + 1) * (kLaneWidth + kLaneGap) + kLaneGap;
    const double bottom = top + kLaneWidth, mid = top + kLaneWidth / 2;
    const double head = std::min(8.0, (b - a) / 2);
    DrawItem item;
    item.Type = DrawItem::Kind::Polygon;
    if (f.Strand > 0)
      item.Points = {{a, top}, {b - head, top}, {b, mid}, {b - head, bottom}, {a, bottom}};
    else if (f.Strand < 0)
      item.Points = {{a + head, top}, {b, top}, {b, bottom}, {a + head, bottom}, {a, mid}};
    else
      item.Points = {{a, top}, {b, top}, {b, bottom}, {a, bottom}};
    item.Fill = f.HasColour ? f.Own : FeatureTypeColour(f.Type);
    item.Stroke = o.Palette.Foreground;
    item.StrokeWidth = 0.6;
    item.LinkStart = f.Start;
    item.LinkEnd = f.End;
    item.Tip = featureTip(f, length);
    d.Items.push_back(std::move(item));
    featureTop[k] = top;
    featureBottom[k] = bottom;
  }
  for (const MapEnzyme& e : enzymes) {
    for (const std::int64_t p : e.Positions) {
      const double x = xOf(static_cast<double>(p));
      DrawItem tick = lineItem({x, lineY - 6}, {x, lineY + 6}, o.Palette.Foreground, 1.5);
      tick.LinkStart = tick.LinkEnd = p;
      d.Items.push_back(tick);
    }
  }
  const double aboveBase = titleH + aboveRows * pitch;  // bottom of the row nearest the line
  const double belowBase = revBottom + 14;
  std::vector<DrawItem> leaders, texts;
  for (const Placed& p : placed) {
    const PendingLabel& l = labels[p.Label];
    double yc = 0, anchorY = 0, edgeY = 0;
    if (l.Below) {
      yc = belowBase + p.Row * pitch + fs / 2;
      edgeY = yc - fs / 2 - 1;
      anchorY = p.Label < labelFeature.size() ? featureBottom[labelFeature[p.Label]] : lineY + 6;
    } else {
      yc = aboveBase - p.Row * pitch - fs / 2;
      edgeY = yc + fs / 2 + 1;
      anchorY = p.Label < labelFeature.size() ? featureTop[labelFeature[p.Label]] : lineY - 6;
    }
    const double centre = p.Left + l.Width / 2;
    DrawItem leader;
    leader.Type = DrawItem::Kind::Polyline;
    leader.Points = {{l.AnchorX, anchorY}, {centre, edgeY}};
    leader.Stroke = o.Palette.Muted;
    leader.StrokeWidth = 0.7;
    leaders.push_back(std::move(leader));
    DrawItem text = textItem(l.Text, p.Left, yc + fs * 0.35, fs, TextAnchor::Start, l.Ink);
    text.LinkStart = l.LinkStart;
    text.LinkEnd = l.LinkEnd;
    text.Tip = l.Tip;
    map.Labels.push_back({p.Left, yc - fs / 2, p.Left + l.Width, yc + fs / 2, l.Text});
    addLabel(texts, std::move(text), map.Labels.back(), o.Palette.Background);
  }
  for (auto* list : {&leaders, &texts})
    std::move(list->begin(), list->end(), std::back_inserter(d.Items));
  return map;
}

}  // namespace

std::string BoundedFeatureName(std::string name) {
  if (name.size() <= kMaxFeatureNameBytes)
    return name;
  // Cut before a UTF-8 continuation byte never: back up to the start of a character.
  std::size_t cut = kMaxFeatureNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
    --cut;
  name.resize(cut);
  name += "\u2026";
  return name;
}

std::vector<MapFeature> MapFeaturesOf(const records::Record& record,
                                      std::vector<std::size_t>* unplaced) {
  std::vector<MapFeature> features;
  // The sequence's length: the record's letters, else its declared length, else as far as
  // its features reach.
  std::int64_t length = static_cast<std::int64_t>(record.sequence.size());
  if (length == 0)
    length = record.declaredLength;
  if (length <= 0) {
    for (const records::Feature& feature : record.features)
      length = std::max(length, records::MaxPosition(feature.location));
  }
  const Topology topology = record.topology;
  std::vector<int> nameRank;  // 0 /label, 1 /gene, 2 /product, 3 /note, 4 the key
  for (std::size_t k = 0; k < record.features.size(); ++k) {
    const records::Feature& feature = record.features[k];
    if (feature.key == "source")
      continue;
    const std::optional<records::Span> span = records::SpanOf(feature.location, length, topology);
    if (!span) {
      if (unplaced != nullptr)
        unplaced->push_back(k);
      continue;
    }
    MapFeature f;
    f.Type = feature.key;
    f.Index = k;
    f.Strand = records::StrandOf(feature.location);
    f.Start = span->start;
    f.End = span->end;
    f.LocationText = records::DisplayLocation(feature.location);
    int rank = 0;
    const records::Qualifier* named = nullptr;
    for (const char* key : {"label", "gene", "product", "note"}) {
      named = findQualifier(feature, key);
      if (named != nullptr)
        break;
      ++rank;
    }
    f.Name = named != nullptr ? named->value : feature.key;
    if (rank == 3) {
      // A note is prose: its first phrase names the feature best.
      const auto stop = f.Name.find_first_of(";[(");
      if (stop != std::string::npos && stop > 0)
        f.Name.erase(stop);
      while (!f.Name.empty() && f.Name.back() == ' ')
        f.Name.pop_back();
    }
    f.Name = BoundedFeatureName(std::move(f.Name));
    nameRank.push_back(rank);
    f.HasColour = ownColour(feature, f.Strand, f.Own);
    features.push_back(std::move(f));
  }
  // A gene and the CDS that repeats its span are one thing on a map; the CDS keeps the better
  // of the two names (a gene's /gene before the CDS's /product), from the last such gene.
  // One pass over a table of spans: a record of 100,000 features pairs as fast as a small one.
  struct Span {
    std::int64_t start, end;
    int strand;
    bool operator==(const Span&) const = default;
  };
  struct SpanHash {
    std::size_t operator()(const Span& s) const {
      return std::hash<std::int64_t>()(s.start * 1000003 + s.end) ^
             static_cast<std::size_t>(s.strand + 1);
    }
  };
  struct Twins {
    bool hasCds = false;
    std::array<std::ptrdiff_t, 5> lastGeneOfRank{-1, -1, -1, -1, -1};
  };
  std::unordered_map<Span, Twins, SpanHash> spans;
  spans.reserve(features.size());
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    Twins& t = spans[Span{f.Start, f.End, f.Strand}];
    if (f.Type == "CDS")
      t.hasCds = true;
    else if (f.Type == "gene")
      t.lastGeneOfRank[static_cast<std::size_t>(nameRank[k])] = static_cast<std::ptrdiff_t>(k);
  }
  std::vector<MapFeature> kept;
  kept.reserve(features.size());
  for (std::size_t k = 0; k < features.size(); ++k) {
    MapFeature& f = features[k];
    const Twins& t = spans.at(Span{f.Start, f.End, f.Strand});
    if (f.Type == "gene" && t.hasCds)
      continue;
    if (f.Type == "CDS") {
      std::ptrdiff_t better = -1;
      for (int rank = 0; rank < nameRank[k]; ++rank)
        better = std::max(better, t.lastGeneOfRank[static_cast<std::size_t>(rank)]);
      if (better >= 0)
        f.Name = features[static_cast<std::size_t>(better)].Name;
    }
    kept.push_back(std::move(f));
  }
  return kept;
}

Colour FeatureTypeColour(std::string_view type) {
  using namespace okabe_ito;
  static const std::map<std::string_view, Colour> kColours{
      {"CDS", kBlue},
      {"gene", kSkyBlue},
      {"mRNA", kSkyBlue},
      {"promoter", kGreen},
      {"rep_origin", kOrange},
      {"oriT", kOrange},
      {"terminator", kVermillion},
      {"primer_bind", kPurple},
      {"protein_bind", kYellow},
      {"RBS", kYellow},
      {"regulatory", kYellow},
      {"enhancer", kYellow},
      {"repeat_region", kPurple},
      {"mobile_element", kPurple},
      {"rRNA", kVermillion},
      {"tRNA", kVermillion},
      {"ncRNA", kVermillion},
      {"misc_RNA", kVermillion},
      {"LTR", kPurple},
      {"sig_peptide", kSkyBlue},
      {"polyA_signal", kVermillion},
  };
  const auto it = kColours.find(type);
  return it != kColours.end() ? it->second : kGrey;
}

std::vector<MapEnzyme> EnzymesCuttingAtMost(std::span<const EnzymeEntry> entries,
                                            std::span<const std::vector<std::int32_t>> positions,
                                            int maxCuts) {
  std::vector<MapEnzyme> byName;
  std::map<std::string, std::size_t> index;
  for (std::size_t e = 0; e < entries.size() && e < positions.size(); ++e) {
    auto [it, added] = index.try_emplace(entries[e].Name, byName.size());
    if (added)
      byName.push_back({entries[e].Name, {}});
    auto& all = byName[it->second].Positions;
    all.insert(all.end(), positions[e].begin(), positions[e].end());
  }
  std::vector<MapEnzyme> chosen;
  for (MapEnzyme& enzyme : byName) {
    std::sort(enzyme.Positions.begin(), enzyme.Positions.end());
    enzyme.Positions.erase(std::unique(enzyme.Positions.begin(), enzyme.Positions.end()),
                           enzyme.Positions.end());
    const auto count = static_cast<int>(enzyme.Positions.size());
    if (count >= 1 && count <= maxCuts)
      chosen.push_back(std::move(enzyme));
  }
  return chosen;
}

PlasmidMap LayoutPlasmidMap(const std::string& name, std::int64_t length, Topology shape,
                            std::span<const MapFeature> features,
                            std::span<const MapEnzyme> enzymes, const PlasmidMapOptions& options) {
  const std::int64_t shown = std::max<std::int64_t>(length, 1);
  return shape == Topology::Circular ? layoutCircular(name, shown, features, enzymes, options)
                                     : layoutLinear(name, shown, features, enzymes, options);
}

}  // namespace strandly::restriction
