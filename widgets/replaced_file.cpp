#include "widgets/replaced_file.h"

#include <QFile>
#include <QFileInfo>

namespace strandly::widgets {

QString writeWhole(const QString& path, std::string_view bytes) {
  return QString::fromLocal8Bit(core::writeWhole(QFile::encodeName(path).toStdString(), bytes));
}

QString ReplacedFile::start(const QString& target) {
  finish(false);
  m_error.clear();
  if (!m_file.reserve(QFile::encodeName(target).toStdString())) {
    m_error = QString::fromLocal8Bit(m_file.error());
    return {};
  }
  m_target = target;
  return QFile::decodeName(m_file.writingPath().c_str());
}

bool ReplacedFile::finish(bool written) {
  if (m_target.isEmpty())
    return true;
  m_target.clear();
  if (!written) {
    m_file.discard();
    return true;
  }
  // A writer that could not draw a page may still report success with nothing written.
  const QFileInfo left(QFile::decodeName(m_file.writingPath().c_str()));
  if (left.isFile() && left.size() == 0) {
    m_error = QStringLiteral("Nothing was written.");
    m_file.discard();
    return false;
  }
  if (!m_file.commit()) {
    m_error = QString::fromLocal8Bit(m_file.error());
    return false;
  }
  return true;
}

}  // namespace strandly::widgets
