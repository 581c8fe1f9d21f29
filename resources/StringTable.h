#pragma once
// User texts addressed by number, as a program's string table holds them. Each program's
// table is built in from one source text (resources/<program>.strings); a language module
// file lays its translations over it at run time.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class CStringTable {
 public:
  CStringTable() = default;
  explicit CStringTable(std::map<uint32_t, std::string> entries) : m_entries(std::move(entries)) {}

  // The built-in table of "pansvc", "tabrix" or "optrim" (and "optrim_en", optrim's English
  // texts); empty for any other name.
  static CStringTable BuiltIn(std::string_view program);

  // The text of the entry, or "" when the table has none (LoadString returning 0).
  std::string Get(uint32_t id) const;
  bool Has(uint32_t id) const { return m_entries.count(id) != 0; }
  size_t Size() const { return m_entries.size(); }
  // The ids the table holds, ascending.
  std::vector<uint32_t> Ids() const {
    std::vector<uint32_t> ids;
    for (const auto& entry : m_entries) ids.push_back(entry.first);
    return ids;
  }

  // Ids first..last (both included).
  struct IdRange {
    uint32_t m_uFirst;
    uint32_t m_uLast;
  };
  // Lays the entries of a language module file (same format as the source texts) over the
  // table. A module is rarely complete: an id it lacks or leaves empty keeps the text it
  // had, and ids in `fixed` (names other programs look for) are never taken from it.
  // 0, or a system error code with the table left as it was.
  uint32_t LoadModule(const std::string& path, const std::vector<IdRange>& fixed = {});
  // Lays already decoded translations over the table by the same rules as LoadModule.
  void Overlay(std::map<uint32_t, std::string> entries, const std::vector<IdRange>& fixed = {});
  static bool IsFixed(uint32_t id, const std::vector<IdRange>& fixed);
  // Parses the source-text format; false (and *error set to "line N: ...") on a bad line.
  static bool Parse(std::string_view text, std::map<uint32_t, std::string>* entries,
                    std::string* error);

 private:
  std::map<uint32_t, std::string> m_entries;
};

}  // namespace kv
