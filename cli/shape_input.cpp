#include "cli/shape_input.h"

#include "core/alphabet.h"
#include "document/sequence_document.h"

namespace strandly::cli {

ShapedInput LoadShapedInput(const InputOptions& in, const ShapeFlags& flags, bool wantRecord) {
  ShapedInput result;
  std::string raw = ReadInput(in.file);
  const records::RecordFormat format = records::DetectFormat(raw);
  const bool isRecordFile = format == records::RecordFormat::GenBank ||
                            format == records::RecordFormat::Embl ||
                            format == records::RecordFormat::Fasta;
  bool warned = false;
  if (isRecordFile && !in.asText && (wantRecord || (!flags.circular && !flags.linear))) {
    records::ReadResult read = records::ReadRecords(raw);
    PrintRecordWarnings(in.file, read.warnings);
    warned = true;
    if (!read.records.empty())
      result.record = std::move(read.records.front());
  }
  std::optional<Topology> chosen;
  if (flags.circular)
    chosen = Topology::Circular;
  else if (flags.linear)
    chosen = Topology::Linear;
  result.shape = document::DecideTopology(result.record ? &*result.record : nullptr, chosen);
  ApplyRecordRule(in, raw, in.file, warned);
  if (!in.raw)
    core::ExtractInPlace(raw, in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  result.sequence = std::move(raw);
  return result;
}

}  // namespace strandly::cli
