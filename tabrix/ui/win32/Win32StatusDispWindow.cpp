/*
 * Drives the modeless test display. OnInit sets every label from the string table, cuts the window
 * off at the Debug group, lets the logic initialise and then mirrors its fields. The logic calls
 * back through the StatusDispView overrides to start and stop timers, hide the window and run
 * service mode. Each timer tick, each show and each Service Mode click goes to the logic first and
 * then to Mirror. Mirror rebuilds the address and name lists only when they differ and changes the
 * Service Mode button only when its state differs.
 */
#include "tabrix/ui/win32/Win32StatusDispWindow.h"

#include "tabrix/ui/win32/UiResourceIds.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
constexpr uint32_t TEXT_CAPTION = 61140, TEXT_DRIVER_INFO = 61141;
constexpr uint32_t TEXT_BUTTON_STATE = 61148, TEXT_L = 61149, TEXT_MOUSE = 61152;
constexpr uint32_t TEXT_ROTATION = 61153, TEXT_SYSTEM_INFO = 61154, TEXT_IP = 61155;
constexpr uint32_t TEXT_NAME = 61156, TEXT_SERVICE = 61157, TEXT_DEBUG = 61158;
constexpr uint32_t TEXT_DBL_D = 61159, TEXT_DBL_T = 61160, TEXT_X_POS = 61161;
constexpr uint32_t TEXT_SET = 61165, TEXT_MANUAL = 61166;
constexpr uint32_t TEXT_DRIVER_FIRST = 61142;  // Model ... Function Button 2
}  // namespace

CWin32StatusDispWindow::CWin32StatusDispWindow(StatusDispContext context, ServiceModeRunner runner)
    : CWin32Dialog(CStatusDispDlg::DIALOG_ID),
      m_logic(context, *this),
      m_strings(context.m_strings),
      m_runner(std::move(runner)) {}

void CWin32StatusDispWindow::OnInit() {
  SetTexts();
  CutOffDebugArea();
  m_logic.OnInitDialog();
  Mirror();
}

void CWin32StatusDispWindow::SetTexts() {
  win32text::Set(m_hWnd, m_strings.Get(TEXT_CAPTION));
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_STATUS_DRIVER_GROUP, TEXT_DRIVER_INFO}, {IDC_STATUS_BUTTON_STATE, TEXT_BUTTON_STATE},
                     {IDC_STATUS_MOUSE, TEXT_MOUSE}, {IDC_STATUS_ROTATION, TEXT_ROTATION},
                     {IDC_STATUS_SYSTEM_GROUP, TEXT_SYSTEM_INFO}, {IDC_STATUS_IP, TEXT_IP},
                     {IDC_STATUS_NAME, TEXT_NAME}, {IDC_STATUS_SERVICE, TEXT_SERVICE},
                     {IDC_STATUS_DEBUG, TEXT_DEBUG}, {IDC_STATUS_DBL_D, TEXT_DBL_D},
                     {IDC_STATUS_DBL_T, TEXT_DBL_T}, {IDC_STATUS_SET, TEXT_SET},
                     {IDC_STATUS_MANUAL, TEXT_MANUAL}});
  // The six driver labels have consecutive ids and take consecutive strings: label i gets
  // TEXT_DRIVER_FIRST + i, so i = 5 takes 61147.
  for (int i = 0; i < 6; ++i)
    win32text::Set(Item(IDC_STATUS_LABEL_FIRST + i), m_strings.Get(TEXT_DRIVER_FIRST + static_cast<uint32_t>(i)));
  // Three labels from IDC_STATUS_L take 61149, 61150 and 61151.
  for (int i = 0; i < 3; ++i) win32text::Set(Item(IDC_STATUS_L + i), m_strings.Get(TEXT_L + static_cast<uint32_t>(i)));
  // Four manual-area labels take 61161 to 61164, just below TEXT_SET at 61165.
  for (int i = 0; i < 4; ++i)
    win32text::Set(Item(IDC_STATUS_MANUAL_LABEL + i), m_strings.Get(TEXT_X_POS + static_cast<uint32_t>(i)));
}

void CWin32StatusDispWindow::CutOffDebugArea() {
  // The window ends where "Debug" begins: everything from there down stays out of sight.
  RECT group, client, window;
  // The Debug group's top edge, in client coordinates, is the cut line.
  GetWindowRect(Item(IDC_STATUS_DEBUG), &group);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&group), 2);
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // Every child whose top is at or below the cut line is hidden, so the dialog's keyboard
    // navigation skips it.
    if (r.top >= group.top) ShowWindow(child, SW_HIDE);
  }
  GetClientRect(m_hWnd, &client);
  GetWindowRect(m_hWnd, &window);
  // New outer height is the old outer height minus the client strip from the group's top down. For
  // example, a 400-pixel window with a 370-pixel client and the group at 250 becomes 400 - (370 -
  // 250) = 280.
  const int height = (window.bottom - window.top) - (client.bottom - group.top);
  SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string CWin32StatusDispWindow::FieldText(FieldIndex index) const {
  return win32text::Get(Item(IDC_STATUS_FIELD_FIRST + index));
}

void CWin32StatusDispWindow::Mirror() {
  if (!m_hWnd) return;
  const StatusFields& f = m_logic.Fields();
  // Width and height share one field, shown as "W x H".
  const std::string dbl = f.m_sDblWidth + " x " + f.m_sDblHeight;
  // The order must match FieldIndex, because entry i goes to control IDC_STATUS_FIELD_FIRST + i;
  // DBL_WIDTH gets the combined text.
  const std::string* texts[FIELD_COUNT] = {
      &f.m_sModel,   &f.m_sDriverVersion, &f.m_sInputMode,   &f.m_sTouchMode,  &f.m_sButton1,
      &f.m_sButton2, &f.m_sIndicatorL,    &f.m_sIndicatorB1, &f.m_sIndicatorB2, &f.m_sMouse,
      &f.m_sRotation, &dbl,               &f.m_sDblTime};
  for (int i = 0; i < FIELD_COUNT; ++i) win32text::Keep(Item(IDC_STATUS_FIELD_FIRST + i), *texts[i]);
  MirrorLists();
  HWND service = Item(IDC_STATUS_SERVICE);
  // EnableWindow is called only when the state differs; the BOOL from IsWindowEnabled is compared
  // as a bool.
  if ((IsWindowEnabled(service) != FALSE) != f.m_bServiceEnabled) EnableWindow(service, f.m_bServiceEnabled);
}

void CWin32StatusDispWindow::MirrorLists() {
  const StatusFields& f = m_logic.Fields();
  // Compared with the copy last shown, so an unchanged address list is not rebuilt on each tick.
  if (f.m_addresses != m_shownAddresses) {
    m_shownAddresses = f.m_addresses;
    HWND combo = Item(IDC_STATUS_ADDRESSES);
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& a : f.m_addresses) {
      const std::wstring wide = Widen(a);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    // A selection index of -1, cast to WPARAM, clears the combo's selection.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(f.m_iSelectedAddress), 0);
  }
  // Only the first name is shown; an empty name list shows a single empty line.
  const std::string name = f.m_names.empty() ? std::string() : f.m_names[0];
  HWND names = Item(IDC_STATUS_NAMES);
  std::wstring shown(256, L'\0');
  // The shown text is read back only when the box holds exactly one item that fits in the
  // 256-character buffer with its terminator. Any other state forces a rebuild.
  const bool one = SendMessageW(names, LB_GETCOUNT, 0, 0) == 1;
  const LRESULT length = one ? SendMessageW(names, LB_GETTEXTLEN, 0, 0) : -1;
  if (length >= 0 && length < 256) {
    SendMessageW(names, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(static_cast<size_t>(length));
  }
  // When the single item already matches the name, the list box is left untouched.
  if (!one || length < 0 || length >= 256 || Narrow(shown) != name) {
    SendMessageW(names, LB_RESETCONTENT, 0, 0);
    const std::wstring wide = Widen(name);
    SendMessageW(names, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

void CWin32StatusDispWindow::StartTimer(uint32_t id, uint32_t ms) {
  // m_bTimer is a single flag for all timer ids; it is set only when SetTimer succeeds.
  if (m_hWnd && SetTimer(m_hWnd, id, ms, nullptr)) m_bTimer = true;
}

void CWin32StatusDispWindow::StopTimer(uint32_t id) {
  if (m_hWnd) KillTimer(m_hWnd, id);
  // Cleared even when there is no window.
  m_bTimer = false;
}

void CWin32StatusDispWindow::RunServiceMode(bool firmwareManaged) {
  if (m_runner) m_runner(firmwareManaged);
}

void CWin32StatusDispWindow::HideWindow() {
  if (m_hWnd) ShowWindow(m_hWnd, SW_HIDE);
}

void CWin32StatusDispWindow::OnCommand(int id, int code) {
  switch (id) {
    case IDC_STATUS_SERVICE:
      if (code == BN_CLICKED) {
        m_logic.OnServiceMode();
        Mirror();
      }
      return;
    case IDC_STATUS_SET:
      // X-Pos and Y-Pos are the ratios, X-Start and Y-Start the offsets.
      if (code == BN_CLICKED)
        m_logic.OnSet(win32text::Get(Item(IDC_STATUS_MANUAL_EDIT + 0)),
                      win32text::Get(Item(IDC_STATUS_MANUAL_EDIT + 2)),
                      win32text::Get(Item(IDC_STATUS_MANUAL_EDIT + 1)),
                      win32text::Get(Item(IDC_STATUS_MANUAL_EDIT + 3)));
      return;
    case IDC_STATUS_NAMES:
      // Sending -1 removes the highlight when focus leaves the name list.
      if (code == LBN_KILLFOCUS) SendMessageW(Item(IDC_STATUS_NAMES), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
      return;
    default:
      return;  // IDOK and IDCANCEL (Enter, Esc) end nothing here
  }
}

// Handled messages return true with result TRUE. WM_SHOWWINDOW returns false even after
// refreshing, so default handling still runs.
bool CWin32StatusDispWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR* result) {
  *result = TRUE;
  switch (message) {
    case WM_TIMER:
      m_logic.OnTimer(static_cast<uint32_t>(wParam));
      Mirror();
      return true;
    case WM_SHOWWINDOW:
      // Only showing the window, not hiding it, refreshes through the logic.
      if (wParam) {
        m_logic.OnShow();
        Mirror();
      }
      return false;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return true;
    case WM_CLOSE:
      // The window is not destroyed here; what closing does is left to the logic.
      m_logic.OnClose();
      return true;
    default:
      return false;
  }
}

}  // namespace kv
