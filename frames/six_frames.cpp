#include "frames/six_frames.h"

#include <algorithm>
#include <cstdio>

#include "core/alphabet.h"
#include "core/buffer.h"

namespace strandly::frames {
namespace {

std::string rightAligned(std::string_view s, int width) {
  std::string out;
  if (static_cast<int>(s.size()) < width)
    out.assign(static_cast<std::size_t>(width) - s.size(), ' ');
  out += s;
  return out;
}

char markOf(std::uint8_t flags) {
  if (flags & GeneticCode::kStop)
    return '*';
  if (flags & GeneticCode::kAtg)
    return 'M';
  if (flags & GeneticCode::kStart)
    return 'm';
  return ' ';
}

}  // namespace

bool IsFrame(int frame) {
  return frame != 0 && frame >= -3 && frame <= 3;
}

std::string TranslateFrame(std::string_view dna, int frame, const GeneticCode& code) {
  const std::size_t offset = static_cast<std::size_t>(frame < 0 ? -frame : frame) - 1;
  if (dna.size() < offset + 3)
    return {};
  const std::size_t n = (dna.size() - offset) / 3;
  std::string out = core::AllocateText(n);
  if (frame > 0) {
    const char* p = dna.data() + offset;
    for (std::size_t k = 0; k < n; ++k, p += 3)
      out[k] = code.residue(p);
  } else {
    // Codon k of the reverse strand covers bases L-offset-3k-3 .. L-offset-3k-1.
    const char* p = dna.data() + dna.size() - offset - 3;
    for (std::size_t k = 0; k < n; ++k, p -= 3)
      out[k] = code.reverseResidue(p);
  }
  return out;
}

SixFrameLayout::SixFrameLayout(std::string_view dna, const GeneticCode& code, int basesPerLine)
    : m_dna(dna), m_code(code), m_perLine(std::max(basesPerLine, 3)) {
  m_numberWidth = std::max(2, static_cast<int>(std::to_string(dna.size()).size()));
}

std::int64_t SixFrameLayout::blockCount() const {
  const auto n = static_cast<std::int64_t>(m_dna.size());
  return (n + m_perLine - 1) / m_perLine;
}

int SixFrameLayout::frameOfRow(Row row) {
  switch (row) {
    case Plus1:
      return 1;
    case Plus2:
      return 2;
    case Plus3:
      return 3;
    case Minus1:
      return -1;
    case Minus2:
      return -2;
    case Minus3:
      return -3;
    default:
      return 0;
  }
}

std::int64_t SixFrameLayout::codonAt(std::int64_t block, Row row, int column) const {
  const int frame = frameOfRow(row);
  const auto L = static_cast<std::int64_t>(m_dna.size());
  const std::int64_t base = block * m_perLine + (column - firstBaseColumn());
  if (frame == 0 || column < firstBaseColumn() || column >= firstBaseColumn() + m_perLine ||
      base >= L) {
    return -1;
  }
  // A codon's first base r: forward frames have r = f-1 mod 3 from the start, reverse frames
  // have their last base L-|f| - 3k counted from the end.
  std::int64_t first;
  if (frame > 0) {
    const std::int64_t offset = frame - 1;
    if (base < offset)
      return -1;
    first = base - (base - offset) % 3;
  } else {
    const std::int64_t lastOfFirst = L + frame;  // 0-based last base of reverse codon 0
    if (base > lastOfFirst)
      return -1;
    const std::int64_t last = base + (lastOfFirst - base) % 3;
    first = last - 2;
  }
  if (first < 0 || first + 2 >= L)
    return -1;
  return first;
}

void SixFrameLayout::row(std::int64_t block, Row row, std::string& text, std::string& marks) const {
  const int w = width();
  text.assign(static_cast<std::size_t>(w), ' ');
  marks.assign(static_cast<std::size_t>(w), ' ');
  const auto L = static_cast<std::int64_t>(m_dna.size());
  const std::int64_t start = block * m_perLine;
  if (block < 0 || start >= L)
    return;
  const std::int64_t end = std::min(L, start + m_perLine);  // one past the block's last base
  const int first = firstBaseColumn();
  auto put = [&](int column, std::string_view s) {
    std::copy(s.begin(), s.end(), text.begin() + column);
  };
  const int frame = frameOfRow(row);
  if (row == Sequence || row == Complement) {
    for (std::int64_t i = start; i < end; ++i) {
      const char c = m_dna[static_cast<std::size_t>(i)];
      text[static_cast<std::size_t>(first + (i - start))] =
          row == Sequence ? c : core::ComplementLetter(c);
    }
    if (row == Sequence) {
      put(0, rightAligned(std::to_string(start + 1), m_numberWidth));
      put(first + m_perLine + 3, rightAligned(std::to_string(end), m_numberWidth));
    }
    return;
  }
  char label[3] = {frame > 0 ? '+' : '-', static_cast<char>('0' + (frame > 0 ? frame : -frame)), 0};
  put(0, rightAligned(label, m_numberWidth));
  // Every codon that has a base in this block (the first one covers one of its first three
  // bases); marks are clipped to the block.
  std::int64_t r = -1;
  for (int c = first; c < first + 3 && r < 0; ++c)
    r = codonAt(block, row, c);
  if (r < 0)
    return;
  for (; r < end && r + 2 < L; r += 3) {
    const char* p = m_dna.data() + r;
    const char aa = frame > 0 ? m_code.residue(p) : m_code.reverseResidue(p);
    const char mark = markOf(frame > 0 ? m_code.flags(p) : m_code.reverseFlags(p));
    for (std::int64_t i = std::max(r, start); i < std::min(r + 3, end); ++i)
      marks[static_cast<std::size_t>(first + (i - start))] = mark;
    if (r + 1 >= start && r + 1 < end)
      text[static_cast<std::size_t>(first + (r + 1 - start))] = aa;
  }
}

std::string SixFrameLayout::text() const {
  std::string out;
  std::string line, marks;
  const std::int64_t blocks = blockCount();
  for (std::int64_t b = 0; b < blocks; ++b) {
    if (b > 0)
      out += "\r\n";
    for (int r = 0; r < RowCount; ++r) {
      row(b, static_cast<Row>(r), line, marks);
      while (!line.empty() && line.back() == ' ')
        line.pop_back();
      out += line;
      out += "\r\n";
    }
  }
  return out;
}

std::int64_t SixFrameLayout::codonHolding(int frame, std::int64_t base) const {
  const auto L = static_cast<std::int64_t>(m_dna.size());
  if (!IsFrame(frame))
    return -1;
  const int offset = (frame > 0 ? frame : -frame) - 1;
  // Codon k of a frame starts at offset + 3k (forward) or ends at L-1-offset-3k (reverse).
  const std::int64_t count = (L - offset) / 3;
  if (count <= 0)
    return -1;
  const std::int64_t fromStart = frame > 0 ? base - offset : L - 1 - offset - base;
  const std::int64_t k = std::clamp<std::int64_t>(fromStart < 0 ? 0 : fromStart / 3, 0, count - 1);
  return frame > 0 ? offset + 3 * k : L - 1 - offset - 3 * k - 2;
}

SixFrameLayout::Codon SixFrameLayout::step(Codon from, Step step) const {
  const auto L = static_cast<std::int64_t>(m_dna.size());
  if (from.first < 0 || !IsFrame(from.frame) || codonHolding(from.frame, from.first) != from.first)
    return from;
  if (step == Step::Left || step == Step::Right) {
    const std::int64_t next = from.first + (step == Step::Left ? -3 : 3);
    return next >= 0 && next + 2 < L ? Codon{next, from.frame} : from;
  }
  // The frame rows from the top of a block down.
  static constexpr int kRows[] = {1, 2, 3, -1, -2, -3};
  const int at = static_cast<int>(std::find(std::begin(kRows), std::end(kRows), from.frame) -
                                  std::begin(kRows));
  const std::int64_t middle = from.first + 1;
  std::int64_t base = middle;
  int row = at + (step == Step::Up ? -1 : 1);
  if (row < 0 || row > 5) {
    // Into the block above or below, in the same column.
    row = row < 0 ? 5 : 0;
    const std::int64_t block = blockOf(middle) + (step == Step::Up ? -1 : 1);
    if (block < 0 || block >= blockCount())
      return from;
    base = std::min(middle + (step == Step::Up ? -m_perLine : m_perLine), L - 1);
  }
  const int frame = kRows[row];
  std::int64_t first = codonHolding(frame, base);
  if (first < 0)
    return from;
  // The residue stands under the codon's middle base: keep it in the line of `base`.
  const std::int64_t block = blockOf(base);
  if (blockOf(first + 1) < block && codonHolding(frame, first + 3) == first + 3)
    first += 3;
  else if (blockOf(first + 1) > block && codonHolding(frame, first - 3) == first - 3)
    first -= 3;
  return {first, frame};
}

}  // namespace strandly::frames
