/*
 * Checks the text format of string tables and how a table takes in a translation. Parse turns
 * lines of a decimal id, one blank or tab, and escaped text into an id-to-text map. On failure it
 * reports the first bad line by number and leaves the caller's map as it was. LoadModule reads
 * such a file into a CStringTable: it skips empty texts and ids inside the given fixed ranges,
 * adds ids the table lacks, and refuses missing, oversized or malformed files without touching the
 * table. BuiltIn returns a program's own table, chosen by exact, case-sensitive name.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/SystemError.h"
#include "resources/StringTable.h"

namespace kv {
namespace {

// A failed parse is recorded as a non-fatal expectation carrying the parser's message. The map is
// still returned, empty in that case, so the caller's own size check fails as well.
std::map<uint32_t, std::string> MustParse(std::string_view text) {
  std::map<uint32_t, std::string> entries;
  std::string error;
  EXPECT_TRUE(CStringTable::Parse(text, &entries, &error)) << error;
  return entries;
}

// One input line, and the decoded text Parse must store under id 1.
struct EscapeCase {
  const char* line;
  std::string expected;
};

TEST(StringTableParse, DecodesEscapes) {
  // Only the first blank or tab after the id is a separator. Any later blanks, trailing blanks and
  // a leading # belong to the text. \x reads exactly two hex digits of either case, so \x62c gives
  // 'b' then 'c'. \x00 yields an embedded NUL, which is why that expectation is built with an
  // explicit length of 10. Bytes above 0x7F pass through unchanged.
  const EscapeCase cases[] = {
      {"1 plain text", "plain text"},
      {"1 a\\r\\nb", "a\r\nb"},
      {"1 tab\\there", "tab\there"},
      {"1 back\\\\slash", "back\\slash"},
      {"1 \\\"quoted\\\"", "\"quoted\""},
      {"1 \\x41\\x62c", "Abc"},
      {"1 \\xfF", "\xff"},
      {"1 nul\\x00inside", std::string("nul\0inside", 10)},
      {"1 ", ""},
      {"1  two leading", " two leading"},
      {"1\ttab separated", "tab separated"},
      {"1 trailing  ", "trailing  "},
      {"1 # not a comment", "# not a comment"},
      {"1 caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    auto entries = MustParse(c.line);
    ASSERT_EQ(entries.size(), 1u) << c.line;
    // operator[] would insert an empty text for a missing id, so the size assertion above must run
    // first.
    EXPECT_EQ(entries[1], c.expected) << c.line;
  }
}

TEST(StringTableParse, SkipsCommentsAndBlankLinesAndCountsThem) {
  // Blank lines may hold spaces or tabs, and # starts a comment only in the first column, so #101
  // is dropped. The last line needs no newline.
  auto entries = MustParse("# header\n\n   \n\t\n100 Pansvc\r\n#101 gone\n65535 last");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[100], "Pansvc");  // the CR of a CR LF line is not part of the text
  EXPECT_EQ(entries[65535], "last");
}

struct BadCase {
  const char* text;
  const char* error;
};

TEST(StringTableParse, RejectsMalformedLinesWithLineNumber) {
  const BadCase cases[] = {
      {"1 ok\nabc text", "line 2: "},
      {"1 ok\n\n# c\n12", "line 4: "},           // id without text separator
      {"12x text", "line 1: "},                   // id runs into letters
      {" 12 text", "line 1: "},                   // leading blank
      {"-1 text", "line 1: "},
      {"4294967296 text", "line 1: "},            // beyond 32 bits
      {"1 bad \\q escape", "line 1: "},
      {"1 ends with \\", "line 1: "},
      {"1 short \\x4", "line 1: "},
      {"1 not hex \\xg1", "line 1: "},
      {"1 raw\x01control", "line 1: "},
      {"1 a\n2 b\n1 again", "line 3: duplicate id 1 (first at line 1)"},
  };
  for (const auto& c : cases) {
    // The map starts with one entry, so the test can see that a failed parse neither clears it nor
    // adds to it.
    std::map<uint32_t, std::string> entries{{9, "kept"}};
    std::string error;
    EXPECT_FALSE(CStringTable::Parse(c.text, &entries, &error)) << c.text;
    // rfind with position 0 can only match at index 0, so this checks that the message starts with
    // the expected line prefix.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    // A failed parse hands back nothing half-done.
    EXPECT_EQ(entries.size(), 1u) << c.text;
  }
}

// 4294967295 is the largest 32-bit value, one below the 4294967296 that is rejected above.
TEST(StringTableParse, AcceptsLargestId) {
  auto entries = MustParse("4294967295 max");
  EXPECT_EQ(entries[4294967295u], "max");
}

class StringTableModule : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv_strings_XXXXXX";
    // mkstemp creates a uniquely named empty file and writes its name back into pattern. The
    // descriptor is closed at once because Write reopens the file by path.
    int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    m_sPath = pattern;
  }
  void TearDown() override { std::remove(m_sPath.c_str()); }
  void Write(const std::string& text) {
    // trunc makes each Write replace the whole file, and binary keeps CR LF bytes unchanged.
    std::ofstream out(m_sPath, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string m_sPath;
};

TEST_F(StringTableModule, TranslatesWhatItHoldsAndKeepsTheRest) {
  CStringTable table({{1, "one"}, {2, "two"}, {5, "five"}, {10, "Class"}, {11, "Name"}});
  // Empty and fixed entries are no translation; ids the table lacks are added.
  Write("2 zwei\n3 drei\\r\\n\n5 \n10 Klasse\n11 Name2\n12 zwoelf\n");
  EXPECT_EQ(table.LoadModule(m_sPath, {{10, 11}}), ERROR_CODE_SUCCESS);
  // 7 = the 5 built-in ids plus the new ids 3 and 12. Id 5's empty text keeps "five", and 10 and
  // 11 lie in the fixed range {10, 11}, so they keep their built-in texts.
  EXPECT_EQ(table.Size(), 7u);
  EXPECT_EQ(table.Get(1), "one");
  EXPECT_EQ(table.Get(2), "zwei");
  EXPECT_EQ(table.Get(3), "drei\r\n");
  EXPECT_EQ(table.Get(5), "five");
  EXPECT_EQ(table.Get(10), "Class");
  EXPECT_EQ(table.Get(11), "Name");
  EXPECT_EQ(table.Get(12), "zwoelf");
}

TEST_F(StringTableModule, BadModuleLeavesTableUnchanged) {
  CStringTable table({{1, "one"}});
  // The first file fails on a repeated id and the second on a line without an id. Both are refused
  // whole, even though their line "2 fine" is valid.
  Write("2 fine\n2 duplicate\n");
  EXPECT_EQ(table.LoadModule(m_sPath), ERROR_CODE_INVALID_DATA);
  EXPECT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.Get(1), "one");

  Write("2 fine\nbroken\n");
  EXPECT_EQ(table.LoadModule(m_sPath), ERROR_CODE_INVALID_DATA);
  EXPECT_EQ(table.Get(1), "one");
}

TEST_F(StringTableModule, MissingFileIsFileNotFound) {
  CStringTable table({{1, "one"}});
  EXPECT_EQ(table.LoadModule(m_sPath + ".absent"), ERROR_CODE_FILE_NOT_FOUND);
  EXPECT_EQ(table.Get(1), "one");
}

TEST_F(StringTableModule, OversizedFileIsRefused) {
  CStringTable table({{1, "one"}});
  std::string big = "1 ";
  // 5 MiB of text plus the two-byte "1 " prefix; the content is valid, so only its size is
  // refused.
  big.append(5u * 1024u * 1024u, 'a');
  Write(big);
  EXPECT_EQ(table.LoadModule(m_sPath), ERROR_CODE_INVALID_DATA);
  EXPECT_EQ(table.Get(1), "one");
}

TEST_F(StringTableModule, EmptyModuleKeepsEveryText) {
  CStringTable table({{1, "one"}});
  Write("# nothing translated yet\n");
  EXPECT_EQ(table.LoadModule(m_sPath), ERROR_CODE_SUCCESS);
  EXPECT_EQ(table.Size(), 1u);
  EXPECT_EQ(table.Get(1), "one");
}

TEST(StringTableBuiltIn, HoldsEachProgramsTexts) {
  CStringTable pansvc = CStringTable::BuiltIn("pansvc");
  EXPECT_EQ(pansvc.Get(100), "Pansvc");
  EXPECT_EQ(pansvc.Get(101), "Pansvc -- Service started");
  EXPECT_EQ(pansvc.Get(111), "Can't open the service control manager database.");

  CStringTable tabrix = CStringTable::BuiltIn("tabrix");
  EXPECT_EQ(tabrix.Get(60029), "%1 was connected.\r\nInstall the driver.");
  EXPECT_FALSE(tabrix.Has(100));  // tables are per program

  // An unknown name, or a known one in different case, yields an empty table rather than an error.
  EXPECT_EQ(CStringTable::BuiltIn("other").Size(), 0u);
  EXPECT_EQ(CStringTable::BuiltIn("PANSVC").Size(), 0u);
}

}  // namespace
}  // namespace kv
