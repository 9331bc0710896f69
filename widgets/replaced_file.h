#pragma once

#include <QString>

#include <string_view>

#include "core/atomic_file.h"

namespace strandly::widgets {

// The windows' side of core::AtomicFile, with Qt's file names and messages.

// The whole of `bytes` as the new contents of `path`, or nothing: empty on success, else
// the system's reason. The old file stays whole on failure.
QString writeWhole(const QString& path, std::string_view bytes);

// For writers that open a file by name themselves (a PDF printer): they write to the name
// start() gives, which replaces the target only when the writing succeeded, so a failure
// (a full disk) leaves the old file whole.
class ReplacedFile {
 public:
  // Starts a replacement of `target`; returns the name to write to, or an empty name with
  // error() set when none can be made beside it.
  QString start(const QString& target);
  bool active() const { return !m_target.isEmpty(); }
  const QString& target() const { return m_target; }
  // Puts the written file in place of the target when `written`, else removes it. False
  // with error() set when that fails or the writer left an empty file.
  bool finish(bool written);
  const QString& error() const { return m_error; }

 private:
  core::AtomicFile m_file;
  QString m_target;
  QString m_error;
};

}  // namespace strandly::widgets
