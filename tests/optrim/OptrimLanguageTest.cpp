// The sensor tool's language: the table chosen by the start argument and the system
// language, and an English text with the same value holes for every Japanese entry.
#include <gtest/gtest.h>

#include "optrim/device/StartArguments.h"
#include "optrim/ui/OptrimLanguage.h"
#include "optrim/ui/OptrimStrings.h"

namespace kv {
namespace {

TEST(OptrimLanguageTest, ArgumentChoosesTheTableElseTheSystemLanguage) {
  struct Case {
    std::vector<std::string> args;
    uint16_t system;
    bool japanese;
  };
  const Case cases[] = {
      {{"optrim"}, 0x0411, true},                          // Japanese system
      {{"optrim"}, 0x0409, false},                         // English system
      {{"optrim"}, 0x0407, false},                         // any other language: English
      {{"optrim", "-lang=en"}, 0x0411, false},
      {{"optrim", "-lang=ja", "-b", "x.ini"}, 0x0409, true},
      {{"optrim", "-lang=ja", "-lang=en"}, 0x0411, false},  // the later one counts
      {{"optrim", "-lang=fr"}, 0x0411, true},              // unknown: the system decides
      {{"optrim", "-lang=en.ini"}, 0x0411, true},          // a settings file, not a language
  };
  for (const Case& c : cases) {
    const StartArguments a = ParseStartArguments(c.args);
    EXPECT_EQ(OptrimSpeaksJapanese(a.language, c.system), c.japanese) << c.args.back();
    const CStringTable t = OptrimStrings(a.language, c.system);
    EXPECT_EQ(t.Get(optrim_str::BUTTON_EXIT), c.japanese ? "終　了" : "Exit") << c.args.back();
  }
  // The language argument leaves the others as they were.
  const StartArguments a = ParseStartArguments({"optrim", "-p", "-lang=en", "-r2", "a.ini"});
  EXPECT_EQ(a.startSwitch, "-p");
  EXPECT_EQ(a.rotation, 2);
  EXPECT_EQ(a.settingsFileName, "a.ini");
  EXPECT_EQ(a.language, "en");
}

// The printf conversions of a text, in order ("%d", "%.1f", ...); "%%" is none.
std::vector<std::string> Holes(const std::string& text) {
  std::vector<std::string> holes;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '%') continue;
    if (k + 1 < text.size() && text[k + 1] == '%') {
      ++k;
      continue;
    }
    const size_t end = text.find_first_of("diuxXfsc", k + 1);
    holes.push_back(text.substr(k, end == std::string::npos ? std::string::npos : end - k + 1));
    if (end != std::string::npos) k = end;
  }
  return holes;
}

TEST(OptrimLanguageTest, EveryJapaneseEntryHasAnEnglishTextWithTheSameHoles) {
  const CStringTable ja = CStringTable::BuiltIn("optrim");
  const CStringTable en = CStringTable::BuiltIn("optrim_en");
  ASSERT_GT(ja.Size(), 50u);
  EXPECT_EQ(en.Ids(), ja.Ids()) << "the tables hold different ids";
  for (uint32_t id : ja.Ids()) {
    const std::string text = en.Get(id);
    EXPECT_FALSE(text.empty()) << id;
    EXPECT_EQ(Holes(text), Holes(ja.Get(id))) << id;
    // Japanese is written with three-byte UTF-8 sequences starting E3 to E9 (kana, kanji,
    // the ideographic space); the zero-width space (E2 80 8B) is not a language.
    for (unsigned char c : text) EXPECT_FALSE(c >= 0xE3 && c <= 0xE9) << id << " " << text;
  }
}

}  // namespace
}  // namespace kv
