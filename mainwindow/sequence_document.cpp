#include "mainwindow/sequence_document.h"

#include <algorithm>
#include <utility>

namespace strandly::mainwindow {
namespace {}  // namespace

std::string SequenceDocument::displayName() const {
  if (m_filePath.empty())
    return "Untitled";
  const std::size_t slash = m_filePath.find_last_of('/');
  return slash == std::string::npos ? m_filePath : m_filePath.substr(slash + 1);
}

std::size_t SequenceDocument::featureCount() const {
  std::size_t n = 0;
  for (const records::Record& r : m_records)
    n += r.features.size();
  return n;
}

void SequenceDocument::notify(unsigned changes) const {
  if (changes != 0 && m_listener)
    m_listener(changes);
}

void SequenceDocument::clearPages() {
  std::fill(std::begin(m_pages), std::end(m_pages), false);
  m_composition.clear();
}

void SequenceDocument::clear() {
  unsigned changes = PagesChanged;
  if (!m_filePath.empty())
    changes |= PathChanged;
  if (m_modified)
    changes |= ModifiedChanged;
  if (!m_records.empty())
    changes |= RecordsChanged;
  m_filePath.clear();
  m_encoding = TextEncoding::Latin1;
  m_unreadable = 0;
  m_originalLines.clear();
  m_fileFormat = m_saveFormat = records::RecordFormat::PlainText;
  m_records.clear();
  m_placed.clear();
  m_modified = false;
  clearPages();
  notify(changes);
}

void SequenceDocument::opened(std::string path, TextEncoding encoding, std::size_t unreadable,
                              records::ReadResult read) {
  m_filePath = std::move(path);
  m_encoding = encoding;
  m_unreadable = unreadable;
  m_originalLines.clear();
  m_fileFormat = read.format;
  m_saveFormat = records::RecordFormat::PlainText;
  m_records = std::move(read.records);
  m_placed = records::PlaceFeatures(m_records);
  m_modified = false;
  clearPages();
  notify(PathChanged | ModifiedChanged | PagesChanged | RecordsChanged);
}

void SequenceDocument::edited() {
  const unsigned changes = (m_modified ? 0u : unsigned(ModifiedChanged)) | PagesChanged;
  m_modified = true;
  clearPages();
  notify(changes);
}

void SequenceDocument::extracted(std::string composition, std::size_t recordCount) {
  const unsigned changes = (m_modified ? 0u : unsigned(ModifiedChanged)) | PagesChanged;
  m_modified = true;
  clearPages();
  m_composition = std::move(composition);
  if (recordCount > 1)
    m_composition += ", " + std::to_string(recordCount) + " records";
  m_pages[kDnaPage] = m_pages[kDnaNumberPage] = true;
  notify(changes);
}

void SequenceDocument::setPageFilled(DocumentPage page, bool filled) {
  if (m_pages[page] == filled)
    return;
  m_pages[page] = filled;
  // Translation fills three pages at once.
  if (page == kDnaAminoAcidPage)
    m_pages[kAminoAcidPage] = m_pages[kAaNumberPage] = filled;
  notify(PagesChanged);
}

void SequenceDocument::saved(std::string path, records::RecordFormat format,
                             TextEncoding encoding) {
  const unsigned changes = (path != m_filePath ? unsigned(PathChanged) : 0u) |
                           (m_modified ? unsigned(ModifiedChanged) : 0u);
  m_filePath = std::move(path);
  m_saveFormat = format;
  m_encoding = encoding;
  m_modified = false;
  notify(changes);
}

CommandStates DeriveCommandStates(const SequenceDocument& doc, DocumentPage page) {
  CommandStates s;
  if (doc.text().empty()) {
    s.paste = true;  // the only way in besides typing and Open
    return s;
  }
  s.find = s.findNext = s.selectAll = s.selector = true;
  if (page != kDnaPage)
    return s;
  const bool extracted = doc.basesExtracted();
  s.save = s.saveAs = true;
  s.paste = s.pastePopup = true;
  s.extract = !extracted;
  s.complement = extracted && !doc.complemented();
  s.reverse = extracted && !doc.reversed();
  s.translation = extracted && !doc.translated();
  s.restrictionMap = extracted && !doc.restrictionMapped();
  s.primerSearch = s.similarity = extracted;
  return s;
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

}  // namespace strandly::mainwindow
