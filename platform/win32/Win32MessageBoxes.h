#pragma once
// MessageBoxes through MessageBoxW: the caller's caption (the application title) and
// text as UTF-8 from the string tables, Yes/No or OK, the icon of the flags (questions,
// stop for refusals, exclamation for warnings). Only the flags of MessageBoxFlag pass;
// anything else a caller sets is dropped.
// Answers queued with SetNextAnswer are taken instead of showing a box (tests), and so is
// the default button when no box can be shown (no desktop), so that an unattended run
// never waits for a person.
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"

namespace kv {

class CWin32MessageBoxes final : public MessageBoxes {
 public:
  // owner: the window the box belongs to (null: none).
  explicit CWin32MessageBoxes(HWND owner = nullptr) : m_hOwner(owner) {}
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override;

  void SetOwner(HWND owner) { m_hOwner = owner; }
  void SetNextAnswer(int answer) { m_answers.push_back(answer); }
  // Texts of the boxes answered from the queue or without a desktop, oldest first.
  const std::vector<std::string>& Unshown() const { return m_unshown; }
  // What MessageBoxW is given for flags: the known bits only.
  static UINT StyleOf(uint32_t flags);
  static int DefaultAnswer(uint32_t flags);

 private:
  HWND m_hOwner;
  std::deque<int> m_answers;
  std::vector<std::string> m_unshown;
};

}  // namespace kv
