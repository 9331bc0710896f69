#include "restriction/digest.h"

#include <algorithm>
#include <map>

namespace strandly::restriction {
namespace {

bool sameNameNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

}  // namespace

DigestResult Digest(std::int64_t length, Topology shape, std::span<const EnzymeCuts> enzymes) {
  DigestResult result;
  if (length <= 0)
    return result;
  std::map<std::int64_t, std::vector<std::string>> places;
  for (const EnzymeCuts& enzyme : enzymes) {
    for (const std::int32_t raw : enzyme.Positions) {
      std::int64_t p = raw;
      if (shape == Topology::Circular) {
        p = ((p - 1) % length + length) % length + 1;
      } else if (p <= 0 || p >= length) {
        continue;
      }
      auto& names = places[p];
      if (std::find(names.begin(), names.end(), enzyme.Name) == names.end())
        names.push_back(enzyme.Name);
    }
  }
  for (auto& [position, names] : places)
    result.Cuts.push_back({position, names});

  const auto& cuts = result.Cuts;
  if (shape == Topology::Linear) {
    std::int64_t start = 1;
    std::vector<std::string> left;
    for (const DigestCut& cut : cuts) {
      result.Fragments.push_back(
          {start, cut.Position, cut.Position - start + 1, left, cut.Enzymes, false, false});
      start = cut.Position + 1;
      left = cut.Enzymes;
    }
    result.Fragments.push_back({start, length, length - start + 1, left, {}, false, false});
    return result;
  }

  if (cuts.empty()) {
    result.Fragments.push_back({1, length, length, {}, {}, false, true});
    return result;
  }
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const std::int64_t start = cuts[k].Position + 1;
    const std::int64_t end = cuts[k + 1].Position;
    result.Fragments.push_back(
        {start, end, end - start + 1, cuts[k].Enzymes, cuts[k + 1].Enzymes, false, false});
  }
  // The last cut round to the first: through the origin unless the last cut is on it.
  const DigestCut& last = cuts.back();
  const DigestCut& first = cuts.front();
  const std::int64_t start = last.Position == length ? 1 : last.Position + 1;
  const std::int64_t fragmentLength = length - last.Position + first.Position;
  result.Fragments.push_back({start, first.Position, fragmentLength, last.Enzymes, first.Enzymes,
                              start > first.Position, false});
  std::stable_sort(result.Fragments.begin(), result.Fragments.end(),
                   [](const Fragment& a, const Fragment& b) { return a.Start < b.Start; });
  return result;
}

std::string TooManyCutsMessage(std::int64_t maxCuts) {
  return "too many cuts: more than " + std::to_string(maxCuts) +
         " cut places in all; choose fewer or rarer enzymes";
}

std::vector<EnzymeCuts> CutsOfEnzymes(std::string_view text, std::span<const EnzymeEntry> entries,
                                      std::span<const std::string> names, Topology shape,
                                      std::vector<std::string>* unknown, std::string* refusal,
                                      std::int64_t maxCuts) {
  std::vector<EnzymeCuts> result;
  std::vector<EnzymeEntry> chosen;
  std::vector<std::size_t> owner;
  for (const std::string& name : names) {
    const bool seen = std::any_of(result.begin(), result.end(), [&](const EnzymeCuts& c) {
      return sameNameNoCase(c.Name, name);
    });
    if (seen)
      continue;
    bool found = false;
    for (const EnzymeEntry& entry : entries) {
      if (sameNameNoCase(entry.Name, name)) {
        if (!found)
          result.push_back({entry.Name, {}});
        found = true;
        chosen.push_back(entry);
        owner.push_back(result.size() - 1);
      }
    }
    if (!found && unknown != nullptr)
      unknown->push_back(name);
  }
  // The scan itself stops a little past the limit, so that a thousand enzymes on a genome
  // are refused before their sites fill the memory.
  const std::int64_t scanLimit = std::min(kDefaultMaxSites, std::max<std::int64_t>(maxCuts, 0) * 2);
  const Result<ScanResult> scan = ScanAllShaped(text, chosen, shape, {}, scanLimit);
  const auto refuse = [&](std::string why) {
    if (refusal != nullptr)
      *refusal = std::move(why);
    for (EnzymeCuts& cuts : result)
      cuts.Positions.clear();
    return result;
  };
  if (!scan) {
    return refuse(scanLimit < kDefaultMaxSites ? TooManyCutsMessage(maxCuts)
                                               : scan.refusal().message);
  }
  for (std::size_t k = 0; k < chosen.size(); ++k) {
    auto& positions = result[owner[k]].Positions;
    positions.insert(positions.end(), scan->Positions[k].begin(), scan->Positions[k].end());
  }
  // Cut places: a place where several enzymes cut counts once.
  std::vector<std::int32_t> places;
  for (EnzymeCuts& cuts : result) {
    std::sort(cuts.Positions.begin(), cuts.Positions.end());
    cuts.Positions.erase(std::unique(cuts.Positions.begin(), cuts.Positions.end()),
                         cuts.Positions.end());
    places.insert(places.end(), cuts.Positions.begin(), cuts.Positions.end());
  }
  std::sort(places.begin(), places.end());
  places.erase(std::unique(places.begin(), places.end()), places.end());
  if (static_cast<std::int64_t>(places.size()) > maxCuts)
    return refuse(TooManyCutsMessage(maxCuts));
  return result;
}

std::string JoinEnzymeNames(std::span<const std::string> names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty())
      text += '/';
    text += name;
  }
  return text;
}

std::string FragmentEndText(std::span<const std::string> names) {
  return names.empty() ? std::string("-") : JoinEnzymeNames(names);
}

std::string FragmentRemark(const Fragment& fragment) {
  if (fragment.Uncut)
    return "(uncut circle)";
  if (fragment.ThroughOrigin)
    return "(through the origin)";
  return {};
}

std::string FragmentTable(const DigestResult& digest) {
  std::string text = "#\tstart\tend\tlength\tleft end\tright end\n";
  int number = 0;
  for (const Fragment& f : digest.Fragments) {
    text += std::to_string(++number) + '\t' + std::to_string(f.Start) + '\t' +
            std::to_string(f.End) + '\t' + std::to_string(f.Length) + '\t' +
            FragmentEndText(f.LeftEnzymes) + '\t' + FragmentEndText(f.RightEnzymes);
    if (const std::string remark = FragmentRemark(f); !remark.empty())
      text += '\t' + remark;
    text += '\n';
  }
  return text;
}

}  // namespace strandly::restriction
