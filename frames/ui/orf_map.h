#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

#include "frames/orf_finder.h"

namespace strandly::frames {

// The distance between the axis's ticks: the smallest of 1, 2, 5, 10, 20, 50 ... that gives
// at most `maxTicks` of them along `length` bases, so that ticks and labels fall on round
// numbers.
std::int64_t AxisStep(std::int64_t length, std::int64_t maxTicks);

// Six lanes, +1 +2 +3 above the axis and -1 -2 -3 below, each ORF a box at its place on the
// sequence, scaled to the widget's width. A click on a box selects that ORF.
class OrfMap : public QWidget {
  Q_OBJECT

 public:
  explicit OrfMap(QWidget* parent = nullptr);

  void setOrfs(const std::vector<Orf>* orfs, std::int64_t sequenceLength);
  void setSelected(int index);
  int selected() const { return m_selected; }
  // The centre of an ORF's (first) box, for tests.
  QPoint pointOfOrf(int index) const;
  QSize sizeHint() const override;

 signals:
  void orfClicked(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int laneTop(int frame) const;
  double xOf(std::int64_t base) const;
  int orfAt(const QPoint& point) const;

  const std::vector<Orf>* m_orfs = nullptr;
  std::int64_t m_length = 0;
  int m_selected = -1;
};

}  // namespace strandly::frames
