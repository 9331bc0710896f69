#pragma once

#include <QWidget>

namespace strandly::mainwindow {

// The start-up splash: product, version and support page on the active-caption colour. It
// closes and deletes itself two seconds after it is created, so the caller creates it with
// new, shows it and forgets it.
class TFmOpening : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kShowMilliseconds = 2000;

  explicit TFmOpening(QWidget* parent = nullptr);
};

}  // namespace strandly::mainwindow
