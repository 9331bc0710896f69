#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace strandly::mainwindow {

// Decodes a JPEG held in memory. On damaged or unsupported data it returns a null image and,
// when `error` is given, a one-line description; it never ends the process (libjpeg's own
// error handler would). Greyscale pictures come back as Format_Grayscale8, colour pictures as
// Format_RGB888.
QImage DecodeJpeg(const QByteArray& data, QString* error = nullptr);

}  // namespace strandly::mainwindow
