#include "similarity/word_index.h"

#include <algorithm>

namespace strandly::similarity {

WordIndex::WordIndex(std::string_view q, std::int32_t w, const std::vector<bool>& starts)
    : m_q(q), m_w(w) {
  const std::int64_t n = static_cast<std::int64_t>(q.size()) - w + 1;
  if (w <= 0 || n <= 0 || std::find(starts.begin(), starts.end(), true) == starts.end())
    return;
  m_power = 1;
  for (std::int32_t k = 0; k < w; ++k)
    m_power *= kBase;
  std::size_t capacity = 16;
  while (capacity < static_cast<std::size_t>(n) * 2)
    capacity *= 2;
  m_slots.assign(capacity, Slot{});
  m_slotMask = capacity - 1;
  std::size_t filterBits = std::size_t{1} << 16;
  while (filterBits < static_cast<std::size_t>(n) * 16 && filterBits < (std::size_t{1} << 26))
    filterBits *= 2;
  m_filter.assign(filterBits / 64, 0);
  m_filterMask = filterBits - 1;
  m_nextPosition.assign(static_cast<std::size_t>(n), -1);

  std::uint64_t h = 0;
  for (std::int32_t k = 0; k < w; ++k)
    h = h * kBase + static_cast<unsigned char>(q[static_cast<std::size_t>(k)]);
  for (std::int64_t i = 0; i < n; ++i) {
    if (i > 0) {
      h = h * kBase + static_cast<unsigned char>(q[static_cast<std::size_t>(i + w - 1)]) -
          m_power * static_cast<unsigned char>(q[static_cast<std::size_t>(i - 1)]);
    }
    if (starts[static_cast<std::size_t>(i)])
      insert(h, static_cast<std::int32_t>(i));
  }
}

void WordIndex::insert(std::uint64_t h, std::int32_t i) {
  const std::uint64_t mixed = Mix(h);
  const std::uint64_t bit = mixed & m_filterMask;
  m_filter[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  std::size_t s = (mixed >> 32) & m_slotMask;
  while (m_slots[s].firstWord >= 0 && m_slots[s].hash != h)
    s = (s + 1) & m_slotMask;
  Slot& slot = m_slots[s];
  const char* word = m_q.data() + i;
  if (slot.firstWord >= 0) {
    for (std::int32_t k = slot.firstWord; k >= 0; k = m_words[k].nextSameHash) {
      Word& wd = m_words[k];
      if (std::memcmp(m_q.data() + wd.first, word, static_cast<std::size_t>(m_w)) == 0) {
        m_nextPosition[wd.last] = i;
        wd.last = i;
        return;
      }
    }
  }
  m_words.push_back(Word{i, i, slot.firstWord});
  slot.hash = h;
  slot.firstWord = static_cast<std::int32_t>(m_words.size() - 1);
}

}  // namespace strandly::similarity
