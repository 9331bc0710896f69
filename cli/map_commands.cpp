#include "cli/map_commands.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "cli/restrict_command.h"
#include "core/atomic_file.h"
#include "restriction/digest.h"
#include "restriction/gel.h"
#include "restriction/plasmid_map.h"
#include "restriction/raster.h"

namespace strandly::cli {
namespace {

namespace re = restriction;

std::vector<std::string> splitNames(const std::string& text) {
  std::vector<std::string> names;
  std::string current;
  for (const char c : text + ",") {
    if (c == ',' || c == ' ') {
      if (!current.empty())
        names.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  return names;
}

// Writes the whole file or nothing: a picture that cannot be written leaves the old file
// whole and stops the command before anything is printed.
void writeFile(const std::string& path, const std::string& content) {
  const std::string reason = core::writeWhole(path, content);
  if (!reason.empty())
    throw CliError(kInputError, "cannot write '" + path + "': " + reason);
}

bool endsWithPng(const std::string& path) {
  if (path.size() < 4)
    return false;
  std::string end = path.substr(path.size() - 4);
  for (char& c : end)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == ".png";
}

// `smaller` says what makes the picture smaller in the command that draws it.
void writePng(const std::string& path, const re::Drawing& picture, const std::string& smaller) {
  re::RgbImage image;
  if (!re::RasterizeDrawing(picture, image)) {
    throw CliError(kUsageError, "cannot write '" + path + "': a PNG picture holds at most " +
                                    std::to_string(re::kMaxRasterPixels) + " pixels; use " +
                                    smaller + " or an SVG picture");
  }
  writeFile(path, re::EncodePng(image));
}

std::string shapeName(Topology shape) {
  return shape == Topology::Circular ? "circular" : "linear";
}

}  // namespace

void AddShapeFlags(CLI::App& command, ShapeFlags& flags) {
  auto* circular = command.add_flag("--circular", flags.circular,
                                    "Read the sequence as a circle (sites across the origin)");
  auto* linear = command.add_flag("--linear", flags.linear,
                                  "Read the sequence as a line, whatever its record says");
  circular->excludes(linear);
}

void AddMapOptions(CLI::App& command, MapCommandOptions& options) {
  command.add_option("--svg", options.svg, "Write the map as an SVG picture");
  command.add_option("--png", options.png, "Write the map as a PNG picture");
  command.add_option("--enzyme-file", options.enzymeFile,
                     "Enzyme file (default: redata.dat beside strandly-cli)");
  command.add_option("--enzymes", options.enzymes,
                     "Only these enzymes, names separated by commas (default: all)");
  command.add_option("--cutters", options.cutters,
                     "Draw enzymes that cut at most this many times, 1 or 2 (default 1)");
  command.add_option("--width", options.width,
                     "Picture width in pixels, 300..20000 (default 1000)");
  AddShapeFlags(command, options.shape);
}

void AddDigestOptions(CLI::App& command, DigestCommandOptions& options) {
  command
      .add_option("--enzymes", options.enzymes,
                  "Enzymes of one digest, separated by commas; repeat for more lanes")
      ->required()
      ->allow_extra_args(false);
  command.add_option("--enzyme-file", options.enzymeFile,
                     "Enzyme file (default: redata.dat beside strandly-cli)");
  command.add_option("--gel", options.gel,
                     "Write the simulated gel as a picture: PNG when the name ends in .png, "
                     "otherwise SVG");
  command.add_option("--ladder", options.ladder,
                     "1kb, 100bp, lambda, or sizes such as '10kb,5000,2000,500' (default 1kb)");
  command.add_option("--agarose", options.agarose, "Agarose percentage, 0.3..4 (default 1.0)");
  command.add_option("--fit", options.fit, "Ladder fit: reciprocal (Southern) or loglinear")
      ->check(CLI::IsMember({"reciprocal", "loglinear"}));
  AddShapeFlags(command, options.shape);
}

int RunMap(const InputOptions& in, const MapCommandOptions& options, Output& out) {
  const int width = ParseIntOption("--width", options.width, 300, 20000);
  const int cutters = ParseIntOption("--cutters", options.cutters, 1, 2);
  std::vector<re::EnzymeEntry> entries = LoadEnzymeEntries(options.enzymeFile);
  if (!options.enzymes.empty()) {
    const std::vector<std::string> names = splitNames(options.enzymes);
    std::vector<re::EnzymeEntry> chosen;
    for (const std::string& name : names) {
      bool found = false;
      for (const re::EnzymeEntry& entry : entries) {
        if (strcasecmp(entry.Name.c_str(), name.c_str()) == 0) {
          chosen.push_back(entry);
          found = true;
        }
      }
      if (!found)
        throw CliError(kInputError, "no enzyme named '" + name + "' in the enzyme file");
    }
    entries = std::move(chosen);
  }
  const ShapedInput input = LoadShapedInput(in, options.shape, true);
  const auto length = static_cast<std::int64_t>(input.sequence.size());
  if (length == 0)
    throw CliError(kInputError, "the sequence is empty: there is nothing to map");
  const Result<re::ScanResult> scan = re::ScanAllShaped(input.sequence, entries, input.shape);
  if (!scan)
    throw CliError(kInputError, "the sequence has too many sites to map");
  const std::vector<re::MapEnzyme> enzymes =
      re::EnzymesCuttingAtMost(entries, scan->Positions, cutters);
  std::vector<re::MapFeature> features;
  std::string name = "sequence";
  if (!in.file.empty() && in.file != "-") {
    name = in.file.substr(in.file.rfind('/') + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos && dot > 0)
      name.erase(dot);
  }
  if (input.record) {
    // Features are placed by the record's own coordinates, which hold when its sequence is
    // the whole text; a feature past the end is left out.
    if (!input.record->name.empty())
      name = input.record->name;
    std::vector<std::size_t> unplaced;
    const std::string source = in.file.empty() || in.file == "-" ? "standard input" : in.file;
    const auto leftOut = [&](std::size_t index, const std::string& why) {
      const records::Feature& f = input.record->features[index];
      PrintWarning(source + " line " + std::to_string(f.line) + ": feature " + f.key + " " +
                   f.locationText + " left out of the map: " + why);
    };
    for (re::MapFeature& f : re::MapFeaturesOf(*input.record, &unplaced)) {
      if (f.Start >= 1 && f.End >= 1 && f.Start <= length && f.End <= length)
        features.push_back(std::move(f));
      else
        leftOut(f.Index,
                "it reaches past the end of the " + std::to_string(length) + "-base sequence");
    }
    for (const std::size_t index : unplaced)
      leftOut(index, "it has no place on this sequence");
  }
  re::PlasmidMapOptions mapOptions;
  mapOptions.Width = width;
  mapOptions.Height = width * 0.8;
  const re::PlasmidMap map =
      re::LayoutPlasmidMap(name, length, input.shape, features, enzymes, mapOptions);
  if (!options.svg.empty())
    writeFile(options.svg, re::DrawingSvg(map.Picture));
  if (!options.png.empty())
    writePng(options.png, map.Picture, "a smaller --width");

  std::string text = name + "\t" + std::to_string(length) + " bp\t" + shapeName(input.shape) +
                     "\n\nfeatures: " + std::to_string(features.size()) +
                     "\ntype\tstart\tend\tstrand\tname\n";
  for (const re::MapFeature& f : features) {
    text += f.Type + '\t' + std::to_string(f.Start) + '\t' + std::to_string(f.End) + '\t' +
            (f.Strand > 0   ? "+"
             : f.Strand < 0 ? "-"
                            : ".") +
            '\t' + f.Name + '\n';
  }
  text += "\nenzymes cutting " + std::string(cutters == 1 ? "once" : "once or twice") + ": " +
          std::to_string(enzymes.size()) + "\nname\tcuts after\n";
  for (const re::MapEnzyme& e : enzymes) {
    text += e.Name + '\t';
    for (std::size_t k = 0; k < e.Positions.size(); ++k)
      text += (k ? ", " : "") + std::to_string(e.Positions[k]);
    text += '\n';
  }
  out.write(text);
  return kSuccess;
}

int RunDigest(const InputOptions& in, const DigestCommandOptions& options, Output& out) {
  const double agarose = ParseNumberOption("--agarose", options.agarose, 0.3, 4.0);
  std::optional<re::Ladder> ladder;
  const auto ladders = re::StandardLadders();
  if (options.ladder == "1kb")
    ladder = ladders[0];
  else if (options.ladder == "100bp")
    ladder = ladders[1];
  else if (options.ladder == "lambda")
    ladder = ladders[2];
  else
    ladder = re::ParseLadder(options.ladder);
  if (!ladder) {
    throw CliError(kUsageError, "--ladder '" + options.ladder +
                                    "' is neither 1kb, 100bp, lambda nor two or more sizes");
  }
  const std::vector<re::EnzymeEntry> entries = LoadEnzymeEntries(options.enzymeFile);
  const ShapedInput input = LoadShapedInput(in, options.shape, true);
  const auto length = static_cast<std::int64_t>(input.sequence.size());
  if (length == 0)
    throw CliError(kInputError, "the sequence is empty: there is nothing to digest");

  re::GelSettings settings;
  settings.AgarosePercent = agarose;
  settings.Fit = options.fit == "loglinear" ? re::GelFit::LogLinear : re::GelFit::Reciprocal;
  std::vector<re::GelLane> lanes{re::LadderLane(*ladder, settings)};
  std::string text;
  // The cap holds for all lanes together: each lane's fragments are kept for the gel.
  std::int64_t cutsLeft = re::kMaxDigestCuts;
  for (const std::string& set : options.enzymes) {
    const std::vector<std::string> names = splitNames(set);
    if (names.empty())
      throw CliError(kUsageError, "--enzymes needs at least one enzyme name");
    std::vector<std::string> unknown;
    std::string refusal;
    const auto cuts = re::CutsOfEnzymes(input.sequence, entries, names, input.shape, &unknown,
                                        &refusal, cutsLeft);
    if (!unknown.empty())
      throw CliError(kInputError, "no enzyme named '" + unknown.front() + "' in the enzyme file");
    if (!refusal.empty()) {
      throw CliError(kInputError, cutsLeft < re::kMaxDigestCuts
                                      ? re::TooManyCutsMessage(re::kMaxDigestCuts)
                                      : refusal);
    }
    std::vector<std::string> found;
    for (const auto& c : cuts)
      found.push_back(c.Name);
    const std::string label = re::JoinEnzymeNames(found);
    const re::DigestResult digest = re::Digest(length, input.shape, cuts);
    cutsLeft -= static_cast<std::int64_t>(digest.Cuts.size());
    if (!text.empty())
      text += '\n';
    text += label + " digest, " + std::to_string(length) + " bp " + shapeName(input.shape) + ": " +
            std::to_string(digest.Fragments.size()) +
            (digest.Fragments.size() == 1 ? " fragment\n" : " fragments\n");
    text += re::FragmentTable(digest);
    std::vector<std::int64_t> sizes;
    for (const re::Fragment& f : digest.Fragments)
      sizes.push_back(f.Length);
    lanes.push_back(re::DigestLane(label, sizes, *ladder, settings));
  }
  if (!options.gel.empty()) {
    const double width = 70.0 + 90.0 * static_cast<double>(lanes.size());
    const re::Drawing gel = re::DrawGel(lanes, width, 480, {});
    if (endsWithPng(options.gel))
      writePng(options.gel, gel, "fewer --enzymes lanes");
    else
      writeFile(options.gel, re::DrawingSvg(gel));
  }
  out.write(text);
  return kSuccess;
}

}  // namespace strandly::cli
