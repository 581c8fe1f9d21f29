/*
 * Converts between UTF-8 and UTF-16 with MultiByteToWideChar and WideCharToMultiByte, each in two
 * passes: the first asks for the length, the second fills a string of exactly that size, with no
 * terminating NUL in it. Empty input, or input the system cannot size, yields an empty string.
 */
#include "platform/win32/Utf8Text.h"

#include <algorithm>
#include <vector>

namespace kv {

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string WindowTextUtf8(HWND window, int maxChars) {
  if (maxChars <= 0) return {};
  // The buffer is one slot wider than maxChars so that GetWindowTextW has room for its NUL; with
  // the default of 1024 it holds 1025.
  std::vector<wchar_t> buffer(static_cast<size_t>(maxChars) + 1, L'\0');
  const int n = GetWindowTextW(window, buffer.data(), maxChars + 1);
  if (n <= 0) return {};
  return Narrow(std::wstring(buffer.data(), static_cast<size_t>(std::min(n, maxChars))));
}

void SetWindowTextUtf8(HWND window, const std::string& utf8) { SetWindowTextW(window, Widen(utf8).c_str()); }

}  // namespace kv
