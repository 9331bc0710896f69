#include "cli/io.h"

#include <algorithm>
#include <cstdint>

#include "core/buffer.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

namespace strandly::cli {
namespace {

// The window's limit: a longer input, a device such as /dev/zero or an endless pipe, is
// refused once it passes it instead of filling the memory.
constexpr std::size_t kMaxText = core::kMaxInputBytes;
constexpr std::size_t kOutputBuffer = 1 << 20;

std::string describe(const std::string& path) {
  return DescribeSource(path);
}

[[noreturn]] void readFailed(const std::string& path, int err) {
  throw CliError(kInputError, "cannot read " + describe(path) + ": " + std::strerror(err));
}

[[noreturn]] void tooLong(const std::string& path) {
  throw CliError(kInputError, describe(path) + " is longer than " + std::to_string(kMaxText) +
                                  " bytes, the largest input strandly-cli takes");
}

// A block of a stream read in pieces, mapped straight from the system so that its memory goes
// back the moment it is released (a heap block of this size may stay with the process).
class MappedBlock {
 public:
  static constexpr std::size_t kSize = std::size_t{16} << 20;
  MappedBlock() {
    void* p = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
    ::madvise(p, kSize, MADV_HUGEPAGE);  // advice only: fewer page faults while filling
#endif
    m_data = static_cast<char*>(p);
  }
  ~MappedBlock() {
    release();
  }
  MappedBlock(MappedBlock&& other) noexcept
      : used(other.used), m_data(std::exchange(other.m_data, nullptr)) {}
  MappedBlock(const MappedBlock&) = delete;
  MappedBlock& operator=(const MappedBlock&) = delete;
  MappedBlock& operator=(MappedBlock&&) = delete;

  char* data() {
    return m_data;
  }
  void release() {
    if (m_data != nullptr)
      ::munmap(m_data, kSize);
    m_data = nullptr;
  }
  std::size_t used = 0;

 private:
  char* m_data = nullptr;
};

// A pipe or a device, whose length is known only at its end: read in blocks, then copied
// into the result one block at a time, each released as soon as it is copied. The result's
// pages are only touched as they are filled, so the peak is about the input once (growing
// one buffer by copying would hold the old and the new one together).
std::string readStream(int fd, const std::string& path) {
  std::vector<MappedBlock> blocks;
  std::size_t total = 0;
  for (;;) {
    if (blocks.empty() || blocks.back().used == MappedBlock::kSize)
      blocks.emplace_back();
    MappedBlock& block = blocks.back();
    const ssize_t got = ::read(fd, block.data() + block.used, MappedBlock::kSize - block.used);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      readFailed(path, errno);
    }
    if (got == 0)
      break;
    block.used += static_cast<std::size_t>(got);
    total += static_cast<std::size_t>(got);
    if (total > kMaxText)
      tooLong(path);
  }
  std::string data = core::AllocateText(total);
  std::size_t at = 0;
  for (MappedBlock& block : blocks) {
    std::memcpy(data.data() + at, block.data(), block.used);
    at += block.used;
    block.release();
  }
  return data;
}

}  // namespace

std::string PrintableLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n' || c == '\r') {
      line += ' ';
    } else if (u < 0x20 || u == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      line += "\\x";
      line += kHex[u >> 4];
      line += kHex[u & 15];
    } else {
      line += c;
    }
  }
  return line;
}

void PrintWarning(std::string_view message) {
  const std::string line = "strandly-cli: warning: " + PrintableLine(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

std::string DescribeSource(const std::string& path) {
  return path.empty() || path == "-" ? "standard input" : "'" + path + "'";
}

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
    } else {
      return readStream(fd, path);
    }
  }
  // A regular file is read into a buffer of its own size, so a large file is held once; one
  // that grows while it is read grows the buffer.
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
