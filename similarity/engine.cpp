#include "similarity/engine.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/alphabet.h"
#include "core/external_sort.h"
#include "similarity/active_set.h"
#include "similarity/dust.h"
#include "similarity/extender.h"
#include "similarity/word_index.h"

// The driver of the indexed search: the query's words in a hash table (word_index.h), each
// strand scanned once, every seed extended both ways (extender.h) without building rows, the
// alignments whose duplicates may still come held in an active set (active_set.h), the rest
// ordered by an external sort. The ones that survive are extended again from their seed when
// they are handed over, this time keeping their columns, from which the rows are made.

namespace strandly::similarity {
namespace {

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();

// Seeds extended between two looks at the cancel flag (the scan's own positions are checked
// by the progress tracker): a repetitive input makes thousands of seeds at one position.
constexpr std::int64_t kSeedsPerCancelCheck = 4096;

// A refusal found deep inside the scan, carried out to SearchSimilarity.
struct Refused {
  Refusal refusal;
};

std::int32_t CheckedScore(std::int64_t score) {
  if (score > kInt32Max || score < kInt32Min)
    throw Refused{{"similarity search: an alignment score does not fit in 32 bits", ""}};
  return static_cast<std::int32_t>(score);
}

// What the final order needs of an alignment. Its rows are not kept: they are made again
// from its seed when the alignment is handed over, so a search with millions of
// alignments holds 16 bytes for each.
struct Record {
  std::int32_t score;
  std::int32_t subjectStart;
  std::uint64_t order;  // minus pass << 63 | query position << 31 | pass-subject position
};
static_assert(sizeof(Record) == 16);

constexpr std::uint64_t kMinusBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kPositionMask = (std::uint64_t{1} << 31) - 1;

std::uint64_t SeedOrder(bool minus, std::int64_t i, std::int64_t p) {
  return (minus ? kMinusBit : 0) | static_cast<std::uint64_t>(i) << 31 |
         static_cast<std::uint64_t>(p);
}

// Highest score first, then lower SubjectStart, then the order the seeds were met in: what
// a stable sort by SubjectStart followed by a stable sort by score gives.
bool Before(const Record& a, const Record& b) {
  if (a.score != b.score)
    return a.score > b.score;
  if (a.subjectStart != b.subjectStart)
    return a.subjectStart < b.subjectStart;
  return a.order < b.order;
}

struct RecordsBefore {
  bool operator()(const Record& a, const Record& b) const { return Before(a, b); }
};
using RecordSorter = core::ExternalSorter<Record, RecordsBefore>;

// The progress of one pass: 0..40 on the plus strand, 40..80 on the minus strand.
struct PassProgress {
  int base = 0;
  std::int64_t positions = 1;
  int operator()(std::int64_t done) const { return static_cast<int>(base + done * 40 / positions); }
};
using SearchTracker = ProgressTracker<PassProgress>;

// One attempt with one word size: both passes, the surviving alignments sorted.
class IndexedAttempt {
 public:
  IndexedAttempt(std::string_view query, std::string_view subject, std::string_view reverse,
                 const SimilarityParams& params, std::int32_t w, const CancelFlag* cancel)
      : m_q(query),
        m_subject(subject),
        m_reverse(reverse),
        m_params(params),
        m_w(w),
        m_cancel(cancel),
        m_plus(query, subject, params),
        m_minus(query, reverse, params),
        m_sorter(params.RecordsInMemory) {}

  void run(SearchTracker& progress) {
    if (m_w > 0 && static_cast<std::int64_t>(m_q.size()) >= m_w) {
      const WordIndex index(m_q, m_w, SeedStarts(m_q, m_w, m_params.Dust));
      pass(index, false, progress);
      pass(index, true, progress);
    }
    m_sorter.finish();
  }

  std::int64_t size() const { return m_sorter.size(); }

  void forEach(const std::function<void(SimilarityResult&&)>& visit) const {
    std::vector<std::uint32_t> left, right;
    m_sorter.forEach([&](const Record& r) { visit(render(r, left, right)); });
  }

 private:
  // What one pass works on: a strand of the subject and its extender.
  struct Pass {
    bool minus;
    std::string_view text;
    const Extender& extender;
    std::int64_t length;
    ActiveSet active;
  };

  // Phase 1 of a pass: scan the strand for the query's words, each seed handled by onSeed;
  // phase 2: the alignments still active leave for the sorter.
  void pass(const WordIndex& index, bool minus, SearchTracker& progress) {
    Pass pass{minus, minus ? m_reverse : m_subject, minus ? m_minus : m_plus, 0, {}};
    pass.length = static_cast<std::int64_t>(pass.text.size());
    const std::int64_t positions = pass.length - m_w + 1;  // > 0 when the scan runs
    progress.restart(positions, PassProgress{minus ? 40 : 0, positions});
    auto atPosition = [&progress](std::int64_t p) {
      progress.report(p);
      return progress.nextBoundary();
    };
    auto seed = [this, &pass](std::int32_t i, std::int64_t p) { onSeed(pass, i, p); };
    index.scan(pass.text, seed, progress.nextBoundary(), atPosition);
    pass.active.retireBefore(std::numeric_limits<std::int64_t>::max(),
                             [this](const ActiveSet::Entry& e) { retire(e); });
    progress.report(positions);
  }

  // One seed: count it against the limit, extend it both ways, and keep its alignment unless
  // an earlier seed already gave the same one.
  void onSeed(Pass& pass, std::int32_t i, std::int64_t p) {
    if (++m_made > m_params.MaxAlignments)
      throw Refused{{kTooManyAlignmentsMessage, ""}};
    if (m_made % kSeedsPerCancelCheck == 0)
      ThrowIfCancelled(m_cancel);
    pass.active.retireBefore(p, [this](const ActiveSet::Entry& e) { retire(e); });
    // The scan needs no columns: the rows are made again for the alignments that stay.
    const Extender::End l = pass.extender.left(i, p, DropRuns{});
    const Extender::End r = pass.extender.right(i + m_w - 1, p + m_w - 1, DropRuns{});
    const std::int32_t score =
        CheckedScore(static_cast<std::int64_t>(m_w) * m_params.RewardForMatch + l.gain + r.gain);
    const Key key{static_cast<std::int32_t>(l.q + 1), static_cast<std::int32_t>(r.q + 1),
                  static_cast<std::int32_t>(pass.minus ? pass.length - l.p : l.p + 1),
                  static_cast<std::int32_t>(pass.minus ? pass.length - r.p : r.p + 1)};
    const std::uint64_t order = SeedOrder(pass.minus, i, p);
    if (ActiveSet::Entry* e = pass.active.find(key)) {
      if (order < e->order) {
        e->order = order;
        e->score = score;
      }
      return;
    }
    if (pass.minus && key.qs == key.qe && key.ss == key.se && plusTwin(key))
      return;
    pass.active.insert(key, order, score, r.p);
  }

  void retire(const ActiveSet::Entry& e) { m_sorter.add(Record{e.score, e.key.ss, e.order}); }

  // A one-column alignment of the minus pass has the same four positions as one of the plus
  // pass when the plus pass made that same column from a one-residue seed; the plus one was
  // met first and stays.
  bool plusTwin(const Key& key) const {
    if (m_w != 1)
      return false;
    const std::int64_t q = key.qs - 1;
    const std::int64_t p = key.ss - 1;
    if (m_q[static_cast<std::size_t>(q)] != m_subject[static_cast<std::size_t>(p)])
      return false;
    const Extender::End l = m_plus.left(q, p, DropRuns{});
    const Extender::End r = m_plus.right(q, p, DropRuns{});
    return l.q == q && l.p == p && r.q == q && r.p == p;
  }

  // Extends the record's seed again, this time keeping its columns, and builds the rows.
  SimilarityResult render(const Record& rec, std::vector<std::uint32_t>& left,
                          std::vector<std::uint32_t>& right) const {
    const bool minus = (rec.order & kMinusBit) != 0;
    const auto i = static_cast<std::int64_t>((rec.order >> 31) & 0xffffffffULL);
    const auto p = static_cast<std::int64_t>(rec.order & kPositionMask);
    const std::string_view text = minus ? m_reverse : m_subject;
    const Extender& extender = minus ? m_minus : m_plus;
    left.clear();
    right.clear();
    const Extender::End l = extender.left(i, p, KeepRuns{left});
    const Extender::End r = extender.right(i + m_w - 1, p + m_w - 1, KeepRuns{right});

    SimilarityResult out;
    const auto length = static_cast<std::int64_t>(text.size());
    std::size_t columns = static_cast<std::size_t>(m_w);
    for (const std::uint32_t run : left)
      columns += run >> 2;
    for (const std::uint32_t run : right)
      columns += run >> 2;
    out.QueryRow.resize(columns);
    out.SubjectRow.resize(columns);
    out.MatchRow.resize(columns);
    char* qRow = out.QueryRow.data();
    char* sRow = out.SubjectRow.data();
    char* mRow = out.MatchRow.data();
    const char* q = m_q.data() + l.q;
    const char* t = text.data() + l.p;
    auto emit = [&](std::uint32_t run) {
      const std::size_t count = run >> 2;
      switch (static_cast<Op>(run & 3u)) {
        case kAligned:
          std::memcpy(qRow, q, count);
          std::memcpy(sRow, t, count);
          for (std::size_t j = 0; j < count; ++j)
            mRow[j] = q[j] == t[j] ? kMatchMark : ' ';
          q += count;
          t += count;
          break;
        case kQueryOnly:
          std::memcpy(qRow, q, count);
          std::memset(sRow, kGapMark, count);
          std::memset(mRow, ' ', count);
          q += count;
          break;
        case kSubjectOnly:
          std::memset(qRow, kGapMark, count);
          std::memcpy(sRow, t, count);
          std::memset(mRow, ' ', count);
          t += count;
          break;
      }
      qRow += count;
      sRow += count;
      mRow += count;
    };
    for (auto it = left.rbegin(); it != left.rend(); ++it)
      emit(*it);
    emit(static_cast<std::uint32_t>(m_w) << 2 | kAligned);
    for (const std::uint32_t run : right)
      emit(run);

    out.Strand = std::string(minus ? kPlusMinus : kPlusPlus);
    out.Score = rec.score;
    out.QueryStart = static_cast<std::int32_t>(l.q + 1);
    out.QueryEnd = static_cast<std::int32_t>(r.q + 1);
    out.SubjectStart = static_cast<std::int32_t>(minus ? length - l.p : l.p + 1);
    out.SubjectEnd = static_cast<std::int32_t>(minus ? length - r.p : r.p + 1);
    return out;
  }

  std::string_view m_q;
  std::string_view m_subject;
  std::string_view m_reverse;
  const SimilarityParams& m_params;
  std::int32_t m_w;
  const CancelFlag* m_cancel;
  Extender m_plus;
  Extender m_minus;
  RecordSorter m_sorter;
  std::int64_t m_made = 0;  // alignments made by the seeds, duplicates included
};

}  // namespace

struct SimilaritySearchRun::Impl {
  SimilarityParams params;
  std::string query;
  std::string reverse;
  std::int32_t wordSize = 0;
  std::unique_ptr<IndexedAttempt> attempt;  // the last one; null when none could run
};

std::vector<bool> SeedStarts(std::string_view query, std::int32_t wordSize, bool dust) {
  const std::int64_t n = static_cast<std::int64_t>(query.size()) - wordSize + 1;
  std::vector<bool> starts(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), false);
  if (wordSize <= 0 || n <= 0)
    return starts;
  const std::vector<bool> masked = dust ? DustMask(query) : std::vector<bool>();
  // Scanning from the right: `clean` letters from here on may be part of a seed.
  std::int64_t clean = 0;
  for (std::int64_t k = static_cast<std::int64_t>(query.size()) - 1; k >= 0; --k) {
    const char c = query[static_cast<std::size_t>(k)];
    const bool base = core::BaseCode(c) >= 0;
    clean = base && (masked.empty() || !masked[static_cast<std::size_t>(k)]) ? clean + 1 : 0;
    if (k < n)
      starts[static_cast<std::size_t>(k)] = clean >= wordSize;
  }
  return starts;
}

std::int32_t LowerWordSizeUntilFound(std::int32_t first, const WordSizeSink& wordSize,
                                     const std::function<bool(std::int32_t)>& attempt) {
  std::int32_t w = first;
  while (!attempt(w) && w >= 2) {
    --w;
    if (wordSize)
      wordSize(w);
  }
  return w;
}

Result<SimilaritySearchRun> SearchSimilarity(std::string_view query, std::string_view subject,
                                             const SimilarityParams& params,
                                             const SearchObservers& observers) {
  if (query.size() > static_cast<std::size_t>(kInt32Max) ||
      subject.size() > static_cast<std::size_t>(kInt32Max)) {
    return Refusal{"similarity search: the sequence is too long for 32-bit positions", "sequence"};
  }
  auto impl = std::make_unique<SimilaritySearchRun::Impl>();
  impl->params = params;
  impl->query = AdjustQueryCase(query, subject);
  SearchTracker progress(observers.progress, 1, PassProgress{}, observers.cancel);
  try {
    impl->wordSize =
        LowerWordSizeUntilFound(params.WordSize, observers.wordSize, [&](std::int32_t w) {
          impl->attempt.reset();
          if (subject.empty() || w <= 0 || static_cast<std::int64_t>(impl->query.size()) < w)
            return false;
          if (impl->reverse.empty())
            impl->reverse = core::ReverseComplement(subject);
          impl->attempt = std::make_unique<IndexedAttempt>(impl->query, subject, impl->reverse,
                                                           impl->params, w, observers.cancel);
          impl->attempt->run(progress);
          return impl->attempt->size() > 0;
        });
  } catch (const Refused& refused) {
    return refused.refusal;
  } catch (const core::ExternalSortError& e) {
    return Refusal{std::string("similarity search: ") + e.what(), ""};
  }
  return SimilaritySearchRun(std::move(impl));
}

SimilaritySearchRun::SimilaritySearchRun(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
SimilaritySearchRun::~SimilaritySearchRun() = default;
SimilaritySearchRun::SimilaritySearchRun(SimilaritySearchRun&&) noexcept = default;
SimilaritySearchRun& SimilaritySearchRun::operator=(SimilaritySearchRun&&) noexcept = default;

std::int64_t SimilaritySearchRun::size() const {
  return m_impl->attempt ? m_impl->attempt->size() : 0;
}

std::int32_t SimilaritySearchRun::wordSize() const {
  return m_impl->wordSize;
}

const std::string& SimilaritySearchRun::query() const {
  return m_impl->query;
}

void SimilaritySearchRun::forEach(const std::function<void(SimilarityResult&&)>& visit) const {
  if (m_impl->attempt)
    m_impl->attempt->forEach(visit);
}

std::string AdjustQueryCase(std::string_view query, std::string_view subject) {
  std::string out(query);
  const char first = subject.empty() ? '\0' : subject.front();
  const bool upper =
      first != '\0' && std::string_view("ABCDGHKMNRSTVWY").find(first) != std::string_view::npos;
  if (upper) {
    core::ToUpperAscii(out);
  } else {
    core::ToLowerAscii(out);
  }
  return out;
}

}  // namespace strandly::similarity
