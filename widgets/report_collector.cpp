#include "widgets/report_collector.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "widgets/mapped_text.h"
#include "widgets/sequence_edit.h"

namespace strandly::widgets {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Appends `piece` with CR LF and lone CR turned into '\n'; `pendingCr` carries a CR that
// ended the previous piece, so that a CR LF split between pieces stays one break.
void appendNormalised(std::string& out, std::string_view piece, bool& pendingCr) {
  std::size_t i = 0;
  if (pendingCr && !piece.empty()) {
    pendingCr = false;
    if (piece[0] == '\n')
      i = 1;
  }
  while (i < piece.size()) {
    const void* cr = std::memchr(piece.data() + i, '\r', piece.size() - i);
    const std::size_t stop =
        cr == nullptr ? piece.size()
                      : static_cast<std::size_t>(static_cast<const char*>(cr) - piece.data());
    out.append(piece.data() + i, stop - i);
    if (stop == piece.size())
      break;
    out.push_back('\n');
    i = stop + 1;
    if (i == piece.size()) {
      pendingCr = true;
    } else if (piece[i] == '\n') {
      ++i;
    }
  }
}

}  // namespace

ReportCollector::ReportCollector(std::size_t memoryLimit, Overflow overflow)
    : m_limit(memoryLimit), m_overflow(overflow) {}

ReportCollector::~ReportCollector() {
  if (m_file != nullptr)
    std::fclose(m_file);
}

core::TextWriter ReportCollector::writer() {
  return [this](std::string_view piece) { write(piece); };
}

bool ReportCollector::write(std::string_view piece) {
  if (m_stopped)
    return false;
  if (piece.find('\r') == std::string_view::npos && !m_pendingCr)
    return store(piece);
  m_normalised.clear();
  appendNormalised(m_normalised, piece, m_pendingCr);
  return store(m_normalised);
}

bool ReportCollector::store(std::string_view piece) {
  if (m_file == nullptr && m_size + piece.size() > m_limit) {
    if (m_overflow == Overflow::Stop) {
      return fail(QStringLiteral("The text would be larger than a text box holds (%L1 characters).")
                      .arg(static_cast<qulonglong>(m_limit)));
    }
    if (!spill())
      return false;
  }
  if (m_file != nullptr) {
    if (std::fwrite(piece.data(), 1, piece.size(), m_file) != piece.size())
      return fail(QStringLiteral("The report could not be written to a temporary file: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_size += piece.size();
    return true;
  }
  const std::size_t taken = piece.size();
  while (!piece.empty()) {
    if (m_chunks.empty() || m_chunks.back().size() == m_chunks.back().capacity()) {
      m_chunks.emplace_back();
      m_chunks.back().reserve(kChunkBytes);
    }
    std::string& chunk = m_chunks.back();
    const std::size_t room = chunk.capacity() - chunk.size();
    const std::size_t n = std::min(room, piece.size());
    chunk.append(piece.data(), n);
    piece.remove_prefix(n);
  }
  m_size += taken;
  return true;
}

// Moves what was collected so far into a temporary file, which is unlinked at once: it lives
// as long as its descriptor, so nothing is left behind when the program ends.
bool ReportCollector::spill() {
  std::string path = QFile::encodeName(QDir::tempPath()).toStdString() + "/strandly-report-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    return fail(QStringLiteral("The report could not be written to a temporary file: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  unlink(path.c_str());
  m_file = fdopen(fd, "w+b");
  if (m_file == nullptr) {
    ::close(fd);
    return fail(QStringLiteral("The report could not be written to a temporary file."));
  }
  std::setvbuf(m_file, nullptr, _IOFBF, kChunkBytes);
  for (std::string& chunk : m_chunks) {
    if (std::fwrite(chunk.data(), 1, chunk.size(), m_file) != chunk.size())
      return fail(QStringLiteral("The report could not be written to a temporary file: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
    std::string().swap(chunk);
  }
  m_chunks.clear();
  return true;
}

bool ReportCollector::fail(const QString& message) {
  m_stopped = true;
  m_error = message;
  m_chunks.clear();
  return false;
}

std::string ReportCollector::takeText() {
  // Reserved, not filled: the pages come in as the chunks are copied and each chunk goes as
  // soon as it is copied, so the report is held about once.
  std::string text;
  text.reserve(m_size);
  for (std::string& chunk : m_chunks) {
    text.append(chunk);
    std::string().swap(chunk);
  }
  m_chunks.clear();
  return text;
}

bool ReportCollector::showIn(SequenceEdit& box) {
  if (m_file == nullptr) {
    box.setText(takeText());
    return true;
  }
  if (std::fflush(m_file) != 0) {
    return fail(QStringLiteral("The report could not be written to a temporary file: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno))));
  }
  const int fd = dup(fileno(m_file));
  std::fclose(m_file);
  m_file = nullptr;
  QString error;
  std::shared_ptr<const MappedText> text =
      fd < 0 ? nullptr : MappedText::fromDescriptor(fd, &error);
  if (!text)
    return fail(
        QStringLiteral("The report could not be read back from its temporary file: %1").arg(error));
  box.setMappedText(std::move(text));
  return true;
}

}  // namespace strandly::widgets
