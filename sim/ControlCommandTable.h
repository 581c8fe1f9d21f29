#pragma once
// A stand-in's control language as a table: one row per command with its name, how many
// words it takes, the answer to a wrong count, its handler and one line of help. The row
// list is the language's one description: dispatch and the "help" answer both read it.
//
//   help            every command with its words: "help [COMMAND] | touch X Y | ..."
//   help COMMAND    that command's words and its line of help
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kv {

// The words of one command line, the command's name first.
using ControlWords = std::vector<std::string>;

template <typename Owner>
struct ControlCommand {
  const char* m_pszName;
  const char* m_pszWords;  // the words after the name, as help shows them ("X Y")
  size_t m_uMinWords;      // after the name
  size_t m_uMaxWords;
  // The answer when the count is outside [min, max]; nullptr answers as to an unknown command.
  const char* m_pszWrongCount;
  std::string (Owner::*m_pHandler)(const ControlWords& words);
  const char* m_pszHelp;
};

inline constexpr size_t CONTROL_ANY_WORDS = static_cast<size_t>(-1);
inline constexpr const char* CONTROL_UNKNOWN_COMMAND = "error unknown command";

template <typename Owner>
class CControlCommandTable {
 public:
  explicit constexpr CControlCommandTable(std::span<const ControlCommand<Owner>> rows) : m_rows(rows) {}

  // words holds at least the name.
  std::string Execute(Owner& owner, const ControlWords& words) const {
    const ControlCommand<Owner>* row = Find(words[0]);
    if (!row) return CONTROL_UNKNOWN_COMMAND;
    const size_t count = words.size() - 1;
    if (count < row->m_uMinWords || count > row->m_uMaxWords)
      return row->m_pszWrongCount ? row->m_pszWrongCount : CONTROL_UNKNOWN_COMMAND;
    return (owner.*(row->m_pHandler))(words);
  }

  // The answer to "help" (words = {"help"}) or "help COMMAND".
  std::string Help(const ControlWords& words) const {
    if (words.size() > 1) {
      const ControlCommand<Owner>* row = Find(words[1]);
      if (!row) return CONTROL_UNKNOWN_COMMAND;
      return Synopsis(*row) + ": " + row->m_pszHelp;
    }
    std::string list;
    for (const ControlCommand<Owner>& row : m_rows) list += (list.empty() ? "" : " | ") + Synopsis(row);
    return list;
  }

 private:
  const ControlCommand<Owner>* Find(const std::string& name) const {
    for (const ControlCommand<Owner>& row : m_rows)
      if (name == row.m_pszName) return &row;
    return nullptr;
  }
  static std::string Synopsis(const ControlCommand<Owner>& row) {
    std::string s = row.m_pszName;
    if (*row.m_pszWords) s += std::string(" ") + row.m_pszWords;
    return s;
  }

  std::span<const ControlCommand<Owner>> m_rows;
};

}  // namespace kv
