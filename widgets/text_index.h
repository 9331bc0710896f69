#pragma once

#include <QtGlobal>

#include <string_view>
#include <vector>

namespace strandly::widgets {

// What a text box needs to know about a whole text before it can show it: where every line
// starts and how long the longest line is. Whoever produces a large text sees every byte
// anyway (a report collector on its worker thread), so it builds the index as it goes and
// hands it over with the text: the box then shows the text without reading it through on
// the user-interface thread. Line breaks are '\n' only.
struct TextIndex {
  std::vector<qsizetype> lineStarts{0};  // offset of the first byte of every line
  qsizetype longestLine = 0;             // bytes, without the break
  qsizetype size = 0;                    // bytes of the text it was built from
};

// Builds a TextIndex from a text handed over in pieces of any size.
class TextIndexBuilder {
 public:
  void add(std::string_view piece);
  // The index of everything added so far; the builder starts again empty.
  TextIndex finish();
  qsizetype size() const { return m_index.size; }

 private:
  TextIndex m_index;
};

}  // namespace strandly::widgets
