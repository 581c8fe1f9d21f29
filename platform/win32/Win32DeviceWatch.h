#pragma once
// DeviceWatch of the system's devices: RegisterDeviceNotificationA for the mouse interface
// class (a pen panel's collections are in it) on a message-only window of its own, made on
// the calling thread; WM_DEVICECHANGE arrives while that thread pumps messages. The names
// are the dbcc_name of each broadcast. There is no descriptor to poll: the notify function
// tells the owner that events wait.
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/DeviceWatch.h"
#include "platform/win32/MessageWindow.h"

namespace kv {

class CWin32DeviceWatch final : public DeviceWatch {
 public:
  CWin32DeviceWatch();
  ~CWin32DeviceWatch() override;
  CWin32DeviceWatch(const CWin32DeviceWatch&) = delete;
  CWin32DeviceWatch& operator=(const CWin32DeviceWatch&) = delete;

  int Descriptor() const override { return -1; }
  std::vector<DeviceEvent> ReadEvents() override;
  void SetNotify(std::function<void()> notify) { m_notify = std::move(notify); }
  bool Registered() const { return m_hNotify != nullptr; }
  HWND Window() const { return m_window.Handle(); }

  // One WM_DEVICECHANGE as it arrives: an arrival or removal of a device interface, its
  // broadcast checked against the size it states; false for anything else.
  static bool Decode(WPARAM event, LPARAM data, DeviceEvent* decoded);

 private:
  CMessageWindow m_window;
  HDEVNOTIFY m_hNotify = nullptr;
  std::vector<DeviceEvent> m_events;
  std::function<void()> m_notify;
};

}  // namespace kv
