// The generator is what fails the build on a bad .strings edit; run it as the build does.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class GenStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kv_gen_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  // Runs the tool on the given source text; returns its exit status and stderr.
  int Run(const std::string& text, std::string* messages, const std::string& mode = "BuiltInStringsTest") {
    std::ofstream(m_dir / "in.strings", std::ios::binary) << text;
    std::string cmd = std::string("'") + KV_GEN_STRINGS + "' " + mode + " '" +
                      (m_dir / "in.strings").string() + "' '" + (m_dir / "out.cpp").string() +
                      "' 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) messages->append(buf, n);
    int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() {
    std::ifstream in(m_dir / "out.cpp");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::filesystem::path m_dir;
};

TEST_F(GenStrings, FailsOnDuplicateWithLineNumberAndWritesNothing) {
  std::string messages;
  EXPECT_NE(Run("# c\n5 a\n5 b\n", &messages), 0);
  EXPECT_NE(messages.find("line 3: duplicate id 5"), std::string::npos) << messages;
  EXPECT_FALSE(std::filesystem::exists(m_dir / "out.cpp"));
}

TEST_F(GenStrings, FailsOnMalformedLine) {
  std::string messages;
  EXPECT_NE(Run("5 a\n\nnope\n", &messages), 0);
  EXPECT_NE(messages.find("line 3:"), std::string::npos) << messages;
}

TEST_F(GenStrings, EscapesEveryOddByteInTheLiteral) {
  std::string messages;
  ASSERT_EQ(Run("7 a\\\"b\\\\c\\r\\n\\x00?\\x7f\n", &messages), 0) << messages;
  std::string cpp = Output();
  // Octal escapes cannot swallow a following digit or letter the way \x can.
  EXPECT_NE(cpp.find("{7u, \"a\\\"b\\\\c\\015\\012\\000\\077\\177\", 10u}"), std::string::npos)
      << cpp;
  EXPECT_NE(cpp.find("BuiltInStringSet BuiltInStringsTest()"), std::string::npos);
}

// The string table of a Windows language module: UTF-8 passes as it is under the declared
// code page, quotes are doubled, and what a string resource cannot hold fails the build.
TEST_F(GenStrings, ResourceScriptSpellsOrRefusesEachText) {
  struct Case {
    const char* m_input;
    bool m_bOk;
    const char* m_expected;  // in the script, or in the messages on failure
  } cases[] = {
      {"57414 Beenden(&X)\n", true, "  57414, \"Beenden(&X)\"\n"},
      {"1 Größe \\\"x\\\"\n", true, "  1, \"Größe \"\"x\"\"\"\n"},
      {"2 a\\r\\n\\tb\\\\c\n", true, "  2, \"a\\r\\n\\tb\\\\c\"\n"},
      {"65536 too far\n", false, "id 65536: above 65535"},
      {"3 \n", false, "id 3: empty text"},
      {"4 bell\\x07\n", false, "id 4: control character"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(m_dir / "out.cpp");
    std::string messages;
    const int status = Run(c.m_input, &messages, "--rc");
    ASSERT_EQ(status == 0, c.m_bOk) << c.m_input << messages;
    if (c.m_bOk) {
      const std::string rc = Output();
      EXPECT_NE(rc.find("#pragma code_page(65001)"), std::string::npos) << rc;
      EXPECT_NE(rc.find(c.m_expected), std::string::npos) << rc;
    } else {
      EXPECT_NE(messages.find(c.m_expected), std::string::npos) << messages;
      EXPECT_FALSE(std::filesystem::exists(m_dir / "out.cpp")) << c.m_input;
    }
  }
}

}  // namespace
