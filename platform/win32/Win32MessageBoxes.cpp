#include "platform/win32/Win32MessageBoxes.h"

#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

constexpr uint32_t KNOWN_FLAGS = MBF_YES_NO | 0xF0 /* icon */ | MBF_DEFAULT_BUTTON_2 | MBF_SET_FOREGROUND | MBF_TOPMOST;

// Our values are the system's: the table holds them together.
static_assert(MBF_YES_NO == MB_YESNO && MBF_ICON_HAND == MB_ICONHAND && MBF_ICON_QUESTION == MB_ICONQUESTION &&
              MBF_ICON_EXCLAMATION == MB_ICONEXCLAMATION && MBF_ICON_ASTERISK == MB_ICONASTERISK &&
              MBF_DEFAULT_BUTTON_2 == MB_DEFBUTTON2 && MBF_SET_FOREGROUND == MB_SETFOREGROUND &&
              MBF_TOPMOST == MB_TOPMOST);
static_assert(MBR_OK == IDOK && MBR_CANCEL == IDCANCEL && MBR_YES == IDYES && MBR_NO == IDNO);

}  // namespace

UINT CWin32MessageBoxes::StyleOf(uint32_t flags) {
  UINT style = flags & KNOWN_FLAGS;
  // Icon values beyond the four are not icons (0x50..0xF0 would pick user icons or none).
  if ((style & 0xF0) > MBF_ICON_ASTERISK) style &= ~0xF0u;
  return style;
}

int CWin32MessageBoxes::DefaultAnswer(uint32_t flags) {
  return (flags & 0xF) == MBF_YES_NO ? MBR_NO : MBR_OK;
}

int CWin32MessageBoxes::Show(const std::string& text, const std::string& caption, uint32_t flags) {
  if (!m_answers.empty()) {
    m_unshown.push_back(text);
    const int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  const int pressed = MessageBoxW(m_hOwner, Widen(text).c_str(), Widen(caption).c_str(), StyleOf(flags));
  if (pressed != 0) return pressed;
  m_unshown.push_back(text);  // no box could be shown
  return DefaultAnswer(flags);
}

}  // namespace kv
