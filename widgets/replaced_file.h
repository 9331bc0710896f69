#pragma once

#include <QString>

namespace strandly::widgets {

// For writers that open a file by name themselves (a PDF printer): they write to a
// temporary file beside the target, which replaces the target only when the writing
// succeeded, so a failure (a full disk) leaves the old file whole. Files written through a
// QIODevice use QSaveFile instead.
class ReplacedFile {
 public:
  ReplacedFile() = default;
  ~ReplacedFile();
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  // Starts a replacement of `target`; returns the name to write to.
  QString start(const QString& target);
  bool active() const { return !m_target.isEmpty(); }
  const QString& target() const { return m_target; }
  // Renames the temporary file over the target when `written`, else removes it. False with
  // error() set when the rename fails or the writer left no file.
  bool finish(bool written);
  const QString& error() const { return m_error; }

 private:
  QString m_target;
  QString m_temporary;
  QString m_error;
};

}  // namespace strandly::widgets
