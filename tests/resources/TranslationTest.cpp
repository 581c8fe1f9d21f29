// A shipped translation must say everything the program says, with the same blanks for the
// values filled in at run time: a lost %1 shows a sentence without its subject, and an extra
// one reads past the arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/StringTable.h"

namespace {

std::map<uint32_t, std::string> Load(const std::string& name) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/resources/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<uint32_t, std::string> entries;
  std::string error;
  EXPECT_TRUE(kv::CStringTable::Parse(text, &entries, &error)) << name << ": " << error;
  return entries;
}

// The %1..%9, %s and %d of a text, in order.
std::vector<std::string> Blanks(const std::string& text) {
  std::vector<std::string> blanks;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    const char c = text[i + 1];
    if (text[i] == '%' && ((c >= '1' && c <= '9') || c == 's' || c == 'd')) blanks.push_back(text.substr(i, 2));
  }
  return blanks;
}

// Names other programs look for, the title, the version and symbols: the same everywhere.
const std::set<uint32_t> kKept = {57344, 57677, 57687, 57688, 57689, 57724, 57730, 60019,
                                  60136, 60137, 60138, 60139, 60140, 60141, 60142, 60143,
                                  60144, 61149, 61150, 61151, 61205, 61210, 61211, 61410};

TEST(Translation, GermanSaysEverythingWithTheSameBlanks) {
  const auto builtIn = Load("tabrix.strings");
  const auto german = Load("tabrix_de.strings");
  ASSERT_FALSE(builtIn.empty());
  for (const auto& [id, text] : builtIn) {
    const auto it = german.find(id);
    if (kKept.count(id)) {
      EXPECT_EQ(it, german.end()) << id << " must stay as built in";
      continue;
    }
    ASSERT_NE(it, german.end()) << id << " is not translated: " << text;
    EXPECT_FALSE(it->second.empty()) << id;
    EXPECT_EQ(Blanks(it->second), Blanks(text)) << id << ": " << it->second;
  }
  for (const auto& entry : german) EXPECT_TRUE(builtIn.count(entry.first)) << entry.first << " is unknown";
}

}  // namespace
