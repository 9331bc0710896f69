#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "restriction/circular_scan.h"
#include "restriction/enzyme_file.h"

namespace strandly::restriction {

// One enzyme's cut positions on the given strand, as the scan reports them (the cut lies
// after base p, 1-based).
struct EnzymeCuts {
  std::string Name;
  std::vector<std::int32_t> Positions;
};

// A place where the text is cut, with every enzyme that cuts there.
struct DigestCut {
  std::int64_t Position = 0;
  std::vector<std::string> Enzymes;
};

// A fragment in 1-based inclusive coordinates. Start > End only for the fragment through
// the origin of a circle. The ends name the enzymes that made them; an end of a linear text
// has none.
struct Fragment {
  std::int64_t Start = 1;
  std::int64_t End = 0;
  std::int64_t Length = 0;
  std::vector<std::string> LeftEnzymes;
  std::vector<std::string> RightEnzymes;
  bool ThroughOrigin = false;
  bool Uncut = false;  // a circle no enzyme cuts: the closed plasmid itself
};

struct DigestResult {
  std::vector<DigestCut> Cuts;      // ascending, each place once
  std::vector<Fragment> Fragments;  // in order of their start
};

// Fragments of a text of `length` bases cut by `enzymes`. Linear: a cut at 0 or at the
// length (a site whose cut falls on an end) makes no fragment. Circular: one cut opens the
// circle into one fragment of the full length; no cut leaves it closed (one uncut fragment).
DigestResult Digest(std::int64_t length, Topology shape, std::span<const EnzymeCuts> enzymes);

// The most cut places a digest takes (in all its lanes): each fragment costs some hundred
// bytes, and a gel or a table of millions of fragments says nothing.
inline constexpr std::int64_t kMaxDigestCuts = 1'000'000;

// The cut positions of the named enzymes (every entry under each name, matched without
// regard to case), each name once, in the order given. `unknown` receives names that no entry
// carries. More than `maxCuts` cut places in all (or more sites than the scan takes) give no
// cuts and, in `refusal`, the reason.
std::vector<EnzymeCuts> CutsOfEnzymes(std::string_view text, std::span<const EnzymeEntry> entries,
                                      std::span<const std::string> names, Topology shape,
                                      std::vector<std::string>* unknown = nullptr,
                                      std::string* refusal = nullptr,
                                      std::int64_t maxCuts = kMaxDigestCuts);

// "too many cuts: more than N cut places in all; choose fewer or rarer enzymes".
std::string TooManyCutsMessage(std::int64_t maxCuts);

// "EcoRI/HindIII": the names at one end; "" for none.
std::string JoinEnzymeNames(std::span<const std::string> names);

// How the fragment table names one end of a fragment: its enzymes ("EcoRI/HindIII"), or
// "-" for an end of the text.
std::string FragmentEndText(std::span<const std::string> names);
// The table's remark on a fragment: "(uncut circle)", "(through the origin)", or "".
std::string FragmentRemark(const Fragment& fragment);

// The fragment table as text, LF line ends: a header, then per fragment its number, start,
// end, length, the ends (FragmentEndText) and the remark when there is one, tab-separated.
// The plasmid map window's fragment list words its rows the same way.
std::string FragmentTable(const DigestResult& digest);

}  // namespace strandly::restriction
