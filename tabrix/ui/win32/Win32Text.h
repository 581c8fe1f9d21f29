#pragma once
// Texts between the string table (UTF-8) and the controls (UTF-16), so that a language
// module's letters reach the screen whatever the system's code page is, and what a user
// types comes back as UTF-8.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/win32/Utf8Text.h"
#include "resources/StringTable.h"

namespace kv::win32text {

inline void Set(HWND window, const std::string& text) { SetWindowTextUtf8(window, text); }

inline std::string Get(HWND window) {
  const int n = GetWindowTextLengthW(window);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window, wide.data(), n + 1);
  wide.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Narrow(wide);
}

// Sets the text only when it differs, so that a refresh does not make the control flicker.
inline void Keep(HWND window, const std::string& text) {
  if (Get(window) != text) Set(window, text);
}

struct ControlText {
  int m_iControl;
  uint32_t m_uText;
};

inline void SetAll(HWND dialog, const CStringTable& strings, std::initializer_list<ControlText> texts) {
  for (const ControlText& t : texts) Set(GetDlgItem(dialog, t.m_iControl), strings.Get(t.m_uText));
}

}  // namespace kv::win32text
