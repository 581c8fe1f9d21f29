#pragma once
// The strict reader behind CJsonValue::Parse: recursive descent over the bytes, depth
// bounded, every fault reported with its line and column.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tabrix/settings/JsonValue.h"

namespace kv {

class CJsonReader {
 public:
  explicit CJsonReader(std::string_view text) : m_text(text) {}
  // One value and nothing after it but white space.
  bool ReadDocument(CJsonValue* out);
  const std::string& Error() const { return m_sError; }

 private:
  bool ReadValue(CJsonValue* out, int depth);
  bool ReadObject(CJsonValue* out, int depth);
  bool ReadArray(CJsonValue* out, int depth);
  bool ReadString(std::string* out);
  bool ReadEscape(std::string* out);
  bool ReadHex4(uint32_t* out);
  bool ReadNumber(CJsonValue* out);
  bool ReadLiteral(std::string_view word);
  void SkipSpace();
  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
  bool Fail(const char* what);

  std::string_view m_text;
  size_t m_pos = 0;
  std::string m_sError;
};

}  // namespace kv
