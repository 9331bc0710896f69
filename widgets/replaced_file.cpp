#include "widgets/replaced_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace strandly::widgets {

ReplacedFile::~ReplacedFile() {
  if (!m_temporary.isEmpty())
    QFile::remove(m_temporary);
}

QString ReplacedFile::start(const QString& target) {
  finish(false);
  m_error.clear();
  const QFileInfo info(target);
  // A device or a pipe is written as it is: there is no file to replace.
  if (info.exists() && !info.isFile())
    return target;
  m_target = info.exists() ? info.canonicalFilePath() : target;
  QTemporaryFile temporary(QFileInfo(m_target).absolutePath() + "/." +
                           QFileInfo(m_target).fileName() + ".XXXXXX");
  temporary.setAutoRemove(false);
  if (!temporary.open()) {
    // Let the writer report the folder's own error on the target.
    m_target.clear();
    return target;
  }
  m_temporary = temporary.fileName();
  return m_temporary;
}

bool ReplacedFile::finish(bool written) {
  if (m_target.isEmpty())
    return true;
  const QString temporary = m_temporary;
  const QString target = m_target;
  m_temporary.clear();
  m_target.clear();
  if (!written) {
    QFile::remove(temporary);
    return true;
  }
  if (QFileInfo(temporary).size() == 0) {
    m_error = QStringLiteral("Nothing was written.");
    QFile::remove(temporary);
    return false;
  }
  // rename() replaces the target in one step; QFile::rename refuses an existing target.
  if (std::rename(QFile::encodeName(temporary).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    m_error = QString::fromLocal8Bit(std::strerror(errno));
    QFile::remove(temporary);
    return false;
  }
  return true;
}

}  // namespace strandly::widgets
