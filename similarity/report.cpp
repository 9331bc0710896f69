#include "similarity/report.h"

#include <algorithm>
#include <cstdint>
#include <functional>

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

// Hands each alignment of a report to a visitor, best first.
using AlignmentVisitor = std::function<void(const SimilarityResult&)>;
using AlignmentSource = std::function<void(const AlignmentVisitor&)>;

AlignmentSource FromSpan(std::span<const SimilarityResult> alignments) {
  return [alignments](const AlignmentVisitor& visit) {
    for (const SimilarityResult& a : alignments)
      visit(a);
  };
}

// Writes the `count` alignments of `source` (or "Not Found.") and the footer;
// `writeSubjectPage` writes the DNA/Number page's text.
void WriteReport(std::int64_t count, const AlignmentSource& source, std::string_view searchedQuery,
                 int dnaPerLine,
                 const std::function<void(const core::TextWriter&)>& writeSubjectPage,
                 const core::TextWriter& out, const ProgressSink& progress) {
  int last = -1;
  std::int64_t k = 0;
  source([&](const SimilarityResult& alignment) {
    if (progress) {
      const int value = static_cast<int>(79 + k * 15 / count);
      if (value != last) {
        last = value;
        progress(value);
      }
    }
    ++k;
    out(AlignmentText(alignment));
  });
  if (count == 0) {
    out(kNotFound);
    out(kLineEnd);
  }
  // Each piece below is one appended line of the result box: its text and a line end.
  out(kFooterRule);
  out(kLineEnd);
  out("Query: \r\n");
  core::WriteNumberedLayout(searchedQuery, dnaPerLine, core::kNumberGroup, out);
  out(kLineEnd);
  out("Subject: \r\n");
  writeSubjectPage(out);
  out(kLineEnd);
  out(kLineEnd);
}

std::function<void(const core::TextWriter&)> LayOut(std::string_view subject, int dnaPerLine) {
  return [subject, dnaPerLine](const core::TextWriter& to) {
    core::WriteNumberedLayout(subject, dnaPerLine, core::kNumberGroup, to);
  };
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

void WriteSimilarityReport(std::span<const SimilarityResult> alignments,
                           std::string_view searchedQuery, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress) {
  WriteReport(static_cast<std::int64_t>(alignments.size()), FromSpan(alignments), searchedQuery,
              dnaPerLine, LayOut(subject, dnaPerLine), out, progress);
}

void WriteSimilarityReport(const SimilaritySearchRun& run, std::string_view subject, int dnaPerLine,
                           const core::TextWriter& out, const ProgressSink& progress) {
  const AlignmentSource source = [&run](const AlignmentVisitor& visit) {
    run.forEach([&visit](SimilarityResult&& alignment) { visit(alignment); });
  };
  WriteReport(run.size(), source, run.query(), dnaPerLine, LayOut(subject, dnaPerLine), out,
              progress);
}

std::string SimilarityReport(std::span<const SimilarityResult> alignments,
                             std::string_view searchedQuery, std::string_view subject,
                             int dnaPerLine, const ProgressSink& progress) {
  std::string text;
  WriteSimilarityReport(
      alignments, searchedQuery, subject, dnaPerLine,
      [&text](std::string_view piece) { text += piece; }, progress);
  return text;
}

std::string SimilarityReportWithPage(std::span<const SimilarityResult> alignments,
                                     std::string_view searchedQuery, int dnaPerLine,
                                     std::string_view subjectPage, const ProgressSink& progress) {
  std::string text;
  WriteReport(
      static_cast<std::int64_t>(alignments.size()), FromSpan(alignments), searchedQuery, dnaPerLine,
      [subjectPage](const core::TextWriter& to) { to(subjectPage); },
      [&text](std::string_view piece) { text += piece; }, progress);
  return text;
}

}  // namespace strandly::similarity
