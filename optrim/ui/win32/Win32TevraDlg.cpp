/*
 * Builds the sensor window from its dialog template and acts as the view of a CSensorWindow
 * created in Start, which makes touch devices through a factory bound to the shared context. The
 * logic drives the window: Changed copies its log, enabled state and wait cursor into the
 * controls, and StartTimer, StopTimer and PostDisconnect turn its requests into window timers and
 * a posted message. OnMessage feeds button commands, timer ticks and that message back into the
 * logic. Until Start has created m_pLogic, the handlers leave the logic alone.
 */
#include "optrim/ui/win32/Win32TevraDlg.h"

#include "optrim/device/TouchDevFactory.h"
#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "platform/win32/Utf8Text.h"

#ifndef KV_VERSION
#define KV_VERSION "1.0.0"
#endif

namespace kv {

namespace {

struct ButtonSpec {
  int id;
  uint32_t caption;
};
// Each button id is paired with a string id, and InitControls sets every caption from the string
// table.
constexpr ButtonSpec BUTTONS[] = {
    {IDC_CONNECT, optrim_str::BUTTON_CONNECT},     {IDC_DISCONNECT, optrim_str::BUTTON_DISCONNECT},
    {IDC_CALIBRATION, optrim_str::BUTTON_CALIBRATION}, {IDC_ADJUST, optrim_str::BUTTON_ADJUST},
    {IDC_CLEAR, optrim_str::BUTTON_CLEAR},         {IDC_EXIT, optrim_str::BUTTON_EXIT},
};

}  // namespace

CWin32TevraDlg::CWin32TevraDlg(OptrimContext& context, OptrimHost& host) : m_context(context), m_host(host) {}

CWin32TevraDlg::~CWin32TevraDlg() {
  // The device goes first (mode 0, input thread stopped), then the window with its timers.
  m_pLogic.reset();
  // Puts back the cursor that was saved when the wait cursor was shown, so the wait cursor does
  // not outlive the window.
  if (m_bWaitCursor) SetCursor(m_hRestoreCursor);
}

bool CWin32TevraDlg::Start() {
  // On failure m_pLogic stays null, so the message handlers never reach the logic.
  if (!CreateFromTemplate(IDD_SENSOR_WINDOW, nullptr)) return false;
  // The message boxes are tied to this window's handle, which exists only once the template has
  // been created.
  m_pBoxes = std::make_unique<COwnedMessageBoxes>(m_context.boxes, reinterpret_cast<uintptr_t>(m_hWnd));
  OptrimContext& context = m_context;
  // Each device made through the factory gets the settings path before the logic sees it; a null
  // device from CreateTouchDev is passed on unchanged.
  auto factory = [&context](int type) {
    std::unique_ptr<CTouchDevBase> dev = CreateTouchDev(type, context.bus, context.clock, &context.broadcaster);
    if (dev) dev->SetSettingsPath(context.settingsPath);
    return dev;
  };
  m_pLogic = std::make_unique<CSensorWindow>(factory, *this, m_host, *m_pBoxes, context.clock, context.strings,
                                             context.failureCaption, &context.broadcaster, context.trace);
  m_pLogic->SetOutcome(&context.outcome);
  InitControls();
  SetWindowPos(m_hWnd, nullptr, 7, 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowWindow(m_hWnd, SW_SHOW);
  // Open runs last, after the captions are set and the window is shown, so anything it asks of the
  // view finds the window ready.
  m_pLogic->Open();
  return true;
}

void CWin32TevraDlg::InitControls() {
  const CStringTable& s = m_context.strings;
  SetWindowTextUtf8(m_hWnd, s.Get(optrim_str::SENSOR_WINDOW_TITLE));
  for (const ButtonSpec& b : BUTTONS) SetWindowTextUtf8(GetDlgItem(m_hWnd, b.id), s.Get(b.caption));
  SetWindowTextUtf8(GetDlgItem(m_hWnd, IDC_AUTO_EXIT_OFF), s.Get(optrim_str::AUTO_EXIT_OFF));
  // The debug controls have no use here.
  for (int id : {IDC_AUTO_EXIT_OFF, 3, 4, IDC_DEBUG_1155}) ShowWindow(GetDlgItem(m_hWnd, id), SW_HIDE);
  if (HMENU menu = GetSystemMenu(m_hWnd, FALSE)) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, IDM_ABOUT, Widen(s.Get(optrim_str::ABOUT_ENTRY)).c_str());
  }
}

void CWin32TevraDlg::Changed() {
  if (!m_hWnd || !m_pLogic) return;
  HWND list = GetDlgItem(m_hWnd, IDC_LOG);
  const auto& log = m_pLogic->Log();
  if (log.size() < m_uShownLines) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    m_uShownLines = 0;
  }
  for (; m_uShownLines < log.size(); ++m_uShownLines)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(log[m_uShownLines]).c_str()));
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // Scrolls the newest line into view; an empty list is skipped, since count - 1 would otherwise
  // be -1.
  if (count > 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
  EnableWindow(m_hWnd, m_pLogic->Enabled() ? TRUE : FALSE);
  // Acts only on a change, so m_hRestoreCursor keeps the cursor from before the switch to waiting
  // instead of being overwritten by the wait cursor.
  if (m_pLogic->WaitCursor() != m_bWaitCursor) {
    m_bWaitCursor = m_pLogic->WaitCursor();
    if (m_bWaitCursor)
      m_hRestoreCursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));  // IDC_WAIT
    else
      SetCursor(m_hRestoreCursor ? m_hRestoreCursor : LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
  }
}

void CWin32TevraDlg::StartTimer(int id, uint32_t ms) {
  // The logic's timer id is used as the window timer id, and WM_TIMER hands it back through wParam
  // to OnTimer. Without a window, the request is dropped.
  if (m_hWnd) SetTimer(m_hWnd, static_cast<UINT_PTR>(id), ms, nullptr);
}

void CWin32TevraDlg::StopTimer(int id) {
  if (m_hWnd) KillTimer(m_hWnd, static_cast<UINT_PTR>(id));
}

void CWin32TevraDlg::PostDisconnect() {
  // Posted rather than handled at once, so the logic gets it later from the message loop through
  // OnMessage.
  if (m_hWnd) PostMessageW(m_hWnd, MSG_DISCONNECT, 0, 0);
}

void CWin32TevraDlg::OnCommand(int id) {
  switch (id) {
    // Whether Shift is held at the time of the click goes to Connect; the high bit of GetKeyState
    // is set while the key is down.
    case IDC_CONNECT: m_pLogic->Connect((GetKeyState(VK_SHIFT) & 0x8000) != 0); break;
    case IDC_DISCONNECT: m_pLogic->Disconnect(); break;
    case IDC_CALIBRATION:
      // The panel request is posted only when a device exists, and it carries that device's
      // pointer.
      if (m_pLogic->Device()) m_host.PostToMain(MAIN_MSG_OPEN_PANEL, 7, m_pLogic->Device());
      break;
    case IDC_ADJUST: m_host.PostToMain(MAIN_MSG_CLOSE_PANEL, 7, nullptr); break;
    case IDC_CLEAR: m_pLogic->ClearLog(); break;
    case IDC_AUTO_EXIT_OFF:
      m_pLogic->SetAutoExitOff(IsDlgButtonChecked(m_hWnd, IDC_AUTO_EXIT_OFF) == BST_CHECKED);
      break;
    case IDC_EXIT:
    case IDCANCEL:  // Escape or the close box ends the program, as the exit button does
      m_host.PostToMain(MAIN_MSG_END_PROGRAM, 0, nullptr);
      break;
    default: break;
  }
}

void CWin32TevraDlg::ShowAbout() {
  const CStringTable& s = m_context.strings;
  m_pBoxes->Show(s.Get(optrim_str::PROGRAM_NAME), FormatText(s.Get(optrim_str::ABOUT_VERSION), KV_VERSION),
                 MSG_ICON_INFORMATION, MSG_BUTTONS_OK);
}

// TRUE marks a message as handled here, while FALSE leaves it to default dialog processing, as
// with every system command other than About.
INT_PTR CWin32TevraDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (m_pLogic) OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_TIMER:
      if (m_pLogic) m_pLogic->OnTimer(static_cast<int>(wParam));
      return TRUE;
    case MSG_DISCONNECT:
      if (m_pLogic) m_pLogic->OnDisconnectMessage();
      return TRUE;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a WM_SYSCOMMAND code, so they are masked off before
      // the comparison.
      if ((wParam & 0xFFF0) != IDM_ABOUT) return FALSE;
      ShowAbout();
      return TRUE;
    // Close is handled like Escape: the window is not destroyed here, and the main thread is asked
    // to end the program.
    case WM_CLOSE: OnCommand(IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

}  // namespace kv
