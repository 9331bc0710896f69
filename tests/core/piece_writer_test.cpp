#include "core/piece_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace strandly::core {
namespace {

TEST(PieceWriter, HandsOverWholePiecesOfTheText) {
  // Lines of growing length written straight into the buffer, as the reports write theirs.
  for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{64}, std::size_t{1000}}) {
    SCOPED_TRACE(pieceBytes);
    const std::size_t longest = 50;
    std::vector<std::string> pieces;
    const TextWriter out = [&pieces](std::string_view piece) { pieces.emplace_back(piece); };
    std::string expected;
    PieceWriter writer(out, longest, pieceBytes);
    for (std::size_t line = 0; line < 300; ++line) {
      const std::string text(line % longest, static_cast<char>('a' + line % 26));
      char* end = writer.end();
      text.copy(end, text.size());
      writer.advance(end + text.size());
      expected += text;
    }
    writer.flush();
    writer.flush();  // nothing held: nothing handed over
    std::string joined;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_FALSE(pieces[k].empty());
      EXPECT_LT(pieces[k].size(), pieceBytes + longest);
      if (k + 1 < pieces.size()) {
        EXPECT_GE(pieces[k].size(), pieceBytes);
      }
      joined += pieces[k];
    }
    EXPECT_EQ(joined, expected);
  }
}

}  // namespace
}  // namespace strandly::core
