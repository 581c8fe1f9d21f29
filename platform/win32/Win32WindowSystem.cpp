#include "platform/win32/Win32WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kv {

namespace {

constexpr UINT TEXT_TIMEOUT_MS = 2000;  // a hung program must not hang us

}  // namespace

bool CWin32WindowSystem::Available() { return GetDesktopWindow() != nullptr; }

WindowId CWin32WindowSystem::FindWindow(const std::string* className, const std::string* name) {
  // FindWindowA itself compares both without regard to case.
  return Id(::FindWindowA(className ? className->c_str() : nullptr, name ? name->c_str() : nullptr));
}

std::vector<WindowId> CWin32WindowSystem::WindowsOfProcess(uint32_t processId) {
  struct Search {
    DWORD m_uProcess;
    std::vector<WindowId> m_found;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->m_uProcess) s->m_found.push_back(Id(window));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.m_found;
}

bool CWin32WindowSystem::SetForeground(WindowId window) {
  return window != 0 && SetForegroundWindow(Handle(window));
}

bool CWin32WindowSystem::PostMessage(WindowId window, uint32_t message, uint64_t wParam, int64_t lParam) {
  return window != 0 &&
         ::PostMessageA(Handle(window), message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
}

std::string CWin32WindowSystem::WindowText(WindowId window) {
  if (window == 0) return {};
  HWND hwnd = Handle(window);
  // Asked with a time-out: GetWindowTextA waits for ever on a program that hangs.
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, TEXT_TIMEOUT_MS, &length)) return {};
  if (length > MAX_TEXT) length = MAX_TEXT;
  std::vector<char> text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                           TEXT_TIMEOUT_MS, &copied))
    return {};
  // The count the window answers is not trusted beyond the buffer it was given.
  return std::string(text.data(), strnlen(text.data(), std::min<size_t>(copied, length)));
}

bool CWin32WindowSystem::SetWindowText(WindowId window, const std::string& text) {
  if (window == 0 || text.size() > MAX_TEXT) return false;
  // A text travels up to its first NUL, as every window text does.
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(Handle(window), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                             SMTO_ABORTIFHUNG, TEXT_TIMEOUT_MS, &result) &&
         result != 0;
}

bool CWin32WindowSystem::SetWindowClass(WindowId window, const std::string& className) {
  if (window == 0) return false;
  char name[257] = {};
  if (GetClassNameA(Handle(window), name, sizeof name) == 0) return false;
  return _stricmp(name, className.c_str()) == 0;
}

std::string CWin32WindowSystem::ReceivedText(LPARAM lParam) {
  const char* text = reinterpret_cast<const char*>(lParam);
  if (!text) return {};
  return std::string(text, strnlen(text, MAX_TEXT));
}

}  // namespace kv
