// strandly-cli: the analyses of the desktop program for scripts and pipelines.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "cli/commands.h"
#include "cli/edit_command.h"
#include "cli/frames_commands.h"
#include "cli/io.h"
#include "cli/map_commands.h"
#include "cli/option_checks.h"
#include "cli/primer_commands.h"
#include "cli/restrict_command.h"
#include "cli/similarity_command.h"

namespace {

using namespace strandly::cli;

constexpr const char* kVersion = "strandly-cli 2.7 (Strandly ver.2.7)";

void printError(const std::string& message) {
  std::fprintf(stderr, "strandly-cli: %s\n", PrintableLine(message).c_str());
}

// Help and version texts go through stdio; a failed write (a full disk) is an error too.
int printText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    printError(std::string("cannot write the output: ") + std::strerror(errno));
    return kInputError;
  }
  return kSuccess;
}

// The first word that is not an option, when it names no command.
std::string unknownCommand(CLI::App& app, int argc, char** argv) {
  for (int k = 1; k < argc; ++k) {
    const std::string word = argv[k];
    if (word.empty() || word[0] == '-')
      continue;
    std::string names;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
      if (command->get_name() == word)
        return {};
      names += (names.empty() ? "" : ", ") + command->get_name();
    }
    return "unknown command '" + word + "'; the commands are: " + names;
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Strandly: DNA sequence analyses from the command line.\n"
      "Input is read from FILE, or from standard input when FILE is absent or '-'.",
      "strandly-cli"};
  app.set_version_flag("--version", kVersion);
  app.require_subcommand(1);
  app.fallthrough();

  InputOptions in;
  bool crlf = false;
  auto* rawFlag =
      app.add_flag("--raw", in.raw, "Use the input bytes as they are (no base extraction)");
  auto* lowerFlag =
      app.add_flag("--lower", in.lower, "Extract in lower case instead of upper case");
  rawFlag->excludes(lowerFlag);
  app.add_flag("--as-text", in.asText,
               "Extract the whole input, also from a FASTA, GenBank or EMBL file's header and "
               "feature lines");
  app.add_flag("--crlf", crlf, "Write CR LF line ends, exactly as the program's boxes hold them");

  auto addFile = [&in](CLI::App* cmd) {
    cmd->add_option("FILE", in.file, "Sequence file ('-' or absent: standard input)");
  };

  auto* extract = app.add_subcommand("extract", "The extracted bases on one line");
  addFile(extract);
  auto* composition = app.add_subcommand("composition", "The composition summary of the input");
  addFile(composition);
  auto* revcomp = app.add_subcommand("revcomp", "The reverse complement");
  addFile(revcomp);
  auto* reverse = app.add_subcommand("reverse", "The reverse");
  addFile(reverse);
  auto* translate = app.add_subcommand("translate", "The frame-1 translation");
  TranslateFrameOptions translateOptions;
  AddTranslateFrameOptions(*translate, translateOptions);
  addFile(translate);

  std::string numberPerLine = "50";
  bool numberAa = false;
  auto* number = app.add_subcommand("number", "The numbered layout in groups of 10");
  number->add_option("--per-line", numberPerLine,
                     "Letters per line, 10..200 in steps of 10 (default 50)");
  number->add_flag("--aa", numberAa, "Lay out the translation instead of the DNA");
  addFile(number);

  std::string codonsPerLine = "14";
  auto* codons =
      app.add_subcommand("codons", "The codon layout with the translation under the DNA");
  codons->add_option("--per-line", codonsPerLine, "Codons per line, 1..100 (default 14)");
  addFile(codons);

  FindOptions findOptions;
  auto* find = app.add_subcommand("find", "The 1-based start of every match of PATTERN");
  find->add_option("PATTERN", findOptions.pattern,
                   "The pattern, as typed (@PATH reads it from a file)")
      ->required();
  find->add_flag("--ambiguous", findOptions.ambiguous, "Compare by IUPAC ambiguity codes");
  find->add_flag("--case-sensitive", findOptions.caseSensitive, "Tell upper from lower case");
  find->add_option("--before", findOptions.before,
                   "Only the rightmost match that ends at or before POS (1-based)");
  addFile(find);

  TmCommandOptions tmOptions;
  auto* tm = app.add_subcommand("tm", "The melting temperature of each oligo (%.1f)");
  tm->add_option("OLIGO", tmOptions.oligos,
                 "Oligos, 5' end first, as typed (@PATH reads one from a file)")
      ->required();
  tm->add_option("--method", tmOptions.method,
                 "auto, wallace (GC=4, AT=2), gc (GC%) or nn (nearest neighbour)")
      ->check(CLI::IsMember({"auto", "wallace", "gc", "nn"}));
  NnCommandOptions tmNn;
  AddNnOptions(*tm, tmNn);
  tm->add_option("--salt", tmOptions.salt,
                 "Monovalent cation concentration [mol/L] (default 0.05)");
  tm->add_option("--formamide", tmOptions.formamide, "Formamide concentration [mol/L] (default 0)");

  RestrictOptions restrictOptions;
  auto* restrictCommand =
      app.add_subcommand("restrict", "The restriction report of every enzyme entry");
  restrictCommand
      ->add_option("--enzymes", restrictOptions.enzymes,
                   "Enzyme file (default: redata.dat beside strandly-cli, or in ../share/strandly)")
      ->check([](const std::string& path) {
        return path.empty() ? std::string("an empty file name") : std::string();
      });
  restrictCommand->add_option("--map", restrictOptions.map, "Also write the map as an SVG picture");
  restrictCommand->add_option("--width", restrictOptions.width,
                              "Width of the map picture in pixels, 100..100000 (default 800)");
  AddShapeFlags(*restrictCommand, restrictOptions.shape);
  addFile(restrictCommand);

  MapCommandOptions mapOptions;
  auto* mapCommand = app.add_subcommand("map", "The plasmid map: features and unique cutters");
  AddMapOptions(*mapCommand, mapOptions);
  addFile(mapCommand);
  DigestCommandOptions digestOptions;
  auto* digestCommand = app.add_subcommand("digest", "The fragments of a virtual digest");
  AddDigestOptions(*digestCommand, digestOptions);
  addFile(digestCommand);

  PrimersCommandOptions primersOptions;
  auto* primers = app.add_subcommand("primers", "The primer search report");
  AddPrimersOptions(*primers, primersOptions);
  addFile(primers);

  CheckCommandOptions checkOptions;
  auto* check = app.add_subcommand("check", "The primer check report of one primer or a pair");
  AddCheckOptions(*check, checkOptions);

  SimilarityCommandOptions similarityOptions;
  auto* similarityCommand =
      app.add_subcommand("similarity", "The similarity search report of QUERY on both strands");
  AddSimilarityOptions(*similarityCommand, similarityOptions);
  addFile(similarityCommand);

  OrfsCommandOptions orfsOptions;
  auto* orfs = app.add_subcommand("orfs", "The open reading frames of both strands");
  AddOrfsOptions(*orfs, orfsOptions);
  addFile(orfs);

  EditCommandOptions editOptions;
  auto* edit = app.add_subcommand(
      "edit",
      "The record after the changes, applied in the order given (each option may repeat), its "
      "features following them; positions are 1-based on the extracted sequence");
  AddEditOptions(*edit, editOptions);
  addFile(edit);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return printText(app.help());
  } catch (const CLI::CallForAllHelp&) {
    return printText(app.help("", CLI::AppFormatMode::All));
  } catch (const CLI::CallForVersion&) {
    return printText(std::string(kVersion) + "\n");
  } catch (const CLI::ParseError& e) {
    const std::string unknown = unknownCommand(app, argc, argv);
    printError(unknown.empty() ? std::string(e.what()) : unknown);
    return kUsageError;
  }
  if (const std::string empty = FindEmptyOptionValue(app); !empty.empty()) {
    printError(empty + ": the value is empty");
    return kUsageError;
  }

  try {
    Output out(crlf);
    int status = kSuccess;
    if (*extract) {
      status = RunExtract(in, out);
    } else if (*composition) {
      status = RunComposition(in, out);
    } else if (*revcomp) {
      status = RunRevcomp(in, out);
    } else if (*reverse) {
      status = RunReverse(in, out);
    } else if (*translate) {
      status = translateOptions.given() ? RunTranslateFrames(in, translateOptions, out)
                                        : RunTranslate(in, out);
    } else if (*number) {
      status = RunNumber(in, numberPerLine, numberAa, out);
    } else if (*codons) {
      status = RunCodons(in, codonsPerLine, out);
    } else if (*find) {
      status = RunFind(in, findOptions, out);
    } else if (*tm) {
      status = tmOptions.method == "nn" ? RunTmNearestNeighbour(tmOptions, tmNn, out)
                                        : RunTm(tmOptions, out);
    } else if (*restrictCommand) {
      status = RunRestrict(in, restrictOptions, out);
    } else if (*mapCommand) {
      status = RunMap(in, mapOptions, out);
    } else if (*digestCommand) {
      status = RunDigest(in, digestOptions, out);
    } else if (*primers) {
      status = RunPrimers(in, primersOptions, out);
    } else if (*check) {
      status = RunCheck(in, checkOptions, out);
    } else if (*similarityCommand) {
      status = RunSimilarity(in, similarityOptions, out);
    } else if (*orfs) {
      status = RunOrfs(in, orfsOptions, out);
    } else if (*edit) {
      CollectEditSteps(*edit, editOptions);
      status = RunEdit(in, editOptions, out);
    }
    out.finish();
    return status;
  } catch (const CliError& e) {
    printError(e.what());
    return e.code();
  } catch (const std::bad_alloc&) {
    printError("not enough memory for this input");
    return kInputError;
  } catch (const std::exception& e) {
    printError(e.what());
    return kInputError;
  }
}
