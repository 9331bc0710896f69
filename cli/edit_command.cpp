#include "cli/edit_command.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "cli/map_commands.h"
#include "core/alphabet.h"
#include "document/save_policy.h"
#include "document/sequence_document.h"
#include "records/feature_edit.h"
#include "records/record.h"

namespace strandly::cli {
namespace {

[[noreturn]] void refuse(const EditStep& step, const std::string& why) {
  throw CliError(kUsageError, step.option + " " + step.value + ": " + why);
}

std::string bases(std::int64_t length) {
  return std::to_string(length) + (length == 1 ? " base" : " bases");
}

std::int64_t position(const EditStep& step, std::string_view text) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    refuse(step, "'" + std::string(text) + "' is not a position (a whole number from 1)");
  return value;
}

// A 1-based position from 1 to `last`.
std::int64_t positionWithin(const EditStep& step, std::string_view text, std::int64_t length,
                            std::int64_t last, const char* note = "") {
  const std::int64_t p = position(step, text);
  if (length == 0 && last == 0)
    refuse(step, "the sequence is empty");
  if (p < 1 || p > last) {
    refuse(step, "position " + std::to_string(p) + " is outside 1.." + std::to_string(last) +
                     " (the sequence has " + bases(length) + note + ")");
  }
  return p;
}

struct Range {
  std::int64_t first = 0;  // 1-based, inclusive
  std::int64_t last = 0;
  std::int64_t count() const { return last - first + 1; }
};

Range range(const EditStep& step, std::string_view text, std::int64_t length) {
  const std::size_t dots = text.find("..");
  if (dots == std::string_view::npos)
    refuse(step, "expected a range A..B");
  const Range r{position(step, text.substr(0, dots)), position(step, text.substr(dots + 2))};
  if (r.first > r.last)
    refuse(step, "the range runs backwards (A..B needs A <= B)");
  if (r.first < 1 || r.last > length) {
    refuse(step, "the range is outside 1.." + std::to_string(length) + " (the sequence has " +
                     bases(length) + ")");
  }
  return r;
}

// The letters to put in, in the case of the sequence.
std::string letters(const EditStep& step, std::string_view text, bool lower) {
  if (text.empty())
    refuse(step, "no letters given");
  std::string out(text);
  for (char& c : out) {
    if (!core::IsSequenceLetter(static_cast<unsigned char>(c)))
      refuse(step, "'" + PrintableLine(std::string(1, c)) + "' is not an IUPAC nucleotide letter");
    c = lower ? core::kLower[static_cast<unsigned char>(c)]
              : core::kUpper[static_cast<unsigned char>(c)];
  }
  return out;
}

std::string_view beforeColon(const EditStep& step, const char* form) {
  const std::size_t colon = step.value.find(':');
  if (colon == std::string::npos)
    refuse(step, std::string("expected ") + form);
  return std::string_view(step.value).substr(0, colon);
}

std::string_view afterColon(const EditStep& step) {
  return std::string_view(step.value).substr(step.value.find(':') + 1);
}

// The change one step makes, applied to the letters.
records::SequenceChange applyStep(const EditStep& step, std::string& sequence, Topology topology,
                                  bool lower) {
  const auto length = static_cast<std::int64_t>(sequence.size());
  if (step.option == "--insert") {
    const std::int64_t at = positionWithin(step, beforeColon(step, "POS:SEQ"), length, length + 1,
                                           "; POS length+1 appends");
    const std::string added = letters(step, afterColon(step), lower);
    sequence.insert(static_cast<std::size_t>(at - 1), added);
    return records::SequenceChange::replace(at - 1, 0, static_cast<std::int64_t>(added.size()));
  }
  if (step.option == "--replace") {
    const Range r = range(step, beforeColon(step, "A..B:SEQ"), length);
    const std::string added = letters(step, afterColon(step), lower);
    sequence.replace(static_cast<std::size_t>(r.first - 1), static_cast<std::size_t>(r.count()),
                     added);
    return records::SequenceChange::replace(r.first - 1, r.count(),
                                            static_cast<std::int64_t>(added.size()));
  }
  if (step.option == "--delete") {
    const Range r = range(step, step.value, length);
    sequence.erase(static_cast<std::size_t>(r.first - 1), static_cast<std::size_t>(r.count()));
    return records::SequenceChange::replace(r.first - 1, r.count(), 0);
  }
  if (step.option == "--revcomp") {
    const Range r = range(step, step.value, length);
    const auto from = static_cast<std::size_t>(r.first - 1);
    const auto count = static_cast<std::size_t>(r.count());
    sequence.replace(from, count, core::ReverseComplement(sequence.substr(from, count)));
    return records::SequenceChange::reverseComplement(r.first - 1, r.count());
  }
  // --origin
  if (topology != Topology::Circular) {
    refuse(step,
           "a new origin needs a circular sequence (--circular, or a record whose LOCUS or "
           "ID line says circular)");
  }
  const std::int64_t at = positionWithin(step, step.value, length, length);
  std::rotate(sequence.begin(), sequence.begin() + (at - 1), sequence.end());
  return records::SequenceChange::setOrigin(at - 1);
}

}  // namespace

void AddEditOptions(CLI::App& command, EditCommandOptions& options) {
  command
      .add_option("--insert", options.insert,
                  "Insert SEQ before base POS (POS:SEQ; length+1 appends)")
      ->allow_extra_args(false);
  command.add_option("--delete", options.erase, "Delete bases A..B")->allow_extra_args(false);
  command.add_option("--replace", options.replace, "Replace bases A..B by SEQ (A..B:SEQ)")
      ->allow_extra_args(false);
  command.add_option("--revcomp", options.revcomp, "Reverse-complement bases A..B in place")
      ->allow_extra_args(false);
  command.add_option("--origin", options.origin, "Make base POS base 1 (a circular sequence only)")
      ->allow_extra_args(false);
  command.add_option("--format", options.format, "genbank (default), embl or fasta")
      ->check(CLI::IsMember({"genbank", "embl", "fasta"}));
  AddShapeFlags(command, options.shape);
}

void CollectEditSteps(const CLI::App& command, EditCommandOptions& options) {
  struct Source {
    const char* name;
    const std::vector<std::string>* values;
    std::size_t next = 0;
  } sources[] = {{"--insert", &options.insert},
                 {"--delete", &options.erase},
                 {"--replace", &options.replace},
                 {"--revcomp", &options.revcomp},
                 {"--origin", &options.origin}};
  options.steps.clear();
  for (const CLI::Option* option : command.parse_order()) {
    for (Source& source : sources) {
      if (option->get_name() == source.name && source.next < source.values->size())
        options.steps.push_back({source.name, (*source.values)[source.next++]});
    }
  }
}

int RunEdit(const InputOptions& in, const EditCommandOptions& options, Output& out) {
  if (in.raw || in.asText) {
    throw CliError(kUsageError,
                   "edit works on a record's sequence letters: --raw and --as-text do not apply");
  }
  std::vector<records::Record> records;
  {
    std::string text = ReadInput(in.file);
    if (records::DetectFormat(text) != records::RecordFormat::PlainText) {
      records::ReadResult read = records::ReadRecords(text);
      PrintRecordWarnings(in.file, read.warnings);
      if (read.records.size() > 1) {
        throw CliError(kUsageError, DescribeSource(in.file) + " holds " +
                                        std::to_string(read.records.size()) +
                                        " records; edit takes a file of one record");
      }
      records = std::move(read.records);
    }
    if (records.empty()) {
      // Plain text: a record of its letters, named after the file.
      records::Record fresh;
      fresh.name = in.file.empty() || in.file == "-" ? std::string("sequence")
                                                     : document::BaseNameOf(in.file);
      std::replace_if(
          fresh.name.begin(), fresh.name.end(), [](char c) { return c == ' ' || c == '\t'; }, '_');
      fresh.moleculeType = "DNA";
      fresh.sequence = std::move(text);
      records.push_back(std::move(fresh));
    }
  }
  records::Record& record = records.front();
  std::optional<Topology> chosen;
  if (options.shape.circular)
    chosen = Topology::Circular;
  else if (options.shape.linear)
    chosen = Topology::Linear;
  const Topology topology = document::DecideTopology(
      record.format == records::RecordFormat::PlainText ? nullptr : &record, chosen);

  std::vector<records::PlacedFeature> placed = records::PlaceFeatures(records);
  std::string sequence = record.sequence;
  core::ExtractInPlace(sequence, in.lower ? core::LetterCase::Lower : core::LetterCase::Upper);
  // Each change sees the letters as the changes before it left them.
  for (const EditStep& step : options.steps) {
    const auto before = static_cast<std::int64_t>(sequence.size());
    const records::SequenceChange change = applyStep(step, sequence, topology, in.lower);
    records::ApplyChange(placed, change, before, topology);
  }

  std::vector<records::Feature> features = records::FeaturesToWrite(records, placed);
  record.features = std::move(features);
  record.topology = topology;
  if (options.format == "fasta") {
    out.write(records::WriteFasta(record.name, record.description, sequence));
  } else if (options.format == "embl") {
    out.write(records::WriteEmbl(record, sequence));
  } else {
    out.write(records::WriteGenBank(record, sequence));
  }
  return kSuccess;
}

}  // namespace strandly::cli
