#pragma once

// What Save writes for the document: the bytes of each format, the names they carry, what
// is kept of the record read, and the questions asked before a file is replaced.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "document/sequence_document.h"

namespace strandly::document {

struct SaveBytes {
  std::string bytes;
  // The record's features could not be kept: the sequence's length changed since the file
  // was read (the user is told).
  bool featuresDropped = false;
  // Lines holding characters the box could not show ('?') that were edited, so their
  // original characters cannot be written back (the user is asked).
  std::size_t unrestored = 0;
};

// The file's bytes for `format`, in the document's own encoding. Plain text is the DNA
// text as it stands, with CR LF line ends. FASTA and GenBank hold the extracted letters of
// the record lines (or of the whole text) under the record's name (else the file's name
// without its extension, else "sequence"; blanks become '_'); GenBank keeps a record's
// header and features while the length is unchanged, and its LOCUS line carries the
// document's topology. An EMBL file is saved as its text, its ID line carrying the
// document's topology.
SaveBytes MakeSaveBytes(const SequenceDocument& document, records::RecordFormat format);
// `text` with the topology field of its leading EMBL ID line ("ID   X; SV 1; linear; ...")
// set to `topology`; text without such a line comes back as it was.
std::string WithEmblTopology(std::string_view text, Topology topology);

// The record question asked before plain text replaces a record file, e.g. "a GenBank
// record of 12 features".
std::string RecordDescription(const SequenceDocument& document);

// The format a file name's extension asks for (.fa .fasta .fna .ffn: FASTA; .gb .gbk
// .genbank: GenBank; anything else plain text).
records::RecordFormat FormatForFileName(std::string_view fileName);
// The format of a Save As: a name ending in a record format's extension is saved in that
// format whatever filter the dialog showed (someone typing "pX.gb" wants GenBank); any
// other name takes the chosen filter's format, or plain text without one.
records::RecordFormat ChooseSaveFormat(std::string_view fileName,
                                       std::optional<records::RecordFormat> chosenFilter);

// The format Save As proposes, with the document's own name: the one Save As chose last,
// else the record format the file holds (FASTA, GenBank), else plain text. An EMBL file is
// proposed as plain text, which writes its text as it stands.
records::RecordFormat ProposedSaveFormat(const SequenceDocument& document);

// A file name without its folder and its last extension ("/data/pUC18.v2.gb": "pUC18.v2").
std::string BaseNameOf(std::string_view path);

}  // namespace strandly::document
