#pragma once

// The alignments of one pass that a later seed may still give again, in an open-addressing
// hash table keyed by their four end positions, each leaving for the sorter once the scan has
// passed its last subject position.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace strandly::similarity {

// The four positions that make two alignments duplicates of each other.
struct Key {
  std::int32_t qs, qe, ss, se;
  bool operator==(const Key&) const = default;
};

inline std::uint64_t HashKey(const Key& k) {
  std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.ss)) << 32 |
                     static_cast<std::uint32_t>(k.se)) *
                    0x9e3779b97f4a7c15ULL;
  h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.qs)) << 32 |
        static_cast<std::uint32_t>(k.qe)) *
       0xc2b2ae3d27d4eb4fULL;
  return h ^ (h >> 31);
}

// The alignments of the current pass whose duplicates may still be met. A seed lies inside
// its alignment, so once the scan has passed an alignment's last subject position no seed
// can give it again: it leaves the set for the sorter with its first-met seed.
class ActiveSet {
 public:
  struct Entry {
    Key key;
    std::uint64_t order;
    std::int32_t score;
    bool used;
  };

  ActiveSet() : m_slots(64, Entry{{}, 0, 0, false}), m_mask(63) {}

  Entry* find(const Key& k) {
    for (std::size_t s = HashKey(k) & m_mask;; s = (s + 1) & m_mask) {
      Entry& e = m_slots[s];
      if (!e.used)
        return nullptr;
      if (e.key == k)
        return &e;
    }
  }

  void insert(const Key& k, std::uint64_t order, std::int32_t score, std::int64_t lastColumn) {
    if ((m_count + 1) * 2 > m_slots.size())
      grow();
    place(Entry{k, order, score, true});
    ++m_count;
    m_pending.push(Pending{lastColumn, k});
  }

  // Hands every alignment that ends before pass-subject position p to `done`.
  template <typename Done>
  void retireBefore(std::int64_t p, Done done) {
    while (!m_pending.empty() && m_pending.top().lastColumn < p) {
      const Key k = m_pending.top().key;
      m_pending.pop();
      erase(k, done);
    }
  }

 private:
  struct Pending {
    std::int64_t lastColumn;
    Key key;
    bool operator>(const Pending& o) const { return lastColumn > o.lastColumn; }
  };

  void place(const Entry& e) {
    std::size_t s = HashKey(e.key) & m_mask;
    while (m_slots[s].used)
      s = (s + 1) & m_mask;
    m_slots[s] = e;
  }

  void grow();

  // Removes the entry of k, shifting later entries of its probe chain back.
  template <typename Done>
  void erase(const Key& k, Done done) {
    std::size_t s = HashKey(k) & m_mask;
    while (!(m_slots[s].used && m_slots[s].key == k))
      s = (s + 1) & m_mask;
    done(m_slots[s]);
    m_slots[s].used = false;
    --m_count;
    for (std::size_t j = (s + 1) & m_mask; m_slots[j].used; j = (j + 1) & m_mask) {
      const std::size_t home = HashKey(m_slots[j].key) & m_mask;
      const bool stays = s <= j ? (s < home && home <= j) : (s < home || home <= j);
      if (!stays) {
        m_slots[s] = m_slots[j];
        m_slots[j].used = false;
        s = j;
      }
    }
  }

  std::vector<Entry> m_slots;
  std::size_t m_mask;
  std::size_t m_count = 0;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> m_pending;
};

}  // namespace strandly::similarity
