/*
 * Parses JSON text by recursive descent. ReadDocument reads one value through ReadValue and then
 * allows only white space after it. ReadValue dispatches on the first character to the object,
 * array, string, literal or number readers. Each reader advances the shared m_pos over m_text and
 * returns false on a fault. Fail keeps only the first message, with its line and column, so
 * returning up the chain does not overwrite it.
 */
#include "tabrix/settings/JsonReader.h"

#include <charconv>
#include <cmath>

namespace kv {

namespace {

// Encodes a code point as one to four UTF-8 bytes, chosen by its range. Example: U+00E9 is below
// 0x800, giving 0xC0|(0xE9>>6)=0xC3 and then 0x80|(0xE9&0x3F)=0xA9.
void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool CJsonReader::Fail(const char* what) {
  // A later Fail still returns false but leaves the first message in place.
  if (!m_sError.empty()) return false;  // the first fault is the one worth telling
  size_t line = 1, column = 1;
  for (size_t i = 0; i < m_pos && i < m_text.size(); ++i) {
    if (m_text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  m_sError = std::string(what) + " at line " + std::to_string(line) + ", column " +
             std::to_string(column);
  return false;
}

void CJsonReader::SkipSpace() {
  while (!AtEnd()) {
    char c = m_text[m_pos];
    // Only the four JSON white-space characters are skipped.
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++m_pos;
  }
}

bool CJsonReader::ReadDocument(CJsonValue* out) {
  SkipSpace();
  // Text made only of white space fails here as an empty document.
  if (AtEnd()) return Fail("empty document");
  if (!ReadValue(out, 0)) return false;
  SkipSpace();
  if (!AtEnd()) return Fail("unexpected text after the end");
  return true;
}

bool CJsonReader::ReadValue(CJsonValue* out, int depth) {
  // Each object or array level adds one to depth. With MAX_DEPTH 2, "[[1]]" reaches ReadValue at
  // depth 2 and fails, while "[[]]" never calls it at that depth and passes.
  if (depth >= CJsonValue::MAX_DEPTH) return Fail("nested too deep");
  SkipSpace();
  if (AtEnd()) return Fail("unexpected end (the file is cut short)");
  char c = Peek();
  switch (c) {
    case '{': return ReadObject(out, depth + 1);
    case '[': return ReadArray(out, depth + 1);
    case '"':
      *out = CJsonValue::String({});
      return ReadString(&out->m_sText);
    // Only the first letter chooses the literal; ReadLiteral checks the whole word, so "tru" fails
    // as an unknown word.
    case 't': *out = CJsonValue::Bool(true); return ReadLiteral("true");
    case 'f': *out = CJsonValue::Bool(false); return ReadLiteral("false");
    case 'n': *out = CJsonValue(); return ReadLiteral("null");
    default:
      if (c == '-' || IsDigit(c)) return ReadNumber(out);
      return Fail("unexpected character");
  }
}

bool CJsonReader::ReadLiteral(std::string_view word) {
  // substr stops at the end of the text, so a cut-short word compares shorter and fails.
  if (m_text.substr(m_pos, word.size()) != word) return Fail("unknown word");
  m_pos += word.size();
  return true;
}

bool CJsonReader::ReadObject(CJsonValue* out, int depth) {
  *out = CJsonValue::Object();
  ++m_pos;  // '{'
  SkipSpace();
  // Peek gives '\0' at the end, so a missing '}' falls into the loop and fails there as a
  // cut-short file.
  if (Peek() == '}') {
    ++m_pos;
    return true;
  }
  for (;;) {
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end (the file is cut short)");
    if (Peek() != '"') return Fail("expected a member name");
    std::string name;
    if (!ReadString(&name)) return false;
    // A name is checked against the members already read, by a linear Find for each member.
    if (out->Find(name)) return Fail("member named twice");
    SkipSpace();
    if (Peek() != ':') return Fail(AtEnd() ? "unexpected end (the file is cut short)" : "expected ':'");
    ++m_pos;
    CJsonValue value;
    // The same depth is passed on; ReadValue itself does the depth check.
    if (!ReadValue(&value, depth)) return false;
    out->m_members.emplace_back(std::move(name), std::move(value));
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end (the file is cut short)");
    char c = m_text[m_pos++];
    if (c == '}') return true;
    // After ',' the loop needs another member name, so a trailing comma before '}' fails as
    // "expected a member name".
    if (c != ',') return Fail("expected ',' or '}'");
  }
}

bool CJsonReader::ReadArray(CJsonValue* out, int depth) {
  *out = CJsonValue::Array();
  ++m_pos;  // '['
  SkipSpace();
  if (Peek() == ']') {
    ++m_pos;
    return true;
  }
  for (;;) {
    CJsonValue value;
    // A trailing comma in an array makes ReadValue meet ']' and fail as an unexpected character.
    if (!ReadValue(&value, depth)) return false;
    out->m_items.push_back(std::move(value));
    SkipSpace();
    if (AtEnd()) return Fail("unexpected end (the file is cut short)");
    char c = m_text[m_pos++];
    if (c == ']') return true;
    if (c != ',') return Fail("expected ',' or ']'");
  }
}

bool CJsonReader::ReadHex4(uint32_t* out) {
  // m_pos never exceeds the size here, so the subtraction cannot wrap.
  if (m_text.size() - m_pos < 4) return Fail("short \\u escape");
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) {
    char c = m_text[m_pos++];
    // Each hex digit shifts in four bits. Example: "00e9" gives 0xE9.
    v <<= 4;
    if (IsDigit(c)) v |= static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
    else return Fail("bad \\u escape");
  }
  *out = v;
  return true;
}

bool CJsonReader::ReadEscape(std::string* out) {
  if (AtEnd()) return Fail("unexpected end (the file is cut short)");
  char c = m_text[m_pos++];
  switch (c) {
    case '"': out->push_back('"'); return true;
    case '\\': out->push_back('\\'); return true;
    case '/': out->push_back('/'); return true;
    case 'b': out->push_back('\b'); return true;
    case 'f': out->push_back('\f'); return true;
    case 'n': out->push_back('\n'); return true;
    case 'r': out->push_back('\r'); return true;
    case 't': out->push_back('\t'); return true;
    case 'u': break;
    default: return Fail("unknown escape");
  }
  uint32_t cp = 0;
  if (!ReadHex4(&cp)) return false;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return Fail("lone low surrogate");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    uint32_t low = 0;
    if (m_text.substr(m_pos, 2) != "\\u") return Fail("lone high surrogate");
    m_pos += 2;
    if (!ReadHex4(&low)) return false;
    if (low < 0xDC00 || low > 0xDFFF) return Fail("lone high surrogate");
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  AppendUtf8(out, cp);
  return true;
}

bool CJsonReader::ReadString(std::string* out) {
  ++m_pos;  // '"'
  for (;;) {
    if (AtEnd()) return Fail("unexpected end (the file is cut short)");
    // Read as unsigned, so bytes of 0x80 and above (multi-byte UTF-8) are not taken as control
    // characters and are copied unchecked.
    unsigned char c = static_cast<unsigned char>(m_text[m_pos++]);
    if (c == '"') return true;
    // A raw tab or newline inside a string must be escaped to be accepted.
    if (c < 0x20) return Fail("control character in a string");
    if (c == '\\') {
      if (!ReadEscape(out)) return false;
    } else {
      out->push_back(static_cast<char>(c));
    }
  }
}

bool CJsonReader::ReadNumber(CJsonValue* out) {
  // The grammar is checked first over the span from start to m_pos, then that span is converted.
  const size_t start = m_pos;
  bool integer = true;
  if (Peek() == '-') ++m_pos;
  if (!IsDigit(Peek())) return Fail("bad number");
  // A leading 0 may not be followed by a digit: "012" fails and "0.5" passes.
  if (Peek() == '0') {
    ++m_pos;
    if (IsDigit(Peek())) return Fail("leading zero in a number");
  } else {
    while (IsDigit(Peek())) ++m_pos;
  }
  if (Peek() == '.') {
    integer = false;
    ++m_pos;
    if (!IsDigit(Peek())) return Fail("bad number");
    while (IsDigit(Peek())) ++m_pos;
  }
  if (Peek() == 'e' || Peek() == 'E') {
    integer = false;
    ++m_pos;
    if (Peek() == '+' || Peek() == '-') ++m_pos;
    if (!IsDigit(Peek())) return Fail("bad number");
    while (IsDigit(Peek())) ++m_pos;
  }
  const char* first = m_text.data() + start;
  const char* last = m_text.data() + m_pos;
  // Plain integers are tried as int64 first. One that overflows, such as 9223372036854775808,
  // fails from_chars and falls through to double.
  if (integer) {
    int64_t value = 0;
    auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc() && result.ptr == last) {
      *out = CJsonValue::Integer(value);
      return true;
    }
  }
  double value = 0;
  auto result = std::from_chars(first, last, value);
  // A double that overflows, such as 1e400, fails as out of range.
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
    return Fail("number out of range");
  *out = CJsonValue::Number(value);
  return true;
}

}  // namespace kv
