#include "document/sequence_document.h"

#include <algorithm>
#include <utility>

namespace strandly::document {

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

bool SequenceDocument::lengthFitsRecords() const {
  if (m_records.empty())
    return false;
  std::int64_t length = 0;
  for (const records::Record& r : m_records)
    length += records::ExtractedLength(r);
  return length == static_cast<std::int64_t>(text().size());
}

const records::Record* SequenceDocument::singleRecord() const {
  return m_records.size() == 1 && m_live ? &m_records.front() : nullptr;
}

void SequenceDocument::placeAnew() {
  m_placed = records::PlaceFeatures(m_records);
  m_live = false;
  ++m_placement;
}

std::shared_ptr<const SequenceDocument::FeatureStep> SequenceDocument::changeSequence(
    const records::SequenceChange& change) {
  if (!m_live)
    return nullptr;
  // The hook runs after the edit: the length before it is the length now, less what came in.
  const auto lengthBefore =
      static_cast<std::int64_t>(text().size()) + change.removed - change.inserted;
  auto step = std::make_shared<FeatureStep>();
  step->undo = records::ApplyChange(m_placed, change, lengthBefore, m_topology);
  step->topology = m_topology;
  step->placement = m_placement;
  m_unannounced |= RecordsChanged;
  return step;
}

void SequenceDocument::undoChange(const FeatureStep& step) {
  if (step.placement != m_placement)
    return;
  records::UndoChange(m_placed, step.undo);
  m_unannounced |= RecordsChanged;
}

std::shared_ptr<const SequenceDocument::FeatureStep> SequenceDocument::redoChange(
    const FeatureStep& step) {
  if (step.placement != m_placement)
    return nullptr;
  // The features are as they were before the change: it comes out the same again.
  auto again = std::make_shared<FeatureStep>(step);
  again->undo =
      records::ApplyChange(m_placed, step.undo.change, step.undo.lengthBefore, step.topology);
  m_unannounced |= RecordsChanged;
  return again;
}

std::optional<std::vector<records::PlacedFeature>> SequenceDocument::featuresToFollow() const {
  if (!m_live)
    return std::nullopt;
  return m_placed;
}

void SequenceDocument::notify(unsigned changes) {
  changes |= std::exchange(m_unannounced, 0u);
  if (changes != 0 && m_listener)
    m_listener(changes);
}

void SequenceDocument::clearPages() {
  std::fill(std::begin(m_pages), std::end(m_pages), false);
  m_composition.clear();
}

void SequenceDocument::clear() {
  unsigned changes = PagesChanged | TextChanged;
  if (m_topology != Topology::Linear)
    changes |= TopologyChanged;
  if (!m_filePath.empty())
    changes |= PathChanged;
  if (m_modified)
    changes |= ModifiedChanged;
  if (!m_records.empty())
    changes |= RecordsChanged;
  m_filePath.clear();
  m_fileStamp.reset();
  m_encoding = TextEncoding::Latin1;
  m_unreadable = 0;
  m_originalLines.clear();
  m_fileFormat = records::RecordFormat::PlainText;
  m_chosenFormat.reset();
  m_lettersExtracted = false;
  m_records.clear();
  placeAnew();
  m_topology = Topology::Linear;
  m_modified = false;
  clearPages();
  notify(changes);
}

void SequenceDocument::opened(std::string path, TextEncoding encoding, std::size_t unreadable,
                              records::ReadResult read) {
  m_filePath = std::move(path);
  m_fileStamp.reset();
  m_encoding = encoding;
  m_unreadable = unreadable;
  m_originalLines.clear();
  m_fileFormat = read.format;
  m_chosenFormat.reset();
  m_lettersExtracted = false;
  m_records = std::move(read.records);
  placeAnew();
  const Topology topology = DecideTopology(m_records.empty() ? nullptr : &m_records.front());
  const unsigned topologyChange = topology != m_topology ? unsigned(TopologyChanged) : 0u;
  m_topology = topology;
  m_modified = false;
  clearPages();
  notify(PathChanged | ModifiedChanged | PagesChanged | RecordsChanged | TextChanged |
         topologyChange);
}

void SequenceDocument::edited() {
  const unsigned changes =
      (m_modified ? 0u : unsigned(ModifiedChanged)) | PagesChanged | TextChanged;
  m_modified = true;
  clearPages();
  notify(changes);
}

void SequenceDocument::extracted(std::string composition, std::size_t recordCount,
                                 std::optional<std::vector<records::PlacedFeature>> followed) {
  unsigned changes = (m_modified ? 0u : unsigned(ModifiedChanged)) | PagesChanged | TextChanged;
  if (m_live && followed) {
    m_placed = std::move(*followed);
    changes |= RecordsChanged;
  } else {
    // Features that followed edits but could not follow this extraction start again from
    // the file's placement, which holds if the bases are the records' own.
    if (m_live) {
      placeAnew();
      changes |= RecordsChanged;
    }
    const bool live = lengthFitsRecords();
    if (live != m_live)
      changes |= RecordsChanged;
    m_live = live;
  }
  m_modified = true;
  clearPages();
  m_composition = std::move(composition);
  if (recordCount > 1)
    m_composition += ", " + std::to_string(recordCount) + " records";
  m_pages[DNA] = m_pages[DNAN] = true;
  m_lettersExtracted = true;
  notify(changes);
}

void SequenceDocument::setTopology(Topology topology) {
  if (topology == m_topology)
    return;
  m_topology = topology;
  notify(TopologyChanged);
}

void SequenceDocument::setPageFilled(Page page, bool filled) {
  if (m_pages[page] == filled)
    return;
  m_pages[page] = filled;
  // Translation fills three pages at once.
  if (page == DNAA)
    m_pages[AminoAcid] = m_pages[AAN] = filled;
  notify(PagesChanged);
}

records::RecordFormat SequenceDocument::saveFormat() const {
  if (m_chosenFormat)
    return *m_chosenFormat;
  return m_lettersExtracted ? m_fileFormat : records::RecordFormat::PlainText;
}

void SequenceDocument::saved(std::string path, records::RecordFormat format, TextEncoding encoding,
                             bool formatChosen) {
  const unsigned changes = (path != m_filePath ? unsigned(PathChanged) : 0u) |
                           (m_modified ? unsigned(ModifiedChanged) : 0u);
  m_filePath = std::move(path);
  m_fileStamp.reset();
  if (formatChosen)
    m_chosenFormat = format;
  m_encoding = encoding;
  m_modified = false;
  notify(changes);
}

DiskChange SequenceDocument::fileChangedOnDisk(const std::string& systemPath) const {
  return m_fileStamp ? CompareWithDisk(systemPath, *m_fileStamp) : DiskChange::Unchanged;
}

CommandStates DeriveCommandStates(const SequenceDocument& doc, Page page) {
  CommandStates s;
  if (doc.text().empty()) {
    s.paste = true;  // the only way in besides typing and Open
    return s;
  }
  s.find = s.findNext = s.selectAll = s.selector = true;
  if (page != DNA)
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

Topology DecideTopology(const records::Record* firstRecord, std::optional<Topology> chosen) {
  if (chosen)
    return *chosen;
  return firstRecord != nullptr ? firstRecord->topology : Topology::Linear;
}

}  // namespace strandly::document
