#pragma once
// HotKeys through RegisterHotKey on a window of the user-interface thread: Ctrl+Shift+key,
// WM_HOTKEY carries the id. A key another program holds fails with
// ERROR_HOTKEY_ALREADY_REGISTERED. There is no descriptor to poll: presses arrive with the
// window's messages, and the notify function tells the owner that some wait.
#include <functional>
#include <map>
#include <vector>

#include "platform/HotKeys.h"
#include "platform/win32/MessageWindow.h"

namespace kv {

class CWin32HotKeys final : public HotKeys {
 public:
  explicit CWin32HotKeys(CMessageWindow& window);
  ~CWin32HotKeys() override;
  CWin32HotKeys(const CWin32HotKeys&) = delete;
  CWin32HotKeys& operator=(const CWin32HotKeys&) = delete;

  bool Register(int id, uint32_t virtualKey) override;
  void Unregister(int id) override;
  int Descriptor() const override { return -1; }
  std::vector<int> ReadPressed() override;
  // Runs on the window's thread after a press was queued.
  void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }

  // The keys we offer: 'A'..'Z', '0'..'9', F1..F12.
  static bool IsOfferedKey(uint32_t virtualKey);

 private:
  CMessageWindow& m_window;
  int m_iHandler = 0;
  std::map<int, uint32_t> m_registered;  // id -> key
  std::vector<int> m_pressed;
  std::function<void()> m_notify;
};

}  // namespace kv
