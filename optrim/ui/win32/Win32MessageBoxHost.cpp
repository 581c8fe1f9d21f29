#include "optrim/ui/win32/Win32MessageBoxHost.h"

namespace kv {

uint32_t CWin32MessageBoxHost::FlagsOf(MsgIcon icon, MsgButtons buttons) {
  uint32_t flags = buttons == MSG_BUTTONS_YES_NO ? MBF_YES_NO : MBF_OK;
  switch (icon) {
    case MSG_ICON_INFORMATION: flags |= MBF_ICON_ASTERISK; break;
    case MSG_ICON_WARNING: flags |= MBF_ICON_EXCLAMATION; break;
    case MSG_ICON_ERROR: flags |= MBF_ICON_HAND; break;
    case MSG_ICON_QUESTION: flags |= MBF_ICON_QUESTION; break;
  }
  // Seen even when another program has the foreground (the tray program that started us).
  return flags | MBF_SET_FOREGROUND;
}

MsgAnswer CWin32MessageBoxHost::Show(const std::string& caption, const std::string& text, MsgIcon icon,
                                     MsgButtons buttons) {
  return ShowOwned(0, caption, text, icon, buttons);
}

MsgAnswer CWin32MessageBoxHost::ShowOwned(uintptr_t owner, const std::string& caption,
                                          const std::string& text, MsgIcon icon, MsgButtons buttons) {
  HWND window = reinterpret_cast<HWND>(owner);
  if (window && !IsWindow(window)) window = nullptr;
  if (m_setOwner) m_setOwner(window);
  if (m_trace) m_trace("box \"" + caption + "\"");
  const int answer = m_boxes.Show(text, caption, FlagsOf(icon, buttons));
  if (m_setOwner) m_setOwner(nullptr);
  if (buttons == MSG_BUTTONS_OK) return MSG_ANSWER_OK;
  // A box that could not be shown declines: nothing is written on a question nobody saw.
  return answer == MBR_YES ? MSG_ANSWER_YES : MSG_ANSWER_NO;
}

}  // namespace kv
