#include "core/layouts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/buffer.h"
#include "core/piece_writer.h"

namespace strandly::core {
namespace {

int digitCount(std::size_t n) {
  int w = 1;
  while (n >= 10) {
    n /= 10;
    ++w;
  }
  return w;
}

// "00" to "99": two digits per division keeps the line numbers cheap on huge layouts.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes n right-aligned in w characters, blanks on the left.
char* putNumber(char* out, std::size_t n, int w) {
  char* p = out + w;
  while (n >= 100 && p - out >= 2) {
    const std::size_t pair = n % 100;
    n /= 100;
    p -= 2;
    p[0] = kDigitPairs[2 * pair];
    p[1] = kDigitPairs[2 * pair + 1];
  }
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0 && p > out);
  while (p > out)
    *--p = ' ';
  return out + w;
}

char* putBlanks(char* out, std::size_t n) {
  std::memset(out, ' ', n);
  return out + n;
}

char* putLineEnd(char* out) {
  out[0] = '\r';
  out[1] = '\n';
  return out + 2;
}

// The numbered layout, one line per unit.
struct NumberedShape {
  std::string_view text;
  std::size_t perLine, group;
  int width;
  std::size_t lineLength;  // including CR LF

  NumberedShape(std::string_view t, int p, int g)
      : text(t),
        perLine(static_cast<std::size_t>(p)),
        group(static_cast<std::size_t>(g)),
        width(digitCount(t.size())),
        lineLength(2 * static_cast<std::size_t>(width) + 2 * kLayoutGap + perLine +
                   (perLine - 1) / group + 2) {}

  std::size_t units() const { return (text.size() + perLine - 1) / perLine; }
  std::size_t unitBytes(std::size_t) const { return lineLength; }
  // The last text position (1-based) that the unit prints.
  std::size_t unitEnd(std::size_t u) const { return std::min(text.size(), (u + 1) * perLine); }

  char* write(std::size_t u, char* q) const {
    const std::size_t s = u * perLine;
    const std::size_t count = std::min(perLine, text.size() - s);
    q = putNumber(q, s + 1, width);
    q = putBlanks(q, kLayoutGap);
    if (count == perLine && group == 10 && perLine % 10 == 0) {
      // Whole line in groups of ten: the common case, kept tight.
      const char* src = text.data() + s;
      for (std::size_t j = 0; j < perLine; j += 10) {
        std::memcpy(q, src + j, 10);
        q[10] = ' ';
        q += 11;
      }
      --q;  // no separator after the last group
    } else {
      for (std::size_t j = 0; j < perLine; j += group) {
        const std::size_t n = std::min(group, perLine - j);
        const std::size_t have = j < count ? std::min(n, count - j) : 0;
        std::memcpy(q, text.data() + s + j, have);
        std::memset(q + have, ' ', n - have);
        q += n;
        if (j + n < perLine)
          *q++ = ' ';
      }
    }
    q = putBlanks(q, kLayoutGap);
    q = putNumber(q, s + count, width);
    return putLineEnd(q);
  }
};

// The codon layout, one block (DNA line, residue line, blank line) per unit.
struct CodonShape {
  std::string_view dna, aminoAcids;
  std::size_t codons, basesPerLine;
  int width;
  std::size_t lineLength;  // including CR LF

  CodonShape(std::string_view d, std::string_view a, int c)
      : dna(d),
        aminoAcids(a),
        codons(static_cast<std::size_t>(c)),
        basesPerLine(kCodonGroup * codons),
        width(digitCount(d.size())),
        lineLength(2 * static_cast<std::size_t>(width) + 2 * kLayoutGap + basesPerLine +
                   (codons - 1) + 2) {}

  std::size_t units() const { return (dna.size() + basesPerLine - 1) / basesPerLine; }
  bool hasResidues(std::size_t u) const { return u * codons < aminoAcids.size(); }
  std::size_t unitBytes(std::size_t u) const {
    return lineLength * (hasResidues(u) ? 2 : 1) + (u + 1 < units() ? 2 : 0);
  }
  // The next DNA position (1-based) after the unit.
  std::size_t unitEnd(std::size_t u) const {
    return std::min(dna.size(), (u + 1) * basesPerLine) + 1;
  }

  char* write(std::size_t u, char* q) const {
    const std::size_t d = u * basesPerLine;
    const std::size_t count = std::min(basesPerLine, dna.size() - d);
    q = putNumber(q, d + 1, width);
    q = putBlanks(q, kLayoutGap);
    const char* src = dna.data() + d;
    if (count == basesPerLine) {
      // Four bytes at a time: a codon and the blank after it. The last codon is copied on
      // its own so that nothing past the text is read.
      for (std::size_t k = 0; k + 1 < codons; ++k) {
        std::uint32_t word;
        std::memcpy(&word, src, 4);
        word = (word & 0x00FFFFFFu) | 0x20000000u;  // little endian: byte 3 is the blank
        std::memcpy(q, &word, 4);
        q += 4;
        src += 3;
      }
      std::memcpy(q, src, 3);
      q += 3;
    } else {
      for (std::size_t k = 0; k < codons; ++k) {
        const std::size_t at = k * kCodonGroup;
        const std::size_t have = at < count ? std::min<std::size_t>(kCodonGroup, count - at) : 0;
        std::memcpy(q, src + at, have);
        std::memset(q + have, ' ', kCodonGroup - have);
        q += kCodonGroup;
        if (k + 1 < codons)
          *q++ = ' ';
      }
    }
    q = putBlanks(q, kLayoutGap);
    q = putNumber(q, d + count, width);
    q = putLineEnd(q);

    if (hasResidues(u)) {
      const std::size_t a = u * codons;
      const std::size_t residues = std::min(codons, aminoAcids.size() - a);
      q = putNumber(q, a + 1, width);
      q = putBlanks(q, kLayoutGap);
      // Each cell is blank, residue, blank; cells are one blank apart.
      std::memset(q, ' ', 4 * codons - 1);
      for (std::size_t k = 0; k < residues; ++k)
        q[4 * k + 1] = aminoAcids[a + k];
      q += 4 * codons - 1;
      q = putBlanks(q, kLayoutGap);
      q = putNumber(q, a + residues, width);
      q = putLineEnd(q);
    }
    if (u + 1 < units())
      q = putLineEnd(q);
    return q;
  }
};

template <typename Shape>
void writeAll(const Shape& shape, char* out, const ProgressSink& progress, int progressStart,
              std::int64_t length) {
  ProgressTracker tracker(progress, length, [length, progressStart](std::int64_t i) {
    return progressStart + static_cast<int>((std::min(i, length) * 100 / length) / 5);
  });
  const std::size_t n = shape.units();
  for (std::size_t u = 0; u < n; ++u) {
    out = shape.write(u, out);
    if (progress && static_cast<std::int64_t>(shape.unitEnd(u)) >= tracker.nextBoundary()) {
      tracker.report(static_cast<std::int64_t>(shape.unitEnd(u)));
    }
  }
}

template <typename Shape>
std::string layoutString(const Shape& shape, const ProgressSink& progress, int progressStart,
                         std::int64_t length) {
  std::size_t total = 0;
  for (std::size_t u = 0, n = shape.units(); u < n; ++u) {
    if constexpr (std::is_same_v<Shape, NumberedShape>) {
      total = n * shape.lineLength;
      break;
    } else {
      total += shape.unitBytes(u);
    }
  }
  std::string result = AllocateText(total);
  writeAll(shape, result.data(), progress, progressStart, length);
  return result;
}

template <typename Shape>
void layoutPieces(const Shape& shape, const TextWriter& out, const ProgressSink& progress,
                  int progressStart, std::int64_t length) {
  ProgressTracker tracker(progress, length, [length, progressStart](std::int64_t i) {
    return progressStart + static_cast<int>((std::min(i, length) * 100 / length) / 5);
  });
  // No unit is longer than twice the first one and a line end.
  PieceWriter pieces(out, 2 * shape.unitBytes(0) + 4);
  const std::size_t n = shape.units();
  for (std::size_t u = 0; u < n; ++u) {
    pieces.advance(shape.write(u, pieces.end()));
    if (progress && static_cast<std::int64_t>(shape.unitEnd(u)) >= tracker.nextBoundary()) {
      tracker.report(static_cast<std::int64_t>(shape.unitEnd(u)));
    }
  }
  pieces.flush();
}

}  // namespace

void WriteNumberedLayout(std::string_view text, int perLine, int group, const TextWriter& out,
                         const ProgressSink& progress, int progressStart) {
  if (text.empty() || perLine <= 0 || group <= 0)
    return;
  layoutPieces(NumberedShape(text, perLine, group), out, progress, progressStart,
               static_cast<std::int64_t>(text.size()));
}

std::string NumberedLayout(std::string_view text, int perLine, int group,
                           const ProgressSink& progress, int progressStart) {
  if (text.empty() || perLine <= 0 || group <= 0)
    return {};
  return layoutString(NumberedShape(text, perLine, group), progress, progressStart,
                      static_cast<std::int64_t>(text.size()));
}

void WriteCodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                      const TextWriter& out, const ProgressSink& progress, int progressStart) {
  if (dna.empty() || codonsPerLine <= 0)
    return;
  layoutPieces(CodonShape(dna, aminoAcids, codonsPerLine), out, progress, progressStart,
               static_cast<std::int64_t>(dna.size()));
}

std::string CodonLayout(std::string_view dna, std::string_view aminoAcids, int codonsPerLine,
                        const ProgressSink& progress, int progressStart) {
  if (dna.empty() || codonsPerLine <= 0)
    return {};
  return layoutString(CodonShape(dna, aminoAcids, codonsPerLine), progress, progressStart,
                      static_cast<std::int64_t>(dna.size()));
}

}  // namespace strandly::core
