#pragma once

// Pieces shared by the GenBank and the EMBL writer (internal header): the feature table,
// whose lines are the same in both but for the two characters in front and the width, and
// the header words both read from the other format's header.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"

namespace strandly::records::detail {

// How one format lays out its feature table: "FT" or blanks in the first two columns, and
// the last column a line may reach.
struct TableLayout {
  std::string_view lead;  // "  " (GenBank) or "FT" (EMBL)
  std::size_t lineWidth;  // 79 (GenBank) or 80 (EMBL)
};
inline constexpr TableLayout kGenBankTable{"  ", 79};
inline constexpr TableLayout kEmblTable{"FT", 80};

// The feature's location as it is written: the text as read while it still says where the
// feature is now, else the location in the table's own syntax.
std::string LocationToWrite(const Feature& feature);

// The features' lines: key in column 6, location and qualifiers from column 22, long
// locations broken after commas, long values where reading them back gives the same text.
void AppendFeatures(std::string& out, const std::vector<Feature>& features,
                    const TableLayout& layout);

// `text` in lines of at most `width` columns broken at blanks, the first line after
// `firstPrefix`, the others after `nextPrefix`. A word longer than a line stays whole.
void AppendWrapped(std::string& out, std::string_view firstPrefix, std::string_view nextPrefix,
                   std::string_view text, std::size_t width);

std::string_view Trim(std::string_view text);
// The blank-separated words of `text`.
std::vector<std::string_view> Words(std::string_view text);
// The fields of `text` between semicolons, trimmed; empty ones are dropped.
std::vector<std::string_view> SemicolonFields(std::string_view text);

// The division a LOCUS line gives (BCT, PRI, ...); empty when it gives none.
std::string LocusDivision(std::string_view locusLine);

// The first line of `text` without its line end.
std::string_view FirstLine(std::string_view text);

}  // namespace strandly::records::detail
