#include "cli/shape_input.h"

#include "core/alphabet.h"

namespace strandly::cli {

ShapedInput LoadShapedInput(const InputOptions& in, const ShapeFlags& flags, bool wantRecord) {
  ShapedInput result;
  std::string raw = ReadInput(in.file);
  const records::RecordFormat format = records::DetectFormat(raw);
  const bool isRecordFile =
      format == records::RecordFormat::GenBank || format == records::RecordFormat::Embl ||
      format == records::RecordFormat::Fasta;
  if (isRecordFile && (wantRecord || (!flags.circular && !flags.linear))) {
    records::ReadResult read = records::ReadRecords(raw);
    if (!read.records.empty())
      result.record = std::move(read.records.front());
  }
  if (flags.circular)
    result.shape = restriction::Shape::Circular;
  else if (!flags.linear && result.record &&
           result.record->topology == records::Topology::Circular)
    result.shape = restriction::Shape::Circular;
  if (in.raw) {
    result.sequence = std::move(raw);
  } else {
    result.sequence = isRecordFile ? records::SequenceLines(raw) : std::move(raw);
    core::ExtractInPlace(result.sequence,
                         in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  }
  return result;
}

}  // namespace strandly::cli
