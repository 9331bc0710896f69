// Features that follow the changes of their sequence: the rules are listed in the header.

#include "records/feature_edit.h"

#include <algorithm>
#include <cstdint>

#include "core/alphabet.h"

namespace strandly::records {
namespace {

using Kind = SequenceChange::Kind;

bool isOwnRange(const LocationPart& p) {
  return !p.isRemote() && !p.between;
}

// Parts through the origin of a circle become two parts that meet at it, so that every rule
// below deals with ranges whose start is not after their end. True when one was split.
bool splitAtOrigin(Location& location, std::int64_t length) {
  bool split = false;
  for (std::size_t k = 0; k < location.parts.size(); ++k) {
    LocationPart& p = location.parts[k];
    if (!isOwnRange(p) || p.start <= p.end)
      continue;
    LocationPart high = p;  // start..length
    LocationPart low = p;   // 1..end
    high.end = length;
    high.fuzzyEnd = false;
    low.start = 1;
    low.fuzzyStart = false;
    // Read 5' to 3': the forward strand from the high piece on, the reverse from the low one.
    p = p.reverse ? low : high;
    location.parts.insert(location.parts.begin() + static_cast<std::ptrdiff_t>(k) + 1,
                          location.parts[k].reverse ? high : low);
    ++k;
    split = true;
  }
  if (split && location.op == Location::Operator::Single)
    location.op = Location::Operator::Join;
  return split;
}

// Whether part k and the next one meet through the origin of a circle of `length` bases.
bool meetAtOrigin(const Location& location, std::size_t k, std::int64_t length) {
  if (k + 1 >= location.parts.size())
    return false;
  const LocationPart& a = location.parts[k];
  const LocationPart& b = location.parts[k + 1];
  if (!isOwnRange(a) || !isOwnRange(b) || a.reverse != b.reverse)
    return false;
  return a.reverse ? (a.start == 1 && b.end == length) : (a.end == length && b.start == 1);
}

// For every part: whether it continues through the origin into a neighbouring part.
std::vector<bool> originLinks(const Location& location, std::int64_t length) {
  std::vector<bool> linked(location.parts.size(), false);
  for (std::size_t k = 0; k + 1 < location.parts.size(); ++k) {
    if (meetAtOrigin(location, k, length))
      linked[k] = linked[k + 1] = true;
  }
  return linked;
}

void tidyOperator(Location& location) {
  if (location.parts.size() == 1 && location.op != Location::Operator::Single)
    location.op = Location::Operator::Single;
  if (location.parts.size() < 2)
    location.complementEach = false;
}

bool hasOwnPart(const Location& location) {
  return std::any_of(location.parts.begin(), location.parts.end(),
                     [](const LocationPart& p) { return !p.isRemote(); });
}

// --- Replace: bases at+1..at+removed (1-based) give way to `inserted` new ones.

LocationEffect replaceIn(Location& location, const SequenceChange& c, std::int64_t length,
                         Topology topology) {
  const std::int64_t at = c.at;
  const std::int64_t r = c.removed;
  const std::int64_t i = c.inserted;
  const std::int64_t delta = i - r;
  const std::int64_t newLength = length + delta;
  const bool circular = topology == Topology::Circular;
  bool changed = false;
  bool moved = false;
  if (circular)
    changed = splitAtOrigin(location, length);
  const std::vector<bool> linked =
      circular ? originLinks(location, length) : std::vector<bool>(location.parts.size(), false);
  // A position after the change moves by its length difference.
  auto shift = [&](std::int64_t p) {
    if (p > at + r) {
      moved = true;
      return p + delta;
    }
    return p;
  };
  const bool hadOwn = hasOwnPart(location);
  std::vector<LocationPart> kept;
  kept.reserve(location.parts.size());
  for (std::size_t k = 0; k < location.parts.size(); ++k) {
    LocationPart p = location.parts[k];
    if (p.isRemote()) {
      kept.push_back(std::move(p));
      continue;
    }
    if (p.between) {
      const bool originSite = circular && p.start == length && p.end == 1;
      if (originSite) {
        // The site at the origin stays there.
        if (delta != 0) {
          p.start = newLength;
          changed = true;
        }
      } else {
        const std::int64_t x = p.start;  // the site lies after base x
        if (x > at && x < at + r) {
          changed = true;  // inside what was removed
          continue;
        }
        if (r > 0 && x == at + r)
          changed = true;  // it now meets the new bases
        const std::int64_t gap = p.end - p.start;
        // An older site between bases further apart that the change reaches into.
        if (gap != 1 && p.end > at && x <= at + r)
          changed = true;
        p.start = x <= at ? x : x + delta;
        p.end = p.start + gap;
        if (x > at)
          moved = true;
      }
      kept.push_back(std::move(p));
      continue;
    }
    const bool startRemoved = r > 0 && p.start > at && p.start <= at + r;
    const bool endRemoved = r > 0 && p.end > at && p.end <= at + r;
    // A part that continues through the origin holds what is inserted there and is not cut
    // where the origin ends it.
    const bool throughHighEnd = linked[k] && p.end == length && (at + r == length);
    const bool throughLowEnd = linked[k] && p.start == 1 && at == 0;
    if (startRemoved && endRemoved) {
      changed = true;  // wholly removed
      continue;
    }
    if (throughLowEnd) {
      p.end = endRemoved ? at : shift(p.end);
      changed = true;
    } else if (startRemoved) {
      p.start = at + i + 1;
      p.fuzzyStart = true;
      p.end = shift(p.end);
      changed = true;
    } else {
      p.start = shift(p.start);
      if (throughHighEnd) {
        p.end = newLength;
        changed = true;
      } else if (endRemoved) {
        p.end = at;
        p.fuzzyEnd = true;
        changed = true;
      } else {
        p.end = shift(p.end);
      }
    }
    kept.push_back(std::move(p));
  }
  location.parts = std::move(kept);
  if (hadOwn && !hasOwnPart(location))
    return LocationEffect::Removed;
  if (changed) {
    tidyOperator(location);
    return LocationEffect::Changed;
  }
  return moved ? LocationEffect::Moved : LocationEffect::Unchanged;
}

// --- Reverse-complement in place: bases at+1..at+n turned around.

LocationEffect reverseIn(Location& location, const SequenceChange& c, std::int64_t length,
                         Topology topology) {
  const std::int64_t first = c.at + 1;
  const std::int64_t last = c.at + c.removed;
  if (first > last)
    return LocationEffect::Unchanged;
  auto mirror = [&](std::int64_t p) { return first + last - p; };
  const Location before = location;
  if (topology == Topology::Circular)
    splitAtOrigin(location, length);
  bool touched = false;
  bool allInside = true;
  for (const LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    const bool inside =
        p.between ? (p.start >= first && p.start < last) : (p.start >= first && p.end <= last);
    const bool outside =
        p.between ? (p.start < first || p.start >= last) : (p.end < first || p.start > last);
    allInside = allInside && inside;
    touched = touched || !outside;
  }
  if (!touched) {
    location = before;
    return LocationEffect::Unchanged;
  }
  if (allInside) {
    // The whole feature turns around with its bases and reads the same letters.
    for (LocationPart& p : location.parts) {
      if (p.isRemote())
        continue;
      if (p.between) {
        const std::int64_t x = first + last - 1 - p.start;  // the site after base x
        p.start = x;
        p.end = x + 1;
      } else {
        const std::int64_t start = mirror(p.end);
        p.end = mirror(p.start);
        p.start = start;
        std::swap(p.fuzzyStart, p.fuzzyEnd);
      }
      p.reverse = !p.reverse;
    }
    return LocationEffect::Changed;
  }
  // Partly inside: what lies outside is kept, cut back where the turned stretch begins. A
  // part that spans the stretch keeps both sides, as it would a substitution.
  std::vector<LocationPart> kept;
  for (LocationPart p : location.parts) {
    if (p.isRemote()) {
      kept.push_back(std::move(p));
      continue;
    }
    if (p.between) {
      if (p.start < first || p.start >= last)
        kept.push_back(std::move(p));
      continue;
    }
    if (p.end < first || p.start > last || (p.start < first && p.end > last)) {
      kept.push_back(std::move(p));
      continue;
    }
    if (p.start >= first && p.end <= last)
      continue;  // wholly inside
    if (p.start < first) {
      p.end = first - 1;
      p.fuzzyEnd = true;
    } else {
      p.start = last + 1;
      p.fuzzyStart = true;
    }
    kept.push_back(std::move(p));
  }
  location.parts = std::move(kept);
  if (!hasOwnPart(location)) {
    location = before;  // cannot happen: something lies outside
    return LocationEffect::Unchanged;
  }
  tidyOperator(location);
  return location == before ? LocationEffect::Unchanged : LocationEffect::Changed;
}

// --- A new origin: base at+1 becomes base 1.

LocationEffect rotateIn(Location& location, const SequenceChange& c, std::int64_t length,
                        Topology topology) {
  const std::int64_t k = c.at;
  if (topology != Topology::Circular || k <= 0 || k >= length)
    return LocationEffect::Unchanged;
  if (!hasOwnPart(location))
    return LocationEffect::Unchanged;
  const Location before = location;
  const bool wasSingle = location.op == Location::Operator::Single;
  splitAtOrigin(location, length);
  // Which neighbours met through the old origin: they meet again in the middle and become
  // one part.
  std::vector<bool> joinsNext(location.parts.size(), false);
  for (std::size_t j = 0; j + 1 < location.parts.size(); ++j)
    joinsNext[j] = meetAtOrigin(location, j, length);
  auto rotate = [&](std::int64_t p) { return p > k ? p - k : p + length - k; };
  std::vector<LocationPart> parts;
  std::vector<bool> merge;  // whether the part joins the next one
  for (std::size_t j = 0; j < location.parts.size(); ++j) {
    LocationPart p = location.parts[j];
    if (p.isRemote()) {
      parts.push_back(std::move(p));
      merge.push_back(false);
      continue;
    }
    if (p.between) {
      const std::int64_t x = (p.start - k + length) % length;  // the site after base x
      const std::int64_t gap = p.end > p.start ? p.end - p.start : 1;
      p.start = x == 0 ? length : x;
      p.end = x == 0 ? 1 : x + gap;
      parts.push_back(std::move(p));
      merge.push_back(false);
      continue;
    }
    if (p.start <= k && p.end > k) {
      // Through the new origin: two parts that meet at it.
      LocationPart high = p;
      LocationPart low = p;
      high.start = rotate(p.start);
      high.end = length;
      high.fuzzyEnd = false;
      low.start = 1;
      low.end = rotate(p.end);
      low.fuzzyStart = false;
      parts.push_back(p.reverse ? low : high);
      merge.push_back(false);
      parts.push_back(p.reverse ? high : low);
      merge.push_back(joinsNext[j]);
      continue;
    }
    p.start = rotate(p.start);
    p.end = rotate(p.end);
    parts.push_back(std::move(p));
    merge.push_back(joinsNext[j]);
  }
  std::vector<LocationPart> merged;
  std::vector<bool> mergedFlags;
  for (std::size_t j = 0; j < parts.size(); ++j) {
    if (!merged.empty() && mergedFlags.back()) {
      LocationPart& a = merged.back();
      const LocationPart& b = parts[j];
      if (a.reverse) {
        a.start = b.start;
        a.fuzzyStart = b.fuzzyStart;
      } else {
        a.end = b.end;
        a.fuzzyEnd = b.fuzzyEnd;
      }
      mergedFlags.back() = merge[j];
      continue;
    }
    merged.push_back(parts[j]);
    mergedFlags.push_back(merge[j]);
  }
  location.parts = std::move(merged);
  if (location.parts.size() == 1 && (wasSingle || location.op == Location::Operator::Join))
    location.op = Location::Operator::Single;
  else if (location.parts.size() > 1 && location.op == Location::Operator::Single)
    location.op = Location::Operator::Join;
  if (location.parts.size() < 2)
    location.complementEach = false;
  return location == before ? LocationEffect::Unchanged : LocationEffect::Changed;
}

// Undoes a Moved effect: positions after the change move back.
void unmove(Location& location, const SequenceChange& c) {
  const std::int64_t delta = c.inserted - c.removed;
  if (delta == 0)
    return;
  const std::int64_t after = c.at + c.inserted;
  for (LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    if (p.between) {
      // A site moves by the base before it.
      const std::int64_t gap = p.end - p.start;
      if (p.start > after)
        p.start -= delta;
      p.end = p.start + gap;
      continue;
    }
    if (p.start > after)
      p.start -= delta;
    if (p.end > after)
      p.end -= delta;
  }
}

// Kept letters among the first p characters of a text; counts are sampled every kStep
// characters, and a text of letters only costs one pass and no table.
class LetterCount {
 public:
  explicit LetterCount(std::string_view text) : m_text(text) {
    std::int64_t kept = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (i % kStep == 0)
        m_samples.push_back(kept);
      kept += core::IsSequenceLetter(static_cast<unsigned char>(text[i]));
    }
    m_kept = kept;
    m_identity = kept == static_cast<std::int64_t>(text.size());
    if (m_identity)
      m_samples.clear();
  }
  bool identity() const { return m_identity; }
  std::int64_t kept() const { return m_kept; }
  std::int64_t through(std::int64_t p) const {
    if (m_identity || p <= 0)
      return std::clamp<std::int64_t>(p, 0, m_kept);
    const auto end = std::min<std::size_t>(static_cast<std::size_t>(p), m_text.size());
    const std::size_t sample = (end - 1) / kStep;
    std::int64_t count = m_samples[sample];
    for (std::size_t i = sample * kStep; i < end; ++i)
      count += core::IsSequenceLetter(static_cast<unsigned char>(m_text[i]));
    return count;
  }

 private:
  static constexpr std::size_t kStep = 256;
  std::string_view m_text;
  std::vector<std::int64_t> m_samples;
  std::int64_t m_kept = 0;
  bool m_identity = true;
};

// Most features lie wholly before or wholly after a change of length: those are settled
// here, in place and without a copy. False: the full rules must decide.
bool settledQuickly(Location& location, const SequenceChange& c, std::int64_t length,
                    Topology topology, LocationEffect& effect) {
  if (c.kind != Kind::Replace || c.removed == c.inserted)
    return false;
  const bool circular = topology == Topology::Circular;
  std::int64_t low = INT64_MAX;
  std::int64_t high = 0;
  for (const LocationPart& p : location.parts) {
    if (p.isRemote())
      continue;
    if (p.between || p.start > p.end || (circular && (p.start == 1 || p.end == length)))
      return false;
    low = std::min(low, p.start);
    high = std::max(high, p.end);
  }
  if (high <= c.at) {
    effect = LocationEffect::Unchanged;  // wholly before (or of other records only)
    return true;
  }
  if (low <= c.at + c.removed)
    return false;
  const std::int64_t delta = c.inserted - c.removed;
  for (LocationPart& p : location.parts) {
    if (!p.isRemote()) {
      p.start += delta;
      p.end += delta;
    }
  }
  effect = LocationEffect::Moved;
  return true;
}

}  // namespace

LocationEffect ChangeLocation(Location& location, const SequenceChange& change, std::int64_t length,
                              Topology topology) {
  switch (change.kind) {
    case Kind::Replace:
      if (change.removed == change.inserted)
        return LocationEffect::Unchanged;  // a substitution moves nothing
      return replaceIn(location, change, length, topology);
    case Kind::ReverseComplement:
      return reverseIn(location, change, length, topology);
    case Kind::SetOrigin:
      return rotateIn(location, change, length, topology);
  }
  return LocationEffect::Unchanged;
}

FeatureUndo ApplyChange(std::vector<PlacedFeature>& features, const SequenceChange& change,
                        std::int64_t lengthBefore, Topology topology) {
  FeatureUndo undo;
  undo.change = change;
  undo.lengthBefore = lengthBefore;
  if (change.kind == Kind::Replace && change.removed == change.inserted)
    return undo;
  std::size_t kept = 0;
  for (std::size_t k = 0; k < features.size(); ++k) {
    PlacedFeature& f = features[k];
    LocationEffect effect = LocationEffect::Unchanged;
    if (!settledQuickly(f.location, change, lengthBefore, topology, effect)) {
      // A copy only of the few features the change may alter beyond a move.
      Location location = f.location;
      effect = ChangeLocation(location, change, lengthBefore, topology);
      if (effect == LocationEffect::Removed) {
        undo.removed.emplace_back(k, std::move(f));
        continue;
      }
      if (effect == LocationEffect::Changed)
        undo.changed.emplace_back(k, f);
      if (effect != LocationEffect::Unchanged)
        f.location = std::move(location);
    }
    if (kept != k)
      features[kept] = std::move(f);
    ++kept;
  }
  features.resize(kept);
  return undo;
}

void UndoChange(std::vector<PlacedFeature>& features, const FeatureUndo& undo) {
  if (undo.change.kind == Kind::Replace) {
    for (PlacedFeature& f : features)
      unmove(f.location, undo.change);
  }
  for (const auto& [index, feature] : undo.removed)
    features.insert(features.begin() + static_cast<std::ptrdiff_t>(index), feature);
  for (const auto& [index, feature] : undo.changed)
    features[index] = feature;
}

void FollowExtraction(std::vector<PlacedFeature>& features, std::string_view text) {
  const LetterCount count(text);
  if (count.identity())
    return;
  const std::int64_t kept = count.kept();
  for (PlacedFeature& f : features) {
    for (LocationPart& p : f.location.parts) {
      if (p.isRemote())
        continue;
      if (p.between) {
        p.start = count.through(p.start);
        p.end = count.through(p.end - 1) + 1;
        continue;
      }
      // A start on a dropped letter moves to the next kept one; an end to the previous one.
      // A range that keeps no letter keeps one position, so the feature is still shown.
      const std::int64_t start =
          std::min(count.through(p.start - 1) + 1, std::max<std::int64_t>(kept, 1));
      std::int64_t end = count.through(p.end);
      if (p.start <= p.end)
        end = std::max(end, start);
      p.start = start;
      p.end = end;
    }
  }
}

std::vector<Feature> FeaturesToWrite(const std::vector<Record>& records,
                                     const std::vector<PlacedFeature>& placed, std::size_t record) {
  std::int64_t offset = 0;
  for (std::size_t r = 0; r < record && r < records.size(); ++r)
    offset += ExtractedLength(records[r]);
  std::vector<Feature> out;
  for (const PlacedFeature& p : placed) {
    if (p.record != record || p.record >= records.size() ||
        p.feature >= records[p.record].features.size())
      continue;
    Feature f = records[p.record].features[p.feature];
    f.location = p.location;
    if (offset != 0) {
      for (LocationPart& part : f.location.parts) {
        if (!part.isRemote()) {
          part.start -= offset;
          part.end -= offset;
        }
      }
    }
    // The text as read stays while it says the same; a moved location is written anew.
    const auto read = ParseLocation(f.locationText);
    if (!read || !(*read == f.location))
      f.locationText = FormatLocation(f.location);
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace strandly::records
