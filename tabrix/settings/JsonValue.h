#pragma once
// A small, strict JSON value for the settings files administrators move between machines:
// what it reads is RFC 8259 and nothing more (no comments, trailing commas, NaN, duplicate
// keys or bare control characters), nested at most MAX_DEPTH deep. Objects keep their
// members in the order written, so an exported file reads the same way every time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kv {

class CJsonValue {
 public:
  enum class Kind { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT };
  static constexpr int MAX_DEPTH = 32;

  CJsonValue() = default;
  static CJsonValue Bool(bool value);
  static CJsonValue Integer(int64_t value);
  static CJsonValue Number(double value);
  static CJsonValue String(std::string value);
  static CJsonValue Array();
  static CJsonValue Object();

  Kind GetKind() const { return m_kind; }
  bool IsNull() const { return m_kind == Kind::NUL; }
  // A number written without fraction or exponent that fits 64 bits.
  bool IsInteger() const { return m_kind == Kind::NUMBER && m_bInteger; }
  bool AsBool() const { return m_bBool; }
  int64_t AsInteger() const { return m_iInteger; }
  double AsNumber() const { return m_dNumber; }
  const std::string& AsString() const { return m_sText; }

  void Append(CJsonValue value);
  const std::vector<CJsonValue>& Items() const { return m_items; }
  // Replaces a member of the same name, else appends.
  void Set(const std::string& name, CJsonValue value);
  const CJsonValue* Find(std::string_view name) const;
  const std::vector<std::pair<std::string, CJsonValue>>& Members() const { return m_members; }

  // Two-space indented, members in order, a line end at the end.
  std::string Write() const;
  // False with *error naming the line and column of the first fault; *out then untouched.
  static bool Parse(std::string_view text, CJsonValue* out, std::string* error);

  bool operator==(const CJsonValue& other) const;

 private:
  friend class CJsonReader;
  void WriteTo(std::string* out, int indent) const;

  Kind m_kind = Kind::NUL;
  bool m_bBool = false;
  bool m_bInteger = false;
  int64_t m_iInteger = 0;
  double m_dNumber = 0;
  std::string m_sText;
  std::vector<CJsonValue> m_items;
  std::vector<std::pair<std::string, CJsonValue>> m_members;
};

}  // namespace kv
