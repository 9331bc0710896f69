#include "restriction/enzyme_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace strandly::restriction {
namespace {

const std::string kDataDir = STRANDLY_RESTRICTION_DATA;

std::string WriteTempFile(const std::string& name, const std::string& bytes) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("strandly_enzyme_" + std::to_string(::getpid()) + "_" + name);
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

TEST(ParseEnzymeText, EntryLines) {
  struct Case {
    std::string line, name, site;
    std::int32_t cut;
    std::string pattern;
  } cases[] = {
      {"EcoRI,G!AATTC", "EcoRI", "G!AATTC", 1, "GAATTC"},
      {"Sau3AI,!GATC", "Sau3AI", "!GATC", 0, "GATC"},
      {"XmnI,GAANN!NNTTC", "XmnI", "GAANN!NNTTC", 5, "GAANNNNTTC"},
      {"BsaI,GGTCTCN!", "BsaI", "GGTCTCN!", 7, "GGTCTCN"},
      // Leading blanks, tabs and other control characters go; the name is kept as written.
      {" \t\x01\x1f EcoRI,G!AATTC", "EcoRI", "G!AATTC", 1, "GAATTC"},
      {"Eco RI ,g!aattc", "Eco RI ", "g!aattc", 1, "gaattc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const EnzymeList list = ParseEnzymeText(c.line);
    ASSERT_EQ(list.Entries.size(), 1u);
    EXPECT_TRUE(list.Skipped.empty());
    const EnzymeEntry& e = list.Entries[0];
    EXPECT_EQ(e.Name, c.name);
    EXPECT_EQ(e.Site, c.site);
    EXPECT_EQ(e.Cut, c.cut);
    EXPECT_EQ(e.Pattern, c.pattern);
  }
}

TEST(ParseEnzymeText, LinesThatAreNoEntries) {
  struct Case {
    std::string line;
    bool skipped;  // reported, or silently ignored (empty line, comment)
    SkipReason reason;
  } cases[] = {
      {"//", false, {}},
      {"// EcoRI,G!AATTC", false, {}},
      {"  \t//x", false, {}},
      {"   ", true, SkipReason::Blank},
      {"\t\x01", true, SkipReason::Blank},
      {"X", true, SkipReason::OneCharacter},
      {"   /", true, SkipReason::OneCharacter},
      {",", true, SkipReason::OneCharacter},
      {"EcoRI G!AATTC", true, SkipReason::NoComma},
      {"EcoRI,GAATTC", true, SkipReason::NoCutMark},
      {"EcoRI,", true, SkipReason::NoCutMark},
      {"EcoRI,!", true, SkipReason::EmptySite},
      {",!", true, SkipReason::EmptySite},
      {"EcoRI,G!AA!TTC", true, SkipReason::ManyCutMarks},
      {"EcoRI,!!", true, SkipReason::ManyCutMarks},
      {"EcoRI,G!AA TTC", true, SkipReason::NotIupac},
      {"EcoRI,G!AATTC ", true, SkipReason::NotIupac},
      {"EcoRI,G!AAXTC", true, SkipReason::NotIupac},
      {"EcoRI,G!AA1TC", true, SkipReason::NotIupac},
      {"EcoRI,G!AAUTC", true, SkipReason::NotIupac},
      {"EcoRI, G!AATTC", true, SkipReason::NotIupac},
      {"X,GAATTC!//note", true, SkipReason::NotIupac},
      {"A,B,C!D", true, SkipReason::NotIupac},  // the first comma ends the name
      {std::string("Nul,G!A\0T", 9), true, SkipReason::NotIupac},
      {",G!AATTC", true, SkipReason::EmptyName},
      {"  ,G!AATTC", true, SkipReason::EmptyName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Between two good lines, so the line numbers show too.
    const EnzymeList list = ParseEnzymeText("A,!G\r\n" + c.line + "\r\nB,!C\r\n");
    ASSERT_EQ(list.Entries.size(), 2u);
    EXPECT_EQ(list.Entries[0].Name, "A");
    EXPECT_EQ(list.Entries[1].Name, "B");
    if (c.skipped) {
      ASSERT_EQ(list.Skipped.size(), 1u);
      EXPECT_EQ(list.Skipped[0].Line, 2);
      EXPECT_EQ(list.Skipped[0].Reason, c.reason);
      EXPECT_FALSE(DescribeSkipReason(c.reason).empty());
    } else {
      EXPECT_TRUE(list.Skipped.empty());
    }
  }
}

TEST(ParseEnzymeText, LineEnds) {
  // CR LF, LF and a lone CR each end one line; the text after the last line end is a line
  // of its own when it is not empty.
  const std::string text = "A,!G\r\nx\nB,!C\rx\r\n\r\n\n\rx\nC,!T";
  const EnzymeList list = ParseEnzymeText(text);
  ASSERT_EQ(list.Entries.size(), 3u);
  EXPECT_EQ(list.Entries[0].Site, "!G");
  EXPECT_EQ(list.Entries[1].Site, "!C");
  EXPECT_EQ(list.Entries[2].Site, "!T");
  ASSERT_EQ(list.Skipped.size(), 3u);
  EXPECT_EQ(list.Skipped[0].Line, 2);
  EXPECT_EQ(list.Skipped[1].Line, 4);
  EXPECT_EQ(list.Skipped[2].Line, 8);

  for (const char* end : {"\r\n", "\n", "\r"}) {
    const EnzymeList same = ParseEnzymeText(std::string("// c") + end + "EcoRI,G!AATTC" + end +
                                            end + "BamHI,G!GATCC" + end);
    ASSERT_EQ(same.Entries.size(), 2u);
    EXPECT_EQ(same.Entries[1].Site, "G!GATCC");
    EXPECT_TRUE(same.Skipped.empty());
  }
}

TEST(ParseEnzymeText, CommentsAndEmptyLinesOnly) {
  for (const std::string_view text : {"", "\r\n", "//\r\n// x\r\n\r\n", "\n\n\r\r//"}) {
    const EnzymeList list = ParseEnzymeText(text);
    EXPECT_TRUE(list.Entries.empty());
    EXPECT_TRUE(list.Skipped.empty());
  }
}

TEST(LoadEnzymeFile, DemoFile) {
  const Result<EnzymeList> result = LoadEnzymeFile(kDataDir + "/redata-demo.dat");
  ASSERT_TRUE(result.ok()) << (result ? "" : result.refusal().message);
  EXPECT_TRUE(result->Skipped.empty());
  const char* expected[][2] = {{"EcoRI", "G!AATTC"},  {"BamHI", "G!GATCC"}, {"HindIII", "A!AGCTT"},
                               {"NotI", "GC!GGCCGC"}, {"XhoI", "C!TCGAG"},  {"PstI", "CTGCA!G"},
                               {"SmaI", "CCC!GGG"},   {"KpnI", "GGTAC!C"},  {"SacI", "GAGCT!C"},
                               {"XbaI", "T!CTAGA"}};
  ASSERT_EQ(result->Entries.size(), std::size(expected));
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(result->Entries[k].Name, expected[k][0]);
    EXPECT_EQ(result->Entries[k].Site, expected[k][1]);
  }
}

TEST(LoadEnzymeFile, ShippedFile) {
  const Result<EnzymeList> result = LoadEnzymeFile(STRANDLY_ENZYME_DATA);
  ASSERT_TRUE(result.ok()) << (result ? "" : result.refusal().message);
  EXPECT_TRUE(result->Skipped.empty());
  ASSERT_EQ(result->Entries.size(), 754u);
  std::set<std::string> names;
  for (const EnzymeEntry& e : result->Entries) {
    names.insert(e.Name);
    EXPECT_EQ(e.Pattern.find_first_not_of("ABCDGHKMNRSTVWY"), std::string::npos) << e.Site;
    EXPECT_EQ(e.Site.substr(static_cast<std::size_t>(e.Cut), 1), "!");
  }
  EXPECT_EQ(names.size(), 618u);
  EXPECT_EQ(result->Entries.front().Name, "AanI");
}

TEST(LoadEnzymeFile, LineEndsOfTheFileDoNotMatter) {
  std::string crlf;
  {
    std::ifstream in(kDataDir + "/redata-demo.dat", std::ios::binary);
    crlf.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::string lf, cr;
  for (std::size_t k = 0; k < crlf.size(); ++k) {
    if (crlf[k] == '\r' && k + 1 < crlf.size() && crlf[k + 1] == '\n')
      continue;
    lf += crlf[k];
    cr += crlf[k] == '\n' ? '\r' : crlf[k];
  }
  const EnzymeList reference = ParseEnzymeText(crlf);
  for (const std::string& variant : {lf, cr}) {
    const std::string path = WriteTempFile("variant.dat", variant);
    const Result<EnzymeList> result = LoadEnzymeFile(path);
    std::remove(path.c_str());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result->Entries.size(), reference.Entries.size());
    for (std::size_t k = 0; k < reference.Entries.size(); ++k) {
      EXPECT_EQ(result->Entries[k].Name, reference.Entries[k].Name);
      EXPECT_EQ(result->Entries[k].Site, reference.Entries[k].Site);
    }
  }
}

TEST(LoadEnzymeFile, FilesThatCannotBeRead) {
  const Result<EnzymeList> missing = LoadEnzymeFile(kDataDir + "/no-such-file.dat");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.refusal().message, std::strerror(ENOENT));
  EXPECT_EQ(missing.refusal().field, kEnzymeFileField);

  const Result<EnzymeList> folder = LoadEnzymeFile(kDataDir);
  EXPECT_EQ(folder.refusal().message, std::strerror(EISDIR));

  // The super-user reads anything, so only an ordinary user sees the refusal.
  if (::geteuid() != 0) {
    const std::string path = WriteTempFile("locked.dat", "EcoRI,G!AATTC\r\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const Result<EnzymeList> locked = LoadEnzymeFile(path);
    std::remove(path.c_str());
    EXPECT_EQ(locked.refusal().message, std::strerror(EACCES));
  }
}

TEST(EnzymeDataPath, BesideTheProgram) {
  EXPECT_EQ(EnzymeDataPath("/opt/strandly/bin/"), "/opt/strandly/bin/redata.dat");
  EXPECT_EQ(EnzymeDataPath("/opt/strandly/bin"), "/opt/strandly/bin/redata.dat");
  EXPECT_EQ(EnzymeDataPath("/"), "/redata.dat");
}

}  // namespace
}  // namespace strandly::restriction
