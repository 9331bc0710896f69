#include "frames/orf_finder.h"

#include <algorithm>
#include <stdexcept>

namespace strandly::frames {
namespace {

constexpr std::uint8_t kInvalid = 0x80;  // no whole codon starts here

// The flags of the codon starting at every position of one strand, in that strand's reading
// direction (the reverse strand indexed from its own first base). On a circle the last two
// codons run through the origin; on a line they are invalid.
std::vector<std::uint8_t> codonFlags(std::string_view dna, const GeneticCode& code, bool reverse,
                                     bool circular) {
  const std::size_t L = dna.size();
  std::vector<std::uint8_t> flags(L, kInvalid);
  const char* s = dna.data();
  if (L >= 3) {
    if (!reverse) {
      for (std::size_t i = 0; i + 2 < L; ++i)
        flags[i] = code.flags(s + i);
    } else {
      // Reverse position i reads bases L-1-i, L-2-i, L-3-i.
      for (std::size_t i = 0; i + 2 < L; ++i)
        flags[i] = code.reverseFlags(s + (L - 3 - i));
    }
  }
  if (circular && L > 0) {
    for (std::size_t i = L >= 2 ? L - 2 : 0; i < L; ++i) {
      char codon[3];
      for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t pos = (i + k) % L;
        codon[k] = reverse ? s[L - 1 - pos] : s[pos];
      }
      // Reverse strand letters were read back to front: complement through the reverse table.
      if (reverse) {
        const char back[3] = {codon[2], codon[1], codon[0]};
        flags[i] = code.reverseFlags(back);
      } else {
        flags[i] = code.flags(codon);
      }
    }
  }
  return flags;
}

struct Collector {
  std::int64_t L;
  bool reverse;
  std::int64_t minCodons;
  std::vector<Orf>& out;

  // An ORF starting at strand position p (0-based on its strand) with n codons.
  bool startCodon;

  void add(std::int64_t p, std::int64_t n, bool hasStop) {
    if (n - (hasStop ? 1 : 0) < minCodons)
      return;
    Orf orf;
    orf.first = reverse ? L - 1 - p : p;
    orf.codons = n;
    orf.hasStop = hasStop;
    orf.startCodon = startCodon;
    const int f = static_cast<int>(p % 3) + 1;
    orf.frame = reverse ? -f : f;
    out.push_back(orf);
  }
};

// Walks one track of codons (strand positions pos(0), pos(1), ... with flags) and reports the
// ORFs of each region between stops. `endsOpen`: a line, whose last region may end without a
// stop (a circle's track is read from just after a stop to that stop). An ORF has at most
// `maxCodons` codons.
template <typename Pos>
void scanTrack(const std::vector<std::uint8_t>& flags, std::int64_t n, Pos pos, bool endsOpen,
               const OrfOptions& options, std::int64_t maxCodons, Collector& collect) {
  const std::uint8_t startBit = options.start == StartMode::Atg        ? GeneticCode::kAtg
                                : options.start == StartMode::AnyStart ? GeneticCode::kStart
                                                                       : 0;
  std::int64_t regionStart = 0;
  std::vector<std::int64_t> starts;  // codon indexes of the starts in the current region
  // Only the first start counts unless nested; but where regions can outgrow the circle,
  // the first one may lie too far upstream, so every start is kept.
  const bool keepAll = options.nested || maxCodons < n;
  auto flush = [&](std::int64_t endIndex, bool hasStop) {
    // Codons endIndex is the stop (or one past the last codon when open).
    // On a circle a region may be longer than the circle: only its last maxCodons codons
    // (stop included) are read once, so an ORF starts no earlier than that.
    const std::int64_t stopCount = hasStop ? 1 : 0;
    const std::int64_t earliest = std::max(regionStart, endIndex + stopCount - maxCodons);
    if (startBit == 0) {
      // Stop to stop: a stretch longer than the circle has no stop to start from.
      if (earliest == regionStart && earliest < endIndex)
        collect.add(pos(earliest), endIndex - earliest + stopCount, hasStop);
    } else {
      bool reported = false;
      for (const std::int64_t k : starts) {
        if (k < earliest || (reported && !options.nested))
          continue;
        collect.add(pos(k), endIndex - k + stopCount, hasStop);
        reported = true;
      }
    }
    starts.clear();
  };
  for (std::int64_t k = 0; k < n; ++k) {
    const std::uint8_t f = flags[static_cast<std::size_t>(pos(k))];
    if (f & GeneticCode::kStop) {
      flush(k, true);
      regionStart = k + 1;
    } else if ((f & startBit) && (keepAll || starts.empty())) {
      starts.push_back(k);
    }
  }
  if (endsOpen && regionStart < n)
    flush(n, false);
}

}  // namespace

std::int64_t Orf::last(std::int64_t sequenceLength) const {
  const std::int64_t span = codons * 3 - 1;
  std::int64_t e = frame > 0 ? first + span : first - span;
  if (sequenceLength > 0) {
    e %= sequenceLength;
    if (e < 0)
      e += sequenceLength;
  }
  return e;
}

std::vector<Orf> FindOrfs(std::string_view dna, const OrfOptions& options) {
  const GeneticCode* code = FindGeneticCode(options.code);
  if (code == nullptr)
    throw std::invalid_argument("unknown genetic code " + std::to_string(options.code));
  const auto L = static_cast<std::int64_t>(dna.size());
  std::vector<Orf> orfs;
  if (L < 3)
    return orfs;
  for (const bool reverse : {false, true}) {
    const std::vector<std::uint8_t> flags = codonFlags(dna, *code, reverse, options.circular);
    Collector collect{L, reverse, std::max<std::int64_t>(options.minCodons, 0), orfs,
                      options.start != StartMode::None};
    if (!options.circular) {
      for (std::int64_t f = 0; f < 3; ++f) {
        const std::int64_t n = (L - f) / 3;
        scanTrack(
            flags, n, [f](std::int64_t k) { return f + 3 * k; }, true, options, n, collect);
      }
      continue;
    }
    // On a circle codons follow each other round and round: with L a multiple of 3 each
    // frame closes on itself after L/3 codons, otherwise one track of L codons passes
    // through all three frames. A track is read from just after one of its stops, so every
    // region ends with a stop; an ORF may not be longer than the circle.
    const std::int64_t tracks = L % 3 == 0 ? 3 : 1;
    const std::int64_t n = L % 3 == 0 ? L / 3 : L;
    for (std::int64_t t = 0; t < tracks; ++t) {
      std::int64_t firstStop = -1;
      for (std::int64_t k = 0; k < n && firstStop < 0; ++k) {
        if (flags[static_cast<std::size_t>((t + 3 * k) % L)] & GeneticCode::kStop)
          firstStop = k;
      }
      if (firstStop < 0)
        continue;
      const std::int64_t origin = firstStop + 1;
      scanTrack(
          flags, n, [t, origin, n, L](std::int64_t k) { return (t + 3 * ((origin + k) % n)) % L; },
          false, options, L / 3, collect);
    }
  }
  auto left = [L](const Orf& o) { return o.frame > 0 ? o.first : o.last(L); };
  auto frameRank = [](int f) { return f > 0 ? f : 3 - f; };
  std::sort(orfs.begin(), orfs.end(), [&](const Orf& a, const Orf& b) {
    if (left(a) != left(b))
      return left(a) < left(b);
    if (a.frame != b.frame)
      return frameRank(a.frame) < frameRank(b.frame);
    return a.codons > b.codons;
  });
  return orfs;
}

std::string OrfProtein(std::string_view dna, const Orf& orf, const GeneticCode& code) {
  const auto L = static_cast<std::int64_t>(dna.size());
  const std::int64_t n = orf.proteinLength();
  std::string out(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)), 'X');
  const char* s = dna.data();
  for (std::int64_t k = 0; k < n; ++k) {
    char codon[3];
    // Forward: bases first+3k.. ; reverse: the strand-as-written bases first-3k-2..first-3k.
    for (int j = 0; j < 3; ++j) {
      std::int64_t pos = orf.frame > 0 ? orf.first + 3 * k + j : orf.first - 3 * k - 2 + j;
      pos %= L;
      if (pos < 0)
        pos += L;
      codon[j] = s[pos];
    }
    out[static_cast<std::size_t>(k)] =
        orf.frame > 0 ? code.residue(codon) : code.reverseResidue(codon);
  }
  if (orf.startCodon && !out.empty())
    out[0] = 'M';
  return out;
}

std::string FrameName(int frame) {
  return (frame > 0 ? "+" : "-") + std::to_string(frame > 0 ? frame : -frame);
}

void WriteOrfTable(std::string_view dna, const std::vector<Orf>& orfs,
                   const std::function<void(std::string_view)>& write) {
  const auto L = static_cast<std::int64_t>(dna.size());
  write("frame\tstart\tend\tlength\tprotein\r\n");
  std::string line;
  for (const Orf& o : orfs) {
    line = FrameName(o.frame);
    for (const std::int64_t v : {o.first + 1, o.last(L) + 1, o.length(), o.proteinLength()}) {
      line += '\t';
      line += std::to_string(v);
    }
    line += "\r\n";
    write(line);
  }
}

void WriteOrfProteins(std::string_view dna, const std::vector<Orf>& orfs, const GeneticCode& code,
                      const std::function<void(std::string_view)>& write) {
  const auto L = static_cast<std::int64_t>(dna.size());
  std::string text;
  std::size_t number = 0;
  for (const Orf& o : orfs) {
    text = ">orf" + std::to_string(++number) + " frame=" + FrameName(o.frame) +
           " start=" + std::to_string(o.first + 1) + " end=" + std::to_string(o.last(L) + 1) +
           " protein=" + std::to_string(o.proteinLength()) + "\r\n";
    const std::string protein = OrfProtein(dna, o, code);
    for (std::size_t i = 0; i < protein.size(); i += 60) {
      text.append(protein, i, 60);
      text += "\r\n";
    }
    write(text);
  }
}

}  // namespace strandly::frames
