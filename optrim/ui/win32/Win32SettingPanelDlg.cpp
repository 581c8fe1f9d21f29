/*
 * Shows the calibration panel and forwards its buttons to CCalibrationPanel, which makes the
 * decisions. The logic calls back through Changed, OpenScreen, DestroyScreen and BringToFront.
 * Start builds the window, captions, owned boxes and progress bar before the logic, because the
 * logic is given them. The full-screen window is owned here, and its end arrives as
 * MSG_SCREEN_CLOSED. Closing the panel is only a request posted to the main dialog.
 */
#include "optrim/ui/win32/Win32SettingPanelDlg.h"

#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "optrim/ui/win32/Win32CalScreenDlg.h"
#include "platform/win32/Utf8Text.h"

namespace kv {

CWin32SettingPanelDlg::CWin32SettingPanelDlg(OptrimContext& context, CTouchDevBase& device, OptrimHost& host,
                                             PanelPlacement* placement)
    : m_context(context), m_device(device), m_host(host), m_pPlacement(placement), m_link(device) {}

CWin32SettingPanelDlg::~CWin32SettingPanelDlg() {
  // Only a started panel saves its place and closes its screen. This must run while the window
  // still exists, since the base destructor destroys it afterwards.
  if (m_pLogic && m_hWnd) {
    RememberPlace();
    DestroyScreen();
  }
  m_pLogic.reset();
}

bool CWin32SettingPanelDlg::Start() {
  if (!CreateFromTemplate(IDD_SETTING_PANEL, nullptr)) return false;
  const CStringTable& s = m_context.strings;
  SetWindowTextUtf8(m_hWnd, s.Get(optrim_str::PANEL_TITLE));
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_PRECISE), s.Get(optrim_str::BUTTON_PRECISE));
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_BASIC), s.Get(optrim_str::BUTTON_BASIC));
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_WRITE_FLASH), s.Get(optrim_str::BUTTON_FLASH));
  // Boxes are owned by this window, so they stay above it.
  m_pBoxes = std::make_unique<COwnedMessageBoxes>(m_context.boxes, reinterpret_cast<uintptr_t>(m_hWnd));
  m_pProgress = std::make_unique<CWin32FlashProgress>(m_hWnd, s);
  m_pLogic = std::make_unique<CCalibrationPanel>(m_link, reinterpret_cast<uintptr_t>(&m_device), *this, m_host,
                                                 *m_pBoxes, m_context.clock, s, m_context.startSwitch,
                                                 m_pPlacement, &m_context.broadcaster);
  m_pLogic->SetFlashSafety(LoadFlashSafety(m_context.settingsPath, m_context.backupFolder));
  m_pLogic->SetFlashProgress(m_pProgress.get());
  m_pLogic->SetRestore(m_context.restorePath, &m_context.outcome);
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // The logic gets the work area's top and height, excluding the taskbar.
  m_pLogic->Open(work.top, work.bottom - work.top);
  return true;
}

void CWin32SettingPanelDlg::Changed() {
  if (!m_hWnd || !m_pLogic) return;
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_PRECISE), m_pLogic->PreciseCaption());
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_BASIC), m_pLogic->BasicCaption());
  EnableWindow(m_hWnd, m_pLogic->Enabled() ? TRUE : FALSE);
  // Only the first update places the window, so later updates do not move a panel the user has
  // dragged.
  if (!m_bPlaced) {
    SetWindowPos(m_hWnd, nullptr, m_pLogic->X(), m_pLogic->Y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bPlaced = true;
  }
}

void CWin32SettingPanelDlg::OpenScreen(bool basic) {
  HWND self = m_hWnd;
  // The callback holds only the window handle and posts to it rather than calling into this
  // object.
  auto onClosed = [self] { PostMessageW(self, MSG_SCREEN_CLOSED, 0, 0); };
  m_pScreen = std::make_unique<CWin32CalScreenDlg>(m_link, m_context, onClosed);
  if (!m_pScreen->Start(CWin32CalScreenDlg::SetupForScreen(basic, m_context.rotation))) {
    m_pScreen.reset();
    // A screen that fails to start is reported as closed too, so the logic learns of it through
    // the same OnScreenClosed path.
    PostMessageW(self, MSG_SCREEN_CLOSED, 0, 0);
  }
}

void CWin32SettingPanelDlg::DestroyScreen() {
  if (!m_pScreen) return;
  // The run is ended before the screen object is destroyed.
  m_pScreen->Shutdown();
  m_pScreen.reset();
}

void CWin32SettingPanelDlg::BringToFront() {
  if (!m_hWnd) return;
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetForegroundWindow(m_hWnd);
}

void CWin32SettingPanelDlg::RememberPlace() {
  RECT r{};
  GetWindowRect(m_hWnd, &r);
  m_pLogic->OnClose(r.left, r.top);
}

INT_PTR CWin32SettingPanelDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // Messages that arrive before Start has made the logic, such as those during window creation,
  // are left unhandled.
  if (!m_pLogic && message != WM_INITDIALOG) return FALSE;
  switch (message) {
    case WM_INITDIALOG: return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PRECISE: m_pLogic->StartCalibration(false); break;
        case IDC_BASIC: m_pLogic->StartCalibration(true); break;
        case IDC_WRITE_FLASH: m_pLogic->WriteFlash(); break;
        // The panel asks the main dialog to reset it after this handler returns, rather than
        // destroying itself from inside its own message.
        case IDCANCEL: m_host.PostToMain(MAIN_MSG_CLOSE_PANEL, 7, nullptr); break;
        default: break;
      }
      return TRUE;
    case MSG_SCREEN_CLOSED: m_pLogic->OnScreenClosed(); return TRUE;
    case WM_CLOSE: m_host.PostToMain(MAIN_MSG_CLOSE_PANEL, 7, nullptr); return TRUE;
    default: return FALSE;
  }
}

}  // namespace kv
