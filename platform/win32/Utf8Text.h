#pragma once
// The string tables hold UTF-8 (German and Japanese texts among them); Windows' wide calls
// show them whatever the system's code page, and what a user types comes back as UTF-8.
#include <windows.h>

#include <string>

namespace kv {

std::wstring Widen(const std::string& utf8);
std::string Narrow(const std::wstring& wide);
// The window's text, cut at maxChars, as UTF-8.
std::string WindowTextUtf8(HWND window, int maxChars = 1024);
void SetWindowTextUtf8(HWND window, const std::string& utf8);

}  // namespace kv
