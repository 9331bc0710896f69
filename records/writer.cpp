// FASTA and GenBank writers, and the feature table both flat-file writers share.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <optional>

#include "records/record.h"
#include "records/table_writer.h"

namespace strandly::records {
namespace detail {
namespace {

constexpr std::size_t kQualifierColumn = 21;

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
// that are neither blanks nor quotes, or before the closing quote of a value that fills the
// line to its last column (a line of the quote alone, as the databases write it). Never
// before a '/', which would start a qualifier.
bool canBreak(std::string_view text, std::size_t i, bool atBlank) {
  if (i == 0 || i >= text.size())
    return false;
  if (atBlank) {
    return i + 1 < text.size() && text[i] == ' ' && !isBlank(text[i - 1]) &&
           !isBlank(text[i + 1]) && text[i + 1] != '/';
  }
  if (i + 1 == text.size())
    return text[i] == '"' && text[i - 1] != '"' && !isBlank(text[i - 1]);
  return !isBlank(text[i - 1]) && !isBlank(text[i]) && text[i - 1] != '"' && text[i] != '"' &&
         text[i] != '/';
}

// Writes `text` from column 22 on, broken into lines that end by the layout's last column
// where possible. The first `keep` characters (the "/key=" part) stay on the first line.
void writeWrapped(std::string& out, std::string_view text, bool atBlank, std::size_t keep,
                  const TableLayout& layout, std::string_view indent) {
  const std::size_t width = layout.lineWidth - kQualifierColumn;
  bool first = true;
  while (!text.empty()) {
    if (!first)
      out += indent;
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
void writeLocation(std::string& out, std::string_view text, const TableLayout& layout,
                   std::string_view indent) {
  const std::size_t width = layout.lineWidth - kQualifierColumn;
  bool first = true;
  while (!text.empty()) {
    if (!first)
      out += indent;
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

void writeFeature(std::string& out, const Feature& feature, const TableLayout& layout,
                  std::string_view indent) {
  out += layout.lead;
  out += "   ";
  out += feature.key;
  out.append(feature.key.size() < 16 ? 16 - feature.key.size() : 1, ' ');
  writeLocation(out, LocationToWrite(feature), layout, indent);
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
    out += indent;
    writeWrapped(out, text, !joinsWithoutBlank(q.key), keep, layout, indent);
  }
}

}  // namespace

std::string LocationToWrite(const Feature& feature) {
  if (!feature.locationText.empty()) {
    const std::optional<Location> asRead = ParseLocation(feature.locationText);
    if (asRead && *asRead == feature.location)
      return feature.locationText;
  }
  return FormatLocation(feature.location);
}

void AppendFeatures(std::string& out, const std::vector<Feature>& features,
                    const TableLayout& layout) {
  std::string indent(layout.lead);
  indent.append(kQualifierColumn - indent.size(), ' ');
  for (const Feature& feature : features)
    writeFeature(out, feature, layout, indent);
}

void AppendWrapped(std::string& out, std::string_view firstPrefix, std::string_view nextPrefix,
                   std::string_view text, std::size_t width) {
  std::string_view prefix = firstPrefix;
  do {
    const std::size_t room = width > prefix.size() ? width - prefix.size() : 1;
    std::size_t cut = text.size();
    std::size_t next = text.size();
    if (text.size() > room) {
      std::size_t blank = text.rfind(' ', room);
      if (blank == std::string_view::npos || blank == 0)
        blank = text.find(' ', room);
      if (blank != std::string_view::npos) {
        cut = blank;
        next = blank + 1;
        while (cut > 0 && text[cut - 1] == ' ')
          --cut;
        while (next < text.size() && text[next] == ' ')
          ++next;
      }
    }
    out += prefix;
    out += text.substr(0, cut);
    out += '\n';
    text.remove_prefix(next);
    prefix = nextPrefix;
  } while (!text.empty());
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (isBlank(text[i]) || text[i] == '\r'))
      ++i;
    const std::size_t from = i;
    while (i < text.size() && !isBlank(text[i]) && text[i] != '\r')
      ++i;
    if (i > from)
      out.push_back(text.substr(from, i - from));
  }
  return out;
}

std::vector<std::string_view> SemicolonFields(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t semi = text.find(';');
    const std::string_view field = Trim(text.substr(0, semi));
    if (!field.empty())
      out.push_back(field);
    if (semi == std::string_view::npos)
      break;
    text.remove_prefix(semi + 1);
  }
  return out;
}

std::string_view FirstLine(std::string_view text) {
  return text.substr(0, text.find('\n'));
}

}  // namespace detail

namespace {

using detail::Trim;
using detail::Words;

constexpr std::size_t kLineWidth = 79;
constexpr std::size_t kOriginPerLine = 60;
constexpr std::size_t kOriginGroup = 10;
constexpr std::string_view kHeaderIndent = "            ";

bool equalsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// dd-MMM-yyyy, the date of a LOCUS line.
bool isLocusDate(std::string_view word) {
  if (word.size() != 11 || word[2] != '-' || word[6] != '-')
    return false;
  for (std::size_t i : {0u, 1u, 7u, 8u, 9u, 10u}) {
    if (!std::isdigit(static_cast<unsigned char>(word[i])))
      return false;
  }
  for (std::size_t i : {3u, 4u, 5u}) {
    if (!std::isalpha(static_cast<unsigned char>(word[i])))
      return false;
  }
  return true;
}

bool isDivision(std::string_view word) {
  return word.size() == 3 && std::all_of(word.begin(), word.end(), [](char c) {
           return std::isupper(static_cast<unsigned char>(c));
         });
}

bool isStrandType(std::string_view word) {
  return word == "ss-" || word == "ds-" || word == "ms-";
}

// The fields of a LOCUS line, as far as it has them.
struct LocusFields {
  std::string name;
  std::int64_t length = -1;
  std::string strand;    // "ss-", "ds-", "ms-" or empty
  std::string molecule;  // "DNA", "mRNA", ... or empty
  std::optional<Topology> topology;
  std::string division;
  std::string date;
};

LocusFields readLocusLine(std::string_view line) {
  LocusFields f;
  const std::vector<std::string_view> w = Words(line);
  std::size_t unit = 0;
  for (std::size_t i = 2; i < w.size(); ++i) {
    if ((w[i] == "bp" || w[i] == "aa" || w[i] == "rc") &&
        std::all_of(w[i - 1].begin(), w[i - 1].end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
      unit = i;
      f.length = w[i - 1].size() <= 18 ? std::stoll(std::string(w[i - 1])) : -1;
      break;
    }
  }
  if (w.size() > 1 && unit != 2)
    f.name = std::string(w[1]);
  for (std::size_t i = unit == 0 ? 2 : unit + 1; i < w.size(); ++i) {
    std::string_view word = w[i];
    if (equalsNoCase(word, "linear") || equalsNoCase(word, "circular")) {
      f.topology = equalsNoCase(word, "circular") ? Topology::Circular : Topology::Linear;
    } else if (isLocusDate(word)) {
      f.date = std::string(word);
    } else if (f.molecule.empty() && f.strand.empty() && word.size() > 3 &&
               isStrandType(word.substr(0, 3))) {
      f.strand = std::string(word.substr(0, 3));
      f.molecule = std::string(word.substr(3));
    } else if (f.molecule.empty() && !f.topology && f.division.empty()) {
      f.molecule = std::string(word);
    } else if (isDivision(word)) {
      f.division = std::string(word);
    }
  }
  return f;
}

// One word the LOCUS line's molecule column holds (columns 48-54): the last word of an EMBL
// molecule type ("genomic DNA": DNA), DNA for anything that names neither DNA nor RNA.
std::string locusMolecule(std::string_view type) {
  const std::vector<std::string_view> w = Words(type);
  std::string molecule = w.empty() ? std::string() : std::string(w.back());
  if (molecule.size() > 7 ||
      (molecule.find("DNA") == std::string::npos && molecule.find("RNA") == std::string::npos))
    molecule = "DNA";
  return molecule;
}

// The standard columns: name from 13, length ending in 40, "bp" at 42-43, strand type at
// 45-47, molecule from 48, topology at 56-63, division at 65-67, date at 69-79. A name too
// long for its columns pushes the rest to the right, one blank apart from the length.
std::string formatLocusLine(const LocusFields& f, std::size_t length) {
  std::string name = f.name.empty() ? std::string("unnamed") : f.name;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
  std::string line = "LOCUS       " + name;
  const std::string number = std::to_string(length);
  const std::size_t used = line.size() + 1 + number.size();
  line.append(used < 40 ? 40 - used + 1 : 1, ' ');
  line += number;
  line += " bp ";
  line += f.strand.empty() ? std::string("   ") : f.strand;
  std::string molecule = f.molecule.empty() ? std::string("DNA") : f.molecule;
  molecule.append(molecule.size() < 8 ? 8 - molecule.size() : 1, ' ');
  line += molecule;
  line += f.topology == Topology::Circular ? "circular " : "linear   ";
  line += f.division.empty() ? std::string("UNA") : f.division;
  line += ' ';
  line += f.date;
  return line;
}

std::string today() {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon % 12],
                local.tm_year + 1900);
  return text;
}

// The GenBank division an EMBL ID line's data class or taxonomic division stands for; empty
// when none fits. The classes GenBank also keeps apart win over the taxonomy.
std::string divisionFromEmbl(std::string_view idLine) {
  std::string_view rest = idLine.size() > 5 ? idLine.substr(5) : std::string_view();
  if (const std::size_t dot = rest.rfind('.'); dot != std::string_view::npos)
    rest = rest.substr(0, dot);
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t semi = rest.find(';');
    fields.push_back(Trim(rest.substr(0, semi)));
    if (semi == std::string_view::npos)
      break;
    rest.remove_prefix(semi + 1);
  }
  const bool modern = fields.size() > 1 && fields[1].starts_with("SV");
  std::string_view dataClass = modern && fields.size() > 4 ? fields[4] : std::string_view();
  std::string_view taxonomy = modern ? (fields.size() > 5 ? fields[5] : std::string_view())
                                     : (fields.size() > 2 ? fields[2] : std::string_view());
  for (std::string_view kept : {"PAT", "EST", "GSS", "HTC", "HTG", "STS", "TSA", "CON"}) {
    if (dataClass == kept)
      return std::string(kept);
  }
  static constexpr std::pair<std::string_view, std::string_view> kTaxonomy[] = {
      {"HUM", "PRI"}, {"MUS", "ROD"}, {"ROD", "ROD"}, {"MAM", "MAM"}, {"VRT", "VRT"},
      {"INV", "INV"}, {"PLN", "PLN"}, {"FUN", "PLN"}, {"PRO", "BCT"}, {"VRL", "VRL"},
      {"PHG", "PHG"}, {"SYN", "SYN"}, {"TGN", "SYN"}, {"ENV", "ENV"}, {"UNC", "UNA"}};
  for (const auto& [embl, genBank] : kTaxonomy) {
    if (taxonomy == embl)
      return std::string(genBank);
  }
  return {};
}

// The text of every `code` line of an EMBL header, joined with blanks.
std::string emblLines(std::string_view header, std::string_view code) {
  std::string text;
  while (!header.empty()) {
    const std::size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    if (line.size() >= 2 && line.substr(0, 2) == code && (line.size() == 2 || line[2] == ' ')) {
      const std::string_view rest = Trim(line.substr(std::min<std::size_t>(line.size(), 5)));
      if (!rest.empty()) {
        if (!text.empty())
          text += ' ';
        text += rest;
      }
    }
    if (end == std::string_view::npos)
      break;
    header.remove_prefix(end + 1);
  }
  return text;
}

void appendHeaderLine(std::string& out, std::string_view keyword, std::string_view text) {
  std::string label(keyword);
  label.append(label.size() < 12 ? 12 - label.size() : 1, ' ');
  detail::AppendWrapped(out, label, kHeaderIndent, text, kLineWidth);
}

// The header lines of a record that brings none of GenBank's own: what its FASTA line or
// EMBL header says, under GenBank's keywords.
void appendFreshHeader(std::string& out, const Record& record, std::size_t length,
                       std::string_view date) {
  LocusFields f;
  f.name = record.name;
  f.molecule = locusMolecule(record.moleculeType);
  f.topology = record.topology;
  const bool embl = record.format == RecordFormat::Embl && !record.headerText.empty();
  if (embl)
    f.division = divisionFromEmbl(detail::FirstLine(record.headerText));
  f.date = std::string(date);
  out += formatLocusLine(f, length);
  out += '\n';
  appendHeaderLine(out, "DEFINITION", record.description.empty() ? "." : record.description);
  std::string accessions;
  if (embl) {
    const std::string lines = emblLines(record.headerText, "AC");
    for (std::string_view a : detail::SemicolonFields(lines))
      accessions += (accessions.empty() ? "" : " ") + std::string(a);
  }
  if (accessions.empty())
    accessions = record.accession.empty() ? f.name : record.accession;
  appendHeaderLine(out, "ACCESSION", accessions.empty() ? std::string("unnamed") : accessions);
  if (!record.version.empty())
    appendHeaderLine(out, "VERSION", record.version);
  if (!embl)
    return;
  const std::string keywords = emblLines(record.headerText, "KW");
  if (!keywords.empty())
    appendHeaderLine(out, "KEYWORDS", keywords);
  const std::string organism = emblLines(record.headerText, "OS");
  if (!organism.empty()) {
    appendHeaderLine(out, "SOURCE", organism);
    appendHeaderLine(out, "  ORGANISM", organism);
    const std::string lineage = emblLines(record.headerText, "OC");
    if (!lineage.empty())
      detail::AppendWrapped(out, kHeaderIndent, kHeaderIndent, lineage, kLineWidth);
  }
}

}  // namespace

std::string detail::LocusDivision(std::string_view locusLine) {
  return readLocusLine(locusLine).division;
}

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

std::string WriteGenBank(const Record& record, std::string_view sequence, std::string_view date) {
  std::string out;
  out.reserve(sequence.size() * 3 / 2 + record.headerText.size() + 1024);
  const std::string now = date.empty() ? today() : std::string();
  if (date.empty())
    date = now;
  if (record.format == RecordFormat::GenBank && !record.headerText.empty()) {
    // The header as read; its LOCUS line written afresh only when what it says changed.
    const std::string_view header = record.headerText;
    const std::string_view locus = detail::FirstLine(header);
    LocusFields f = readLocusLine(locus);
    const Topology written = f.topology.value_or(Topology::Linear);
    if (f.length == static_cast<std::int64_t>(sequence.size()) && written == record.topology) {
      out += header;
    } else {
      if (f.date.empty())
        f.date = std::string(date);
      if (f.name.empty())
        f.name = record.name;
      f.topology = record.topology;
      out += formatLocusLine(f, sequence.size());
      out += header.substr(locus.size());
    }
    if (out.back() != '\n')
      out += '\n';
  } else {
    appendFreshHeader(out, record, sequence.size(), date);
  }
  if (!record.features.empty()) {
    out += "FEATURES             Location/Qualifiers\n";
    detail::AppendFeatures(out, record.features, detail::kGenBankTable);
  }
  out += "ORIGIN      \n";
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
