#include "optrim/ui/OptrimLanguage.h"

namespace kv {

namespace {

constexpr uint16_t LANG_JAPANESE = 0x11;  // primary language of a LANGID (its low 10 bits)

}  // namespace

bool OptrimSpeaksJapanese(const std::string& language, uint16_t systemLangId) {
  if (language == "ja") return true;
  if (language == "en") return false;
  return (systemLangId & 0x3FF) == LANG_JAPANESE;
}

CStringTable OptrimStrings(const std::string& language, uint16_t systemLangId) {
  return CStringTable::BuiltIn(OptrimSpeaksJapanese(language, systemLangId) ? "optrim" : "optrim_en");
}

}  // namespace kv
