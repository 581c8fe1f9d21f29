/*
 * Turns device, power, session and service-comeback events into notifications in one queue, and
 * runs them one at a time. Each handler does its driver work inside a COperation; notifications
 * that arrive meanwhile stay queued and are drained once it ends. Handle is the shared core: it
 * connects or drops the driver link, switches the window's driver mark, and then Reapply either
 * sends the stored panel settings and wakes the button watch, or restores the system values. A
 * startup calibration may follow once the operation has ended.
 */
#include "tabrix/app/DeviceHandler.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tabrix/app/ButtonWatchThread.h"
#include "tabrix/app/PanelSearch.h"
#include "tabrix/app/PanelSettingsSender.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tabrix/app/TrayCommands.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/OsType.h"

namespace kv {

namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char keeps toupper defined for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

const ModelEntry* CDeviceHandler::Match(const std::string& interfaceName) const {
  const std::string name = Upper(interfaceName);
  // Names without this interface string are rejected before any model row is tried.
  if (name.find("378DE44C-56EF-11D1-BC8C-00A0C91405DD") == std::string::npos) return nullptr;
  const CModelTable& models = m_shell.App().Models();
  // The loop runs until Row returns null, and the first row whose ids appear in the name wins.
  for (size_t i = 0; const ModelEntry* row = models.Row(i); ++i) {
    char ids[32];
    // Ids are masked to 16 bits and printed as four hex digits: vendor 0x1A2B with product 0xC
    // gives "1A2B&PID_000C", which fits in the buffer.
    std::snprintf(ids, sizeof ids, "%04X&PID_%04X", row->m_uVendorId & 0xFFFF,
                  row->m_uProductId & 0xFFFF);
    if (name.find(ids) != std::string::npos) return row;
  }
  return nullptr;
}

void CDeviceHandler::OnDeviceChange(const DeviceEvent& event) { OnDeviceChanges({event}); }

// Events for unknown interfaces are dropped; the queue is drained once, after all matching events
// are in.
void CDeviceHandler::OnDeviceChanges(const std::vector<DeviceEvent>& events) {
  bool any = false;
  for (const DeviceEvent& event : events) {
    const ModelEntry* model = Match(event.m_sInterfaceName);
    if (!model) continue;
    m_queue.Put({DeviceNotification::Kind::DEVICE, event.m_bArrival, model});
    any = true;
  }
  if (any && !m_bGuard) Drain();
}

void CDeviceHandler::Post(const DeviceNotification& n) {
  m_queue.Put(n);
  // A device operation runs further up the stack: it handles this once it has ended.
  if (!m_bGuard) Drain();
}

// The guard is checked before each take, so items stay queued while an operation is under way.
void CDeviceHandler::Drain() {
  DeviceNotification n;
  while (!m_bGuard && m_queue.Take(&n)) Run(n);
}

void CDeviceHandler::Run(const DeviceNotification& n) {
  using Kind = DeviceNotification::Kind;
  switch (n.m_kind) {
    case Kind::DEVICE:
      return DeviceChange(n.m_bOn, n.m_pModel);
    case Kind::POWER:
      // A power "on" is a resume, which probes for the panel.
      return n.m_bOn ? Resume() : Suspend();
    case Kind::CONSOLE:
      return SessionChange(n.m_bOn ? CONSOLE_CONNECT : CONSOLE_DISCONNECT);
    case Kind::LOGON:
      return SessionChange(n.m_bOn ? SESSION_LOGON : SESSION_LOGOFF);
    case Kind::SERVICE:
      return ServiceBack(n.m_bOn);
  }
}

void CDeviceHandler::DeviceChange(bool arrival, const ModelEntry* model) {
  {
    // On arrival the model and its preset table are set before Handle reads them.
    COperation operation(*this);
    if (arrival) {
      m_shell.SetCurrentModel(model);
      m_shell.Calibration().LoadPresetTable();
    }
    Handle(arrival, false);
  }
  // Runs after the operation's scope has closed.
  StartupCalibrationCheck();
}

void CDeviceHandler::Suspend() {
  COperation operation(*this);
  // A suspend is handled as a quiet removal.
  Handle(false, true);
}

void CDeviceHandler::StartupCalibrationCheck() {
  if (!m_window.DriverOn() || m_shell.CurrentModelType() == MODEL_TYPE_FIRMWARE_4) return;
  // The setting is read again on each check, so a value stored since start-up counts.
  m_shell.m_bStartupCalibration = m_shell.Settings().GetStartupCalibDisp() != 0;
  OpenStartupCalibration();
}

void CDeviceHandler::OpenStartupCalibration() {
  if (!m_window.DriverOn() || m_shell.CurrentModelType() == MODEL_TYPE_FIRMWARE_4 ||
      !m_shell.m_bStartupCalibration)
    return;
  m_window.Commands().Calibration();
  // Cleared after the calibration has opened, so it opens once and not at the next start.
  m_shell.Settings().SetStartupCalibDisp(0);
  m_shell.m_bStartupCalibration = false;
}

void CDeviceHandler::EnableButtonWatch(bool on) {
  m_shell.m_bDriverEnabled = on;
  // The button watch thread is woken only when the driver is enabled; disabling leaves it to find
  // the cleared flag.
  if (on && m_pButtonWatch) m_pButtonWatch->Signal();
}

void CDeviceHandler::Lost(bool quiet) {
  m_window.Surface().KeepOrRevert().OnPanelLost();
  m_window.SetFirmwareWords(0, 0);
  if (m_shell.Settings().GetUsbPort() != 0) m_window.SetCommandText(false);
  if (m_window.DriverOn()) {
    m_window.SwitchDriver(false);
    // The start guide shows only when the driver was on and the call is not quiet.
    if (!quiet) m_views.ShowStartGuide(2);
  }
  m_shell.m_bPanelConnected = false;
}

void CDeviceHandler::LostOnArrival(bool quiet) {
  // Unlike a removal, this path keeps the service watched.
  Lost(quiet);
  // Nothing else would bring the driver back: a restarted service tells no device.
  m_window.WatchForService();
}

void CDeviceHandler::Handle(bool arrival, bool quiet) {
  const ModelEntry* model = m_shell.CurrentModel();
  // An arrival with a known model connects at once; a removal clears the device path and chooses
  // pipe use from the model.
  if (arrival && model) {
    DriverLink::QuickConnect(m_shell.LinkContext());
  } else if (!arrival) {
    DriverLink path(m_shell.LinkContext());
    path.SetUsePipe(model && !model->IsFirmwareManaged());
    path.SetDevicePath({});
  }
  DriverLink link(m_shell.LinkContext());
  // Usable only on an arrival whose link opens.
  const bool usable = arrival && link.Open();
  if (!arrival) {
    Lost(quiet);
    m_window.StopServiceWatch();
  } else if (!usable) {
    LostOnArrival(quiet);
  } else if (!m_window.DriverOn()) {
    SettingsStore& settings = m_shell.Settings();
    CTPdrvServiceMode* firmware = m_shell.Firmware();
    // Only the first connection marks the panel connected and stores USB port 1.
    if (!m_shell.m_bPanelConnected) {
      m_shell.m_bPanelConnected = true;
      if (firmware) firmware->SetPanelConnected(true);
      settings.SetUsbPort(1);
      if (firmware) firmware->SetTouchPanel(0);
    }
    uint32_t flag = 0;
    link.SetPanelState(0, &flag);
    const uint32_t usbPort = settings.GetUsbPort();
    // Input is enabled with the stored port; if that fails the arrival counts as lost.
    if (!link.SetInputEnable(usbPort)) {
      LostOnArrival(quiet);
    } else {
      // A running test keeps the pen away from the desktop.
      if (m_window.TestDisplayRequested() || m_shell.App().PenInput().TestRunning()) {
        m_window.SetCommandText(false);
        link.SetInputEnable(0);
      }
      if (!quiet) m_views.ShowStartGuide(1);
      // A stored port of 0 leaves the driver off, so Reapply below restores the system values.
      if (usbPort != 0) {
        m_window.SetCommandText(true);
        m_window.SwitchDriver(true);
      }
    }
  }
  // Reapply follows the final driver state, whichever branch was taken above.
  Reapply(m_window.DriverOn());
  if (m_window.DriverOn() && m_shell.CurrentModel())
    m_shell.App().SharedModelTable().SetModelName(FixedText(m_shell.CurrentModel()->m_szName));
  else
    m_shell.App().SharedModelTable().ClearModelName();
  OpenStartupCalibration();
}

// Stops at the first step that fails and returns false; the steps after it are not sent.
bool CDeviceHandler::ReapplyOn() {
  SettingsStore& settings = m_shell.Settings();
  // A user's own copy of a setting the machine policy fixes gives way before anything is sent.
  CMachinePolicy::EnforceNow(settings.Hives(), [this](const std::string& line) {
    m_shell.MemoryLog().AppendWithTime((line + "\n").c_str());
  });
  CPanelSettingsSender sender(m_shell);
  CTPdrvServiceMode* firmware = m_shell.Firmware();
  uint8_t dip = 0;
  // Without a firmware object, or when the DIP switch status can't be read, nothing is sent.
  if (!firmware || !firmware->GetDipSWStatus(&dip)) return false;
  CCalibrationStore& store = m_shell.Calibration();
  store.LoadCalibration(store.ReadOsdMode(), false);
  if (!store.ApplyCalibration(false)) return false;
  if (!sender.SendRegionDetection(settings.GetRegionDetection())) return false;
  if (!sender.SendCompatibleMode()) return false;
  if (!sender.ApplyRotation(settings.GetRotationAngle())) return false;
  if (!sender.SendFunctionButtons(settings.GetPenButon())) return false;
  if (!sender.SendOsType()) return false;
  settings.GetDblClick();
  settings.GetDblClickInterval();
  if (settings.GetSingleClickType() == 1) settings.ApplyClickRange(settings.GetSingleClick());
  m_shell.Services().m_clock.Sleep(REAPPLY_SETTLE_MS);
  uint32_t inputMode = settings.GetInputMode();
  // Before Windows 7 the high nibble is dropped: input mode 0x23 becomes 0x03 and touch mode 0;
  // from Windows 7 on, 0x23 gives touch mode 2.
  if (m_shell.Services().m_iOsType < OS_TYPE_WIN7) inputMode &= 0x0F;
  m_shell.App().PenInput().SetTouchMode((inputMode >> 4) & 15);
  sender.SendInputAndTouchMode(inputMode);
  return true;
}

// On: the settings are sent and the button watch is enabled and woken. Off: the system values are
// restored and the cleared flag puts the button watch to sleep.
void CDeviceHandler::Reapply(bool on) {
  if (on) {
    ReapplyOn();
    EnableButtonWatch(true);
    return;
  }
  m_shell.RestoreSystemValues();
  m_shell.m_bDriverEnabled = false;
}

void CDeviceHandler::OnSuspend() { Post({DeviceNotification::Kind::POWER, false, nullptr}); }

void CDeviceHandler::OnResume() { Post({DeviceNotification::Kind::POWER, true, nullptr}); }

void CDeviceHandler::OnSessionChange(uint32_t code) {
  using Kind = DeviceNotification::Kind;
  // Every code is recorded, but only the four console and logon codes are queued.
  m_uLastSession = code;
  if (code == CONSOLE_CONNECT || code == CONSOLE_DISCONNECT)
    Post({Kind::CONSOLE, code == CONSOLE_CONNECT, nullptr});
  else if (code == SESSION_LOGON || code == SESSION_LOGOFF)
    Post({Kind::LOGON, code == SESSION_LOGON, nullptr});
}

void CDeviceHandler::OnServiceBack(bool probe) {
  Post({DeviceNotification::Kind::SERVICE, probe, nullptr});
}

// The probe's result stands for arrival or removal, handled quietly.
void CDeviceHandler::Resume() {
  {
    // The probe runs under the guard too: what arrives during its wait comes after it.
    COperation operation(*this);
    CDriverInstaller installer(m_shell.Services().m_processes);
    CPanelSearch search(m_shell, installer);
    if (CTPdrvServiceMode* firmware = m_shell.Firmware()) firmware->SetPanelConnected(true);
    Handle(search.ProbePanel(RESUME_PROBE_MS), true);
  }
  StartupCalibrationCheck();
}

void CDeviceHandler::SessionChange(uint32_t code) {
  if (code == CONSOLE_CONNECT) {
    // A console connect runs a full resume first, then wakes the button watch.
    Resume();
    EnableButtonWatch(true);
  } else if (code == SESSION_LOGON) {
    EnableButtonWatch(true);
  } else if (code == CONSOLE_DISCONNECT || code == SESSION_LOGOFF) {
    // Disabling first and then cancelling the status wait lets the button watch thread return from
    // the driver and go to sleep.
    m_shell.m_bDriverEnabled = false;
    DriverLink link(m_shell.LinkContext());
    if (link.Open()) link.CancelStatusWait();
  }
}

bool CDeviceHandler::DriverAnswers() {
  // One cheap try, the device path and then the driver's information; the arrival with
  // its retries follows only when the driver answers.
  const ModelEntry* model = m_shell.CurrentModel();
  // A model without a driver device name never counts as answering.
  if (!model || model->m_szDriverDeviceName[0] == '\0') return false;
  DriverLink path(m_shell.LinkContext());
  path.SetUsePipe(!model->IsFirmwareManaged());
  path.SetDevicePath(FixedText(model->m_szDriverDeviceName));
  DriverLink link(m_shell.LinkContext());
  return link.Open();
}

void CDeviceHandler::ServiceBack(bool probe) {
  // Nothing to do when the driver is already on.
  if (m_window.DriverOn()) return;
  {
    COperation operation(*this);
    // With a probe, a driver that doesn't answer ends here, inside the operation, so the startup
    // calibration check is skipped too.
    if (probe && !DriverAnswers()) return;
    Handle(true, true);
  }
  StartupCalibrationCheck();
}

}  // namespace kv
