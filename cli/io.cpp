#include "cli/io.h"

#include <algorithm>
#include <cstdint>

#include "core/buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <limits>

namespace strandly::cli {
namespace {

constexpr std::size_t kMaxText = std::numeric_limits<std::int32_t>::max();
constexpr std::size_t kOutputBuffer = 1 << 20;

std::string describe(const std::string& path) {
  return path.empty() || path == "-" ? "standard input" : "'" + path + "'";
}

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
  if (fd < 0)
    readFailed(path, errno);
  struct Closer {
    int fd;
    bool own;
    ~Closer() {
      if (own)
        ::close(fd);
    }
  } closer{fd, !stdinInput};

  struct stat st {};
  std::size_t expected = 0;
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode))
      readFailed(path, EISDIR);
    if (S_ISREG(st.st_mode)) {
      if (static_cast<std::uint64_t>(st.st_size) > kMaxText)
        tooLong(path);
      expected = static_cast<std::size_t>(st.st_size);
    }
  }
  // A regular file is read into a buffer of its own size, so a large file is held once;
  // a pipe grows the buffer as data arrives.
  std::string data = core::AllocateText(std::max<std::size_t>(expected, 1 << 16));
  std::size_t used = 0;
  for (;;) {
    if (used == data.size()) {
      // Full: look for more before growing, so a file read to its end is held only once.
      char probe[4096];
      const ssize_t more = ::read(fd, probe, sizeof probe);
      if (more < 0) {
        if (errno == EINTR)
          continue;
        readFailed(path, errno);
      }
      if (more == 0)
        break;
      if (used >= kMaxText)
        tooLong(path);
      std::string bigger;
      bigger.reserve(std::min(kMaxText + 1, used + std::max<std::size_t>(used / 2, 1 << 20)));
      core::AdviseLargeBuffer(bigger);
      bigger.assign(data, 0, used);
      data = std::string();
      bigger.resize(bigger.capacity());
      data.swap(bigger);
      std::memcpy(data.data() + used, probe, static_cast<std::size_t>(more));
      used += static_cast<std::size_t>(more);
      continue;
    }
    const ssize_t got = ::read(fd, data.data() + used, data.size() - used);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      readFailed(path, errno);
    }
    if (got == 0)
      break;
    used += static_cast<std::size_t>(got);
  }
  if (used > kMaxText)
    tooLong(path);
  data.resize(used);
  return data;
}

std::string ReadArgument(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '@')
    return argument;
  std::string text = ReadInput(argument.substr(1));
  // A file written by an editor ends with a line end that is not part of the sequence.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

Output::Output(bool crlf) : m_crlf(crlf) {
  m_buffer.reserve(kOutputBuffer);
}

// Whatever is still buffered when a run fails is dropped: no partial report after an error.
Output::~Output() = default;

void Output::put(const char* data, std::size_t n) {
  if (n == 0)
    return;
  if (m_buffer.size() + n > kOutputBuffer)
    flushBuffer();
  if (n > kOutputBuffer) {
    writeAll(data, n);
    return;
  }
  m_buffer.append(data, n);
}

void Output::writeAll(const char* data, std::size_t n) {
  while (n > 0 && !m_failed) {
    const ssize_t done = ::write(STDOUT_FILENO, data, n);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      m_error = errno;
      m_failed = true;
      return;
    }
    data += done;
    n -= static_cast<std::size_t>(done);
  }
}

void Output::flushBuffer() {
  writeAll(m_buffer.data(), m_buffer.size());
  m_buffer.clear();
}

void Output::write(std::string_view text) {
  if (text.empty())
    return;
  m_endsWithLineEnd = text.back() == '\n';
  if (m_crlf) {
    put(text.data(), text.size());
    return;
  }
  std::size_t from = 0;
  if (m_pendingCr) {
    m_pendingCr = false;
    if (text[0] != '\n')
      put("\r", 1);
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
    if (text[cr + 1] != '\n')
      put("\r", 1);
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
  if (!m_endsWithLineEnd)
    lineEnd();
}

void Output::finish() {
  if (m_pendingCr) {
    m_pendingCr = false;
    put("\r", 1);
  }
  flushBuffer();
  if (m_failed) {
    throw CliError(kInputError, std::string("cannot write the output: ") + std::strerror(m_error));
  }
}

}  // namespace strandly::cli
