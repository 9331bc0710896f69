#include "cli/io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace strandly::cli {
namespace {

constexpr std::size_t kMaxText = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kOutputBuffer = 1 << 20;

std::string describe(const std::string& path) { return path.empty() || path == "-" ? "standard input" : "'" + path + "'"; }

[[noreturn]] void readFailed(const std::string& path, int err) {
  throw CliError(kInputError, "cannot read " + describe(path) + ": " + std::strerror(err));
}

[[noreturn]] void tooLong(const std::string& path) {
  throw CliError(kInputError, describe(path) + " is longer than 2147483647 bytes");
}

}  // namespace

std::string ReadInput(const std::string& path) {
  const bool stdinInput = path.empty() || path == "-";
  const int fd = stdinInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) readFailed(path, errno);
  std::string data;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    if (static_cast<std::uint64_t>(st.st_size) > kMaxText) {
      if (!stdinInput) ::close(fd);
      tooLong(path);
    }
    // Sized once, so a large file is held exactly once.
    data.reserve(static_cast<std::size_t>(st.st_size));
  } else if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    if (!stdinInput) ::close(fd);
    readFailed(path, EISDIR);
  }
  std::size_t used = 0;
  for (;;) {
    if (data.capacity() - used < 65536) data.reserve(std::max<std::size_t>(data.capacity() * 3 / 2, used + (1 << 20)));
    data.resize(data.capacity());
    const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      if (!stdinInput) ::close(fd);
      readFailed(path, err);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    if (used > kMaxText) {
      if (!stdinInput) ::close(fd);
      tooLong(path);
    }
  }
  if (!stdinInput) ::close(fd);
  data.resize(used);
  return data;
}

std::string ReadArgument(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '@') return argument;
  std::string text = ReadInput(argument.substr(1));
  // A file written by an editor ends with a line end that is not part of the sequence.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

Output::Output(bool crlf) : m_crlf(crlf) { m_buffer.reserve(kOutputBuffer); }

// Whatever is still buffered when a run fails is dropped: no partial report after an error.
Output::~Output() = default;

void Output::put(const char* data, std::size_t n) {
  if (n == 0) return;
  if (m_buffer.size() + n > kOutputBuffer) flushBuffer();
  if (n > kOutputBuffer) {
    if (!m_failed && std::fwrite(data, 1, n, stdout) != n) m_failed = true;
    return;
  }
  m_buffer.append(data, n);
}

void Output::flushBuffer() {
  if (m_buffer.empty()) return;
  if (!m_failed && std::fwrite(m_buffer.data(), 1, m_buffer.size(), stdout) != m_buffer.size()) {
    m_failed = true;
  }
  m_buffer.clear();
}

void Output::write(std::string_view text) {
  if (text.empty()) return;
  m_endsWithLineEnd = text.back() == '\n';
  if (m_crlf) {
    put(text.data(), text.size());
    return;
  }
  std::size_t from = 0;
  if (m_pendingCr) {
    m_pendingCr = false;
    if (text[0] != '\n') put("\r", 1);
  }
  for (;;) {
    const std::size_t cr = text.find('\r', from);
    if (cr == std::string_view::npos) {
      put(text.data() + from, text.size() - from);
      break;
    }
    put(text.data() + from, cr - from);
    if (cr + 1 == text.size()) {
      m_pendingCr = true;  // decide with the next piece
      break;
    }
    if (text[cr + 1] != '\n') put("\r", 1);
    from = cr + 1;
  }
}

void Output::lineEnd() {
  if (m_pendingCr) {
    m_pendingCr = false;
    put("\r", 1);
  }
  if (m_crlf) {
    put("\r\n", 2);
  } else {
    put("\n", 1);
  }
  m_endsWithLineEnd = true;
}

void Output::line(std::string_view text) {
  write(text);
  lineEnd();
}

void Output::report(std::string_view text) {
  m_endsWithLineEnd = false;
  write(text);
  endReport();
}

void Output::endReport() {
  if (!m_endsWithLineEnd) lineEnd();
}

void Output::finish() {
  if (m_pendingCr) {
    m_pendingCr = false;
    put("\r", 1);
  }
  flushBuffer();
  if (std::fflush(stdout) != 0 || std::ferror(stdout) || m_failed) {
    throw CliError(kInputError, std::string("cannot write the output: ") + std::strerror(errno));
  }
}

}  // namespace strandly::cli
