#pragma once

// The one document of the program, without any toolkit: where its text came from, how it
// was encoded, the records read from the file, its topology, the features placed in its
// extracted bases, unsaved changes and the derived pages built from it. The main window
// shows it and every tool window reads it; the caption and every command's enabled state
// are derived from it. Each change is announced once, saying what changed.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/topology.h"
#include "document/file_stamp.h"
#include "document/page.h"
#include "document/text_file.h"
#include "records/feature_edit.h"
#include "records/record.h"

namespace strandly::document {

class SequenceDocument {
 public:
  // What changed, for observers.
  enum Change : unsigned {
    PathChanged = 1,       // another file, or none
    ModifiedChanged = 2,   // unsaved changes came or went
    PagesChanged = 4,      // derived pages filled or emptied, bases extracted or not
    RecordsChanged = 8,    // the records and their placed features
    TextChanged = 16,      // the DNA text itself
    TopologyChanged = 32,  // linear or circular
  };
  using Listener = std::function<void(unsigned changes)>;

  SequenceDocument() = default;

  // The text itself lives in the DNA page's editing buffer (up to 10^9 letters: one copy
  // only); the document reads it through this view.
  void setTextSource(std::function<std::string_view()> source) { m_text = std::move(source); }
  std::string_view text() const { return m_text ? m_text() : std::string_view(); }
  void setListener(Listener listener) { m_listener = std::move(listener); }

  // --- State.
  const std::string& filePath() const { return m_filePath; }  // UTF-8; empty: no file yet
  bool hasFile() const { return !m_filePath.empty(); }
  // The file's name for questions ("Untitled" before the first save).
  std::string displayName() const;
  TextEncoding encoding() const { return m_encoding; }
  // Characters of the file that the 8-bit text cannot hold (read as '?').
  std::size_t unreadableCharacters() const { return m_unreadable; }
  // The file's lines that held such characters, to write them back when left unchanged.
  const OriginalLines& originalLines() const { return m_originalLines; }
  void setOriginalLines(OriginalLines lines) { m_originalLines = std::move(lines); }
  records::RecordFormat fileFormat() const { return m_fileFormat; }
  // The format that Save writes: the one Save As chose last; else, once the page holds
  // extracted letters, the record format the file was read in (FASTA, GenBank, EMBL), so
  // that the record is kept; else plain text, the text as it stands.
  records::RecordFormat saveFormat() const;
  // Whether the DNA page holds the letters of a base extraction made since the file was
  // opened (edited since or not) rather than a text as it was read or typed.
  bool lettersExtracted() const { return m_lettersExtracted; }
  const std::vector<records::Record>& records() const { return m_records; }
  std::size_t featureCount() const;
  // The features with their positions in the extracted sequence of the whole file.
  const std::vector<records::PlacedFeature>& placedFeatures() const { return m_placed; }
  // Whether the placed features describe the DNA page ("live"): from the first base
  // extraction that gave as many bases as the records hold, through every edit of the page
  // since (the features follow each one) and every extraction again, until another file is
  // opened or the text is emptied. Otherwise they are shown nowhere rather than in the wrong
  // place.
  bool featuresHold() const { return m_live; }
  // The record whose header and features a map or a saved file takes: the only record of a
  // one-record file, while its features hold; else null.
  const records::Record* singleRecord() const;
  // Linear or circular: from the record's LOCUS or ID line when a file is opened, the
  // user's choice after that. Edits and saves keep it.
  Topology topology() const { return m_topology; }
  bool isModified() const { return m_modified; }
  // What the file held when it was opened or last saved; empty without a file, or when the
  // file could not be looked at then.
  const std::optional<FileStamp>& fileStamp() const { return m_fileStamp; }
  // Whether another program changed the file since then; Unchanged without a stamp.
  DiskChange fileChangedOnDisk(const std::string& systemPath) const;

  bool basesExtracted() const { return m_pages[DNAN]; }
  bool pageFilled(Page page) const { return m_pages[page]; }
  bool translated() const { return m_pages[DNAA]; }
  bool restrictionMapped() const { return m_pages[RestrictionMap]; }
  bool complemented() const { return m_pages[Complement]; }
  bool reversed() const { return m_pages[Reverse]; }
  // The composition of the last extraction, with ", N records" when N > 1.
  const std::string& compositionText() const { return m_composition; }

  // --- Changes.
  // Back to the empty document: no file, no records, nothing to save.
  void clear();
  // A file was read into the text.
  void opened(std::string path, TextEncoding encoding, std::size_t unreadable,
              records::ReadResult read);
  // The text was changed by the user (typed, pasted, cut): derived pages are gone.
  void edited();
  // Base extraction replaced the text; the DNA/Number page is built from it. `followed`:
  // the live features moved with the letters the extraction kept (featuresToFollow(), then
  // records::FollowExtraction on the text extracted); without them the features hold only
  // if the bases are as many as the records hold.
  void extracted(std::string composition, std::size_t recordCount,
                 std::optional<std::vector<records::PlacedFeature>> followed = std::nullopt);
  void setPageFilled(Page page, bool filled = true);
  // The user chose the topology (Tools > Circular, or a tool window's Circular box).
  void setTopology(Topology topology);
  // The text was written to `path` in `format` (and encoding); Save writes that format
  // from now on when it was chosen (Save As), not when Save wrote the format it had.
  void saved(std::string path, records::RecordFormat format, TextEncoding encoding,
             bool formatChosen = true);
  // What the file holds now, after opened() or saved() (StampFile).
  void setFileStamp(std::optional<FileStamp> stamp) { m_fileStamp = stamp; }

  // --- Features that follow the DNA page's edits. Each costs O(features), never a copy of
  // the text.
  // What one edit did to the placed features, kept beside the edit in the page's undo
  // history.
  struct FeatureStep {
    records::FeatureUndo undo;
    Topology topology = Topology::Linear;
    std::uint64_t placement = 0;  // the placement of the features it changed
  };
  // The DNA page changed by `change` (offsets of the text before it; text() is the text
  // after it): live features follow it. Null when they are not live. RecordsChanged is
  // announced with the edit itself (edited()), once, when the derived pages are gone: an
  // observer never sees new features beside pages of the old text.
  std::shared_ptr<const FeatureStep> changeSequence(const records::SequenceChange& change);
  // Undo: the features as they were before `step`. Redo: `step`'s change again, from the
  // features as they were before it; returns the step that undoes it. A step of an earlier
  // placement (another file, an emptied text) changes nothing; redo then returns null.
  void undoChange(const FeatureStep& step);
  std::shared_ptr<const FeatureStep> redoChange(const FeatureStep& step);
  // A copy of the live features for an extraction about to run, to move them with the
  // letters it keeps off the window's thread; empty when they are not live.
  std::optional<std::vector<records::PlacedFeature>> featuresToFollow() const;

 private:
  void clearPages();
  // Announces `changes` with those not announced yet.
  void notify(unsigned changes);
  // Whether the extracted bases are as many as the records hold (their features fit).
  bool lengthFitsRecords() const;
  // The features as the file placed them, not live; a new placement.
  void placeAnew();

  std::function<std::string_view()> m_text;
  Listener m_listener;
  std::string m_filePath;
  TextEncoding m_encoding = TextEncoding::Latin1;
  std::size_t m_unreadable = 0;
  OriginalLines m_originalLines;
  records::RecordFormat m_fileFormat = records::RecordFormat::PlainText;
  std::optional<records::RecordFormat> m_chosenFormat;
  bool m_lettersExtracted = false;
  std::vector<records::Record> m_records;
  std::vector<records::PlacedFeature> m_placed;
  bool m_live = false;
  // Counts the placements of the features: an undo step of another one does not apply.
  std::uint64_t m_placement = 0;
  unsigned m_unannounced = 0;  // changes made that the next announcement carries
  bool m_modified = false;
  std::optional<FileStamp> m_fileStamp;
  Topology m_topology = Topology::Linear;
  bool m_pages[PageCount] = {};
  std::string m_composition;
};

// Every command whose enabled state follows the document and the page shown.
struct CommandStates {
  bool save = false, saveAs = false;
  bool paste = false, pastePopup = false;
  bool extract = false;  // both extraction buttons
  bool complement = false, reverse = false, translation = false, restrictionMap = false;
  bool primerSearch = false, similarity = false;
  bool find = false, findNext = false, selectAll = false, selector = false;
  bool operator==(const CommandStates&) const = default;
};

CommandStates DeriveCommandStates(const SequenceDocument& document, Page activePage);

// The topology of a sequence: the user's choice when there is one, else the LOCUS or ID line
// of the file's first record, else linear. The command line's --circular/--linear and the
// document's Circular command both decide through it.
Topology DecideTopology(const records::Record* firstRecord,
                        std::optional<Topology> chosen = std::nullopt);

}  // namespace strandly::document
