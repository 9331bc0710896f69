#include "core/layouts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace strandly::core {
namespace {

constexpr std::size_t kFlushBytes = 1 << 20;

int digitCount(std::size_t n) {
  int w = 1;
  while (n >= 10) {
    n /= 10;
    ++w;
  }
  return w;
}

// Writes n right-aligned in w characters, blanks on the left.
char* putNumber(char* out, std::size_t n, int w) {
  char* p = out + w;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && p > out);
  while (p > out) *--p = ' ';
  return out + w;
}

char* putBlanks(char* out, std::size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

// Collects lines into a buffer and hands it to the writer in large pieces.
class Sink {
public:
  Sink(const TextWriter& writer, std::size_t lineLength)
      : m_writer(writer), m_buffer(std::max(kFlushBytes, lineLength * 4), '\0') {}
  char* reserve(std::size_t n) {
    if (m_used + n > m_buffer.size()) flush();
    return m_buffer.data() + m_used;
  }
  void commit(std::size_t n) { m_used += n; }
  void flush() {
    if (m_used != 0) m_writer(std::string_view(m_buffer.data(), m_used));
    m_used = 0;
  }

private:
  const TextWriter& m_writer;
  std::string m_buffer;
  std::size_t m_used = 0;
};

}  // namespace

void WriteNumberedLayout(std::string_view text, int perLine, int group, const TextWriter& out,
                         const ProgressSink& progress, int progressStart) {
  const std::size_t total = text.size();
  if (total == 0 || perLine <= 0 || group <= 0) return;
  const std::size_t p = static_cast<std::size_t>(perLine);
  const std::size_t g = static_cast<std::size_t>(group);
  const int w = digitCount(total);
  const std::size_t separators = (p - 1) / g;
  const std::size_t lineLength = 2 * static_cast<std::size_t>(w) + 6 + p + separators + 2;
  const auto length = static_cast<std::int64_t>(total);
  ProgressTracker tracker(progress, length, [length, progressStart](std::int64_t i) {
    return progressStart + static_cast<int>((i * 100 / length) / 5);
  });
  Sink sink(out, lineLength);
  for (std::size_t s = 0; s < total; s += p) {
    char* line = sink.reserve(lineLength);
    char* q = putNumber(line, s + 1, w);
    q = putBlanks(q, kLayoutGap);
    const std::size_t count = std::min(p, total - s);
    for (std::size_t j = 0; j < p; j += g) {
      const std::size_t n = std::min(g, p - j);
      const std::size_t have = j < count ? std::min(n, count - j) : 0;
      std::memcpy(q, text.data() + s + j, have);
      std::memset(q + have, ' ', n - have);
      q += n;
      if (j + n < p) *q++ = ' ';
    }
    q = putBlanks(q, kLayoutGap);
    q = putNumber(q, s + count, w);
    *q++ = '\r';
    *q++ = '\n';
    sink.commit(lineLength);
    if (progress && static_cast<std::int64_t>(s + count) >= tracker.nextBoundary()) {
      tracker.report(static_cast<std::int64_t>(s + count));
    }
  }
  sink.flush();
}

std::string NumberedLayout(std::string_view text, int perLine, int group,
                           const ProgressSink& progress, int progressStart) {
  std::string result;
  if (perLine > 0 && group > 0 && !text.empty()) {
    const std::size_t pl = static_cast<std::size_t>(perLine);
    const std::size_t lines = (text.size() + pl - 1) / pl;
    result.reserve(lines * (2 * static_cast<std::size_t>(digitCount(text.size())) + 8 + pl +
                            (pl - 1) / static_cast<std::size_t>(group)));
  }
  WriteNumberedLayout(
      text, perLine, group, [&result](std::string_view piece) { result.append(piece); }, progress,
      progressStart);
  return result;
}

void WriteCodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                      const TextWriter& out, const ProgressSink& progress, int progressStart) {
  const std::size_t total = dna.size();
  if (total == 0 || codonsPerLine <= 0) return;
  const std::size_t c = static_cast<std::size_t>(codonsPerLine);
  const std::size_t basesPerLine = kCodonGroup * c;
  const int w = digitCount(total);
  const std::size_t lineLength = 2 * static_cast<std::size_t>(w) + 6 + basesPerLine + (c - 1) + 2;
  const auto length = static_cast<std::int64_t>(total);
  ProgressTracker tracker(progress, length, [length, progressStart](std::int64_t i) {
    return progressStart + static_cast<int>((i * 100 / length) / 5);
  });
  Sink sink(out, lineLength);
  std::size_t a = 0;  // next residue, 0-based
  for (std::size_t d = 0; d < total; d += basesPerLine) {
    const std::size_t count = std::min(basesPerLine, total - d);
    char* line = sink.reserve(lineLength);
    char* q = putNumber(line, d + 1, w);
    q = putBlanks(q, kLayoutGap);
    for (std::size_t k = 0; k < c; ++k) {
      const std::size_t at = k * kCodonGroup;
      const std::size_t have = at < count ? std::min<std::size_t>(kCodonGroup, count - at) : 0;
      std::memcpy(q, dna.data() + d + at, have);
      std::memset(q + have, ' ', kCodonGroup - have);
      q += kCodonGroup;
      if (k + 1 < c) *q++ = ' ';
    }
    q = putBlanks(q, kLayoutGap);
    q = putNumber(q, d + count, w);
    *q++ = '\r';
    *q++ = '\n';
    sink.commit(lineLength);

    if (a < aminoAcids.size()) {
      const std::size_t residues = std::min(c, aminoAcids.size() - a);
      line = sink.reserve(lineLength);
      q = putNumber(line, a + 1, w);
      q = putBlanks(q, kLayoutGap);
      for (std::size_t k = 0; k < c; ++k) {
        q[0] = ' ';
        q[1] = k < residues ? aminoAcids[a + k] : ' ';
        q[2] = ' ';
        q += 3;
        if (k + 1 < c) *q++ = ' ';
      }
      q = putBlanks(q, kLayoutGap);
      q = putNumber(q, a + residues, w);
      *q++ = '\r';
      *q++ = '\n';
      sink.commit(lineLength);
      a += residues;
    }
    if (d + count < total) {
      char* blank = sink.reserve(2);
      blank[0] = '\r';
      blank[1] = '\n';
      sink.commit(2);
    }
    if (progress && static_cast<std::int64_t>(d + count + 1) >= tracker.nextBoundary()) {
      tracker.report(static_cast<std::int64_t>(std::min(d + count + 1, total)));
    }
  }
  sink.flush();
}

std::string CodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                        const ProgressSink& progress, int progressStart) {
  std::string result;
  if (codonsPerLine > 0 && !dna.empty()) {
    const std::size_t c = static_cast<std::size_t>(codonsPerLine);
    const std::size_t blocks = (dna.size() + 3 * c - 1) / (3 * c);
    result.reserve(blocks * (2 * (2 * static_cast<std::size_t>(digitCount(dna.size())) + 7 +
                                  4 * c) +
                             2));
  }
  WriteCodonLayout(
      dna, aminoAcids, codonsPerLine, [&result](std::string_view piece) { result.append(piece); },
      progress, progressStart);
  return result;
}

}  // namespace strandly::core
