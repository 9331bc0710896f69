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
  if (isRecordFile && !in.asText && (wantRecord || (!flags.circular && !flags.linear))) {
    records::ReadResult read = records::ReadRecords(raw);
    if (!read.records.empty())
      result.record = std::move(read.records.front());
  }
  if (flags.circular)
    result.shape = restriction::Shape::Circular;
  else if (!flags.linear && result.record &&
           result.record->topology == records::Topology::Circular)
    result.shape = restriction::Shape::Circular;
  ApplyRecordRule(in, raw);
  if (!in.raw)
    core::ExtractInPlace(raw, in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  result.sequence = std::move(raw);
  return result;
}

}  // namespace strandly::cli
