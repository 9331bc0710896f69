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

// Long names are cut so that the map keeps its room for the ring: a label is at most a
// fifth of the picture wide (and at most 28 letters); the feature list and the hover text
// have them whole.
constexpr std::size_t kMaxLabelLetters = 28;
double labelRoom(const PlasmidMapOptions& o, double width) {
  return std::max(width * 0.2, o.Measure("MMMMMMMMMMMM", o.FontSize));
}
std::string shortLabel(const std::string& text, double room, const PlasmidMapOptions& o) {
  if (text.size() <= kMaxLabelLetters && o.Measure(text, o.FontSize) <= room)
    return text;
  std::size_t cut = std::min(text.size(), kMaxLabelLetters - 3);
  while (cut > 1) {
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
      --cut;  // not inside a UTF-8 letter
    if (o.Measure(text.substr(0, cut) + "...", o.FontSize) <= room)
      break;
    --cut;
  }
  return text.substr(0, cut) + "...";
}

// Enzymes that cut at one place share one label: "EcoRI, XmnI (396)"; isoschizomers are
// common, and a label each would crowd the map. As many names as the label's room takes,
// at most four, then "+N".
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
std::string cutLabelText(const CutLabel& label, double room, const PlasmidMapOptions& o) {
  const std::string at = " (" + std::to_string(label.Position) + ")";
  std::string text;
  for (std::size_t shown = std::min<std::size_t>(label.Names.size(), 4); shown >= 1; --shown) {
    if (shown == 4 && label.Names.size() > 4)
      continue;  // "+1" would take the room of the name it stands for
    text.clear();
    for (std::size_t k = 0; k < shown; ++k)
      text += (k ? ", " : "") + label.Names[k];
    if (shown < label.Names.size())
      text += " +" + std::to_string(label.Names.size() - shown);
    text += at;
    if (o.Measure(text, o.FontSize) <= room)
      break;
  }
  return text;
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
  double From = 0;       // circular: how far outside the backbone its line starts
  double At = 0;         // linear: the bases before its place
  int Group = 0;         // 0 a feature, 1 a site of enzymes cutting once, 2 cutting twice
  double Weight = 0;     // a feature's length: the longer stays the longer
  std::size_t Rank = 0;  // when room runs out, the label of the highest rank goes first
};

PendingLabel newLabel(std::string text, Colour ink, std::int64_t linkStart, std::int64_t linkEnd,
                      std::string tip) {
  PendingLabel label;
  label.Text = std::move(text);
  label.Ink = ink;
  label.LinkStart = linkStart;
  label.LinkEnd = linkEnd;
  label.Tip = std::move(tip);
  return label;
}

// Features before cut sites, the longer feature first; sites of enzymes cutting once before
// those cutting twice; otherwise in the order they came.
void rankLabels(std::vector<PendingLabel>& labels) {
  std::vector<std::size_t> order(labels.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    order[k] = k;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (labels[a].Group != labels[b].Group)
      return labels[a].Group < labels[b].Group;
    return labels[a].Weight > labels[b].Weight;
  });
  for (std::size_t k = 0; k < order.size(); ++k)
    labels[order[k]].Rank = k;
}

std::string leftOutNote(std::size_t features, std::size_t sites) {
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string parts;
  if (features > 0)
    parts = count(features, "feature", "features");
  if (sites > 0)
    parts += (parts.empty() ? "" : ", ") + count(sites, "cut site", "cut sites");
  return "Not labelled for want of room: " + parts;
}

double turn(Point o, Point a, Point b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Whether two segments cross each other; meeting at an end does not count.
bool segmentsCross(Point a, Point b, Point c, Point d) {
  const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// Whether a segment enters a box grown by `margin` on every side (Liang-Barsky clipping).
bool segmentEntersBox(Point a, Point b, const LabelBox& box, double margin) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const std::array<double, 4> p{-dx, dx, -dy, dy};
  const std::array<double, 4> q{a.X - (box.Left - margin), box.Right + margin - a.X,
                                a.Y - (box.Top - margin), box.Bottom + margin - a.Y};
  double t0 = 0, t1 = 1;
  for (std::size_t k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0)
        return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1)
      return false;
  }
  return true;
}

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

// Centres for a column of labels in order, each at least `pitch` below the one before and
// all between `lo` and `hi`, as near their wishes as can be (least squares). With each
// centre less its share of the pitches, the order becomes a plain rise: adjacent wishes
// that fall are pooled at their mean, and the pools then kept within the bounds.
// `wishes` must fit: (n - 1) pitches no more than hi - lo.
std::vector<double> spreadColumn(const std::vector<double>& wishes, double pitch, double lo,
                                 double hi) {
  struct Pool {
    double Sum = 0;
    double Count = 0;
    double mean() const { return Sum / Count; }
  };
  std::vector<Pool> pools;
  for (std::size_t k = 0; k < wishes.size(); ++k) {
    pools.push_back({wishes[k] - static_cast<double>(k) * pitch, 1});
    while (pools.size() > 1 && pools[pools.size() - 2].mean() > pools.back().mean()) {
      pools[pools.size() - 2].Sum += pools.back().Sum;
      pools[pools.size() - 2].Count += pools.back().Count;
      pools.pop_back();
    }
  }
  const double first = lo;
  const double last = std::max(lo, hi - static_cast<double>(wishes.size() - 1) * pitch);
  std::vector<double> at;
  at.reserve(wishes.size());
  for (const Pool& pool : pools) {
    const double z = std::clamp(pool.mean(), first, last);
    for (double k = 0; k < pool.Count; ++k)
      at.push_back(z + static_cast<double>(at.size()) * pitch);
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

// The ring and the curves its labels keep to, centred at (0, 0) while the labels are placed.
struct Ring {
  double Radius = 0;  // the backbone
  double Elbow = 0;   // where the lines turn towards their labels: outside every feature
  // Labels stand outside an ellipse as wide as the reach circle and as tall as the picture
  // lets it be: the lines run inside it, the labels outside.
  double Reach = 0;
  double Tall = 0;
  Point at(double angle, double r) const { return {r * std::sin(angle), -r * std::cos(angle)}; }
  // The ellipse's distance from the vertical through the centre at a height.
  double across(double y) const {
    const double t = y / Tall;
    return Reach * std::sqrt(std::max(0.0, 1 - t * t));
  }
};

struct RingLabels {
  std::vector<LabelBox> Boxes;
  std::vector<std::size_t> Placed;  // the label of each box
  std::size_t DroppedFeatures = 0, DroppedSites = 0;
  // How far the ring and the labels reach left and right of the centre.
  double Left = 0, Right = 0;
};

// The labels of one quarter of the picture: one side of the ring, above or below its centre,
// `members` in order down the side, their centres kept between `lo` and `hi`.
// A label wishes to stand level with where the radius through its place meets the reach
// circle, close to the ring; the column pushes it up or down as little as the others allow. Its
// line runs out from the ring along the radius to the elbow circle, straight on to the ellipse
// level with the label, and across to it. The ellipse holds the lines and no label, and the lines
// meet it in the order they leave the ring, so no two cross; only a line pushed so far that it
// would cut back into the elbow circle cannot be drawn: then the crowd it is in loses its
// least important label, as does a quarter with more labels than room.
void placeQuarter(const Ring& ring, bool right, std::vector<std::size_t> members,
                  std::span<const PendingLabel> labels, double lo, double hi, double fs,
                  double pitch, RingLabels& out) {
  const auto dropWorst = [&](std::size_t first, std::size_t last) {
    std::size_t worst = first;
    for (std::size_t k = first; k <= last; ++k) {
      if (labels[members[k]].Rank > labels[members[worst]].Rank)
        worst = k;
    }
    ++(labels[members[worst]].Group == 0 ? out.DroppedFeatures : out.DroppedSites);
    members.erase(members.begin() + static_cast<std::ptrdiff_t>(worst));
  };
  const std::size_t room =
      hi < lo ? 0 : static_cast<std::size_t>(std::floor((hi - lo) / pitch + 1e-9)) + 1;
  while (members.size() > room)
    dropWorst(0, members.size() - 1);

  std::vector<LabelBox> boxes;
  std::vector<double> centres;
  while (!members.empty()) {
    std::vector<double> wishes;
    wishes.reserve(members.size());
    for (const std::size_t k : members) {
      wishes.push_back(ring.at(labels[k].Angle, ring.Reach).Y);
    }
    centres = spreadColumn(wishes, pitch, lo, hi);
    boxes.clear();
    for (std::size_t k = 0; k < members.size(); ++k) {
      const PendingLabel& l = labels[members[k]];
      const double yc = centres[k];
      // The corner nearest the centre stays outside the ellipse.
      const double near = std::max(std::abs(yc) - fs / 2 - 1, 0.0);
      const double off = std::max(ring.across(near), 3.0);
      LabelBox box;
      box.Left = right ? off : -off - l.Width;
      box.Right = right ? off + l.Width : -off;
      box.Top = yc - fs / 2;
      box.Bottom = yc + fs / 2;
      box.Text = l.Text;
      box.Anchor = ring.at(l.Angle, ring.Radius);
      const Point port{right ? off - 2 : -off + 2, yc};
      box.Leader = {ring.at(l.Angle, ring.Radius + l.From), ring.at(l.Angle, ring.Elbow), port};
      const double level = ring.across(yc);
      if (level < off - 2)
        box.Leader.insert(box.Leader.begin() + 2, Point{right ? level : -level, yc});
      boxes.push_back(std::move(box));
    }
    // The first clash, as the two labels it is between.
    std::size_t clashA = members.size(), clashB = 0;
    for (std::size_t k = 0; k < boxes.size() && clashA == members.size(); ++k) {
      const std::vector<Point>& line = boxes[k].Leader;
      // Past the elbow the line must leave the elbow circle, not cut back into it.
      const Point outward = ring.at(labels[members[k]].Angle, 1);
      if (line[2].X * outward.X + line[2].Y * outward.Y < ring.Elbow + 0.5) {
        clashA = clashB = k;
        break;
      }
      for (std::size_t j = 0; j < boxes.size() && clashA == members.size(); ++j) {
        if (j == k)
          continue;
        const std::vector<Point>& other = boxes[j].Leader;
        for (std::size_t s = 0; s + 1 < line.size(); ++s) {
          bool clash = segmentEntersBox(line[s], line[s + 1], boxes[j], 1);
          for (std::size_t t = 0; !clash && j > k && t + 1 < other.size(); ++t)
            clash = segmentsCross(line[s], line[s + 1], other[t], other[t + 1]);
          if (clash) {
            clashA = k;
            clashB = j;
            break;
          }
        }
      }
    }
    if (clashA == members.size())
      break;
    // The crowd: the labels pushed together with the two, each a pitch from the next.
    std::size_t first = std::min(clashA, clashB), last = std::max(clashA, clashB);
    while (first > 0 && centres[first] - centres[first - 1] <= pitch + 1e-6)
      --first;
    while (last + 1 < centres.size() && centres[last + 1] - centres[last] <= pitch + 1e-6)
      ++last;
    dropWorst(first, last);
  }
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    out.Left = std::max(out.Left, -boxes[k].Left);
    out.Right = std::max(out.Right, boxes[k].Right);
    out.Boxes.push_back(std::move(boxes[k]));
    out.Placed.push_back(members[k]);
  }
}

PlasmidMap layoutCircular(const std::string& name, std::int64_t length,
                          std::span<const MapFeature> features, std::span<const MapEnzyme> enzymes,
                          const PlasmidMapOptions& o) {
  PlasmidMap map;
  Drawing& d = map.Picture;
  d.Background = o.Palette.Background;
  d.FontFamily = o.FontFamily;
  const double fs = o.FontSize;
  const double pitch = std::ceil(fs * 1.25);
  const double L = static_cast<double>(length);
  const auto angleOf = [L](double basesBefore) { return 2 * kPi * basesBefore / L; };

  int fwdLanes = 0, revLanes = 0;
  const std::vector<int> fwdLane = assignLanes(features, 1, length, kMaxLanes, fwdLanes);
  const std::vector<int> revLane = assignLanes(features, -1, length, kMaxLanes, revLanes);

  const double room = labelRoom(o, o.Width);
  std::vector<PendingLabel> labels;
  const std::vector<bool> labelled = labelledFeatures(features, length);
  std::size_t unnamed = 0;
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    if (!labelled[k]) {
      ++unnamed;
      continue;
    }
    const double end = f.End >= f.Start ? static_cast<double>(f.End) : f.End + L;
    double mid = (f.Start - 1 + end) / 2;
    if (mid >= L)
      mid -= L;
    PendingLabel l = newLabel(shortLabel(f.Name, room, o), o.Palette.Foreground, f.Start, f.End,
                              featureTip(f, length));
    l.Angle = angleOf(mid);
    // A forward feature's line starts at its own arrow; a reverse one's at the backbone.
    l.From = f.Strand < 0 ? 1 : 2 + fwdLane[k] * (kLaneWidth + kLaneGap) + kLaneWidth;
    l.Weight = end - f.Start + 1;
    labels.push_back(std::move(l));
  }
  for (const CutLabel& c : cutLabels(enzymes)) {
    const double angle = angleOf(static_cast<double>(c.Position));
    PendingLabel l =
        newLabel(cutLabelText(c, room, o), c.Unique ? o.Palette.Foreground : o.Palette.Muted,
                 c.Position, c.Position, cutTip(c));
    l.Angle = angle;
    l.From = 6;  // the tick's end
    l.Group = c.Unique ? 1 : 2;
    labels.push_back(std::move(l));
  }
  for (PendingLabel& l : labels)
    l.Width = o.Measure(l.Text, fs);
  rankLabels(labels);
  // Down each side: the right half from the top, the left half from the bottom.
  std::vector<std::size_t> quarters[2][2];  // [right][above]
  {
    std::vector<std::size_t> order(labels.size());
    for (std::size_t k = 0; k < order.size(); ++k)
      order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      const auto down = [](double angle) { return angle < kPi ? angle : 3 * kPi - angle; };
      return down(labels[a].Angle) < down(labels[b].Angle);
    });
    for (const std::size_t k : order) {
      const bool right = labels[k].Angle < kPi;
      const bool above = -std::cos(labels[k].Angle) < 0;
      quarters[right ? 1 : 0][above ? 1 : 0].push_back(k);
    }
  }

  const double margin = 6;
  // Beyond the backbone: the cuts' ticks and the forward lanes; inside it the reverse ones.
  const double outward = std::max(6.0, fwdLanes * (kLaneWidth + kLaneGap) - 1.0);
  const double ringIn = revLanes * (kLaneWidth + kLaneGap) + 4;
  const double elbowGap = 5;
  const double smallest = 90;
  const double nearGap = labels.empty() ? 0 : std::max(18.0, 2 * fs);
  double W = std::max(o.Width, 2 * (smallest + outward + elbowGap + margin));
  const double H =
      std::max(o.Height, 2 * (smallest + outward + elbowGap + nearGap + fs / 2 + margin));
  // How the labels stand off: the gap between the elbow and the reach circle, and how much
  // of the room above and below the reach circle the ellipse takes.
  struct Standoff {
    double Gap = 0;
    double Stretch = 0;
  };
  const auto ringOf = [&](double radius, const Standoff& standoff) {
    Ring ring;
    ring.Radius = radius;
    ring.Elbow = radius + outward + elbowGap;
    ring.Reach = ring.Elbow + standoff.Gap;
    ring.Tall = ring.Reach + standoff.Stretch * std::max(0.0, H / 2 - margin - ring.Reach);
    return ring;
  };
  const auto place = [&](double radius, const Standoff& standoff, double noteRoom) {
    RingLabels placed;
    const Ring ring = ringOf(radius, standoff);
    const double lo = -H / 2 + margin + fs / 2, hi = H / 2 - margin - fs / 2;
    for (const int right : {1, 0}) {
      placeQuarter(ring, right != 0, quarters[right][1], labels, lo, -pitch / 2, fs, pitch, placed);
      placeQuarter(ring, right != 0, quarters[right][0], labels, pitch / 2,
                   hi - (right != 0 ? 0 : noteRoom), fs, pitch, placed);
    }
    placed.Left = std::max(placed.Left, ring.Elbow);
    placed.Right = std::max(placed.Right, ring.Elbow);
    return placed;
  };
  // The ring as large as the height and the label columns allow.
  const auto largestRing = [&](const Standoff& standoff) {
    const double largest =
        std::max(smallest, std::min(H / 2 - (outward + elbowGap + standoff.Gap + fs / 2 + margin),
                                    W / 2 - margin - outward - elbowGap - standoff.Gap));
    const auto fits = [&](double radius) {
      const RingLabels placed = place(radius, standoff, 0);
      return placed.Left + placed.Right <= W - 2 * margin;
    };
    if (labels.empty() || fits(largest))
      return largest;
    double lower = smallest, upper = largest;
    if (!fits(lower))
      return lower;
    while (upper - lower > 0.5) {
      const double middle = (lower + upper) / 2;
      (fits(middle) ? lower : upper) = middle;
    }
    return lower;
  };
  // Labels close to the ring with straight lines where they all fit so; a crowd that does
  // not fit stands farther off, where its lines have room to fan out, so long as the ring
  // keeps most of its size.
  const std::array<Standoff, 6> standoffs{{{nearGap, 0},
                                           {nearGap, 0.35},
                                           {nearGap, 1},
                                           {2 * nearGap, 0.35},
                                           {2 * nearGap, 1},
                                           {3.5 * nearGap, 1}}};
  const auto leftOut = [](const RingLabels& placed) {
    return placed.DroppedFeatures + placed.DroppedSites;
  };
  Standoff standoff = standoffs[0];
  double radius = largestRing(standoff);
  std::size_t fewest = leftOut(place(radius, standoff, 0));
  const double firstRadius = radius;
  for (std::size_t k = 1; k < standoffs.size() && fewest > 0; ++k) {
    const double r = largestRing(standoffs[k]);
    const std::size_t n = leftOut(place(r, standoffs[k], 0));
    if (n < fewest && r >= 0.7 * firstRadius) {
      standoff = standoffs[k];
      radius = r;
      fewest = n;
    }
  }
  RingLabels placed = place(radius, standoff, 0);
  if (leftOut(placed) + unnamed > 0)
    placed = place(radius, standoff, pitch);  // room for the note under the left column
  const std::size_t droppedFeatures = placed.DroppedFeatures + unnamed;
  // Labels wider than the picture allows widen it. The ring stands off the middle when the
  // labels of one side are wider than those of the other.
  W = std::max(W, placed.Left + placed.Right + 2 * margin);
  d.Width = W;
  d.Height = H;
  const double cx = margin + placed.Left + (W - 2 * margin - placed.Left - placed.Right) / 2;
  const double cy = H / 2;
  map.Centre = {cx, cy};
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
  const double rulerFs = std::max(fs * 0.9, 11.0);
  // Ruler numbers far enough apart along their circle not to touch.
  const double numberRoom = 2 * kPi * std::max(rulerR - 9 - rulerFs * 0.75, 10.0);
  double step = niceStep(L / 10);
  while (L / step > 1 && numberRoom / (L / step) < o.Measure(withThousands(length), rulerFs) + 8)
    step = niceStep(step * 1.5);
  for (double pos = 0; pos < L; pos += step) {
    const double a = angleOf(pos);
    d.Items.push_back(lineItem(at(a, rulerR), at(a, rulerR - 5), o.Palette.Muted, 1));
    if (pos > 0 && L - pos < step * 0.4)
      continue;
    // The number's box clear of its tick, whichever way the radius runs through it.
    std::string number = withThousands(pos == 0 ? 1 : static_cast<std::int64_t>(pos));
    const double clear = std::abs(std::sin(a)) * o.Measure(number, rulerFs) / 2 +
                         std::abs(std::cos(a)) * rulerFs * 0.5;
    const Point p = at(a, rulerR - 8 - clear);
    d.Items.push_back(textItem(std::move(number), p.X, p.Y + rulerFs * 0.35, rulerFs,
                               TextAnchor::Middle, o.Palette.Muted));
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

  // The lines first, the labels over them.
  std::vector<DrawItem> leaders, texts;
  for (std::size_t k = 0; k < placed.Boxes.size(); ++k) {
    LabelBox box = std::move(placed.Boxes[k]);
    const PendingLabel& l = labels[placed.Placed[k]];
    box.Left += cx;
    box.Right += cx;
    box.Top += cy;
    box.Bottom += cy;
    box.Anchor = {box.Anchor.X + cx, box.Anchor.Y + cy};
    for (Point& p : box.Leader)
      p = {p.X + cx, p.Y + cy};
    DrawItem leader;
    leader.Type = DrawItem::Kind::Polyline;
    leader.Points = box.Leader;
    leader.Stroke = o.Palette.Muted;
    leader.StrokeWidth = 0.7;
    leaders.push_back(std::move(leader));
    const bool right = l.Angle < kPi;
    DrawItem text =
        textItem(l.Text, right ? box.Left : box.Right, (box.Top + box.Bottom) / 2 + fs * 0.35, fs,
                 right ? TextAnchor::Start : TextAnchor::End, l.Ink);
    text.LinkStart = l.LinkStart;
    text.LinkEnd = l.LinkEnd;
    text.Tip = l.Tip;
    map.Labels.push_back(std::move(box));
    addLabel(texts, std::move(text), map.Labels.back(), o.Palette.Background);
  }
  for (auto* list : {&leaders, &texts})
    std::move(list->begin(), list->end(), std::back_inserter(d.Items));
  map.LeftOut = droppedFeatures + placed.DroppedSites;
  if (map.LeftOut > 0) {
    d.Items.push_back(textItem(leftOutNote(droppedFeatures, placed.DroppedSites), margin,
                               H - margin - fs * 0.3, fs, TextAnchor::Start, o.Palette.Muted));
  }
  return map;
}

// Rows for the labels of one side of a linear map. A label starts just right of its place
// or ends just left of it, and its line runs straight from the place to the label's row. A
// label over another's place stands in a row farther out than that one, so that the other's
// line ends before reaching it; labels of one row do not overlap. Labels whose places lie
// close together face away from each other, those on the left of the crowd leftwards and
// those on the right rightwards, so that the crowd climbs from both ends to its middle and
// needs half the rows it would facing one way. (Two labels each over the other's place
// could not both stand: the less important would go.)
// Gives each label's row (-1 for one left out) and left edge, which may lie beyond the
// picture's edges.
void placeRows(std::span<const PendingLabel> labels, const std::vector<std::size_t>& members,
               std::vector<int>& row, std::vector<double>& left, std::size_t& droppedFeatures,
               std::size_t& droppedSites) {
  constexpr double kGap = 3;      // between a line and its label
  constexpr double kClear = 2;    // a line keeps this far from another label
  constexpr double kSpacing = 6;  // between labels of one row
  const std::size_t n = members.size();
  const auto anchor = [&](std::size_t k) { return labels[members[k]].AnchorX; };
  const auto wide = [&](std::size_t k) { return labels[members[k]].Width; };
  // By place, so that the places under a label are found by bisection.
  std::vector<std::size_t> byPlace(n);
  for (std::size_t k = 0; k < n; ++k)
    byPlace[k] = k;
  std::sort(byPlace.begin(), byPlace.end(),
            [&](std::size_t a, std::size_t b) { return anchor(a) < anchor(b); });
  // Crowds: runs of places that no label reaches across, whichever way it faces.
  std::vector<bool> breakAfter(n, true);  // no label reaches between the k-th and next place
  double reach = -1e300;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    reach = std::max(reach, anchor(byPlace[k]) + kGap + kClear + wide(byPlace[k]));
    breakAfter[k] = reach < anchor(byPlace[k + 1]);
  }
  reach = 1e300;
  for (std::size_t k = n; k-- > 1;) {
    reach = std::min(reach, anchor(byPlace[k]) - kGap - kClear - wide(byPlace[k]));
    breakAfter[k - 1] = breakAfter[k - 1] && reach > anchor(byPlace[k - 1]);
  }
  std::vector<bool> before(n, false);  // the label ends left of its place
  for (std::size_t first = 0; first < n;) {
    std::size_t last = first;
    while (!breakAfter[last])
      ++last;
    for (std::size_t k = first; k < first + (last - first + 1) / 2; ++k)
      before[byPlace[k]] = true;
    first = last + 1;
  }
  const auto boxLeft = [&](std::size_t k) {
    return before[k] ? anchor(k) - kGap - wide(k) : anchor(k) + kGap;
  };
  const auto under = [&](std::size_t k) {  // the range of byPlace under label k
    const double from = boxLeft(k) - kClear, to = boxLeft(k) + wide(k) + kClear;
    const auto lower = std::lower_bound(byPlace.begin(), byPlace.end(), from,
                                        [&](std::size_t j, double x) { return anchor(j) < x; });
    const auto upper = std::upper_bound(byPlace.begin(), byPlace.end(), to,
                                        [&](double x, std::size_t j) { return x < anchor(j); });
    return std::pair{lower, upper};
  };
  const auto covers = [&](std::size_t k, std::size_t j) {
    const double x = anchor(j);
    return j != k && x >= boxLeft(k) - kClear && x <= boxLeft(k) + wide(k) + kClear;
  };
  std::vector<bool> alive(n, true);
  const auto drop = [&](std::size_t k) {
    alive[k] = false;
    ++(labels[members[k]].Group == 0 ? droppedFeatures : droppedSites);
  };
  for (std::size_t k = 0; k < n; ++k) {
    const auto [from, to] = under(k);
    for (auto it = from; it != to && alive[k]; ++it) {
      const std::size_t j = *it;
      if (alive[j] && covers(k, j) && covers(j, k))
        drop(labels[members[k]].Rank > labels[members[j]].Rank ? k : j);
    }
  }
  // The labels a label stands over take their rows first.
  std::vector<std::size_t> waiting(n, 0);
  std::vector<std::vector<std::size_t>> over(n);  // the labels standing over each one
  for (std::size_t k = 0; k < n; ++k) {
    if (!alive[k])
      continue;
    const auto [from, to] = under(k);
    for (auto it = from; it != to; ++it) {
      if (alive[*it] && covers(k, *it)) {
        ++waiting[k];
        over[*it].push_back(k);
      }
    }
  }
  std::vector<std::size_t> ready;
  for (std::size_t k = n; k-- > 0;) {
    if (alive[byPlace[k]] && waiting[byPlace[k]] == 0)
      ready.push_back(byPlace[k]);
  }
  std::vector<int> rowOf(n, -1);
  std::vector<int> lowest(n, 0);  // the first row a label may take
  std::vector<std::vector<std::pair<double, double>>> rows;
  while (!ready.empty()) {
    const std::size_t k = ready.back();
    ready.pop_back();
    const double a = boxLeft(k), b = a + labels[members[k]].Width;
    int r = lowest[k];
    const auto clashes = [&](int at) {
      if (at >= static_cast<int>(rows.size()))
        return false;
      for (const auto& [x0, x1] : rows[static_cast<std::size_t>(at)]) {
        if (a < x1 + kSpacing && x0 < b + kSpacing)
          return true;
      }
      return false;
    };
    while (clashes(r))
      ++r;
    if (r >= static_cast<int>(rows.size()))
      rows.resize(static_cast<std::size_t>(r) + 1);
    rows[static_cast<std::size_t>(r)].push_back({a, b});
    rowOf[k] = r;
    for (const std::size_t j : over[k]) {
      lowest[j] = std::max(lowest[j], r + 1);
      if (--waiting[j] == 0)
        ready.push_back(j);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    if (alive[k] && rowOf[k] < 0)
      drop(k);  // in a ring of labels over each other's places (a pair is dropped above)
    row[members[k]] = rowOf[k];
    left[members[k]] = boxLeft(k);
  }
}

PlasmidMap layoutLinear(const std::string& name, std::int64_t length,
                        std::span<const MapFeature> features, std::span<const MapEnzyme> enzymes,
                        const PlasmidMapOptions& o) {
  PlasmidMap map;
  Drawing& d = map.Picture;
  d.Background = o.Palette.Background;
  d.FontFamily = o.FontFamily;
  const double fs = o.FontSize;
  const double pitch = std::ceil(fs * 1.25);
  double W = std::max(o.Width, 300.0);
  const double L = static_cast<double>(length);
  // The line's ends: they move in where labels at the ends need the room.
  double lineFrom = 40, lineTo = W - 40;
  const double shortest = (W - 80) / 2;
  const auto xOf = [&](double basesBefore) {
    return lineFrom + (lineTo - lineFrom) * basesBefore / L;
  };

  int fwdLanes = 0, revLanes = 0;
  const std::vector<int> fwdLane = assignLanes(features, 1, length, kMaxLanes, fwdLanes);
  const std::vector<int> revLane = assignLanes(features, -1, length, kMaxLanes, revLanes);

  const double labelWidth = labelRoom(o, W);
  std::vector<PendingLabel> labels;
  std::vector<std::size_t> labelFeature;  // the feature of each feature label
  const std::vector<bool> labelled = labelledFeatures(features, length);
  std::size_t unnamed = 0;
  for (std::size_t k = 0; k < features.size(); ++k) {
    const MapFeature& f = features[k];
    if (!labelled[k]) {
      ++unnamed;
      continue;
    }
    labelFeature.push_back(k);
    // A linear text has no origin to run through; such a span is drawn to the end.
    const double end = f.End >= f.Start ? static_cast<double>(f.End) : L;
    PendingLabel l = newLabel(shortLabel(f.Name, labelWidth, o), o.Palette.Foreground, f.Start,
                              f.End, featureTip(f, length));
    l.At = (f.Start - 1 + end) / 2.0;
    l.Below = f.Strand < 0 ? 1 : 0;
    l.Weight = end - f.Start + 1;
    labels.push_back(std::move(l));
  }
  for (const CutLabel& c : cutLabels(enzymes)) {
    PendingLabel l =
        newLabel(cutLabelText(c, labelWidth, o), c.Unique ? o.Palette.Foreground : o.Palette.Muted,
                 c.Position, c.Position, cutTip(c));
    l.At = static_cast<double>(c.Position);
    l.Group = c.Unique ? 1 : 2;
    labels.push_back(std::move(l));
  }
  for (PendingLabel& l : labels)
    l.Width = o.Measure(l.Text, fs);
  rankLabels(labels);
  const double margin = 4;
  std::vector<int> row(labels.size(), -1);
  std::vector<double> left(labels.size(), 0);
  std::size_t droppedFeatures = 0, droppedSites = 0;
  int rowCount[2] = {0, 0};
  for (int attempt = 0;; ++attempt) {
    droppedFeatures = droppedSites = 0;
    rowCount[0] = rowCount[1] = 0;
    for (PendingLabel& l : labels)
      l.AnchorX = xOf(l.At);
    for (const int below : {0, 1}) {
      std::vector<std::size_t> members;
      for (std::size_t k = 0; k < labels.size(); ++k) {
        if (labels[k].Below == below)
          members.push_back(k);
      }
      placeRows(labels, members, row, left, droppedFeatures, droppedSites);
      for (const std::size_t k : members)
        rowCount[below] = std::max(rowCount[below], row[k] + 1);
    }
    // Labels facing out at the ends of the line may reach past the picture's edges: the
    // line gives way, down to half its length; past that the picture grows.
    double leftmost = margin, rightmost = W - margin;
    for (std::size_t k = 0; k < labels.size(); ++k) {
      if (row[k] >= 0) {
        leftmost = std::min(leftmost, left[k]);
        rightmost = std::max(rightmost, left[k] + labels[k].Width);
      }
    }
    const double overLeft = std::max(0.0, margin - leftmost);
    const double overRight = std::max(0.0, rightmost - (W - margin));
    const double room = lineTo - lineFrom - shortest;
    if (overLeft + overRight > 0 && attempt < 6 && room > 1) {
      // A pixel more than needed, so that the labels settle in a step or two.
      const double share = std::min(1.0, room / (overLeft + overRight + 2));
      lineFrom += (overLeft > 0 ? overLeft + 1 : 0) * share;
      lineTo -= (overRight > 0 ? overRight + 1 : 0) * share;
      continue;
    }
    const double shift = overLeft;
    W += overLeft + overRight;
    lineFrom += shift;
    lineTo += shift;
    for (std::size_t k = 0; k < labels.size(); ++k) {
      labels[k].AnchorX += shift;
      left[k] += shift;
    }
    break;
  }
  droppedFeatures += unnamed;
  map.LeftOut = droppedFeatures + droppedSites;

  const double titleH = fs * 2.6;
  const double aboveRows = rowCount[0];
  const double belowRows = rowCount[1];
  const double lineY = titleH + aboveRows * pitch + 14 + fwdLanes * (kLaneWidth + kLaneGap) + 4;
  const double rulerFs = std::max(fs * 0.9, 11.0);
  const double rulerBottom = lineY + 6 + rulerFs + 4;
  const double revBottom = rulerBottom + revLanes * (kLaneWidth + kLaneGap);
  const double noteRoom = map.LeftOut > 0 ? pitch : 0;
  const double H = std::max(o.Height * 0.4, revBottom + 14 + belowRows * pitch + 10 + noteRoom);
  d.Width = W;
  d.Height = H;

  d.Items.push_back(textItem(name + "  " + withThousands(length) + " bp", W / 2, fs * 1.6, fs * 1.3,
                             TextAnchor::Middle, o.Palette.Foreground, true));
  d.Items.push_back(lineItem({lineFrom, lineY}, {lineTo, lineY}, o.Palette.Foreground, 2));
  const double step = niceStep(L / 10);
  for (double pos = 0; pos <= L; pos += step) {
    const double x = xOf(pos);
    d.Items.push_back(lineItem({x, lineY}, {x, lineY + 5}, o.Palette.Muted, 1));
    d.Items.push_back(textItem(withThousands(pos == 0 ? 1 : static_cast<std::int64_t>(pos)), x,
                               lineY + 6 + rulerFs, rulerFs, TextAnchor::Middle, o.Palette.Muted));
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
  for (std::size_t k = 0; k < labels.size(); ++k) {
    if (row[k] < 0)
      continue;
    const PendingLabel& l = labels[k];
    double yc = 0, anchorY = 0;
    if (l.Below) {
      yc = belowBase + row[k] * pitch + fs / 2;
      anchorY = k < labelFeature.size() ? featureBottom[labelFeature[k]] : lineY + 6;
    } else {
      yc = aboveBase - row[k] * pitch - fs / 2;
      anchorY = k < labelFeature.size() ? featureTop[labelFeature[k]] : lineY - 6;
    }
    LabelBox box;
    box.Left = left[k];
    box.Top = yc - fs / 2;
    box.Right = left[k] + l.Width;
    box.Bottom = yc + fs / 2;
    box.Text = l.Text;
    box.Anchor = {l.AnchorX, anchorY};
    box.Leader = {box.Anchor, {l.AnchorX, yc}};
    DrawItem leader;
    leader.Type = DrawItem::Kind::Polyline;
    leader.Points = box.Leader;
    leader.Stroke = o.Palette.Muted;
    leader.StrokeWidth = 0.7;
    leaders.push_back(std::move(leader));
    DrawItem text = textItem(l.Text, left[k], yc + fs * 0.35, fs, TextAnchor::Start, l.Ink);
    text.LinkStart = l.LinkStart;
    text.LinkEnd = l.LinkEnd;
    text.Tip = l.Tip;
    map.Labels.push_back(std::move(box));
    addLabel(texts, std::move(text), map.Labels.back(), o.Palette.Background);
  }
  for (auto* list : {&leaders, &texts})
    std::move(list->begin(), list->end(), std::back_inserter(d.Items));
  if (map.LeftOut > 0) {
    d.Items.push_back(textItem(leftOutNote(droppedFeatures, droppedSites), 6, H - 6 - fs * 0.3, fs,
                               TextAnchor::Start, o.Palette.Muted));
  }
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
