/*
 * Watches for mouse-class interface arrivals and removals through RegisterDeviceNotificationA on
 * its own message-only window. The WM_DEVICECHANGE handler decodes each broadcast with Decode,
 * appends it to m_events and calls the notify function. ReadEvents hands over everything queued so
 * far. All of this happens on the thread that pumps the window's messages.
 */
#include "platform/win32/Win32DeviceWatch.h"

#include <dbt.h>

#include <cstddef>
#include <cstring>

namespace kv {

namespace {

// {378DE44C-56EF-11D1-BC8C-00A0C91405DD}, MOUSE_INTERFACE_CLASS.
constexpr GUID MOUSE_CLASS = {0x378DE44C, 0x56EF, 0x11D1, {0xBC, 0x8C, 0x00, 0xA0, 0xC9, 0x14, 0x05, 0xDD}};
// Interface names are paths; a broadcast stating more than this is not one.
constexpr size_t MAX_BROADCAST = 4096;

}  // namespace

CWin32DeviceWatch::CWin32DeviceWatch() : m_window(CMessageWindow::Kind::MESSAGE_ONLY) {
  // If the window could not be made, there is no handler and no registration, and Registered()
  // reports false.
  if (!m_window.Handle()) return;
  m_window.AddHandler(WM_DEVICECHANGE, [this](UINT, WPARAM w, LPARAM l, LRESULT* result) {
    DeviceEvent event;
    if (!Decode(w, l, &event)) return false;
    m_events.push_back(std::move(event));
    if (m_notify) m_notify();
    *result = TRUE;
    return true;
  });
  DEV_BROADCAST_DEVICEINTERFACE_A filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = MOUSE_CLASS;
  m_hNotify = RegisterDeviceNotificationA(m_window.Handle(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

CWin32DeviceWatch::~CWin32DeviceWatch() {
  if (m_hNotify) UnregisterDeviceNotification(m_hNotify);
}

std::vector<DeviceEvent> CWin32DeviceWatch::ReadEvents() {
  std::vector<DeviceEvent> events;
  // Swapping hands over the queue and leaves m_events empty for the events that follow.
  events.swap(m_events);
  return events;
}

bool CWin32DeviceWatch::Decode(WPARAM event, LPARAM data, DeviceEvent* decoded) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return false;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(data);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return false;
  constexpr size_t nameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_A, dbcc_name);
  const size_t size = header->dbch_size;
  // The stated size must reach past the start of dbcc_name and stay within MAX_BROADCAST; anything
  // else is rejected before the name is read.
  if (size <= nameAt || size > MAX_BROADCAST) return false;
  const auto* broadcast = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_A*>(data);
  // The name ends at its NUL or at the size the broadcast states, whichever comes first.
  const char* name = broadcast->dbcc_name;
  // For example, a size of nameAt + 10 scans at most 10 characters. An empty name is rejected.
  const size_t length = strnlen(name, size - nameAt);
  if (length == 0) return false;
  decoded->m_bArrival = event == DBT_DEVICEARRIVAL;
  decoded->m_sInterfaceName.assign(name, length);
  return true;
}

}  // namespace kv
