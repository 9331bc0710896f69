#include "restriction/site_scan.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#include "core/alphabet.h"

namespace strandly::restriction {

namespace {

// How the scan works: for each of the fifteen site letters, a bit vector over the text holds
// a 1 where that letter accepts the text byte. A site matches at i when, for every j, the
// vector of its letter j has bit i + j set, so 64 start positions are tested with one AND
// per site letter. The vectors are built for a chunk of the text at a time (small enough to
// stay in cache) and every entry is run over the chunk before the next one is built: first
// its most selective letters over all words of the chunk in plain loops without branches,
// then its other letters only on the few words that survive, word by word.

// Site letters, ordered so that the most selective come first.
enum Letter : std::uint8_t { A, C, G, T, K, M, R, S, W, Y, B, D, H, V, N, kLetters };

constexpr int kNoLetter = -1;

// The site letter of each 4-bit base set (core::kBaseSet): every letter has its own set.
constexpr std::array<int, 16> kLetterOfSet = {kNoLetter, A, C, M, G, R, S, V,
                                              T,         W, Y, H, K, D, B, N};

inline int LetterIndex(char c) {
  return kLetterOfSet[core::kBaseSet[static_cast<unsigned char>(c)]];
}

// Classes of text bytes: A, C, G, T and N as themselves (any case); the other ambiguity
// letters, which only a site N accepts; anything else, which no site letter accepts.
enum ByteClass : std::uint8_t { kA, kC, kG, kT, kN, kOtherLetter, kNotLetter, kClasses };

// One bit per byte, at its class: what the chunk vectors are built from, eight bytes at once.
constexpr core::ByteTable<std::uint8_t> MakeClassBits() {
  core::ByteTable<std::uint8_t> bits{};
  for (std::size_t c = 0; c < bits.size(); ++c) {
    int cls = kNotLetter;
    switch (core::kLetterClass[c]) {
      case core::kLetterA:
        cls = kA;
        break;
      case core::kLetterC:
        cls = kC;
        break;
      case core::kLetterG:
        cls = kG;
        break;
      case core::kLetterT:
        cls = kT;
        break;
      case core::kOtherLetter:
        cls = core::kBaseSet[c] == 15 ? kN : kOtherLetter;
        break;
      default:
        break;
    }
    bits[c] = static_cast<std::uint8_t>(1u << cls);
  }
  return bits;
}
constexpr core::ByteTable<std::uint8_t> kClassBits = MakeClassBits();

constexpr std::size_t kChunkWords = 2048;  // 128 Ki positions; 15 vectors of 16 KiB

struct Op {
  std::uint32_t word;  // offset in the site / 64
  std::uint8_t shift;  // offset in the site % 64
  std::uint8_t letter;
};

// Kept small: an enzyme file may hold millions of entries. The enzyme file is capped far
// below 4 GiB, so its counts fit in 32 bits.
struct Prepared {
  std::uint32_t entry = 0;
  std::int32_t cut = 0;
  std::int32_t length = 0;
  // The site's letters in the shared list of ops, from firstOp on: the letters other than N,
  // most selective first, then the N.
  std::uint32_t firstOp = 0;
  std::uint32_t opCount = 0;
  std::uint32_t nCount = 0;       // N letters at the end
  std::uint32_t filterCount = 0;  // leading ops run over whole chunks, without branches
};

// Information in bits that a letter gives about a random base: 2 for A, C, G, T; 1 for a
// two-base letter; log2(4/3) for a three-base letter.
constexpr double letterBits(int letter) {
  return letter <= T ? 2.0 : letter <= Y ? 1.0 : letter <= V ? 0.415 : 0.0;
}

// The filter runs until about one word in a hundred survives; the rest are checked word by
// word, stopping at the first letter that rules a word out.
constexpr double kFilterBits = 12.0;

// acc[w] = the bits of v at 64 * w + shift, for every word of the chunk. Written as plain
// loops over arrays so that the compiler turns them into vector instructions.
void filterFirst(std::uint64_t* __restrict acc, const std::uint64_t* __restrict v, unsigned shift,
                 std::size_t words) {
  const unsigned left = 63 - shift;
  for (std::size_t w = 0; w < words; ++w)
    acc[w] = (v[w] >> shift) | ((v[w + 1] << 1) << left);
}

void filterAnd(std::uint64_t* __restrict acc, const std::uint64_t* __restrict v, unsigned shift,
               std::size_t words) {
  const unsigned left = 63 - shift;
  for (std::size_t w = 0; w < words; ++w)
    acc[w] &= (v[w] >> shift) | ((v[w + 1] << 1) << left);
}

// Bit i of the result is bit (64 * w + offset + i) of the vector.
inline std::uint64_t fetch(const std::uint64_t* v, std::size_t w, const Op& op) {
  const std::uint64_t lo = v[w + op.word];
  const std::uint64_t hi = v[w + op.word + 1];
  // Two shifts, so that a shift of 0 does not become an undefined shift by 64.
  return (lo >> op.shift) | ((hi << 1) << (63 - op.shift));
}

// Bit k of the result is bit `cls` of byte k of the eight class bytes packed in x.
inline std::uint64_t gather8(std::uint64_t x, int cls) {
  return (((x >> cls) & 0x0101010101010101ull) * 0x0102040810204080ull) >> 56;
}

class ChunkVectors {
 public:
  explicit ChunkVectors(std::size_t words) : m_words(words) {
    for (auto& v : m_vectors)
      v.assign(words, 0);
  }

  // Builds the vectors for the text words [first, first + m_words); words past the text are
  // zero. Returns whether every text byte in that range is one of the fifteen letters.
  bool build(std::string_view text, std::size_t first) {
    std::uint64_t notLetter = 0;
    const std::size_t n = text.size();
    for (std::size_t w = 0; w < m_words; ++w) {
      const std::size_t begin = (first + w) * 64;
      std::array<std::uint64_t, kClasses> cls{};
      if (begin < n) {
        unsigned char bytes[64] = {};
        const unsigned char* src = reinterpret_cast<const unsigned char*>(text.data()) + begin;
        const std::size_t count = std::min<std::size_t>(64, n - begin);
        if (count < 64) {
          std::memcpy(bytes, src, count);
          src = bytes;
        }
        for (int g = 0; g < 8; ++g) {
          std::uint64_t x = 0;
          for (int k = 0; k < 8; ++k)
            x |= std::uint64_t{kClassBits[src[g * 8 + k]]} << (8 * k);
          for (int c = 0; c < kClasses; ++c)
            cls[static_cast<std::size_t>(c)] |= gather8(x, c) << (8 * g);
        }
        // The padding after the end of the text belongs to no class.
        if (count < 64) {
          const std::uint64_t inText = (std::uint64_t{1} << count) - 1;
          for (auto& bits : cls)
            bits &= inText;
        }
      }
      notLetter |= cls[kNotLetter];
      const std::uint64_t n1 = cls[kN];
      const std::uint64_t a = cls[kA] | n1, c = cls[kC] | n1, g = cls[kG] | n1, t = cls[kT] | n1;
      set(A, w, a);
      set(C, w, c);
      set(G, w, g);
      set(T, w, t);
      set(K, w, g | t);
      set(M, w, a | c);
      set(R, w, a | g);
      set(S, w, c | g);
      set(W, w, a | t);
      set(Y, w, c | t);
      set(B, w, c | g | t);
      set(D, w, a | g | t);
      set(H, w, a | c | t);
      set(V, w, a | c | g);
      set(N, w, a | c | g | t | cls[kOtherLetter]);
    }
    return notLetter == 0;
  }

  const std::uint64_t* vector(std::uint8_t letter) const { return m_vectors[letter].data(); }

 private:
  void set(Letter letter, std::size_t w, std::uint64_t bits) { m_vectors[letter][w] = bits; }

  std::size_t m_words;
  std::array<std::vector<std::uint64_t>, kLetters> m_vectors;
};

// The forward search stops stepping at a NUL (the end of the text as it knows it), except
// that the position it starts from is always tried and never tested for NUL. So from a
// start s it finds the first occurrence m >= s with no NUL in (s, m]. Replays that stepping
// over the occurrences found without it.
void applyNulStops(std::vector<std::int32_t>& positions, std::int64_t cut,
                   const std::vector<std::int64_t>& nuls) {
  std::size_t kept = 0;
  std::size_t z = 0;
  std::int64_t start = 0;
  for (const std::int32_t position : positions) {
    const std::int64_t m = position - cut;
    while (z < nuls.size() && nuls[z] <= start)
      ++z;
    if (z < nuls.size() && nuls[z] < m)
      break;
    positions[kept++] = position;
    start = m + 1;
  }
  positions.resize(kept);
}

// The entries made ready for the scan, all ops in one list.
struct PreparedEntries {
  std::vector<Prepared> list;
  std::vector<Op> ops;
  std::int64_t maxLength = 0;  // the longest pattern among them
};

// Why a scan stopped early.
enum class Stop { None, TooManySites };

// Phase 1: sorts the entries. An empty pattern matches at every position (the search
// returns its start for it), so its positions are written here; a pattern longer than the
// text or with a character no letter stands for never matches; the rest go to the
// bit-parallel scan, their letters ordered most selective first.
Stop PrepareEntries(std::int64_t n, std::span<const EnzymeEntry> entries, ScanResult& result,
                    std::int64_t maxSites, PreparedEntries& out) {
  std::size_t letters = 0;
  for (const EnzymeEntry& entry : entries) {
    if (static_cast<std::int64_t>(entry.Pattern.size()) <= n)
      letters += entry.Pattern.size();
  }
  out.list.reserve(entries.size());
  out.ops.reserve(letters);
  std::vector<Op>& allOps = out.ops;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const EnzymeEntry& entry = entries[e];
    const auto length = static_cast<std::int64_t>(entry.Pattern.size());
    if (length == 0) {
      result.Total += n + 1;
      if (result.Total > maxSites)
        return Stop::TooManySites;
      auto& positions = result.Positions[e];
      positions.reserve(static_cast<std::size_t>(n + 1));
      for (std::int64_t i = 0; i <= n; ++i)
        positions.push_back(static_cast<std::int32_t>(entry.Cut + i));
      continue;
    }
    if (length > n)
      continue;
    Prepared p;
    p.entry = static_cast<std::uint32_t>(e);
    p.cut = entry.Cut;
    p.length = static_cast<std::int32_t>(length);
    p.firstOp = static_cast<std::uint32_t>(allOps.size());
    bool possible = true;
    for (std::int64_t j = 0; j < length; ++j) {
      const int letter = LetterIndex(entry.Pattern[static_cast<std::size_t>(j)]);
      if (letter == kNoLetter) {
        possible = false;
        break;
      }
      const Op op{static_cast<std::uint32_t>(j / 64), static_cast<std::uint8_t>(j % 64),
                  static_cast<std::uint8_t>(letter)};
      allOps.push_back(op);
    }
    if (!possible) {
      allOps.resize(p.firstOp);
      continue;
    }
    const auto ops = allOps.begin() + static_cast<std::ptrdiff_t>(p.firstOp);
    p.opCount = static_cast<std::uint32_t>(allOps.size() - p.firstOp);
    // Most selective first; the N last, as they accept every letter.
    std::stable_sort(ops, allOps.end(), [](const Op& x, const Op& y) {
      return letterBits(x.letter) > letterBits(y.letter);
    });
    double bits = 0;
    for (auto op = ops; op != allOps.end(); ++op) {
      if (op->letter == N) {
        ++p.nCount;
      } else if (bits < kFilterBits) {
        bits += letterBits(op->letter);
        ++p.filterCount;
      }
    }
    out.maxLength = std::max(out.maxLength, length);
    out.list.push_back(p);
  }
  return Stop::None;
}

// Phase 2, for one entry over one chunk of `words` words from text word `first`: the filter
// over whole words, then the remaining letters word by word; appends the starts found.
void ScanEntryInChunk(const Prepared& p, const Op* ops, bool onlyLetters,
                      const ChunkVectors& vectors, std::uint64_t* acc, std::size_t first,
                      std::size_t words, std::int64_t n, std::vector<std::int32_t>& positions) {
  // A site N accepts every letter, so over a chunk of letters only it need not be looked
  // at; all it still asks is that the site ends inside the text.
  const std::size_t opCount = onlyLetters ? p.opCount - p.nCount : p.opCount;
  const std::int64_t lastStart = n - p.length;
  if (p.filterCount == 0) {
    std::fill(acc, acc + words, ~std::uint64_t{0});
  } else {
    const Op& op = ops[0];
    filterFirst(acc, vectors.vector(op.letter) + op.word, op.shift, words);
    for (std::size_t k = 1; k < p.filterCount; ++k) {
      const Op& next = ops[k];
      filterAnd(acc, vectors.vector(next.letter) + next.word, next.shift, words);
    }
  }
  for (std::size_t w = 0; w < words; ++w) {
    std::uint64_t bits = acc[w];
    if (bits == 0)
      continue;
    for (std::size_t k = p.filterCount; k < opCount; ++k) {
      bits &= fetch(vectors.vector(ops[k].letter), w, ops[k]);
      if (bits == 0)
        break;
    }
    while (bits != 0) {
      const auto i = static_cast<std::int64_t>((first + w) * 64) + std::countr_zero(bits);
      bits &= bits - 1;
      if (i > lastStart)
        break;
      positions.push_back(static_cast<std::int32_t>(p.cut + i));
    }
  }
}

// Phase 2: the text a chunk at a time, every prepared entry over each chunk.
Stop ScanChunks(std::string_view text, const PreparedEntries& prepared, ScanResult& result,
                const ProgressSink& progress, std::int64_t maxSites) {
  const auto n = static_cast<std::int64_t>(text.size());
  const std::size_t textWords = static_cast<std::size_t>((n + 63) / 64);
  // Room after the chunk for the longest site: a read at word w for site offset j looks at
  // words w + j / 64 and the one after it.
  const std::size_t extraWords = static_cast<std::size_t>((prepared.maxLength + 63) / 64);
  const std::size_t chunkWords = std::max(std::min(kChunkWords, textWords), extraWords);
  ChunkVectors vectors(chunkWords + extraWords);
  std::vector<std::uint64_t> filter(chunkWords);
  for (std::size_t first = 0; first < textWords; first += chunkWords) {
    const std::size_t words = std::min(chunkWords, textWords - first);
    const bool onlyLetters = vectors.build(text, first);
    for (const Prepared& p : prepared.list) {
      auto& positions = result.Positions[p.entry];
      const std::size_t before = positions.size();
      ScanEntryInChunk(p, prepared.ops.data() + p.firstOp, onlyLetters, vectors, filter.data(),
                       first, words, n, positions);
      result.Total += static_cast<std::int64_t>(positions.size() - before);
      if (result.Total > maxSites)
        return Stop::TooManySites;
    }
    if (progress)
      progress(static_cast<int>(static_cast<std::int64_t>(first + words) * 100 /
                                static_cast<std::int64_t>(textWords)));
  }
  return Stop::None;
}

// Phase 3: a NUL in the text ends the forward search's stepping (see applyNulStops).
void ApplyNulStopsToAll(std::string_view text, const PreparedEntries& prepared,
                        ScanResult& result) {
  if (std::memchr(text.data(), 0, text.size()) == nullptr)
    return;
  std::vector<std::int64_t> nuls;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\0')
      nuls.push_back(static_cast<std::int64_t>(i));
  }
  for (const Prepared& p : prepared.list)
    applyNulStops(result.Positions[p.entry], p.cut, nuls);
  result.Total = 0;
  for (const auto& positions : result.Positions)
    result.Total += static_cast<std::int64_t>(positions.size());
}

}  // namespace

Result<ScanResult> ScanAll(std::string_view text, std::span<const EnzymeEntry> entries,
                           const ProgressSink& progress, std::int64_t maxSites) {
  const std::int64_t n = static_cast<std::int64_t>(text.size());
  if (n > std::numeric_limits<std::int32_t>::max())
    return Refusal{kTextTooLongMessage, kTextTooLongField};
  const auto tooMany = [&] {
    return Refusal{TooManySitesMessage(text, maxSites), kTooManySitesField};
  };
  ScanResult result;
  result.Positions.resize(entries.size());
  if (progress)
    progress(0);
  PreparedEntries prepared;
  if (PrepareEntries(n, entries, result, maxSites, prepared) == Stop::TooManySites)
    return tooMany();
  if (!prepared.list.empty() &&
      ScanChunks(text, prepared, result, progress, maxSites) == Stop::TooManySites)
    return tooMany();
  ApplyNulStopsToAll(text, prepared, result);
  if (progress)
    progress(100);
  return result;
}

std::string TooManySitesMessage(std::string_view text, std::int64_t maxSites) {
  std::int64_t longest = 0;
  std::int64_t run = 0;
  std::int64_t total = 0;
  std::int64_t runs = 0;
  for (const char c : text) {
    if (core::kBaseSet[static_cast<unsigned char>(c)] == 15) {
      runs += run == 0 ? 1 : 0;
      ++run;
      ++total;
    } else {
      run = 0;
    }
    longest = std::max(longest, run);
  }
  std::string message =
      "too many sites: more than " + std::to_string(maxSites) + " cut positions in all; ";
  if (longest >= kLongNRun) {
    message +=
        "every site matches throughout a run of N, and the sequence holds long runs of N "
        "(the longest " +
        std::to_string(longest) + " bases)";
  } else if (total >= kLongNRun) {
    // Many short runs add up as one long one does.
    message += "every site matches throughout a run of N, and the sequence holds " +
               std::to_string(total) + " N in " + std::to_string(runs) + " runs";
  } else {
    message += "the sequence is highly repetitive";
  }
  return message;
}

}  // namespace strandly::restriction
