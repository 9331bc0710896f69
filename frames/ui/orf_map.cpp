#include "frames/ui/orf_map.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace strandly::frames {
namespace {

constexpr int kLabelWidth = 28;
constexpr int kRightMargin = 8;
constexpr int kLaneHeight = 14;
constexpr int kLaneGap = 4;
constexpr int kAxisHeight = 22;
constexpr int kTop = 6;

// Room for a tick's label: ten digits and some air.
constexpr int kTickSpacing = 100;

}  // namespace

std::int64_t AxisStep(std::int64_t length, std::int64_t maxTicks) {
  maxTicks = std::max<std::int64_t>(maxTicks, 1);
  for (std::int64_t decade = 1;; decade *= 10) {
    for (const std::int64_t m : {1, 2, 5}) {
      if (length / (m * decade) <= maxTicks)
        return m * decade;
    }
  }
}

OrfMap::OrfMap(QWidget* parent) : QWidget(parent) {
  setObjectName("OrfMap");
  setMinimumHeight(sizeHint().height());
  setBackgroundRole(QPalette::Base);
  setAutoFillBackground(true);
}

QSize OrfMap::sizeHint() const {
  return {600, kTop * 2 + 6 * (kLaneHeight + kLaneGap) + kAxisHeight};
}

void OrfMap::setOrfs(const std::vector<Orf>* orfs, std::int64_t sequenceLength) {
  m_orfs = orfs;
  m_length = sequenceLength;
  m_selected = -1;
  update();
}

void OrfMap::setSelected(int index) {
  m_selected = index;
  update();
}

int OrfMap::laneTop(int frame) const {
  // +1 +2 +3 from the axis upwards is harder to read; lanes run +1 +2 +3, axis, -1 -2 -3.
  const int lane = frame > 0 ? frame - 1 : -frame - 1;
  if (frame > 0)
    return kTop + lane * (kLaneHeight + kLaneGap);
  return kTop + 3 * (kLaneHeight + kLaneGap) + kAxisHeight + lane * (kLaneHeight + kLaneGap);
}

double OrfMap::xOf(std::int64_t base) const {
  const int span = std::max(1, width() - kLabelWidth - kRightMargin);
  return kLabelWidth + (m_length > 0 ? static_cast<double>(base) * span / m_length : 0.0);
}

void OrfMap::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  const QColor text = palette().color(QPalette::Text);
  p.setPen(text);
  const QFontMetrics fm(font());
  for (const int frame : {1, 2, 3, -1, -2, -3}) {
    const int y = laneTop(frame);
    p.drawText(QRect(0, y, kLabelWidth - 4, kLaneHeight), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(FrameName(frame)));
    p.fillRect(QRectF(xOf(0), y + kLaneHeight / 2.0, xOf(m_length) - xOf(0), 1),
               palette().color(QPalette::Midlight));
  }
  // The axis with ticks at round numbers, labelled.
  const int axisY = laneTop(3) + kLaneHeight + kLaneGap + 4;
  p.drawLine(QPointF(xOf(0), axisY), QPointF(xOf(m_length), axisY));
  if (m_length > 0) {
    const int span = std::max(1, width() - kLabelWidth - kRightMargin);
    const std::int64_t step = AxisStep(m_length, span / kTickSpacing);
    // Only the ticks in the part being painted: a zoomed map is thousands of them wide.
    const auto baseAt = [&](int x) {
      return static_cast<std::int64_t>((x - kLabelWidth) * static_cast<double>(m_length) / span);
    };
    const std::int64_t firstTick =
        std::max<std::int64_t>(1, baseAt(event->rect().left() - kTickSpacing) / step);
    const std::int64_t lastTick =
        std::min(m_length / step, baseAt(event->rect().right() + kTickSpacing) / step + 1);
    for (std::int64_t t = firstTick; t <= lastTick; ++t) {
      const std::int64_t base = t * step;
      const double x = xOf(base);
      p.drawLine(QPointF(x, axisY), QPointF(x, axisY + 3));
      const QString label = QString::number(base);
      const int w = fm.horizontalAdvance(label);
      const double left = std::clamp(x - w / 2.0, 0.0, static_cast<double>(width() - w));
      p.drawText(QPointF(left, axisY + 4 + fm.ascent()), label);
    }
  }
  if (!m_orfs)
    return;
  const QColor forward(0x74, 0xa6, 0xe8);
  const QColor reverse(0xf0, 0xb0, 0x6a);
  const QColor selected(0xc6, 0x28, 0x28);
  auto drawOrf = [&](const Orf& o, const QColor& colour) {
    const std::int64_t a = o.frame > 0 ? o.first : o.last(m_length);
    const std::int64_t b = a + o.length();  // one past, may run past the end on a circle
    const int y = laneTop(o.frame);
    auto box = [&](std::int64_t from, std::int64_t to) {
      const double x0 = xOf(from);
      const double x1 = std::max(xOf(to), x0 + 1.0);
      p.fillRect(QRectF(x0, y + 1, x1 - x0, kLaneHeight - 2), colour);
    };
    if (b <= m_length) {
      box(a, b);
    } else {
      box(a, m_length);
      box(0, b - m_length);
    }
  };
  for (const Orf& o : *m_orfs)
    drawOrf(o, o.frame > 0 ? forward : reverse);
  if (m_selected >= 0 && m_selected < static_cast<int>(m_orfs->size())) {
    const Orf& o = (*m_orfs)[static_cast<std::size_t>(m_selected)];
    drawOrf(o, selected);
    p.setPen(QPen(text, 1));
    const std::int64_t a = o.frame > 0 ? o.first : o.last(m_length);
    p.drawRect(QRectF(xOf(a) - 1, laneTop(o.frame),
                      std::min(xOf(a + o.length()), xOf(m_length)) - xOf(a) + 2, kLaneHeight));
  }
}

QPoint OrfMap::pointOfOrf(int index) const {
  if (!m_orfs || index < 0 || index >= static_cast<int>(m_orfs->size()))
    return {};
  const Orf& o = (*m_orfs)[static_cast<std::size_t>(index)];
  const std::int64_t a = o.frame > 0 ? o.first : o.last(m_length);
  const std::int64_t b = std::min(a + o.length(), m_length);
  return {static_cast<int>((xOf(a) + xOf(b)) / 2), laneTop(o.frame) + kLaneHeight / 2};
}

int OrfMap::orfAt(const QPoint& point) const {
  if (!m_orfs || m_length <= 0)
    return -1;
  int frame = 0;
  for (const int f : {1, 2, 3, -1, -2, -3}) {
    if (point.y() >= laneTop(f) && point.y() < laneTop(f) + kLaneHeight)
      frame = f;
  }
  if (frame == 0)
    return -1;
  // The shortest box under the point, with two pixels' grace for boxes one pixel wide.
  const int span = std::max(1, width() - kLabelWidth - kRightMargin);
  const double grace = 2.0 * m_length / span;
  const double base = (point.x() - kLabelWidth) * static_cast<double>(m_length) / span;
  int best = -1;
  for (int i = 0; i < static_cast<int>(m_orfs->size()); ++i) {
    const Orf& o = (*m_orfs)[static_cast<std::size_t>(i)];
    if (o.frame != frame)
      continue;
    const std::int64_t a = o.frame > 0 ? o.first : o.last(m_length);
    const std::int64_t b = a + o.length();
    const bool inside =
        (base >= a - grace && base <= b + grace) || (b > m_length && base <= b - m_length + grace);
    if (inside && (best < 0 || o.codons < (*m_orfs)[static_cast<std::size_t>(best)].codons))
      best = i;
  }
  return best;
}

void OrfMap::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton)
    return;
  const int index = orfAt(event->position().toPoint());
  if (index < 0)
    return;
  setSelected(index);
  emit orfClicked(index);
}

}  // namespace strandly::frames
