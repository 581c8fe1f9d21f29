#pragma once
// Which of the sensor tool's string tables speaks to the user: its own Japanese texts on a
// Japanese system, the English table elsewhere; a start argument ("-lang=ja", "-lang=en")
// chooses either regardless of the system.
#include <cstdint>
#include <string>

#include "resources/StringTable.h"

namespace kv {

// language: "ja", "en" or "" (the system decides); systemLangId: the session's LANGID.
bool OptrimSpeaksJapanese(const std::string& language, uint16_t systemLangId);
CStringTable OptrimStrings(const std::string& language, uint16_t systemLangId);

}  // namespace kv
