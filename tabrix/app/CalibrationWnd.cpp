/*
 * Keeps the tray icon, the tray menu and the driver-on mark in step with the pen's state, and
 * hands device, key, calibration and command work to helper objects that each get a reference back
 * to this window. Almost every method does nothing until OnCreate has stored the view, so timers
 * and icon calls can only start after it. m_menuMutex guards the menu-open mark, which is shared
 * by tray clicks and screen requests from another start. OnClose sets m_bDestroyed first, so menu
 * commands and the service watch refuse during the teardown that follows.
 */
#include "tabrix/app/CalibrationWnd.h"

#include "tabrix/calibration/CalibrationCommand.h"
#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/ChangeDisplayDlg.h"
#include "tabrix/app/DeviceHandler.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/TrayCommands.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/OsType.h"

namespace kv {

// The device handler also gets the shell's button watch, so that enabling the driver can wake that
// thread.
CCalibrationWnd::CCalibrationWnd(CAppShell& shell, AppViews& views)
    : m_shell(shell), m_views(views),
      m_pCommands(std::make_unique<CTrayCommands>(shell, views, *this)),
      m_pDevices(std::make_unique<CDeviceHandler>(shell, views, *this, &shell.ButtonWatch())),
      m_pKeys(std::make_unique<CHotKeyDispatcher>(shell, views, *this, shell.Services().m_hotKeys)),
      m_pSurface(std::make_unique<CCalibrationSurface>(shell, views, *this)),
      m_pCalibration(std::make_unique<CCalibrationCommand>(shell, views, *this)),
      m_comeback(shell.Services().m_pServiceWatch, shell.Services().m_clock,
                 CAppShell::SERVICE_NAME),
      m_noTray(shell) {}

// Defined here, where the helper classes are complete types, so that their unique_ptr members can
// be destroyed.
CCalibrationWnd::~CCalibrationWnd() = default;

// OnTrayClick and OnScreenRequest both build the menu from this snapshot, so a screen request is
// held to the same greying as the menu.
TrayMenuState CCalibrationWnd::MenuState() const {
  TrayMenuState s;
  s.m_bDriverOn = m_bDriverOn;
  // The menu answers while a device operation shows its banner; what would fight the
  // operation waits for its end.
  s.m_bBusy = m_bBusy || m_pDevices->Guarded();
  s.m_bTestDisplayRequested = m_bTestDisplayRequested;
  s.m_uModelType = m_shell.CurrentModelType();
  s.m_uStoredRotation = m_shell.Settings().GetRotationAngle();
  s.m_mode = m_shell.Services().m_display.CurrentMode();
  return s;
}

// Returns true only when the command was posted; any id other than the three screen commands, 0
// included, gives false.
bool CCalibrationWnd::OnScreenRequest(uint32_t commandId) {
  const bool screen = commandId == CTrayMenu::ID_PROPERTIES ||
                      commandId == CTrayMenu::ID_CALIBRATION ||
                      commandId == CTrayMenu::ID_TEST_DISPLAY;
  // The crosses cover the screen and take every touch: nothing opens over them.
  if (!screen || !m_pView || m_bDestroyed || m_bCalibrating) return false;
  {
    // The menu's own choice is about to run; a second command would fight it.
    std::lock_guard<std::mutex> lock(m_menuMutex);
    if (m_bMenuOpen) return false;
  }
  // The menu is built from the current state just to ask whether this item would be enabled right
  // now.
  if (!CTrayMenu::Enabled(CTrayMenu::Build(MenuState(), m_shell.Strings()), commandId)) return false;
  m_pView->PostCommand(commandId);
  return true;
}

void CCalibrationWnd::OnTrayClick() {
  if (!m_pView) return;
  {
    std::lock_guard<std::mutex> lock(m_menuMutex);
    // A second click while the menu shows is dropped, not queued.
    if (m_bMenuOpen) return;
    m_bMenuOpen = true;
  }
  // The lock is not held while the menu shows, so OnScreenRequest can see the mark and refuse in
  // the meantime.
  const uint32_t chosen = m_pView->ShowMenu(CTrayMenu::Build(MenuState(), m_shell.Strings()));
  {
    std::lock_guard<std::mutex> lock(m_menuMutex);
    m_bMenuOpen = false;
  }
  // 0 means nothing was chosen; the window may also have closed while the menu was up, and then
  // the choice is dropped.
  if (chosen != 0 && !m_bDestroyed) m_pCommands->OnCommand(chosen);
}

void CCalibrationWnd::OnCreate(MainWindowView& view) {
  m_pView = &view;
  view.StartTimer(TIMER_FIRST_ADD, FIRST_ADD_MS);
  // Without a panel the first icon and the command text already show the driver as off.
  if (!m_shell.m_bPanelConnected) m_bDriverOn = false;
  SetCommandText(m_bDriverOn);
  if (ChangeDisplayView* notice = view.DisplayChangeView())
    m_pDisplayNotice = std::make_unique<CChangeDisplayDlg>(m_shell, *this, *notice);
  m_shell.m_bStartupCalibration = m_shell.Settings().GetStartupCalibDisp() != 0;
}

std::string CCalibrationWnd::Tooltip() const {
  std::string tip = m_shell.Text(TOOLTIP_ID, m_shell.Title());
  // A longer text is cut, not refused: a 200-character tooltip keeps its first 127 characters.
  if (tip.size() > TOOLTIP_MAX) tip.resize(TOOLTIP_MAX);
  return tip;
}

uint32_t CCalibrationWnd::CurrentIcon() const {
  TrayIconState s;
  s.m_bDriverOn = m_bDriverOn;
  s.m_bDual = m_shell.App().PenInput().TouchMode() != 0;
  s.m_bWin2000 = m_shell.Services().m_iOsType == OS_TYPE_WIN2000;
  s.m_bRotated = m_shell.m_uRotation != 0;
  s.m_bTesting = m_shell.App().PenInput().TestRunning();
  // The icon is a lookup on five flags; a nonzero touch mode counts as dual.
  return CTrayIconTable::IconFor(s);
}

void CCalibrationWnd::OnTimer(uint32_t id) {
  if (!m_pView) return;
  if (id == TIMER_FIRST_ADD) {
    // The shell may answer late; a second tick meanwhile must not add a second icon.
    if (m_bAddInProgress) return;
    m_bAddInProgress = true;
    // On refusal the first-add timer keeps running, so the add is tried again every 600 ms until
    // the shell takes it.
    if (m_pView->AddTrayIcon(CTrayIconTable::FIRST_ADD_ICON, Tooltip())) {
      m_noTray.OnTrayTook();
      m_bIconAdded = true;
      m_pView->StopTimer(TIMER_FIRST_ADD);
      // A driver lost during start-up has cleared the enabled flag: no "on" icon for it.
      SetDriverOn(m_shell.m_bPanelConnected && m_shell.m_bDriverEnabled);
      UpdateIcon();
    } else {
      m_noTray.OnTrayRefused();
    }
    m_bAddInProgress = false;
  } else if (id == TIMER_RETRY) {
    // The retry timer fires once per start: it is stopped here, and UpdateIcon starts it again if
    // the shell refuses once more.
    m_pView->StopTimer(TIMER_RETRY);
    UpdateIcon();
  } else if (id == TIMER_SERVICE_WATCH) {
    // Polling ends once the watch is disarmed or the driver is back on.
    if (!m_comeback.Armed() || m_bDriverOn) return StopServiceWatch();
    const CServiceComeback::Verdict v = m_comeback.Poll();
    // WAIT keeps polling; any other verdict goes to the device handler, and RETRY asks it to probe
    // the driver first.
    if (v != CServiceComeback::Verdict::WAIT)
      m_pDevices->OnServiceBack(v == CServiceComeback::Verdict::RETRY);
  }
}

// Only switching on touches the service watch: a driver that is back needs no more polling, while
// switching off leaves a running watch alone.
void CCalibrationWnd::SetDriverOn(bool on) {
  m_bDriverOn = on;
  if (!on) return;
  m_comeback.NoteDriverOn();
  if (m_pView) m_pView->StopTimer(TIMER_SERVICE_WATCH);
}

void CCalibrationWnd::SwitchDriver(bool on) {
  SetDriverOn(on);
  UpdateIcon();
}

void CCalibrationWnd::WatchForService() {
  // Does nothing when the comeback watch can't be used, when there is no view yet, or during and
  // after close.
  if (!m_comeback.CanWatch() || !m_pView || m_bDestroyed) return;
  m_comeback.Arm();
  m_pView->StartTimer(TIMER_SERVICE_WATCH, CServiceComeback::POLL_MS);
}

void CCalibrationWnd::StopServiceWatch() {
  m_comeback.Disarm();
  if (m_pView) m_pView->StopTimer(TIMER_SERVICE_WATCH);
}

void CCalibrationWnd::UpdateIcon() {
  if (!m_pView) return;
  const uint32_t icon = CurrentIcon();
  // Until the first add has succeeded, each update tries an add instead of a modify.
  bool ok = m_bIconAdded ? m_pView->ModifyTrayIcon(icon, Tooltip())
                         : m_pView->AddTrayIcon(icon, Tooltip());
  if (ok) m_bIconAdded = true;
  // The shared table gets the driver state even when the icon call failed.
  m_shell.App().SharedDriverTable().SetDriverOn(m_bDriverOn ? 1 : 0);
  if (ok) {
    m_iRetryCount = -1;
    m_noTray.OnTrayTook();
  } else {
    m_noTray.OnTrayRefused();
    // -1 marks "no retry series". The first refusal sets 120, starts a 5000 ms timer and counts
    // down to 119; after 120 refusals the count is 0 and no timer starts, which gives at most
    // about ten minutes of retries. Any success goes back to -1.
    if (m_iRetryCount < 0) m_iRetryCount = RETRIES;
    if (m_iRetryCount > 0) {
      m_pView->StartTimer(TIMER_RETRY, RETRY_MS);
      --m_iRetryCount;
    }
  }
  if (m_pDisplayNotice) m_pDisplayNotice->CheckDriverState();
}

void CCalibrationWnd::SetCalibrating(bool on) {
  // Only a change from calibrating to not calibrating reaches the notice.
  const bool ended = m_bCalibrating && !on;
  m_bCalibrating = on;
  if (ended && m_pDisplayNotice) m_pDisplayNotice->OnCalibrationEnded();
}

void CCalibrationWnd::OnDisplayChange(uint32_t width, uint32_t height) {
  // The surface hears first, so a calibration under way has ended before the notice reacts.
  m_pSurface->OnDisplayChange();
  if (m_pDisplayNotice) m_pDisplayNotice->OnDisplayChange(width, height);
}

void CCalibrationWnd::SetCommandText(bool on) {
  // Off means an empty command window text.
  m_sCommandText = on ? m_shell.Names().m_sCommandText : std::string();
  if (m_pView) m_pView->SetCommandWindowText(m_sCommandText);
}

void CCalibrationWnd::DeviceLostGuide(bool showDialog) {
  SetCommandText(false);
  // With this flag cleared, the button watch thread leaves the driver alone and sleeps on its
  // event.
  m_shell.m_bDriverEnabled = false;
  // The first add shows the state then; an add from here would race it.
  if (m_bIconAdded)
    SwitchDriver(false);
  else
    SetDriverOn(false);
  WatchForService();
  if (showDialog) m_views.ShowStartGuide(0);
}

void CCalibrationWnd::OnDriverStoppedAnswering() {
  if (m_bDestroyed || !m_shell.m_bDriverEnabled) return;
  // A loss already shown by an added "off" icon is not told twice.
  if (m_bIconAdded && !m_bDriverOn) return;
  DeviceLostGuide(true);
}

void CCalibrationWnd::StopButtonWatch() {
  CButtonWatchThread& watch = m_shell.ButtonWatch();
  // It may sit in the driver's status wait: cancel that, wake it, give it 100 ms; ten times.
  for (int i = 0; i < 10 && watch.Alive(); ++i) {
    // The status wait is cancelled only while the driver is enabled; otherwise the thread sleeps
    // on its event, and Signal alone concerns it.
    if (m_shell.m_bDriverEnabled) {
      DriverLink link(m_shell.LinkContext());
      if (link.Open()) link.CancelStatusWait();
    }
    watch.Signal();
    watch.WaitEnd(100);
  }
}

void CCalibrationWnd::OnClose() {
  // Only a window that was created has anything to put back.
  if (m_bDestroyed || !m_pView) return;
  m_bDestroyed = true;
  m_pKeys->UnregisterAll();
  // Cleared before the button watch is stopped, so the woken thread does not loop again.
  m_shell.m_bRun = false;
  StopButtonWatch();
  // Before its worker stops, the firmware side gets the touch panel set back to 1.
  if (CTPdrvServiceMode* firmware = m_shell.Firmware()) {
    firmware->SetTouchPanel(1);
    firmware->StopWorker();
  }
  m_pView->StopTimer(TIMER_FIRST_ADD);
  m_pView->StopTimer(TIMER_RETRY);
  StopServiceWatch();
  m_pView->DeleteTrayIcon();
  m_pView->SetCommandWindowText({});
  if (m_pDisplayNotice) m_pDisplayNotice->OnDestroy();
  // Cleared after the icon is deleted, so a late UpdateIcon would try an add, not a modify.
  m_bIconAdded = false;
  // The driver link is disconnected last, after the button watch has stopped using it; only then
  // does the view leave its loop.
  DriverLink::Disconnect(m_shell.LinkContext());
  m_pView->Quit();
}

}  // namespace kv
