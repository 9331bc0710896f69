// EMBL writer.

#include <algorithm>
#include <cstdio>

#include "core/alphabet.h"
#include "records/record.h"
#include "records/table_writer.h"

namespace strandly::records {
namespace {

using detail::Trim;
using detail::Words;

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kPerLine = 60;
constexpr std::size_t kGroup = 10;

// The fields of an ID line: "X56734; SV 1; linear; mRNA; STD; PLN; 1859 BP." or the older
// "HSFOS      standard; circular DNA; HUM; 1234 BP.".
struct IdFields {
  std::string accession;
  std::string version;  // the number after SV
  Topology topology = Topology::Linear;
  std::string molecule;
  std::string dataClass;
  std::string division;
  std::int64_t length = -1;
};

std::int64_t lengthField(std::string_view field) {
  const std::vector<std::string_view> w = Words(field);
  if (w.empty() || w[0].size() > 18 ||
      !std::all_of(w[0].begin(), w[0].end(), [](char c) { return c >= '0' && c <= '9'; }))
    return -1;
  return std::stoll(std::string(w[0]));
}

IdFields readIdLine(std::string_view line) {
  IdFields f;
  std::string_view rest = Trim(line.size() > 5 ? line.substr(5) : std::string_view());
  if (rest.ends_with('.'))
    rest.remove_suffix(1);
  std::vector<std::string_view> fields;
  while (true) {
    const std::size_t semi = rest.find(';');
    fields.push_back(Trim(rest.substr(0, semi)));
    if (semi == std::string_view::npos)
      break;
    rest.remove_prefix(semi + 1);
  }
  const std::vector<std::string_view> first = Words(fields[0]);
  f.accession = first.empty() ? std::string() : std::string(first[0]);
  if (fields.size() >= 7 && fields[1].starts_with("SV")) {
    f.version = std::string(Trim(fields[1].substr(2)));
    f.topology = fields[2] == "circular" ? Topology::Circular : Topology::Linear;
    f.molecule = std::string(fields[3]);
    f.dataClass = std::string(fields[4]);
    f.division = std::string(fields[5]);
    f.length = lengthField(fields[6]);
    return f;
  }
  if (fields.size() >= 4) {
    std::string molecule;
    for (std::string_view word : Words(fields[1])) {
      if (word == "circular") {
        f.topology = Topology::Circular;
      } else if (word != "linear") {
        molecule += (molecule.empty() ? "" : " ") + std::string(word);
      }
    }
    f.molecule = molecule;
    f.division = std::string(fields[2]);
    f.length = lengthField(fields[3]);
  }
  return f;
}

std::string formatIdLine(const IdFields& f, std::size_t length) {
  std::string accession = f.accession.empty() ? std::string("unnamed") : f.accession;
  std::replace_if(
      accession.begin(), accession.end(), [](char c) { return c == ' ' || c == ';'; }, '_');
  return "ID   " + accession + "; SV " + (f.version.empty() ? "1" : f.version) + "; " +
         (f.topology == Topology::Circular ? "circular" : "linear") + "; " +
         (f.molecule.empty() ? "unassigned DNA" : f.molecule) + "; " +
         (f.dataClass.empty() ? "STD" : f.dataClass) + "; " +
         (f.division.empty() ? "UNC" : f.division) + "; " + std::to_string(length) + " BP.";
}

// A GenBank header field: the text after the keyword on its first line, and its
// continuation lines (blank in the keyword's columns) joined with blanks.
struct GenBankField {
  std::string first;
  std::string more;
  bool found = false;
};

GenBankField genBankField(std::string_view header, std::string_view keyword) {
  GenBankField field;
  bool inside = false;
  while (!header.empty()) {
    const std::size_t end = header.find('\n');
    const std::string_view line = header.substr(0, end);
    header.remove_prefix(end == std::string_view::npos ? header.size() : end + 1);
    const bool continuation = line.size() > 12 && Trim(line.substr(0, 12)).empty();
    if (inside && continuation) {
      const std::string_view text = Trim(line.substr(12));
      field.more += (field.more.empty() ? "" : " ") + std::string(text);
      continue;
    }
    inside = false;
    if (field.found)
      break;
    if (line.starts_with(keyword) &&
        (line.size() == keyword.size() || line[keyword.size()] == ' ')) {
      field.found = true;
      inside = true;
      field.first = std::string(Trim(line.substr(std::min(line.size(), keyword.size()))));
    }
  }
  return field;
}

std::string qualifierOfSource(const Record& record, std::string_view key) {
  for (const Feature& feature : record.features) {
    if (feature.key != "source")
      continue;
    for (const Qualifier& q : feature.qualifiers) {
      if (q.key == key)
        return q.value;
    }
  }
  return {};
}

// The EMBL molecule type: the source feature's /mol_type (EMBL's own words), else the LOCUS
// line's word in EMBL's vocabulary.
std::string emblMolecule(const Record& record) {
  std::string type = qualifierOfSource(record, "mol_type");
  if (!type.empty())
    return type;
  type = record.moleculeType;
  if (type.size() > 3 &&
      (type.starts_with("ss-") || type.starts_with("ds-") || type.starts_with("ms-")))
    type.erase(0, 3);
  if (type == "mRNA" || type == "tRNA" || type == "rRNA" || type.find(' ') != std::string::npos)
    return type;
  if (type == "cRNA")
    return "viral cRNA";
  if (type.find("RNA") != std::string::npos)
    return type == "RNA" ? "unassigned RNA" : "other RNA";
  return "unassigned DNA";
}

// EMBL's data class and taxonomic division for a GenBank division: the classes GenBank keeps
// as divisions, else STD and the taxonomic division that fits (the human and the mouse
// by the organism), else UNC.
std::pair<std::string, std::string> emblClassAndDivision(std::string_view division,
                                                         std::string_view organism) {
  for (std::string_view kept : {"PAT", "EST", "GSS", "HTC", "HTG", "STS", "TSA", "CON"}) {
    if (division == kept)
      return {std::string(kept), "UNC"};
  }
  if (division == "PRI")
    return {"STD", organism == "Homo sapiens" ? "HUM" : "MAM"};
  if (division == "ROD")
    return {"STD", organism == "Mus musculus" ? "MUS" : "ROD"};
  if (division == "BCT")
    return {"STD", "PRO"};
  for (std::string_view same : {"MAM", "VRT", "INV", "PLN", "VRL", "PHG", "SYN", "ENV"}) {
    if (division == same)
      return {"STD", std::string(same)};
  }
  return {"STD", "UNC"};
}

void appendLines(std::string& out, std::string_view code, std::string_view text) {
  const std::string prefix = std::string(code) + "   ";
  detail::AppendWrapped(out, prefix, prefix, text, kLineWidth);
}

// The header of a record read from anything but EMBL: what GenBank's header (or a FASTA
// line) says, under EMBL's line codes.
void appendFreshHeader(std::string& out, const Record& record, std::size_t length) {
  const bool genBank = record.format == RecordFormat::GenBank && !record.headerText.empty();
  const std::string_view header = genBank ? std::string_view(record.headerText) : "";
  GenBankField organism = genBankField(header, "  ORGANISM");
  if (organism.first.empty())
    organism.first = qualifierOfSource(record, "organism");

  IdFields id;
  id.accession = !record.accession.empty() ? record.accession : record.name;
  if (!record.version.empty() && record.version.starts_with(id.accession + ".")) {
    const std::string number = record.version.substr(id.accession.size() + 1);
    if (!number.empty() &&
        std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
      id.version = number;
  }
  id.topology = record.topology;
  id.molecule = emblMolecule(record);
  if (genBank) {
    std::tie(id.dataClass, id.division) =
        emblClassAndDivision(detail::LocusDivision(detail::FirstLine(header)), organism.first);
  }
  out += formatIdLine(id, length);
  out += "\nXX\n";

  std::string accessions;
  const GenBankField accessionField = genBankField(header, "ACCESSION");
  const std::string accessionText = accessionField.first + " " + accessionField.more;
  for (std::string_view word : Words(accessionText))
    accessions += std::string(word) + "; ";
  if (accessions.empty())
    accessions = (id.accession.empty() ? std::string("unnamed") : id.accession) + "; ";
  accessions.pop_back();
  appendLines(out, "AC", accessions);
  out += "XX\n";
  appendLines(out, "DE", record.description.empty() ? "." : record.description);
  out += "XX\n";
  if (const GenBankField keywords = genBankField(header, "KEYWORDS"); keywords.found) {
    appendLines(out, "KW",
                keywords.more.empty() ? keywords.first : keywords.first + " " + keywords.more);
    out += "XX\n";
  }
  if (!organism.first.empty()) {
    appendLines(out, "OS", organism.first);
    if (!organism.more.empty())
      appendLines(out, "OC", organism.more);
    out += "XX\n";
  }
}

}  // namespace

std::string WriteEmbl(const Record& record, std::string_view sequence) {
  std::string out;
  out.reserve(sequence.size() * 3 / 2 + record.headerText.size() + 1024);
  if (record.format == RecordFormat::Embl && !record.headerText.empty()) {
    // The header as read; its ID line written afresh only when what it says changed.
    const std::string_view header = record.headerText;
    const std::string_view idLine = detail::FirstLine(header);
    IdFields id = readIdLine(idLine);
    if (id.length == static_cast<std::int64_t>(sequence.size()) && id.topology == record.topology) {
      out += header;
    } else {
      if (id.accession.empty())
        id.accession = record.name;
      id.topology = record.topology;
      out += formatIdLine(id, sequence.size());
      out += header.substr(idLine.size());
    }
    if (out.back() != '\n')
      out += '\n';
    // The header ends with a separator line before the table or the sequence.
    const std::size_t lastLine = out.rfind('\n', out.size() - 2);
    const std::string_view last(out.data() + (lastLine == std::string::npos ? 0 : lastLine + 1));
    if (!last.starts_with("XX"))
      out += "XX\n";
  } else {
    appendFreshHeader(out, record, sequence.size());
  }
  if (!record.features.empty()) {
    out += "FH   Key             Location/Qualifiers\nFH\n";
    detail::AppendFeatures(out, record.features, detail::kEmblTable);
    out += "XX\n";
  }
  long long counts[4] = {};
  for (char c : sequence) {
    const int code = core::BaseCode(c);
    if (code >= 0)
      ++counts[code];
  }
  const long long other =
      static_cast<long long>(sequence.size()) - counts[0] - counts[1] - counts[2] - counts[3];
  char line[128];
  std::snprintf(line, sizeof line,
                "SQ   Sequence %zu BP; %lld A; %lld C; %lld G; %lld T; %lld other;\n",
                sequence.size(), counts[0], counts[1], counts[2], counts[3], other);
  out += line;
  for (std::size_t i = 0; i < sequence.size(); i += kPerLine) {
    const std::size_t start = out.size();
    out += "    ";
    const std::size_t end = std::min(sequence.size(), i + kPerLine);
    for (std::size_t g = i; g < end; g += kGroup) {
      out += ' ';
      out += sequence.substr(g, std::min(kGroup, end - g));
    }
    // The position of the line's last letter ends in column 80.
    std::snprintf(line, sizeof line, "%*zu\n",
                  static_cast<int>(std::max<std::size_t>(kLineWidth - (out.size() - start), 1)),
                  end);
    out += line;
  }
  out += "//\n";
  return out;
}

}  // namespace strandly::records
