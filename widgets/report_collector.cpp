#include "widgets/report_collector.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

#include "core/buffer.h"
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
  if (m_stopped || m_finished)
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
    m_indexBuilder.add(piece);
    return true;
  }
  m_indexBuilder.add(piece);
  const std::size_t taken = piece.size();
  while (!piece.empty()) {
    if (m_chunks.empty() || m_lastChunkUsed == kChunkBytes) {
      void* block =
          mmap(nullptr, kChunkBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (block == MAP_FAILED) {
        return fail(QStringLiteral("The report does not fit in memory: %1")
                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
      }
      m_chunks.emplace_back(static_cast<char*>(block));
      m_lastChunkUsed = 0;
    }
    const std::size_t n = std::min(kChunkBytes - m_lastChunkUsed, piece.size());
    std::memcpy(m_chunks.back().get() + m_lastChunkUsed, piece.data(), n);
    m_lastChunkUsed += n;
    piece.remove_prefix(n);
  }
  m_size += taken;
  return true;
}

void ReportCollector::Unmap::operator()(char* block) const {
  munmap(block, kChunkBytes);
}

std::string_view ReportCollector::chunk(std::size_t i) const {
  return {m_chunks[i].get(), i + 1 < m_chunks.size() ? kChunkBytes : m_lastChunkUsed};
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
  for (std::size_t i = 0; i < m_chunks.size(); ++i) {
    const std::string_view block = chunk(i);
    if (std::fwrite(block.data(), 1, block.size(), m_file) != block.size())
      return fail(QStringLiteral("The report could not be written to a temporary file: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno))));
    m_chunks[i].reset();
  }
  m_chunks.clear();
  return true;
}

bool ReportCollector::fail(const QString& message) {
  m_stopped = true;
  m_error = message;
  m_chunks.clear();
  m_indexBuilder = TextIndexBuilder{};
  return false;
}

std::string ReportCollector::takeText() {
  return m_finished ? std::move(m_text) : joinChunks();
}

std::string ReportCollector::joinChunks() {
  // Reserved, not filled: the pages come in as the chunks are copied and each chunk goes as
  // soon as it is copied, so the report is held about once.
  std::string text;
  text.reserve(m_size);
  core::AdviseLargeBuffer(text);
  for (std::size_t i = 0; i < m_chunks.size(); ++i) {
    text.append(chunk(i));
    m_chunks[i].reset();
  }
  m_chunks.clear();
  return text;
}

bool ReportCollector::finish() {
  if (m_finished || m_stopped)
    return !m_stopped;
  m_finished = true;
  if (m_file == nullptr) {
    m_text = joinChunks();
    m_index = m_indexBuilder.finish();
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
  m_mapped = fd < 0 ? nullptr : MappedText::fromDescriptor(fd, &error);
  if (!m_mapped)
    return fail(
        QStringLiteral("The report could not be read back from its temporary file: %1").arg(error));
  m_index = m_indexBuilder.finish();
  return true;
}

bool ReportCollector::showIn(SequenceEdit& box) {
  if (!finish())
    return false;
  if (m_mapped) {
    box.setMappedText(std::move(m_mapped), std::move(m_index));
  } else {
    box.setText(std::move(m_text), std::move(m_index));
  }
  m_index = TextIndex{};
  return true;
}

}  // namespace strandly::widgets
