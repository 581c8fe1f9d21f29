/*
 * Keeps a map of present devices by name. A background thread recomputes it on each folder change
 * or every POLL_MS and turns the difference into arrival and removal events. Events are queued
 * under the mutex, m_hReady is set and the notify function runs; ReadEvents takes the queue and
 * resets the event. The destructor signals m_hStop and joins the thread before closing both
 * events.
 */
#include "platform/win32/SimHidFolderWatch.h"

#include "platform/Paths.h"
#include "platform/win32/SimHidAnnouncements.h"

namespace kv {

CSimHidFolderWatch::CSimHidFolderWatch(const std::string& hidDir)
    : m_sDir(hidDir),
      m_hStop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hReady(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
  CPaths::EnsureDirectory(m_sDir);
  // What is there already counts as present, not as arriving.
  for (const auto& d : PresentSimHidDevices(m_sDir))
    m_present[d.m_sName] = InterfaceName(d.m_uVendorId, d.m_uProductId, d.m_sName);
  // If either event could not be made, no thread starts and no events ever arrive.
  if (m_hStop && m_hReady) m_thread = std::thread([this] { Run(); });
}

CSimHidFolderWatch::~CSimHidFolderWatch() {
  if (m_hStop) SetEvent(m_hStop);
  if (m_thread.joinable()) m_thread.join();
  if (m_hStop) CloseHandle(m_hStop);
  if (m_hReady) CloseHandle(m_hReady);
}

void CSimHidFolderWatch::SetNotify(std::function<void()> notify) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_notify = std::move(notify);
}

std::vector<DeviceEvent> CSimHidFolderWatch::ReadEvents() {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<DeviceEvent> events;
  events.swap(m_events);
  // Resetting under the same lock as the swap keeps it from clearing the signal for events queued
  // after the swap.
  if (m_hReady) ResetEvent(m_hReady);
  return events;
}

void CSimHidFolderWatch::Run() {
  HANDLE change = FindFirstChangeNotificationA(m_sDir.c_str(), FALSE,
                                               FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE);
  for (;;) {
    HANDLE waits[2] = {m_hStop, change};
    // Once change notification is lost, only m_hStop is waited on, and the time-out alone drives
    // rescans.
    const DWORD count = change != INVALID_HANDLE_VALUE ? 2 : 1;
    const DWORD woke = WaitForMultipleObjects(count, waits, FALSE, POLL_MS);
    // Stop or a failed wait ends the thread; a time-out or a folder change both lead to Rescan.
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) break;
    if (woke == WAIT_OBJECT_0 + 1 && !FindNextChangeNotification(change)) {
      FindCloseChangeNotification(change);
      change = INVALID_HANDLE_VALUE;  // the time-out alone keeps us going
    }
    Rescan();
  }
  if (change != INVALID_HANDLE_VALUE) FindCloseChangeNotification(change);
}

void CSimHidFolderWatch::Rescan() {
  std::map<std::string, std::string> now;
  for (const auto& d : PresentSimHidDevices(m_sDir))
    now[d.m_sName] = InterfaceName(d.m_uVendorId, d.m_uProductId, d.m_sName);
  std::vector<DeviceEvent> events;
  // Example: present {a, b} and now {b, c} give a removal of a, then an arrival of c.
  for (const auto& [name, interfaceName] : m_present)
    if (!now.count(name)) events.push_back({false, interfaceName});
  for (const auto& [name, interfaceName] : now)
    if (!m_present.count(name)) events.push_back({true, interfaceName});
  // After construction m_present is touched only here, on the watch thread, so it needs no lock.
  m_present.swap(now);
  if (events.empty()) return;
  std::function<void()> notify;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.insert(m_events.end(), events.begin(), events.end());
    SetEvent(m_hReady);
    notify = m_notify;
  }
  // notify runs outside the lock, so it may call ReadEvents without deadlocking.
  if (notify) notify();
}

}  // namespace kv
