#include "platform/win32/Win32HotKeys.h"

namespace kv {

namespace {

// Windows 7 and later: a key held down gives one press, not a stream of them.
constexpr UINT MODIFIERS = MOD_CONTROL | MOD_SHIFT | 0x4000 /* MOD_NOREPEAT */;

}  // namespace

CWin32HotKeys::CWin32HotKeys(CMessageWindow& window) : m_window(window) {
  m_iHandler = m_window.AddHandler(WM_HOTKEY, [this](UINT, WPARAM wParam, LPARAM, LRESULT* result) {
    const int id = static_cast<int>(wParam);
    // Only ids of ours: the system's own (IDHOT_SNAPDESKTOP ...) are negative.
    if (!m_registered.count(id)) return false;
    m_pressed.push_back(id);
    if (m_notify) m_notify();
    *result = 0;
    return true;
  });
}

CWin32HotKeys::~CWin32HotKeys() {
  while (!m_registered.empty()) Unregister(m_registered.begin()->first);
  m_window.RemoveHandler(m_iHandler);
}

bool CWin32HotKeys::IsOfferedKey(uint32_t virtualKey) {
  return (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9') ||
         (virtualKey >= VK_F1 && virtualKey <= VK_F12);
}

bool CWin32HotKeys::Register(int id, uint32_t virtualKey) {
  // Ids above 0xBFFF belong to shared libraries' hot keys.
  if (!m_window.Handle() || !IsOfferedKey(virtualKey) || id < 0 || id > 0xBFFF) return false;
  if (m_registered.count(id)) Unregister(id);
  if (!RegisterHotKey(m_window.Handle(), id, MODIFIERS, virtualKey)) return false;
  m_registered[id] = virtualKey;
  return true;
}

void CWin32HotKeys::Unregister(int id) {
  if (!m_registered.erase(id)) return;
  UnregisterHotKey(m_window.Handle(), id);
}

std::vector<int> CWin32HotKeys::ReadPressed() {
  std::vector<int> pressed;
  pressed.swap(m_pressed);
  return pressed;
}

}  // namespace kv
