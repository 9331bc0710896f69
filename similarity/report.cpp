#include "similarity/report.h"

#include <algorithm>
#include <cstdint>

namespace strandly::similarity {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::size_t Digits(std::int64_t value) {
  return std::to_string(value).size();
}

// A number followed by blanks up to `width` characters.
void AppendPadded(std::string& line, std::int32_t value, std::size_t width) {
  const std::string number = std::to_string(value);
  line += number;
  if (number.size() < width)
    line.append(width - number.size(), ' ');
}

}  // namespace

std::string AlignmentText(const SimilarityResult& alignment) {
  const SimilarityResult& a = alignment;
  const auto columns = static_cast<std::int64_t>(a.QueryRow.size());
  const auto identities =
      static_cast<std::int64_t>(std::count(a.MatchRow.begin(), a.MatchRow.end(), kMatchMark));
  const auto gaps =
      static_cast<std::int64_t>(std::count(a.QueryRow.begin(), a.QueryRow.end(), kGapMark) +
                                std::count(a.SubjectRow.begin(), a.SubjectRow.end(), kGapMark));
  // Rows always hold at least one column; the guard only keeps a hand-made empty one sane.
  const std::int64_t divisor = std::max<std::int64_t>(columns, 1);

  std::string text =
      "Score = " + std::to_string(a.Score) + ", Identities = " + std::to_string(identities) + "/" +
      std::to_string(columns) + " (" + std::to_string(identities * 100 / divisor) + "%)";
  if (gaps != 0) {
    text += ", Gaps = " + std::to_string(gaps) + "/" + std::to_string(columns) + " (" +
            std::to_string(gaps * 100 / divisor) + "%)";
  }
  text += kLineEnd;
  text += "Strand = ";
  text += a.Strand;
  text += kLineEnd;

  // The end positions play no part in the width.
  const std::size_t width = Digits(std::max(a.SubjectStart, a.QueryStart)) + 1;
  text += "Query: ";
  AppendPadded(text, a.QueryStart, width);
  text += a.QueryRow;
  text += ' ';
  text += std::to_string(a.QueryEnd);
  text += kLineEnd;
  text.append(7 + width, ' ');
  text += a.MatchRow;
  text += kLineEnd;
  text += "Sbjct: ";
  AppendPadded(text, a.SubjectStart, width);
  text += a.SubjectRow;
  text += ' ';
  text += std::to_string(a.SubjectEnd);
  text += "\r\n\r\n";
  text += kLineEnd;
  return text;
}

void WriteSimilarityFooter(std::string_view searchedQuery, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out) {
  // Each piece below is one appended line of the result box: its text and a line end.
  out(kFooterRule);
  out(kLineEnd);
  out("Query: \r\n");
  core::WriteNumberedLayout(searchedQuery, dnaPerLine, core::kNumberGroup, out);
  out(kLineEnd);
  out("Subject: \r\n");
  core::WriteNumberedLayout(subject, dnaPerLine, core::kNumberGroup, out);
  out(kLineEnd);
  out(kLineEnd);
}

void WriteSimilarityReport(const SimilaritySearchRun& run, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress,
                           const CancelFlag* cancel) {
  const std::int64_t count = run.size();
  ProgressTracker tracker(
      progress, count,
      [count](std::int64_t k) {
        return static_cast<int>(79 + k * 15 / std::max<std::int64_t>(count, 1));
      },
      cancel);
  std::int64_t k = 0;
  run.forEach([&](SimilarityResult&& alignment) {
    if (k == 0 || k >= tracker.nextBoundary())
      tracker.report(k);
    ++k;
    out(AlignmentText(alignment));
  });
  if (count == 0) {
    out(kNotFound);
    out(kLineEnd);
  }
  WriteSimilarityFooter(run.query(), subject, dnaPerLine, out);
}

}  // namespace strandly::similarity
