#include "document/save_policy.h"

#include <algorithm>

#include "core/alphabet.h"
#include "records/record.h"

namespace strandly::document {

std::string BaseNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos)
    path.remove_prefix(slash + 1);
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0)
    path = path.substr(0, dot);
  return std::string(path);
}

std::string WithEmblTopology(std::string_view text, Topology topology) {
  std::string out(text);
  if (!out.starts_with("ID   "))
    return out;
  const std::size_t lineEnd = std::min(out.find_first_of("\r\n"), out.size());
  // "ID   accession; SV n; topology; molecule; class; division; length BP.": the third
  // field. Lines of the older layout carry no such field and stay as they are.
  std::size_t start = 0;
  for (int field = 0; field < 2; ++field) {
    start = out.find(';', start);
    if (start == std::string::npos || start >= lineEnd)
      return out;
    ++start;
  }
  const std::size_t end = out.find(';', start);
  if (end == std::string::npos || end >= lineEnd)
    return out;
  std::size_t wordStart = start;
  while (wordStart < end && out[wordStart] == ' ')
    ++wordStart;
  const std::string_view word(out.data() + wordStart, end - wordStart);
  if (word != "linear" && word != "circular")
    return out;
  out.replace(wordStart, end - wordStart, topology == Topology::Circular ? "circular" : "linear");
  return out;
}

SaveBytes MakeSaveBytes(const SequenceDocument& document, records::RecordFormat format) {
  SaveBytes out;
  const OriginalLines* originals = &document.originalLines();
  if (format == records::RecordFormat::PlainText) {
    out.bytes =
        EncodeTextFile(document.text(), document.encoding(), true, originals, &out.unrestored);
    return out;
  }
  if (format == records::RecordFormat::Embl) {
    // An EMBL file is saved as its text; a single record's ID line takes the topology.
    const std::string text = document.records().size() == 1
                                 ? WithEmblTopology(document.text(), document.topology())
                                 : std::string(document.text());
    out.bytes = EncodeTextFile(text, document.encoding(), true, originals, &out.unrestored);
    return out;
  }
  // The record formats hold the sequence's letters only.
  std::string_view text = document.text();
  std::string lines;
  if (records::DetectFormat(text) != records::RecordFormat::PlainText) {
    lines = records::SequenceLines(text);
    text = lines;
  }
  const std::string sequence = core::ExtractBases(text);
  lines = std::string();
  const std::vector<records::Record>& read = document.records();
  const records::Record* record = read.size() == 1 ? &read.front() : nullptr;
  std::string name = record ? record->name : std::string();
  if (name.empty())
    name = document.hasFile() ? BaseNameOf(document.filePath()) : std::string("sequence");
  for (char& c : name) {
    if (c == ' ' || c == '\t')
      c = '_';
  }
  std::string written;
  if (format == records::RecordFormat::Fasta) {
    written = records::WriteFasta(name, record ? record->description : std::string(), sequence);
  } else {
    // The writer keeps a record's header and features while the length is unchanged, and
    // gives a FASTA or EMBL record fresh GenBank header lines.
    records::Record fresh;
    if (record == nullptr) {
      fresh.format = records::RecordFormat::GenBank;
      fresh.name = name;
      fresh.moleculeType = "DNA";
      fresh.declaredLength = static_cast<std::int64_t>(sequence.size());
    } else {
      // A copy without its letters: the writer takes the length from the declared one.
      fresh.format = record->format;
      fresh.name = record->name;
      fresh.description = record->description;
      fresh.accession = record->accession;
      fresh.version = record->version;
      fresh.moleculeType = record->moleculeType;
      fresh.declaredLength = records::ExtractedLength(*record);
      fresh.headerText = record->headerText;
      fresh.features = record->features;
    }
    fresh.topology = document.topology();
    out.featuresDropped = !fresh.features.empty() &&
                          fresh.declaredLength != static_cast<std::int64_t>(sequence.size());
    written = records::WriteGenBank(fresh, sequence);
  }
  out.bytes = EncodeTextFile(written, document.encoding(), false, originals, &out.unrestored);
  return out;
}

std::string RecordDescription(const SequenceDocument& doc) {
  const std::size_t records = doc.records().size();
  const std::size_t features = doc.featureCount();
  std::string text = std::string(records > 1 ? std::to_string(records) + " " : "a ") +
                     records::FormatName(doc.fileFormat()) + (records > 1 ? " records" : " record");
  if (doc.fileFormat() != records::RecordFormat::Fasta) {
    text += " of " + std::to_string(features) + (features == 1 ? " feature" : " features");
  }
  return text;
}

records::RecordFormat FormatForFileName(std::string_view name) {
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos)
    return records::RecordFormat::PlainText;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == "fa" || ext == "fasta" || ext == "fna" || ext == "ffn")
    return records::RecordFormat::Fasta;
  if (ext == "gb" || ext == "gbk" || ext == "genbank")
    return records::RecordFormat::GenBank;
  return records::RecordFormat::PlainText;
}

records::RecordFormat ChooseSaveFormat(std::string_view fileName,
                                       std::optional<records::RecordFormat> chosenFilter) {
  const records::RecordFormat byName = FormatForFileName(fileName);
  if (byName != records::RecordFormat::PlainText || !chosenFilter)
    return byName;
  return *chosenFilter;
}

records::RecordFormat ProposedSaveFormat(const SequenceDocument& document) {
  if (document.saveFormat() != records::RecordFormat::PlainText)
    return document.saveFormat();
  const records::RecordFormat held = document.fileFormat();
  if (held == records::RecordFormat::Fasta || held == records::RecordFormat::GenBank)
    return held;
  return records::RecordFormat::PlainText;
}

}  // namespace strandly::document
