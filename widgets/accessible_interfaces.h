#pragma once

namespace strandly::widgets {

// Installs, once, how screen readers see this program's own widgets:
// - a SequenceEdit is a text box (role EditableText, read-only where the box is) with the
//   text interface (ranges of its text, the caret, the selection; the characters, words,
//   rows and lines around an offset) and, where it may be edited, the editable-text
//   interface. A query is served from the range it asks for: a 100 Mb sequence is never
//   copied whole, and one answer holds at most kMaxAccessibleRange characters.
// - a top-level window made of a plain widget (the tool windows) is a window, not a filler.
// The sequence box and the tool window install it when they are made; the program also
// does at its start, for its other windows.
void InstallAccessibleInterfaces();

// The most characters one text query answers with (the start of a longer range).
inline constexpr int kMaxAccessibleRange = 1 << 20;
// The longest word, row or line a text query answers with: a sequence is one line and one
// word of up to 10^9 letters, served in pieces of this size.
inline constexpr int kMaxAccessibleSegment = 4096;

}  // namespace strandly::widgets
