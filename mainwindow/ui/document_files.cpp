#include "mainwindow/ui/main_window.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>

#include <optional>
#include <vector>

#include "core/atomic_file.h"
#include "document/save_policy.h"
#include "records/record.h"
#include "widgets/busy_cursor.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_box.h"
#include "widgets/sequence_edit.h"
#include "widgets/text_limits.h"

namespace strandly::mainwindow {

using widgets::BusyCursor;
using widgets::MessageBox;

// ---------------------------------------------------------------- files

namespace {

// The boxes hold at most this many characters, as the program has always allowed.
constexpr auto kMaxBoxText = static_cast<qint64>(widgets::kMaxBoxText);

QString folderOf(const QString& path) {
  QString dir = QFileInfo(path).absolutePath();
  if (!dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  return dir;
}

// The formats Save As offers, each with its filter and the ending a bare name takes.
struct SaveFilter {
  const char* filter;
  records::RecordFormat format;
  const char* suffix;
};
constexpr SaveFilter kSaveFilters[] = {
    {"Plain text (*.txt)", records::RecordFormat::PlainText, "txt"},
    {"FASTA (*.fasta *.fa *.fna *.ffn)", records::RecordFormat::Fasta, "fasta"},
    {"GenBank (*.gb *.gbk *.genbank)", records::RecordFormat::GenBank, "gb"},
    {"EMBL files (*.embl)", records::RecordFormat::Embl, "embl"},
};

// What the file holds by its first lines, for the question before it is replaced.
records::RecordFormat FormatOfFile(const QString& path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    return records::RecordFormat::PlainText;
  const QByteArray head = file.read(64 * 1024);
  return records::DetectFormat(
      std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
}

// Empty on success, else the system's reason; the old file stays whole on failure.
QString WriteWhole(const QString& path, const std::string& bytes) {
  return QString::fromLocal8Bit(core::writeWhole(QFile::encodeName(path).toStdString(), bytes));
}

}  // namespace

void TFmStrandly::MnuOpenClick() {
  if (!maybeSave())
    return;
  const QString path = widgets::AskOpenFileName(
      this, "Open", QString::fromStdString(m_settings.initDir),
      "Sequence files (*.txt *.seq *.fa *.fasta *.fna *.ffn *.gb *.gbk *.genbank *.embl);;"
      "text files (*.txt);;all files (*)");
  if (path.isEmpty())
    return;
  // The start folder moves only when the file could be read.
  if (openFile(path))
    m_settings.initDir = folderOf(path).toStdString();
}

bool TFmStrandly::openFile(const QString& path) {
  const QFileInfo info(path);
  // A pipe or a device would block the window for good while it is read.
  if (info.exists() && !info.isFile()) {
    MessageBox::warning(
        this,
        QStringLiteral("Cannot open %1:\nit is not a regular file (a folder, pipe or device).")
            .arg(path));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    MessageBox::warning(this, QStringLiteral("Cannot open %1:\n%2").arg(path, file.errorString()));
    return false;
  }
  if (file.size() > kMaxBoxText) {
    MessageBox::warning(this, QStringLiteral("%1 is too large: the sequence box holds at most "
                                             "1,000,000,000 characters.")
                                  .arg(path));
    return false;
  }
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  const qint64 got = file.read(bytes.data(), static_cast<qint64>(bytes.size()));
  if (got < 0 || !file.atEnd()) {
    MessageBox::warning(this, QStringLiteral("Cannot read %1:\n%2").arg(path, file.errorString()));
    return false;
  }
  bytes.resize(static_cast<std::size_t>(got));
  // What the file holds now, to tell at the next save whether another program changed it.
  std::optional<document::FileStamp> stamp =
      document::StampFile(QFile::encodeName(info.absoluteFilePath()).toStdString(), bytes);

  BusyCursor busy;
  setStatus(0, {});
  document::DecodedText decoded = document::DecodeTextFile(bytes);
  document::OriginalLines originals;
  if (decoded.unreadable > 0)
    originals = document::LinesBeyondLatin1(bytes);
  bytes = std::string();
  records::ReadResult read = records::ReadRecords(decoded.text);
  m_boxes[DNA]->setFont(m_displayFont);
  m_loading = true;
  m_boxes[DNA]->setText(std::move(decoded.text));
  m_loading = false;
  m_pages->setCurrentIndex(DNA);
  SBRead->setEnabled(!m_hooks->readOutRunning());
  m_hooks->closePrimerSearch();
  m_hooks->closeSimilarity();
  std::vector<records::RecordWarning> warnings = std::move(read.warnings);
  m_document.opened(info.absoluteFilePath().toStdString(), decoded.encoding, decoded.unreadable,
                    std::move(read));
  m_document.setOriginalLines(std::move(originals));
  m_document.setFileStamp(stamp);
  updateCommandStates();
  setStatus(1, {});
  if (!warnings.empty()) {
    QString text = QStringLiteral("%1 was read with %2 %3:")
                       .arg(info.fileName())
                       .arg(warnings.size())
                       .arg(warnings.size() == 1 ? "warning" : "warnings");
    constexpr std::size_t kShown = 10;
    for (std::size_t i = 0; i < warnings.size() && i < kShown; ++i) {
      text += QStringLiteral("\nline %1: %2")
                  .arg(warnings[i].line)
                  .arg(QString::fromStdString(warnings[i].message));
    }
    if (warnings.size() > kShown)
      text += QStringLiteral("\n...");
    MessageBox::warning(this, text);
  }
  return true;
}

bool TFmStrandly::writeFile(const QString& path) {
  const QString reason =
      WriteWhole(path, document::EncodeTextFile(dnaText(), m_document.encoding()));
  if (!reason.isEmpty()) {
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, reason));
    return false;
  }
  return true;
}

bool TFmStrandly::saveTo(const QString& path, records::RecordFormat format, bool formatChosen) {
  const bool ownFile =
      QFileInfo(path).absoluteFilePath() == QString::fromStdString(m_document.filePath());
  // Another program (another instance of this one, say) may have saved its own edit over
  // the file since it was opened here; writing over it unasked would lose that edit.
  bool overwriteChosen = false;
  if (ownFile && m_document.fileChangedOnDisk(QFile::encodeName(path).toStdString()) ==
                     document::DiskChange::Changed) {
    const MessageBox::Answer answer = MessageBox::askChangedOnDisk(
        this, QStringLiteral("%1 was changed by another program since you opened it.\n"
                             "Overwrite replaces its changes with yours; Save As keeps them "
                             "and saves yours in a file of its own.")
                  .arg(QFileInfo(path).fileName()));
    if (answer == MessageBox::Answer::SaveAs)
      return saveAs();
    if (answer != MessageBox::Answer::Overwrite)
      return false;
    overwriteChosen = true;
  }
  if (QFileInfo::exists(path)) {
    const records::RecordFormat held =
        ownFile && !m_document.records().empty() ? m_document.fileFormat() : FormatOfFile(path);
    if (format == records::RecordFormat::PlainText && held != records::RecordFormat::PlainText) {
      // Plain text over a record would lose its header and features without a word.
      const QString what = ownFile && !m_document.records().empty()
                               ? QString::fromStdString(document::RecordDescription(m_document))
                               : QStringLiteral("a %1 file").arg(records::FormatName(held));
      const MessageBox::Answer answer = MessageBox::askOverwrite(
          this, QStringLiteral("Same file exist.\n%1 holds %2.\nDo you want to replace it with "
                               "plain text? (Save As keeps the record in a file of its own.)")
                    .arg(QFileInfo(path).fileName(), what));
      if (answer == MessageBox::Answer::SaveAs)
        return saveAs();
      if (answer != MessageBox::Answer::Yes)
        return false;
    } else if (!overwriteChosen &&
               !MessageBox::confirm(
                   this, "Same file exist.\nDo you want to overwrite the existing file?")) {
      return false;
    }
  }
  const document::SaveBytes saved = document::MakeSaveBytes(m_document, format);
  const std::size_t unrestored = saved.unrestored;
  const bool featuresDropped = saved.featuresDropped;
  const std::string& bytes = saved.bytes;
  // Characters that the box could not hold were read as '?'. Lines left as they were are
  // written back whole; for an edited one, ask rather than write it back changed.
  if (m_document.unreadableCharacters() > 0 && unrestored > 0 &&
      !MessageBox::confirm(
          this,
          QStringLiteral("%1 held %2 %3 that the sequence box cannot show; they read as "
                         "\"?\" and would be saved as \"?\".\nDo you want to save anyway?")
              .arg(QString::fromStdString(m_document.displayName()))
              .arg(m_document.unreadableCharacters())
              .arg(m_document.unreadableCharacters() == 1 ? "character" : "characters"),
          MessageBox::Answer::No)) {
    return false;
  }
  const QString reason = WriteWhole(path, bytes);
  if (!reason.isEmpty()) {
    // Nothing else changes: not the caption, the document's file or the start folder.
    MessageBox::warning(this, QStringLiteral("Cannot save %1:\n%2").arg(path, reason));
    return false;
  }
  m_document.saved(QFileInfo(path).absoluteFilePath().toStdString(), format, m_document.encoding(),
                   formatChosen);
  m_document.setFileStamp(document::StampFile(QFile::encodeName(path).toStdString(), bytes));
  m_settings.initDir = folderOf(path).toStdString();
  if (featuresDropped) {
    MessageBox::information(
        this, QStringLiteral("The sequence's length changed since the file was opened, so %1 "
                             "was written with a new LOCUS line and without the features.")
                  .arg(QFileInfo(path).fileName()));
  }
  return true;
}

bool TFmStrandly::save() {
  if (!m_document.hasFile())
    return saveAs();
  // A record file whose bases were extracted is saved as the record it is, features and
  // all; before extraction the page holds the file's text, which is saved as it stands.
  return saveTo(QString::fromStdString(m_document.filePath()), m_document.saveFormat(), false);
}

bool TFmStrandly::saveAs() {
  QString path;
  records::RecordFormat format;
  if (std::optional<QString> answer = widgets::TakeFileDialogAnswer()) {
    // A name given beforehand: its ending decides the format; an empty one is a Cancel.
    path = *answer;
    if (path.isEmpty())
      return false;
    format = document::FormatForFileName(path.toStdString());
  } else {
    // The dialog proposes the document's own file and format, so that Save As of a record
    // file starts from its own name and format, not from an empty name and plain text.
    const records::RecordFormat proposed = document::ProposedSaveFormat(m_document);
    std::vector<const SaveFilter*> offered;
    for (const SaveFilter& f : kSaveFilters) {
      if (f.format == proposed)
        offered.insert(offered.begin(), &f);
      else
        offered.push_back(&f);
    }
    QStringList filters;
    for (const SaveFilter* f : offered)
      filters << f->filter;
    filters << "all files (*)";
    QFileDialog dialog(this, "Save As", QString::fromStdString(m_settings.initDir),
                       filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(offered.front()->suffix);
    // Save asks about an existing file itself.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (m_document.hasFile()) {
      const QFileInfo own(QString::fromStdString(m_document.filePath()));
      dialog.setDirectory(own.absolutePath());
      dialog.selectFile(own.fileName());
    }
    dialog.selectNameFilter(filters.constFirst());
    const auto filterOf = [offered](const QString& name) -> const SaveFilter* {
      for (const SaveFilter* f : offered) {
        if (name == f->filter)
          return f;
      }
      return nullptr;
    };
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filterOf](const QString& f) {
      const SaveFilter* chosen = filterOf(f);
      dialog.setDefaultSuffix(chosen != nullptr ? chosen->suffix : "txt");
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
      return false;
    path = dialog.selectedFiles().constFirst();
    std::optional<records::RecordFormat> filterFormat;
    if (const SaveFilter* chosen = filterOf(dialog.selectedNameFilter()))
      filterFormat = chosen->format;
    format = document::ChooseSaveFormat(path.toStdString(), filterFormat);
  }
  BusyCursor busy;
  return saveTo(QFileInfo(path).absoluteFilePath(), format, true);
}

bool TFmStrandly::maybeSave() {
  if (!m_document.isModified() || dnaText().empty())
    return true;
  const MessageBox::Answer answer =
      MessageBox::askSaveChanges(this, QStringLiteral("Save the changes to %1?")
                                           .arg(QString::fromStdString(m_document.displayName())));
  if (answer == MessageBox::Answer::Save)
    return save();
  return answer == MessageBox::Answer::Discard;
}

void TFmStrandly::mnuSaveClick() {
  BusyCursor busy;
  save();
}

void TFmStrandly::mnuSaveAsClick() {
  saveAs();
}

}  // namespace strandly::mainwindow
