#pragma once
// A window that exists only to receive messages for the backends that the system reaches
// through window messages (hot keys, device and power notifications, display changes,
// texts set from other programs). Message-only windows see what is sent to them alone;
// broadcasts (WM_DISPLAYCHANGE, WM_POWERBROADCAST, WM_SETTINGCHANGE) reach top-level
// windows only, so those backends ask for a hidden top-level one.
//
// Messages arrive on the thread that made the window, while that thread pumps them (the
// program's message loop, or PumpUntil); handlers run there, one at a time.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace kv {

class CMessageWindow {
 public:
  enum class Kind { MESSAGE_ONLY, HIDDEN_TOP_LEVEL };
  // True when the message was handled; *result is then what the window answers.
  using Handler = std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)>;

  // className and title: what other programs find the window by (FindWindowA); empty
  // gives a class of our own and no title.
  explicit CMessageWindow(Kind kind, const std::string& className = {}, const std::string& title = {});
  ~CMessageWindow();
  CMessageWindow(const CMessageWindow&) = delete;
  CMessageWindow& operator=(const CMessageWindow&) = delete;

  // Null when the window could not be made (no desktop); then no message ever comes.
  HWND Handle() const { return m_hWnd; }
  // Handlers are asked newest first; the id removes one again.
  int AddHandler(UINT message, Handler handler);
  void RemoveHandler(int id);

  // Pumps this thread's messages until done() holds or timeoutMs pass; true when it held.
  static bool PumpUntil(const std::function<bool()>& done, int timeoutMs);

 private:
  struct Entry {
    int m_iId;
    UINT m_uMessage;
    Handler m_handler;
  };
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  static bool RegisterClassOnce(const std::string& name);

  HWND m_hWnd = nullptr;
  std::vector<Entry> m_entries;
  int m_iNextId = 1;
};

}  // namespace kv
