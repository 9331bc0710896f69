#include "document/save_policy.h"

#include <algorithm>

#include "core/alphabet.h"
#include "records/feature_edit.h"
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

SaveBytes MakeSaveBytes(const SequenceDocument& document, records::RecordFormat format) {
  SaveBytes out;
  const OriginalLines* originals = &document.originalLines();
  if (format == records::RecordFormat::PlainText) {
    out.bytes =
        EncodeTextFile(document.text(), document.encoding(), true, originals, &out.unrestored);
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
    // GenBank and EMBL keep the record's header and the features where they are now; a
    // record from another format gets fresh header lines from what it says.
    records::Record fresh;
    if (record == nullptr) {
      fresh.format = records::RecordFormat::PlainText;
      fresh.name = name;
      fresh.moleculeType = "DNA";
    } else {
      // A copy without its letters, which the writer takes from `sequence`.
      fresh.format = record->format;
      fresh.name = record->name;
      fresh.description = record->description;
      fresh.accession = record->accession;
      fresh.version = record->version;
      fresh.moleculeType = record->moleculeType;
      fresh.declaredLength = record->declaredLength;
      fresh.headerText = record->headerText;
      const bool fileAsRead =
          records::DetectFormat(document.text()) != records::RecordFormat::PlainText;
      if (document.singleRecord() != nullptr) {
        std::vector<records::PlacedFeature> placed = document.placedFeatures();
        // An edited page may still hold characters that extraction drops: the features
        // move with the letters kept, as extraction would move them.
        if (!fileAsRead && document.text().size() != sequence.size())
          records::FollowExtraction(placed, document.text());
        fresh.features = records::FeaturesToWrite(read, placed);
      } else if (fileAsRead &&
                 records::ExtractedLength(*record) == static_cast<std::int64_t>(sequence.size())) {
        // The page still shows the file as it was read: its features stand where they were.
        fresh.features = records::FeaturesToWrite(read, records::PlaceFeatures(read));
      } else {
        out.featuresDropped = !record->features.empty();
      }
    }
    fresh.topology = document.topology();
    written = format == records::RecordFormat::Embl ? records::WriteEmbl(fresh, sequence)
                                                    : records::WriteGenBank(fresh, sequence);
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
  if (ext == "embl" || ext == "emb")
    return records::RecordFormat::Embl;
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
  if (held == records::RecordFormat::Fasta || held == records::RecordFormat::GenBank ||
      held == records::RecordFormat::Embl)
    return held;
  return records::RecordFormat::PlainText;
}

}  // namespace strandly::document
