#include "tests/support/reference_similarity.h"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include "core/alphabet.h"
#include "similarity/report.h"

namespace strandly::reference {

using namespace similarity;  // the engine's own types and rules

namespace {

std::int32_t CheckedScore(std::int64_t score) {
  if (score > std::numeric_limits<std::int32_t>::max() ||
      score < std::numeric_limits<std::int32_t>::min())
    throw std::runtime_error("similarity search: an alignment score does not fit in 32 bits");
  return static_cast<std::int32_t>(score);
}

// One pass's progress: base + i * 40 / n for query word i of n (1-based).
struct WordProgress {
  int base = 0;
  std::int64_t words = 1;
  int operator()(std::int64_t i) const { return static_cast<int>(base + i * 40 / words); }
};
using LiteralTracker = ProgressTracker<WordProgress>;

class LiteralPass {
 public:
  LiteralPass(std::string_view query, std::string_view passSubject, std::int32_t subjectLength,
              const SimilarityParams& params, std::string_view strand)
      : m_q(query), m_p(passSubject), m_length(subjectLength), m_params(params), m_strand(strand) {}

  void scan(std::int32_t w, int progressBase, LiteralTracker& progress,
            std::vector<SimilarityResult>& recorded) {
    if (w <= 0)
      return;  // an empty word occurs nowhere
    m_starts = SeedStarts(m_q, w, m_params.Dust);
    const std::int64_t n = static_cast<std::int64_t>(m_q.size()) - w + 1;
    if (n > 0)
      progress.restart(n, WordProgress{progressBase, n});
    for (std::int64_t i = 1; i <= n; ++i) {
      progress.report(i);
      if (!m_starts[static_cast<std::size_t>(i - 1)])
        continue;
      const std::string_view word = m_q.substr(static_cast<std::size_t>(i - 1), w);
      std::size_t found = m_p.find(word, 0);
      while (found != std::string_view::npos) {
        recorded.push_back(
            extend(static_cast<std::int32_t>(i), static_cast<std::int32_t>(found + 1), w));
        found = m_p.find(word, found + 1);
      }
    }
  }

 private:
  // One extension in progress; positions are 1-based as in the description of the search.
  struct Alignment {
    std::string queryRow, subjectRow, matchRow;
    std::int64_t score = 0;
    std::int32_t qs = 0, qe = 0, ss = 0, se = 0;
  };

  // An alternative's columns, in the order they appear in the alignment.
  struct Alternative {
    bool succeeded = false;
    std::int64_t score = 0;
    std::string queryRow, subjectRow, matchRow;
    std::int32_t x = 0, y = 0;
  };

  enum Kind { kGapInSubject = 0, kGapInQuery = 1, kMismatchRun = 2 };

  char Q(std::int32_t x) const { return m_q[static_cast<std::size_t>(x - 1)]; }
  char P(std::int32_t y) const { return m_p[static_cast<std::size_t>(y - 1)]; }
  std::int32_t queryLength() const { return static_cast<std::int32_t>(m_q.size()); }
  std::int32_t passLength() const { return static_cast<std::int32_t>(m_p.size()); }

  static void put(Alternative& alt, bool front, char q, char s, char m) {
    if (front) {
      alt.queryRow.insert(alt.queryRow.begin(), q);
      alt.subjectRow.insert(alt.subjectRow.begin(), s);
      alt.matchRow.insert(alt.matchRow.begin(), m);
    } else {
      alt.queryRow.push_back(q);
      alt.subjectRow.push_back(s);
      alt.matchRow.push_back(m);
    }
  }

  // One way of bridging the differing pair (a, b), leftward (front) or rightward.
  Alternative alternative(Kind kind, bool left, std::int32_t a, std::int32_t b, std::int64_t score,
                          std::int64_t threshold) const {
    Alternative alt;
    std::int32_t x = a, y = b;
    std::int64_t s = score;
    const std::int64_t gap = m_params.PenaltyToExtendGap;
    const std::int64_t mismatch = m_params.PenaltyForMismatch;
    const std::int32_t step = left ? -1 : 1;
    const std::int32_t xEnd = left ? 1 : queryLength();
    const std::int32_t yEnd = left ? 1 : passLength();
    while (Q(x) != P(y) && s > threshold) {
      if (kind == kGapInSubject) {
        s += gap;
        put(alt, left, Q(x), kGapMark, ' ');
        if (x == xEnd)
          break;
        x += step;
      } else if (kind == kGapInQuery) {
        s += gap;
        put(alt, left, kGapMark, P(y), ' ');
        if (y == yEnd)
          break;
        y += step;
      } else {
        s += mismatch;
        put(alt, left, Q(x), P(y), ' ');
        if (x == xEnd || y == yEnd)
          break;
        x += step;
        y += step;
      }
    }
    if (Q(x) == P(y)) {
      s += m_params.RewardForMatch;
      put(alt, left, Q(x), P(y), kMatchMark);
      alt.succeeded = true;
      alt.score = s;
      alt.x = x;
      alt.y = y;
    }
    return alt;
  }

  // Tries the three alternatives at (a, b) and returns the chosen one's index, or -1.
  // Alternatives marked in `marks` are computed but never chosen; failures get marked.
  int choose(bool left, std::int32_t a, std::int32_t b, std::int64_t score, std::int64_t threshold,
             std::array<bool, 3>& marks, std::array<Alternative, 3>& alts) const {
    int best = -1;
    for (int k = 0; k < 3; ++k) {
      alts[k] = alternative(static_cast<Kind>(k), left, a, b, score, threshold);
      if (!alts[k].succeeded)
        marks[k] = true;
    }
    for (int k = 0; k < 3; ++k) {
      if (alts[k].succeeded && !marks[k] && (best < 0 || alts[k].score > alts[best].score))
        best = k;
    }
    return best;
  }

  void extendLeft(Alignment& al) const {
    const std::int64_t threshold = al.score - m_params.DropOffForExtension;
    std::array<bool, 3> marks{false, false, false};
    std::array<Alternative, 3> alts;
    while (true) {
      if (al.qs == 1 || al.ss == 1)
        break;
      if (Q(al.qs - 1) == P(al.ss - 1)) {
        --al.qs;
        --al.ss;
        al.score += m_params.RewardForMatch;
        al.queryRow.insert(al.queryRow.begin(), Q(al.qs));
        al.subjectRow.insert(al.subjectRow.begin(), P(al.ss));
        al.matchRow.insert(al.matchRow.begin(), kMatchMark);
      } else {
        const int k = choose(true, al.qs - 1, al.ss - 1, al.score, threshold, marks, alts);
        if (k < 0)
          break;
        al.score = alts[k].score;
        al.queryRow.insert(0, alts[k].queryRow);
        al.subjectRow.insert(0, alts[k].subjectRow);
        al.matchRow.insert(0, alts[k].matchRow);
        al.qs = alts[k].x;
        al.ss = alts[k].y;
      }
      if (al.qs == 1 || al.ss == 1 || al.score <= threshold)
        break;
    }
  }

  void extendRight(Alignment& al) const {
    const std::int64_t threshold = al.score - m_params.DropOffForExtension;
    std::array<Alternative, 3> alts;
    while (true) {
      if (al.qe == queryLength() || al.se == passLength())
        break;
      if (Q(al.qe + 1) == P(al.se + 1)) {
        ++al.qe;
        ++al.se;
        al.score += m_params.RewardForMatch;
        al.queryRow.push_back(Q(al.qe));
        al.subjectRow.push_back(P(al.se));
        al.matchRow.push_back(kMatchMark);
      } else {
        std::array<bool, 3> marks{false, false, false};
        const int k = choose(false, al.qe + 1, al.se + 1, al.score, threshold, marks, alts);
        if (k < 0)
          break;
        al.score = alts[k].score;
        al.queryRow += alts[k].queryRow;
        al.subjectRow += alts[k].subjectRow;
        al.matchRow += alts[k].matchRow;
        al.qe = alts[k].x;
        al.se = alts[k].y;
      }
      if (al.qe == queryLength() || al.se == passLength() || al.score <= threshold)
        break;
    }
  }

  SimilarityResult extend(std::int32_t i, std::int32_t p, std::int32_t w) const {
    Alignment al;
    al.qs = i;
    al.qe = i + w - 1;
    al.ss = p;
    al.se = p + w - 1;
    al.queryRow = std::string(m_q.substr(static_cast<std::size_t>(i - 1), w));
    al.subjectRow = al.queryRow;
    al.matchRow = std::string(static_cast<std::size_t>(w), kMatchMark);
    al.score = static_cast<std::int64_t>(w) * m_params.RewardForMatch;
    extendLeft(al);
    extendRight(al);

    SimilarityResult r;
    r.QueryRow = std::move(al.queryRow);
    r.SubjectRow = std::move(al.subjectRow);
    r.MatchRow = std::move(al.matchRow);
    r.Strand = std::string(m_strand);
    r.Score = CheckedScore(al.score);
    r.QueryStart = al.qs;
    r.QueryEnd = al.qe;
    const bool minus = m_strand == kPlusMinus;
    r.SubjectStart = minus ? m_length - al.ss + 1 : al.ss;
    r.SubjectEnd = minus ? m_length - al.se + 1 : al.se;
    return r;
  }

  std::string_view m_q;
  std::string_view m_p;
  std::int32_t m_length;
  const SimilarityParams& m_params;
  std::string_view m_strand;
  std::vector<bool> m_starts;
};

}  // namespace

SimilaritySearchOutput SimilaritySearch(std::string_view query, std::string_view subject,
                                        const SimilarityParams& params,
                                        const ProgressSink& progress,
                                        const WordSizeSink& wordSize) {
  Result<SimilaritySearchRun> run = SearchSimilarity(query, subject, params, {progress, wordSize});
  if (!run)
    throw std::runtime_error(run.refusal().message);
  SimilaritySearchOutput out;
  out.WordSize = run->wordSize();
  out.Query = run->query();
  out.Alignments.reserve(static_cast<std::size_t>(run->size()));
  run->forEach([&out](SimilarityResult&& r) { out.Alignments.push_back(std::move(r)); });
  return out;
}

SimilaritySearchOutput LiteralSimilaritySearch(std::string_view query, std::string_view subject,
                                               const SimilarityParams& params,
                                               const ProgressSink& progress,
                                               const WordSizeSink& wordSize) {
  if (query.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) ||
      subject.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    throw std::runtime_error("similarity search: the sequence is too long for 32-bit positions");
  LiteralTracker tracker(progress, 1, WordProgress{});
  const std::string reverse = core::ReverseComplement(subject);
  const auto length = static_cast<std::int32_t>(subject.size());
  SimilaritySearchOutput out;
  out.Query = AdjustQueryCase(query, subject);
  out.WordSize = LowerWordSizeUntilFound(params.WordSize, wordSize, [&](std::int32_t w) {
    std::vector<SimilarityResult> recorded;
    if (!subject.empty()) {
      LiteralPass(out.Query, subject, length, params, kPlusPlus).scan(w, 0, tracker, recorded);
      LiteralPass(out.Query, reverse, length, params, kPlusMinus).scan(w, 40, tracker, recorded);
    }
    std::stable_sort(recorded.begin(), recorded.end(),
                     [](const SimilarityResult& a, const SimilarityResult& b) {
                       return a.SubjectStart < b.SubjectStart;
                     });
    std::vector<SimilarityResult> kept;
    std::set<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t>> seen;
    for (SimilarityResult& r : recorded) {
      if (seen.emplace(r.SubjectStart, r.SubjectEnd, r.QueryStart, r.QueryEnd).second)
        kept.push_back(std::move(r));
    }
    std::stable_sort(
        kept.begin(), kept.end(),
        [](const SimilarityResult& a, const SimilarityResult& b) { return a.Score > b.Score; });
    out.Alignments = std::move(kept);
    return !out.Alignments.empty();
  });
  return out;
}

std::string SimilarityReport(std::span<const SimilarityResult> alignments,
                             std::string_view searchedQuery, std::string_view subject,
                             int dnaPerLine) {
  std::string text;
  for (const SimilarityResult& a : alignments)
    text += AlignmentText(a);
  if (alignments.empty())
    text += std::string(kNotFound) + "\r\n";
  WriteSimilarityFooter(searchedQuery, subject, dnaPerLine,
                        [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace strandly::reference
