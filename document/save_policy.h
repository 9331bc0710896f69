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
  // The record's features could not be kept: they no longer hold for the sequence (the
  // user is told).
  bool featuresDropped = false;
  // Lines holding characters the box could not show ('?') that were edited, so their
  // original characters cannot be written back (the user is asked).
  std::size_t unrestored = 0;
};

// The file's bytes for `format`, in the document's own encoding. Plain text is the DNA
// text as it stands, with CR LF line ends. FASTA, GenBank and EMBL hold the extracted
// letters of the record lines (or of the whole text) under the record's name (else the
// file's name without its extension, else "sequence"; blanks become '_'). GenBank and EMBL
// keep a single record's header, with the document's topology in its LOCUS or ID line, and
// its features where they are now, while they hold (else they are dropped and
// `featuresDropped` says so); a record from another format gets fresh header lines.
SaveBytes MakeSaveBytes(const SequenceDocument& document, records::RecordFormat format);

// The record question asked before plain text replaces a record file, e.g. "a GenBank
// record of 12 features".
std::string RecordDescription(const SequenceDocument& document);

// The format a file name's extension asks for (.fa .fasta .fna .ffn: FASTA; .gb .gbk
// .genbank: GenBank; .embl .emb: EMBL; anything else plain text).
records::RecordFormat FormatForFileName(std::string_view fileName);
// The format of a Save As: a name ending in a record format's extension is saved in that
// format whatever filter the dialog showed (someone typing "pX.gb" wants GenBank); any
// other name takes the chosen filter's format, or plain text without one.
records::RecordFormat ChooseSaveFormat(std::string_view fileName,
                                       std::optional<records::RecordFormat> chosenFilter);

// The format Save As proposes, with the document's own name: the one Save As chose last,
// else the record format the file holds (FASTA, GenBank, EMBL), else plain text.
records::RecordFormat ProposedSaveFormat(const SequenceDocument& document);

// A file name without its folder and its last extension ("/data/pUC18.v2.gb": "pUC18.v2").
std::string BaseNameOf(std::string_view path);

}  // namespace strandly::document
