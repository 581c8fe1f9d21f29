/*
 * Builds, compares, writes and parses JSON values. The factories set m_kind and the matching
 * field. Arrays keep their items in order, and objects keep name and value pairs in insertion
 * order, which Write preserves. Write indents two spaces a level and ends with a newline. Parse
 * hands the text to CJsonReader.
 */
#include "tabrix/settings/JsonValue.h"

#include <charconv>
#include <cmath>

#include "tabrix/settings/JsonReader.h"

namespace kv {

namespace {

void WriteString(std::string* out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out->push_back('"');
  for (unsigned char c : text) {
    switch (c) {
      case '"': out->append("\\\""); break;
      case '\\': out->append("\\\\"); break;
      case '\n': out->append("\\n"); break;
      case '\r': out->append("\\r"); break;
      case '\t': out->append("\\t"); break;
      default:
        if (c < 0x20) {
          out->append("\\u00");
          out->push_back(kHex[c >> 4]);
          out->push_back(kHex[c & 15]);
        } else {
          out->push_back(static_cast<char>(c));
        }
    }
  }
  out->push_back('"');
}

void Indent(std::string* out, int indent) { out->append(static_cast<size_t>(indent) * 2, ' '); }

}  // namespace

CJsonValue CJsonValue::Bool(bool value) {
  CJsonValue v;
  v.m_kind = Kind::BOOL;
  v.m_bBool = value;
  return v;
}

CJsonValue CJsonValue::Integer(int64_t value) {
  CJsonValue v;
  v.m_kind = Kind::NUMBER;
  v.m_bInteger = true;
  v.m_iInteger = value;
  // The double copy lets readers of m_dNumber see an integer too, though an int64 beyond 2^53 may
  // lose precision there.
  v.m_dNumber = static_cast<double>(value);
  return v;
}

CJsonValue CJsonValue::Number(double value) {
  CJsonValue v;
  v.m_kind = Kind::NUMBER;
  // JSON has no NaN or infinity: such a value is written as null.
  if (!std::isfinite(value)) v.m_kind = Kind::NUL;
  v.m_dNumber = value;
  return v;
}

CJsonValue CJsonValue::String(std::string value) {
  CJsonValue v;
  v.m_kind = Kind::STRING;
  v.m_sText = std::move(value);
  return v;
}

CJsonValue CJsonValue::Array() {
  CJsonValue v;
  v.m_kind = Kind::ARRAY;
  return v;
}

CJsonValue CJsonValue::Object() {
  CJsonValue v;
  v.m_kind = Kind::OBJECT;
  return v;
}

void CJsonValue::Append(CJsonValue value) { m_items.push_back(std::move(value)); }

// Replaces an existing member in place, keeping its position; otherwise the member is appended at
// the end.
void CJsonValue::Set(const std::string& name, CJsonValue value) {
  for (auto& member : m_members) {
    if (member.first == name) {
      member.second = std::move(value);
      return;
    }
  }
  m_members.emplace_back(name, std::move(value));
}

// Linear search that returns the first member with that name, or nullptr if none matches.
const CJsonValue* CJsonValue::Find(std::string_view name) const {
  for (const auto& member : m_members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool CJsonValue::operator==(const CJsonValue& other) const {
  if (m_kind != other.m_kind) return false;
  switch (m_kind) {
    case Kind::NUL: return true;
    case Kind::BOOL: return m_bBool == other.m_bBool;
    case Kind::NUMBER:
      // Two integers compare exactly; any other pair compares as doubles, so Integer(2) equals
      // Number(2.0).
      if (m_bInteger && other.m_bInteger) return m_iInteger == other.m_iInteger;
      return m_dNumber == other.m_dNumber;
    case Kind::STRING: return m_sText == other.m_sText;
    case Kind::ARRAY: return m_items == other.m_items;
    // Members are compared in order, so the same members in a different order are unequal.
    case Kind::OBJECT: return m_members == other.m_members;
  }
  return false;
}

std::string CJsonValue::Write() const {
  std::string out;
  WriteTo(&out, 0);
  // Only the top level gets the trailing newline.
  out.push_back('\n');
  return out;
}

void CJsonValue::WriteTo(std::string* out, int indent) const {
  switch (m_kind) {
    case Kind::NUL: out->append("null"); return;
    case Kind::BOOL: out->append(m_bBool ? "true" : "false"); return;
    case Kind::NUMBER: {
      char buffer[32];
      // The shortest text that reads back as the same double.
      auto result = m_bInteger ? std::to_chars(buffer, buffer + sizeof buffer, m_iInteger)
                               : std::to_chars(buffer, buffer + sizeof buffer, m_dNumber);
      out->append(buffer, result.ptr);
      return;
    }
    case Kind::STRING: WriteString(out, m_sText); return;
    case Kind::ARRAY:
      // Empty containers are written compactly as [] and {}.
      if (m_items.empty()) { out->append("[]"); return; }
      out->append("[\n");
      for (size_t i = 0; i < m_items.size(); ++i) {
        // Each element goes on its own line one level deeper, and the closing bracket sits at the
        // parent's indent. Example: [1,2] at indent 0 gives "[\n  1,\n  2\n]".
        Indent(out, indent + 1);
        m_items[i].WriteTo(out, indent + 1);
        out->append(i + 1 < m_items.size() ? ",\n" : "\n");
      }
      Indent(out, indent);
      out->push_back(']');
      return;
    case Kind::OBJECT:
      if (m_members.empty()) { out->append("{}"); return; }
      out->append("{\n");
      for (size_t i = 0; i < m_members.size(); ++i) {
        Indent(out, indent + 1);
        WriteString(out, m_members[i].first);
        out->append(": ");
        m_members[i].second.WriteTo(out, indent + 1);
        out->append(i + 1 < m_members.size() ? ",\n" : "\n");
      }
      Indent(out, indent);
      out->push_back('}');
      return;
  }
}

bool CJsonValue::Parse(std::string_view text, CJsonValue* out, std::string* error) {
  CJsonReader reader(text);
  CJsonValue value;
  // On failure *out is left untouched and, if error is not null, it receives the reader's message
  // with its line and column.
  if (!reader.ReadDocument(&value)) {
    if (error) *error = reader.Error();
    return false;
  }
  *out = std::move(value);
  return true;
}

}  // namespace kv
