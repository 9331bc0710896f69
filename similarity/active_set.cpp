#include "similarity/active_set.h"

namespace strandly::similarity {

void ActiveSet::grow() {
  std::vector<Entry> old(m_slots.size() * 2, Entry{{}, 0, 0, false});
  old.swap(m_slots);
  m_mask = m_slots.size() - 1;
  for (const Entry& e : old) {
    if (e.used)
      place(e);
  }
}

}  // namespace strandly::similarity
