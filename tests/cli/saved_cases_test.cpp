// The expected outputs of the primer search and similarity cases under tests/cli/cases were
// saved from strandly-cli, which runs the fast engines. Here the same inputs go through the
// plain reference engines (FindPrimers, LiteralSimilaritySearch) and their reports must equal
// the saved files, so a saved output cannot hide a fault of the fast engines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/alphabet.h"
#include "primer/primer_search.h"
#include "similarity/engine.h"
#include "similarity/report.h"
#include "tests/support/reference_primer_search.h"
#include "tests/support/reference_similarity.h"

namespace strandly {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The report as strandly-cli prints it without --crlf: LF line ends and a final line end.
std::string AsPrinted(std::string report) {
  std::string out;
  out.reserve(report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\r' && i + 1 < report.size() && report[i + 1] == '\n')
      continue;
    out += report[i];
  }
  if (!out.empty() && out.back() != '\n')
    out += '\n';
  return out;
}

std::string Expected(const char* caseName) {
  return AsPrinted(ReadFile(std::string(STRANDLY_CLI_CASES) + "/" + caseName + "/expected"));
}

std::string Extracted(std::string text, core::LetterCase letterCase = core::LetterCase::Upper) {
  core::ExtractInPlace(text, letterCase);
  return text;
}

std::string Puc18() {
  return Extracted(ReadFile(std::string(STRANDLY_CLI_DATA) + "/puc18.seq"));
}

// ---------------------------------------------------------------- primer search

struct PrimerCase {
  const char* name;
  std::string text;
  primer::PrimerSearchSettings settings;
};

std::vector<PrimerCase> PrimerCases() {
  using primer::PrimerDirection;
  using primer::StartBase;
  primer::PrimerSearchSettings worked;  // --length 20 --tolerance 0 --end-any --polyx-any
  worked.LengthTolerance = 0;           // --comp-any --tm 50 --tm-tolerance 100
  worked.EndRule = false;
  worked.PolyXRule = false;
  worked.CompRule = false;
  worked.Tm = 50;
  worked.TmTolerance = 100;
  primer::PrimerSearchSettings antisense = worked;
  antisense.Direction = PrimerDirection::AntiSense;

  primer::PrimerSearchSettings every;
  every.Direction = PrimerDirection::AntiSense;
  every.Length = 24;
  every.LengthTolerance = 3;
  every.Start = StartBase::NotT;
  every.EndCount = 1;
  every.Tm = 60;
  every.TmTolerance = 4;
  every.Method = primer::TmMethod::tmGC;
  every.Options = {"0.1", "0.5"};
  every.GcRule = true;
  every.GcLow = 40;
  every.GcHigh = 60;
  every.LastFiveRule = true;
  every.LastFiveLimit = 3;
  every.PolyXLimit = 3;
  every.CompLimit = 4;

  primer::PrimerSearchSettings shortLength;  // the end count follows the length down to 1
  shortLength.Length = 1;
  shortLength.LengthTolerance = 0;
  shortLength.EndCount = 1;
  shortLength.Tm = 50;
  shortLength.TmTolerance = 100;
  shortLength.PolyXRule = false;
  shortLength.CompRule = false;

  return {
      {"primers_not_found", "", {}},
      {"primers_puc18_default", Puc18(), {}},
      {"primers_puc18_every_rule", Puc18(), every},
      {"primers_short_length_lowers_end_count", "ACGT", shortLength},
      {"primers_worked_example", "ACGTACGTACGTACGTACGTAC", worked},
      {"primers_worked_example_antisense_crlf", "ACGTACGTACGTACGTACGTAC", antisense},
  };
}

TEST(SavedCliCases, PrimerSearchEqualsTheReferenceSearch) {
  for (const PrimerCase& c : PrimerCases()) {
    const auto found = reference::FindPrimers(c.text, c.settings);
    ASSERT_TRUE(found.ok()) << c.name;
    EXPECT_EQ(AsPrinted(reference::FormatPrimerReport(*found, c.settings)), Expected(c.name))
        << c.name;
  }
}

// ---------------------------------------------------------------- similarity search

struct SimilarityCase {
  const char* name;
  std::string query;  // as extracted
  std::string subject;
  similarity::SimilarityParams params;
  int perLine = 50;
  int finalWordSize = 0;  // 0: the asked one
};

std::vector<SimilarityCase> SimilarityCases() {
  similarity::SimilarityParams wide;  // --dropoff 20
  wide.DropOffForExtension = 20;
  similarity::SimilarityParams word100;
  word100.WordSize = 100;
  similarity::SimilarityParams word20;
  word20.WordSize = 20;
  similarity::SimilarityParams word0;
  word0.WordSize = 0;
  const std::string puc18 = Puc18();
  return {
      {"similarity_fallback_word_size", "ACGTTGCA", "GGACGTTGCAGG", word100, 50, 8},
      {"similarity_gap_in_subject_crlf", "GATTCCAGTACACTTACT", "GATTCCAGTACGCTTCTTGG", wide},
      {"similarity_lower_case", "gattccagtacacttact", "gattccagtacgcttcttgg", wide},
      {"similarity_not_found", "AAAA", "CCCC", {}, 50, 1},
      {"similarity_palindrome_both_strands", "GAATTC", "TTTTGAATTCTTTTCCCCAAAAGGGG", {}, 20, 6},
      {"similarity_query_from_file", puc18, puc18, word20},
      {"similarity_word_zero", "ACGTACGT", "ACGTACGTACGT", word0, 10},
  };
}

TEST(SavedCliCases, SimilaritySearchEqualsTheLiteralSearch) {
  for (const SimilarityCase& c : SimilarityCases()) {
    const reference::SimilaritySearchOutput out =
        reference::LiteralSimilaritySearch(c.query, c.subject, c.params);
    EXPECT_EQ(out.WordSize, c.finalWordSize != 0 ? c.finalWordSize : c.params.WordSize) << c.name;
    EXPECT_EQ(
        AsPrinted(reference::SimilarityReport(out.Alignments, out.Query, c.subject, c.perLine)),
        Expected(c.name))
        << c.name;
  }
}

}  // namespace
}  // namespace strandly
