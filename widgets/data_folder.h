#pragma once

#include <QCoreApplication>
#include <QString>

#include "core/data_folder.h"

namespace strandly::widgets {

// The folder of the program's data files (see core::DataFolder), ending with '/'.
inline QString DataFolder() {
  return QString::fromStdString(
      core::DataFolder(QCoreApplication::applicationDirPath().toStdString()));
}

}  // namespace strandly::widgets
