#pragma once

// The query's words of one size in an open-addressing hash table keyed by a rolling hash, with
// a bit filter in front: a subject is scanned once, each of its words looked up in turn.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace strandly::similarity {

// The query's words of one size, for looking up every word of a subject by a rolling hash.
class WordIndex {
 public:
  WordIndex(std::string_view q, std::int32_t w, const std::vector<bool>& starts);

  bool empty() const { return m_slots.empty(); }
  std::int32_t wordSize() const { return m_w; }

  // Calls seed(i, p) for every query position i whose word occurs at p in `text`, in
  // ascending p and, for one p, ascending i. `atPosition(p)` is called before each p that a
  // caller asked for through `nextStop` (progress reporting), with the next stop returned.
  template <typename Seed, typename Stop>
  void scan(std::string_view text, Seed seed, std::int64_t nextStop, Stop atPosition) const {
    const std::int64_t last = static_cast<std::int64_t>(text.size()) - m_w;
    if (empty() || last < 0)
      return;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    std::uint64_t h = 0;
    for (std::int32_t k = 0; k < m_w; ++k)
      h = h * kBase + t[k];
    for (std::int64_t p = 0; p <= last; ++p) {
      if (p > 0)
        h = h * kBase + t[p + m_w - 1] - m_power * t[p - 1];
      if (p >= nextStop)
        nextStop = atPosition(p);
      const std::uint64_t mixed = Mix(h);
      const std::uint64_t bit = mixed & m_filterMask;
      if ((m_filter[bit >> 6] >> (bit & 63) & 1) == 0)
        continue;
      for (std::size_t s = (mixed >> 32) & m_slotMask;; s = (s + 1) & m_slotMask) {
        const Slot& slot = m_slots[s];
        if (slot.firstWord < 0)
          break;
        if (slot.hash != h)
          continue;
        for (std::int32_t word = slot.firstWord; word >= 0; word = m_words[word].nextSameHash) {
          const Word& wd = m_words[word];
          if (std::memcmp(text.data() + p, m_q.data() + wd.first, static_cast<std::size_t>(m_w)) !=
              0) {
            continue;
          }
          for (std::int32_t i = wd.first; i >= 0; i = m_nextPosition[i])
            seed(i, p);
          break;
        }
        break;
      }
    }
  }

 private:
  static constexpr std::uint64_t kBase = 0x100000001b3ULL * 2 + 1;

  static std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return h;
  }

  struct Slot {
    std::uint64_t hash = 0;
    std::int32_t firstWord = -1;
  };
  struct Word {
    std::int32_t first;         // first query position holding the word
    std::int32_t last;          // last one so far
    std::int32_t nextSameHash;  // another word with the same hash, or -1
  };

  void insert(std::uint64_t h, std::int32_t i);

  std::string_view m_q;
  std::int32_t m_w;
  std::uint64_t m_power = 1;
  std::vector<Slot> m_slots;
  std::size_t m_slotMask = 0;
  std::vector<std::uint64_t> m_filter;
  std::uint64_t m_filterMask = 0;
  std::vector<Word> m_words;
  std::vector<std::int32_t> m_nextPosition;
};

}  // namespace strandly::similarity
