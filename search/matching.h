#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace strandly::search {

// Compare `count` characters of text and pattern.
bool MatchExact(const char* text, const char* pattern, std::size_t count);
bool MatchExactNoCase(const char* text, const char* pattern, std::size_t count);
// IUPAC comparison: a pattern letter accepts the text letters it stands for, and text N.
bool MatchAmbiguous(const char* text, const char* pattern, std::size_t count);
bool MatchAmbiguousNoCase(const char* text, const char* pattern, std::size_t count);

// Forward searches: the first match at or after `start` (0..text length), or -1.
// The text behaves as if followed by NUL characters, and a NUL reached while advancing
// ends the scan. An empty pattern matches at `start`.
std::int32_t FindNextExact(std::string_view text, std::string_view pattern, std::int32_t start);
std::int32_t FindNextExactNoCase(std::string_view text, std::string_view pattern,
                                 std::int32_t start);
std::int32_t FindNextAmbiguous(std::string_view text, std::string_view pattern, std::int32_t start);
std::int32_t FindNextAmbiguousNoCase(std::string_view text, std::string_view pattern,
                                     std::int32_t start);

// Backward searches: the rightmost match whose last character lies at index `limit` or
// before, or -1. An empty pattern gives the last position considered.
std::int32_t FindPrevExact(std::string_view text, std::string_view pattern, std::int32_t limit);
std::int32_t FindPrevExactNoCase(std::string_view text, std::string_view pattern,
                                 std::int32_t limit);
std::int32_t FindPrevAmbiguous(std::string_view text, std::string_view pattern, std::int32_t limit);
std::int32_t FindPrevAmbiguousNoCase(std::string_view text, std::string_view pattern,
                                     std::int32_t limit);

enum class MatchMode { Exact, ExactNoCase, Ambiguous, AmbiguousNoCase };

MatchMode ModeFor(bool ambiguous, bool caseSensitive);
std::int32_t FindNext(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t start);
std::int32_t FindPrev(MatchMode mode, std::string_view text, std::string_view pattern,
                      std::int32_t limit);

// Every match from `start` on, ascending, as FindNext gives them when stepped on from each
// match to the next, until `visit` returns false. One pass over the text, where repeated
// FindNext calls would look at a long pattern's window again for every match.
void ForEachMatch(MatchMode mode, std::string_view text, std::string_view pattern,
                  std::int32_t start, const std::function<bool(std::int32_t)>& visit);

}  // namespace strandly::search
