// FASTA and GenBank writers.

#include <cstdio>

#include "records/record.h"

namespace strandly::records {
namespace {

constexpr std::size_t kQualifierColumn = 21;
constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kOriginPerLine = 60;
constexpr std::size_t kOriginGroup = 10;

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Lines of a qualifier value join with a blank, except for the sequence-like values (the
// reader's rule), so a value is broken only where reading it back gives the same text.
bool joinsWithoutBlank(std::string_view key) {
  return key == "translation" || key == "rpt_unit_seq" || key == "tag_peptide";
}

// Where `text` may be broken before index i: for blank-joined values at a single blank
// between two other characters (the blank is dropped); otherwise between two characters
// that are neither blanks nor quotes. Never before a '/', which would start a qualifier.
bool canBreak(std::string_view text, std::size_t i, bool atBlank) {
  if (i == 0 || i + 1 >= text.size())
    return false;
  if (atBlank) {
    return text[i] == ' ' && !isBlank(text[i - 1]) && !isBlank(text[i + 1]) && text[i + 1] != '/';
  }
  return !isBlank(text[i - 1]) && !isBlank(text[i]) && text[i - 1] != '"' && text[i] != '"' &&
         text[i] != '/';
}

// Writes `text` from column 21 on, broken into lines of at most 79 columns where possible.
// The first `keep` characters (the "/key=" part) stay on the first line.
void writeWrapped(std::string& out, std::string_view text, bool atBlank, std::size_t keep) {
  const std::size_t width = kLineWidth - kQualifierColumn;
  bool first = true;
  while (!text.empty()) {
    if (!first)
      out.append(kQualifierColumn, ' ');
    first = false;
    if (text.size() <= width) {
      out += text;
      out += '\n';
      return;
    }
    std::size_t cut = std::string_view::npos;
    for (std::size_t i = width; i > keep; --i) {
      if (canBreak(text, i, atBlank)) {
        cut = i;
        break;
      }
    }
    if (cut == std::string_view::npos) {
      for (std::size_t i = std::max(width + 1, keep + 1); i < text.size(); ++i) {
        if (canBreak(text, i, atBlank)) {
          cut = i;
          break;
        }
      }
    }
    if (cut == std::string_view::npos) {
      out += text;
      out += '\n';
      return;
    }
    out += text.substr(0, cut);
    out += '\n';
    text.remove_prefix(atBlank ? cut + 1 : cut);
    keep = 0;
  }
}

// A location is broken after a comma.
void writeLocation(std::string& out, std::string_view text) {
  const std::size_t width = kLineWidth - kQualifierColumn;
  bool first = true;
  while (!text.empty()) {
    if (!first)
      out.append(kQualifierColumn, ' ');
    first = false;
    std::size_t cut = text.size();
    if (text.size() > width) {
      const std::size_t comma = text.rfind(',', width - 1);
      const std::size_t later = text.find(',', width);
      cut = comma != std::string_view::npos   ? comma + 1
            : later != std::string_view::npos ? later + 1
                                              : text.size();
    }
    out += text.substr(0, cut);
    out += '\n';
    text.remove_prefix(cut);
  }
}

void writeFeature(std::string& out, const Feature& feature) {
  out += "     ";
  out += feature.key;
  out.append(feature.key.size() < 16 ? 16 - feature.key.size() : 1, ' ');
  writeLocation(
      out, feature.locationText.empty() ? FormatLocation(feature.location) : feature.locationText);
  for (const Qualifier& q : feature.qualifiers) {
    std::string text = "/" + q.key;
    std::size_t keep = text.size();
    if (q.hasValue) {
      text += '=';
      keep = text.size() + (q.quoted ? 1 : 0);
      if (q.quoted) {
        text += '"';
        for (char c : q.value) {
          text += c;
          if (c == '"')
            text += '"';
        }
        text += '"';
      } else {
        text += q.value;
      }
    }
    out.append(kQualifierColumn, ' ');
    writeWrapped(out, text, !joinsWithoutBlank(q.key), keep);
  }
}

std::string locusLine(const Record& record, std::size_t length) {
  const std::string name = record.name.empty() ? "unnamed" : record.name;
  std::string line = "LOCUS       " + name;
  const std::string number = std::to_string(length);
  // Name in columns 13-28, length ending in column 40, as the format lays them out.
  const std::size_t used = line.size() + 1 + number.size();
  line.append(used < 40 ? 40 - used + 1 : 1, ' ');
  line += number;
  line += " bp    ";
  // One word: an EMBL molecule type such as "genomic DNA" becomes "DNA".
  std::string molecule = record.moleculeType.substr(record.moleculeType.find_last_of(' ') + 1);
  if (molecule.empty())
    molecule = "DNA";
  molecule.append(molecule.size() < 8 ? 8 - molecule.size() : 1, ' ');
  line += molecule;
  line += record.topology == Topology::Circular ? "circular" : "linear";
  line += '\n';
  return line;
}

// A kept header's LOCUS line with the topology word set to `topology`. The word sits in
// columns 56-63 of a standard line ("linear  " or "circular"): it is replaced in place so
// the columns after it stay where they were. A line without the word is left as written.
void appendHeaderWithTopology(std::string& out, std::string_view header, Topology topology) {
  const std::size_t end = header.find('\n');
  std::string locus(header.substr(0, end));
  const char* want = topology == Topology::Circular ? "circular" : "linear";
  auto isWord = [&locus](std::size_t at, std::size_t size) {
    const bool startOk = at == 0 || locus[at - 1] == ' ';
    const bool endOk = at + size == locus.size() || locus[at + size] == ' ';
    return startOk && endOk;
  };
  std::size_t at = std::string::npos;
  std::size_t size = 0;
  for (const char* word : {"circular", "linear"}) {
    const std::size_t n = std::string_view(word).size();
    for (std::size_t p = locus.find(word); p != std::string::npos; p = locus.find(word, p + 1)) {
      if (isWord(p, n)) {
        at = p;
        size = n;
        break;
      }
    }
    if (at != std::string::npos)
      break;
  }
  if (at != std::string::npos && locus.compare(at, size, want) != 0) {
    // Pad or take blanks after the word so that what follows keeps its column.
    std::size_t blanks = 0;
    while (at + size + blanks < locus.size() && locus[at + size + blanks] == ' ')
      ++blanks;
    const std::string_view replacement(want);
    std::string word(replacement);
    const std::size_t span = size + blanks;
    const bool last = at + span == locus.size();
    if (!last) {
      if (word.size() + 1 <= span)
        word.append(span - word.size(), ' ');
      else
        word += ' ';
    }
    locus.replace(at, last ? size : span, word);
  }
  out += locus;
  if (end != std::string_view::npos)
    out += header.substr(end);
}

void appendHeaderLine(std::string& out, std::string_view keyword, std::string_view text) {
  std::string label(keyword);
  label.append(12 - label.size(), ' ');
  out += label;
  // Long texts are broken at blanks into continuation lines under column 13.
  constexpr std::size_t kWidth = kLineWidth - 12;
  while (text.size() > kWidth) {
    std::size_t cut = text.rfind(' ', kWidth);
    if (cut == std::string_view::npos || cut == 0)
      cut = text.find(' ', kWidth);
    if (cut == std::string_view::npos)
      break;
    out += text.substr(0, cut);
    out += '\n';
    out.append(12, ' ');
    text.remove_prefix(cut + 1);
  }
  out += text;
  out += '\n';
}

}  // namespace

std::string WriteFasta(const std::string& name, const std::string& description,
                       std::string_view sequence, int lineWidth) {
  std::string out = ">" + name;
  if (!description.empty()) {
    if (!name.empty())
      out += ' ';
    out += description;
  }
  out += '\n';
  const std::size_t width = lineWidth > 0 ? static_cast<std::size_t>(lineWidth)
                                          : std::max<std::size_t>(sequence.size(), 1);
  out.reserve(out.size() + sequence.size() + sequence.size() / width + 1);
  for (std::size_t i = 0; i < sequence.size(); i += width) {
    out += sequence.substr(i, width);
    out += '\n';
  }
  return out;
}

std::string WriteGenBank(const Record& record, std::string_view sequence) {
  // The record's length: its sequence as read, or the declared length when the caller
  // keeps the record without its letters.
  const auto recordLength = record.sequence.empty() && record.declaredLength >= 0
                                ? static_cast<std::size_t>(record.declaredLength)
                                : record.sequence.size();
  const bool unchanged = sequence.size() == recordLength;
  std::string out;
  out.reserve(sequence.size() * 3 / 2 + record.headerText.size() + 1024);
  if (unchanged && record.format == RecordFormat::GenBank && !record.headerText.empty()) {
    appendHeaderWithTopology(out, record.headerText, record.topology);
    if (out.back() != '\n')
      out += '\n';
  } else {
    out += locusLine(record, sequence.size());
    appendHeaderLine(out, "DEFINITION", record.description.empty() ? "." : record.description);
    appendHeaderLine(out, "ACCESSION", record.accession.empty() ? record.name : record.accession);
    if (!record.version.empty())
      appendHeaderLine(out, "VERSION", record.version);
  }
  if (unchanged && !record.features.empty()) {
    out += "FEATURES             Location/Qualifiers\n";
    for (const Feature& feature : record.features)
      writeFeature(out, feature);
  }
  out += "ORIGIN\n";
  char number[32];
  for (std::size_t i = 0; i < sequence.size(); i += kOriginPerLine) {
    std::snprintf(number, sizeof number, "%9zu", i + 1);
    out += number;
    const std::size_t end = std::min(sequence.size(), i + kOriginPerLine);
    for (std::size_t g = i; g < end; g += kOriginGroup) {
      out += ' ';
      out += sequence.substr(g, std::min(kOriginGroup, end - g));
    }
    out += '\n';
  }
  out += "//\n";
  return out;
}

}  // namespace strandly::records
