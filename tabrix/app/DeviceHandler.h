#pragma once
// The panel coming and going: device arrival and removal, suspend and resume, console
// and logon sessions, the service coming back. Each brings the program to the state the
// panel is really in: the driver connected and every setting sent again, or driver off
// with the guide banner.
//
// Threading: the user-interface thread only. A device operation shows banners that run a
// nested event loop; what the system reports meanwhile is kept (the last of each kind)
// and handled as soon as the operation has ended, never dropped.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/DeviceWatch.h"
#include "tabrix/app/AppShell.h"
#include "tabrix/app/AppViews.h"
#include "tabrix/app/CalibrationWnd.h"
#include "tabrix/app/DeviceNotificationQueue.h"

namespace kv {

class CButtonWatchThread;

class CDeviceHandler {
 public:
  static constexpr uint32_t RESUME_PROBE_MS = 30000;
  static constexpr uint32_t REAPPLY_SETTLE_MS = 500;
  // WTS session change codes.
  static constexpr uint32_t CONSOLE_CONNECT = 1, CONSOLE_DISCONNECT = 2;
  static constexpr uint32_t SESSION_LOGON = 5, SESSION_LOGOFF = 6;

  CDeviceHandler(CAppShell& shell, AppViews& views, CCalibrationWnd& window,
                 CButtonWatchThread* buttonWatch)
      : m_shell(shell), m_views(views), m_window(window), m_pButtonWatch(buttonWatch) {}

  // The model whose vendor and product the interface name carries (with the mouse
  // interface class); null for any other device.
  const ModelEntry* Match(const std::string& interfaceName) const;
  // WM_DEVICECHANGE.
  void OnDeviceChange(const DeviceEvent& event);
  // Everything the device watch had to tell at once: one run for the last word.
  void OnDeviceChanges(const std::vector<DeviceEvent>& events);
  void Handle(bool arrival, bool quiet);
  void Reapply(bool on);
  void OnSuspend();
  void OnResume();
  void OnSessionChange(uint32_t code);
  // The service is back (or, probe, may be): the arrival path, quietly.
  void OnServiceBack(bool probe);
  // Runs a device operation of the menu (the driver switch) under the device guard, so
  // that what arrives meanwhile is handled after it.
  template <typename F>
  auto RunGuarded(F operation) {
    const bool outer = !m_bGuard;
    auto result = [&] {
      COperation guard(*this);
      return operation();
    }();
    if (outer) Drain();
    return result;
  }
  bool Guarded() const { return m_bGuard; }
  uint32_t LastSessionEvent() const { return m_uLastSession; }
  // Notifications a later one of their kind replaced before it ran.
  uint32_t MergedNotifications() const { return m_queue.Merged(); }

 private:
  // Brackets a device operation: what arrives meanwhile is kept for after it.
  class COperation {
   public:
    explicit COperation(CDeviceHandler& h) : m_h(h), m_bWasGuarded(h.m_bGuard) {
      m_h.m_bGuard = true;
    }
    ~COperation() { m_h.m_bGuard = m_bWasGuarded; }
    COperation(const COperation&) = delete;
    COperation& operator=(const COperation&) = delete;

   private:
    CDeviceHandler& m_h;
    bool m_bWasGuarded;
  };
  void DeviceChange(bool arrival, const ModelEntry* model);
  void Suspend();
  void Post(const DeviceNotification& n);
  void Drain();
  void Run(const DeviceNotification& n);
  void Resume();
  void SessionChange(uint32_t code);
  void ServiceBack(bool probe);
  bool DriverAnswers();
  void EnableButtonWatch(bool on);
  // Reads "StartupCalibDisp" anew, then as OpenStartupCalibration.
  void StartupCalibrationCheck();
  // The calibration selection once, when the start-up flag asks for it.
  void OpenStartupCalibration();
  void Lost(bool quiet);
  // Lost on arrival: the panel is there, its driver or the service is not.
  void LostOnArrival(bool quiet);
  bool ReapplyOn();

  CAppShell& m_shell;
  AppViews& m_views;
  CCalibrationWnd& m_window;
  CButtonWatchThread* m_pButtonWatch;
  bool m_bGuard = false;
  uint32_t m_uLastSession = 0;
  CDeviceNotificationQueue m_queue;
};

}  // namespace kv
