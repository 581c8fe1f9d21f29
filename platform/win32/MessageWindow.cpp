/*
 * Registers a window class once per name, creates a message-only or hidden top-level window that
 * carries a pointer to its CMessageWindow, and routes each message to the handlers added for it.
 * Procedure finds the object through GWLP_USERDATA, which is set at WM_NCCREATE from the creation
 * parameter. Dispatch asks the matching handlers newest first and falls back to DefWindowProcA.
 * PumpUntil drains the calling thread's queue so these handlers run while it waits for a
 * condition.
 */
#include "platform/win32/MessageWindow.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

namespace kv {

namespace {

constexpr const char* DEFAULT_CLASS = "KvMessageWindow";

}  // namespace

// The static set and mutex make registration happen at most once per name, across all instances
// and threads. A class registered elsewhere in the process (ERROR_CLASS_ALREADY_EXISTS) counts as
// success and is remembered too.
bool CMessageWindow::RegisterClassOnce(const std::string& name) {
  static std::mutex mutex;
  static std::set<std::string> registered;
  std::lock_guard<std::mutex> lock(mutex);
  if (registered.count(name)) return true;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &CMessageWindow::Procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = name.c_str();
  if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered.insert(name);
  return true;
}

CMessageWindow::CMessageWindow(Kind kind, const std::string& className, const std::string& title) {
  const std::string cls = className.empty() ? DEFAULT_CLASS : className;
  if (!RegisterClassOnce(cls)) return;
  HWND parent = kind == Kind::MESSAGE_ONLY ? HWND_MESSAGE : nullptr;
  // Never shown: WS_POPUP without WS_VISIBLE stays off the screen and the task bar.
  m_hWnd = CreateWindowExA(0, cls.c_str(), title.c_str(), WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                           GetModuleHandleA(nullptr), this);
}

CMessageWindow::~CMessageWindow() {
  if (!m_hWnd) return;
  SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);  // nothing reaches a half-destroyed object
  DestroyWindow(m_hWnd);
}

int CMessageWindow::AddHandler(UINT message, Handler handler) {
  // Ids start at 1 and only grow, so a removed id is not handed out again by this window.
  const int id = m_iNextId++;
  m_entries.push_back({id, message, std::move(handler)});
  return id;
}

void CMessageWindow::RemoveHandler(int id) {
  // Removing an unknown or already removed id does nothing.
  std::erase_if(m_entries, [id](const Entry& e) { return e.m_iId == id; });
}

LRESULT CALLBACK CMessageWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Storing lpCreateParams (the `this` passed to CreateWindowExA) lets every later message find
  // the object. Messages that come before this one, or after the destructor clears the slot, find
  // no object and go to DefWindowProcA.
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<CMessageWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // m_hWnd is still null while CreateWindowExA runs, so messages sent during creation reach the
  // default procedure, not the handlers.
  if (!self || !self->m_hWnd) return DefWindowProcA(window, message, wParam, lParam);
  return self->Dispatch(message, wParam, lParam);
}

LRESULT CMessageWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  // A copy: a handler may add or remove handlers.
  const std::vector<Entry> entries = m_entries;
  // Reverse order asks the newest handler first; the first one that returns true ends the search,
  // and its result is the window's answer.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->m_uMessage != message) continue;
    LRESULT result = 0;
    if (it->m_handler(message, wParam, lParam, &result)) return result;
  }
  return DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Example: with timeoutMs 25 and done() never true, it drains the queue, waits up to 10 ms, drains
// again, and so on, then returns false once 25 ms have passed.
bool CMessageWindow::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // done() is checked after each drain, so a condition set by a handler is seen in the same
    // round.
    if (done()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // Wakes for the next message, or looks again soon for conditions set by other threads.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<long long>(left.count(), 10)), QS_ALLINPUT);
  }
}

}  // namespace kv
