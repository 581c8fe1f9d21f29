#pragma once
// Texts between the string table (UTF-8) and the controls (UTF-16), so that a language
// module's letters reach the screen whatever the system's code page is, and what a user
// types comes back as UTF-8.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "resources/StringTable.h"

namespace kv::win32text {

inline std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

inline std::string Utf8(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                    0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n,
                      nullptr, nullptr);
  return text;
}

inline void Set(HWND window, const std::string& text) { SetWindowTextW(window, Wide(text).c_str()); }

inline std::string Get(HWND window) {
  const int n = GetWindowTextLengthW(window);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n) + 1, L'\0');
  const int got = GetWindowTextW(window, wide.data(), n + 1);
  wide.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return Utf8(wide);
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
