#include "tabrix/app/win32/Win32MainWindow.h"

#include "platform/WindowSystem.h"
#include "platform/win32/SimHidFolderWatch.h"
#include "platform/win32/Utf8Text.h"
#include "platform/win32/Win32DeviceWatch.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32HotKeys.h"
#include "platform/win32/Win32SessionWatch.h"
#include "tabrix/app/DeviceHandler.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/app/TrayCommands.h"
#include "tabrix/app/win32/Win32CommandWindow.h"
#include "tabrix/app/win32/Win32RegionWindow.h"
#include "tabrix/app/win32/Win32TrayIcon.h"
#include "tabrix/calibration/win32/Win32CalibrationViews.h"

namespace kv {

CWin32MainWindow::CWin32MainWindow(CCalibrationWnd& logic, const WindowNames& names,
                                   CWin32HotKeys* hotKeys, CWin32Display* display)
    : m_logic(logic),
      m_window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL, names.m_sMainClass, names.m_sMainName),
      m_command(logic.Shell().Strings(), logic.Shell().PenLink(),
                [&shell = logic.Shell()] { return shell.Settings().GetInputMode(); },
                // The eraser state is the panel's region-detection touch the link keeps.
                [&shell = logic.Shell()] {
                  CTPdrvServiceMode* firmware = shell.Firmware();
                  return firmware && firmware->TouchInProgress();
                }) {
  m_pTray = std::make_unique<CWin32TrayIcon>(m_window.Handle(), CCalibrationWnd::TRAY_ICON_ID);
  m_pCommandView = std::make_unique<CWin32CommandWindow>(m_command, names.m_sCommandClass);
  m_pRegionView = std::make_unique<CWin32RegionWindow>();
  m_pCalibration = std::make_unique<CWin32CalibrationViews>(logic, m_window.Handle());
  CAppShell& shell = logic.Shell();
  if (CTPdrvServiceMode* firmware = shell.Firmware())
    firmware->PublishRegionWindow(std::shared_ptr<RegionWindow>(m_pRegionView.get(), [](RegionWindow*) {}));
  HandleWindowMessages();
  HandleOtherPrograms();
  WatchDevices();
  WatchSystem(hotKeys, display);
  // The button watch reports a driver that stopped answering from its own thread.
  shell.ButtonWatch().SetLostHandler([this] { Post(MSG_DRIVER_LOST); });
}

CWin32MainWindow::~CWin32MainWindow() {
  CAppShell& shell = m_logic.Shell();
  shell.ButtonWatch().SetLostHandler({});
  if (CTPdrvServiceMode* firmware = shell.Firmware()) firmware->PublishRegionWindow(nullptr);
  if (m_pHotKeys) m_pHotKeys->SetNotify({});
  if (m_pDisplay) m_pDisplay->Unwatch();
  m_pSession.reset();
  // The folder watch's thread may still be telling us: it is stopped before the window goes.
  m_pDeviceWatch.reset();
  m_pTray.reset();
}

ChangeDisplayView* CWin32MainWindow::DisplayChangeView() { return m_pCalibration->DisplayChangeView(); }

void CWin32MainWindow::Post(UINT message, WPARAM wParam) const {
  if (m_window.Handle()) PostMessageA(m_window.Handle(), message, wParam, 0);
}

void CWin32MainWindow::HandleWindowMessages() {
  m_window.AddHandler(WM_TIMER, [this](UINT, WPARAM id, LPARAM, LRESULT*) {
    return Live([&] { m_logic.OnTimer(static_cast<uint32_t>(id)); });
  });
  m_window.AddHandler(CWin32TrayIcon::CALLBACK_MESSAGE, [this](UINT, WPARAM, LPARAM event, LRESULT*) {
    // The menu opens when the left button is let go over the icon.
    if (LOWORD(event) == WM_LBUTTONUP) Live([&] { m_logic.OnTrayClick(); });
    return true;
  });
  m_window.AddHandler(CWin32TrayIcon::ShellRestartedMessage(), [this](UINT, WPARAM, LPARAM, LRESULT*) {
    m_pTray->OnShellRestarted();
    return true;
  });
  m_window.AddHandler(MSG_COMMAND, [this](UINT, WPARAM id, LPARAM, LRESULT*) {
    return Live([&] { m_logic.Commands().OnCommand(static_cast<uint32_t>(id)); });
  });
  m_window.AddHandler(MSG_CLOSE, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    return Live([&] { m_logic.OnClose(); });
  });
  m_window.AddHandler(MSG_DRIVER_LOST, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    return Live([&] { m_logic.OnDriverStoppedAnswering(); });
  });
}

// What other programs send: WM_CLOSE ("/Quit", logoff) and WM_COMMAND (another start's
// screen switch, or kavroctl's log save).
void CWin32MainWindow::HandleOtherPrograms() {
  m_window.AddHandler(WM_CLOSE, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    // Leave the handler before the window goes away; never let the system destroy it.
    Post(MSG_CLOSE);
    return true;
  });
  m_window.AddHandler(WM_COMMAND, [this](UINT, WPARAM wParam, LPARAM, LRESULT*) {
    const uint32_t id = LOWORD(wParam);
    // Saving the memory log changes nothing and needs no one at the screen; anything else
    // is a screen switch of another start, which the logic may refuse.
    if (id == CTrayMenu::ID_RESOLUTION)
      Live([&] { m_logic.PostCommand(id); });
    else
      Live([&] { m_logic.OnScreenRequest(id); });
    return true;
  });
  m_window.AddHandler(WM_QUERYENDSESSION, [](UINT, WPARAM, LPARAM, LRESULT* result) {
    *result = TRUE;
    return true;
  });
  m_window.AddHandler(WM_ENDSESSION, [this](UINT, WPARAM ending, LPARAM, LRESULT*) {
    // The session ends: put the panel and the driver to rest as WM_CLOSE does.
    if (ending) Live([&] { m_logic.OnClose(); });
    return true;
  });
}

// Device arrival and removal: the system's watch, or the simulated bus's, tells us that
// events wait (the folder watch from its own thread); all that waits goes in together.
void CWin32MainWindow::WatchDevices() {
  m_pDeviceWatch = CreateDeviceWatch(m_logic.Shell().Services().m_paths);
  auto notify = [this] { Post(MSG_DEVICES); };
  if (auto* system = dynamic_cast<CWin32DeviceWatch*>(m_pDeviceWatch.get())) system->SetNotify(notify);
  if (auto* simulated = dynamic_cast<CSimHidFolderWatch*>(m_pDeviceWatch.get())) simulated->SetNotify(notify);
  m_window.AddHandler(MSG_DEVICES, [this](UINT, WPARAM, LPARAM, LRESULT*) {
    const std::vector<DeviceEvent> events = m_pDeviceWatch->ReadEvents();
    if (!events.empty()) Live([&] { m_logic.Devices().OnDeviceChanges(events); });
    return true;
  });
}

// Hot keys, display changes, suspend, resume and the session.
void CWin32MainWindow::WatchSystem(CWin32HotKeys* hotKeys, CWin32Display* display) {
  m_pHotKeys = hotKeys;
  if (m_pHotKeys) {
    m_pHotKeys->SetNotify([this] { Post(MSG_HOT_KEYS); });
    m_window.AddHandler(MSG_HOT_KEYS, [this](UINT, WPARAM, LPARAM, LRESULT*) {
      for (int id : m_pHotKeys->ReadPressed()) Live([&] { m_logic.Keys().OnHotKey(id); });
      return true;
    });
  }
  m_pDisplay = display;
  if (m_pDisplay) {
    m_pDisplay->PrimaryScreenSize(&m_uScreenWidth, &m_uScreenHeight);
    m_pDisplay->Watch(m_window, [this](uint32_t width, uint32_t height) {
      // One change may be told more than once; the notice hears of it once.
      if (width == m_uScreenWidth && height == m_uScreenHeight) return;
      m_uScreenWidth = width;
      m_uScreenHeight = height;
      Live([&] { m_logic.OnDisplayChange(width, height); });
    });
  }
  auto devices = [this](auto handle) {
    return [this, handle](bool on) { Live([&] { handle(m_logic.Devices(), on); }); };
  };
  m_pSession = std::make_unique<CWin32SessionWatch>(
      m_window, CWin32SessionWatch::Handlers{
                    devices([](CDeviceHandler& d, bool suspending) {
                      if (suspending) d.OnSuspend();
                      else d.OnResume();
                    }),
                    devices([](CDeviceHandler& d, bool active) {
                      d.OnSessionChange(active ? CDeviceHandler::CONSOLE_CONNECT
                                               : CDeviceHandler::CONSOLE_DISCONNECT);
                    }),
                    devices([](CDeviceHandler& d, bool logon) {
                      d.OnSessionChange(logon ? CDeviceHandler::SESSION_LOGON
                                              : CDeviceHandler::SESSION_LOGOFF);
                    })});
}

bool CWin32MainWindow::AddTrayIcon(uint32_t iconId, const std::string& tip) {
  return m_pTray->Add(iconId, tip);
}

bool CWin32MainWindow::ModifyTrayIcon(uint32_t iconId, const std::string& tip) {
  return m_pTray->Modify(iconId, tip);
}

void CWin32MainWindow::DeleteTrayIcon() { m_pTray->Delete(); }

void CWin32MainWindow::StartTimer(uint32_t id, uint32_t ms) {
  if (Handle()) SetTimer(Handle(), id, ms, nullptr);
}

void CWin32MainWindow::StopTimer(uint32_t id) {
  if (Handle()) KillTimer(Handle(), id);
}

void CWin32MainWindow::SetCommandWindowText(const std::string& text) { m_pCommandView->SetOwnText(text); }

void CWin32MainWindow::PostCommand(uint32_t id) { Post(MSG_COMMAND, id); }

void CWin32MainWindow::Quit() { PostQuitMessage(0); }

namespace {

void Fill(HMENU menu, const std::vector<TrayMenuItem>& items) {
  for (const TrayMenuItem& item : items) {
    if (item.m_uId == 0) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    UINT flags = MF_STRING | (item.m_bEnabled ? MF_ENABLED : MF_GRAYED) |
                 (item.m_bChecked ? MF_CHECKED : MF_UNCHECKED);
    UINT_PTR id = item.m_uId;
    if (!item.m_children.empty()) {
      HMENU sub = CreatePopupMenu();
      Fill(sub, item.m_children);
      flags |= MF_POPUP;
      id = reinterpret_cast<UINT_PTR>(sub);
    }
    AppendMenuW(menu, flags, id, Widen(item.m_sText).c_str());
  }
}

}  // namespace

uint32_t CWin32MainWindow::ShowMenu(const std::vector<TrayMenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return 0;
  Fill(menu, items);
  POINT at{};
  GetCursorPos(&at);
  // Without the foreground the menu would stay open when the user clicks elsewhere.
  SetForegroundWindow(Handle());
  m_hOpenMenu = menu;
  const UINT chosen = static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, Handle(), nullptr));
  m_hOpenMenu = nullptr;
  // The shell's known need: a message after the menu, so that the next click opens it again.
  Post(WM_NULL);
  DestroyMenu(menu);  // with its submenus
  return chosen;
}

}  // namespace kv
