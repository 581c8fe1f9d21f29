/*
 * Runs a full-screen Win32 calibration window around a CCalScreen. Start makes the window from its
 * template, the marker and instruction-panel children, the owned message boxes and the flash
 * progress, then the logic; it shows the window topmost over the whole screen and starts a poll
 * timer that drives OnTimer. The logic calls back through Changed, which syncs the cursor and
 * places the marker and the panel; panel buttons post CAL_MSG_COMMAND, so their commands come
 * through the message loop. TakeKey reports a key as pressed if a WM_KEYDOWN was recorded since
 * the last take or it is down now. The destructor shuts down, shows the cursor again and then
 * frees the logic.
 */
#include "optrim/ui/win32/Win32CalScreenDlg.h"

#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/OptrimStrings.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

constexpr ScreenKey KEYS[] = {SCREEN_KEY_ENTER, SCREEN_KEY_Y, SCREEN_KEY_R,
                              SCREEN_KEY_ESC,   SCREEN_KEY_DELETE, SCREEN_KEY_SAVE};

}  // namespace

CWin32CalScreenDlg::CWin32CalScreenDlg(SensorLink& device, OptrimContext& context, std::function<void()> onClosed)
    : m_device(device), m_context(context), m_onClosed(std::move(onClosed)),
      m_panel([this](PanelCommand c) { PostToScreen(CAL_MSG_COMMAND, c); }) {}

CWin32CalScreenDlg::~CWin32CalScreenDlg() {
  // Shutdown still has a logic to close; the cursor is shown again before the logic is freed.
  Shutdown();
  SetCursorHidden(false);
  m_pLogic.reset();
}

CalScreenSetup CWin32CalScreenDlg::SetupForScreen(bool basic, int rotation) {
  // SM_CXSCREEN and SM_CYSCREEN give the size of the primary display in pixels.
  return {basic, rotation, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

int CWin32CalScreenDlg::VirtualKey(ScreenKey key) {
  switch (key) {
    case SCREEN_KEY_ENTER: return VK_RETURN;
    case SCREEN_KEY_Y: return 'Y';
    case SCREEN_KEY_R: return 'R';
    case SCREEN_KEY_ESC: return VK_ESCAPE;
    case SCREEN_KEY_DELETE: return VK_DELETE;
    case SCREEN_KEY_SAVE: return 'S';
  }
  return 0;
}

bool CWin32CalScreenDlg::Start(const CalScreenSetup& setup) {
  // With no parent the screen is a top-level window.
  if (!CreateFromTemplate(IDD_CAL_SCREEN, nullptr)) return false;
  SetWindowTextUtf8(m_hWnd, m_context.strings.Get(optrim_str::SCREEN_TITLE));
  m_iWidth = setup.screenWidth;
  m_iHeight = setup.screenHeight;
  // The children, the boxes and the progress exist before the logic, which is handed them and may
  // call Changed from Open.
  if (!m_marker.Create(m_hWnd) || !m_panel.Create(m_hWnd)) return false;
  m_pBoxes = std::make_unique<COwnedMessageBoxes>(m_context.boxes, reinterpret_cast<uintptr_t>(m_hWnd));
  m_pProgress = std::make_unique<CWin32FlashProgress>(m_hWnd, m_context.strings);
  m_pLogic = std::make_unique<CCalScreen>(setup, m_device, *this, *m_pBoxes, m_context.clock, m_context.strings,
                                          &m_context.broadcaster, m_context.trace);
  m_pLogic->SetFlashProgress(m_pProgress.get());
  m_pLogic->SetOutcome(&m_context.outcome);
  m_pLogic->SetFlashSafety(LoadFlashSafety(m_context.settingsPath, m_context.backupFolder));
  m_pLogic->SetOnClosed(m_onClosed);
  // HWND_TOPMOST at 0, 0 with the full screen size covers the primary display above ordinary
  // windows.
  SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, m_iWidth, m_iHeight, SWP_SHOWWINDOW);
  SetForegroundWindow(m_hWnd);
  SetFocus(m_hWnd);
  // The timer starts only once the logic exists; until then OnMessage ignores every message.
  SetTimer(m_hWnd, TIMER_POLL, CCalScreen::TIMER_MS, nullptr);
  m_pLogic->Open();
  return true;
}

void CWin32CalScreenDlg::Shutdown() {
  if (m_hWnd) KillTimer(m_hWnd, TIMER_POLL);
  // The Closed check lets Shutdown run again, as from the destructor, without closing the logic
  // twice.
  if (m_pLogic && !m_pLogic->Closed()) m_pLogic->Close();
}

void CWin32CalScreenDlg::SetCursorHidden(bool hidden) {
  // ShowCursor keeps a display counter; calling it only on a real change moves that counter by one
  // in each direction, so showing restores what hiding took.
  if (hidden == m_bCursorHidden) return;
  m_bCursorHidden = hidden;
  ShowCursor(hidden ? FALSE : TRUE);
}

void CWin32CalScreenDlg::Changed() {
  if (!m_hWnd || !m_pLogic) return;
  SetCursorHidden(m_pLogic->CursorHidden());
  PlaceChildren();
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32CalScreenDlg::PlaceChildren() {
  const CCalScreen& s = *m_pLogic;
  const int marker = s.MarkerIndex();
  // An index outside the marks, such as -1, hides the marker.
  if (marker >= 0 && static_cast<size_t>(marker) < s.Marks().size()) {
    const ScreenPoint at = s.Marks()[static_cast<size_t>(marker)];
    // The marker window is moved so that its centre lies on the mark.
    constexpr int half = CWin32CalTouchPointChildDlg::SIZE / 2;
    m_marker.SetState(1);
    m_marker.MoveTo(at.x - half, at.y - half);
  } else {
    m_marker.SetState(0);
    ShowWindow(m_marker.Handle(), SW_HIDE);
  }
  // The panel is mirrored first, so Size reflects its new layout before it is placed.
  m_panel.Mirror(s.Panel(), CCalInstPanel::TextPixels(m_iHeight));
  // A hidden panel or an empty mark list leaves the panel where it is.
  if (s.Panel().Type() == 0 || s.Marks().empty()) return;
  const SIZE size = m_panel.Size();
  const ScreenPoint pos =
      CCalInstPanel::Place(s.Panel().Type(), s.PanelAnchor(), s.Marks(), size.cx, size.cy, m_iWidth, m_iHeight);
  m_panel.MoveTo(pos.x, pos.y);
}

void CWin32CalScreenDlg::PostToScreen(uint32_t message, int wParam) {
  if (m_hWnd) PostMessageW(m_hWnd, message, static_cast<WPARAM>(wParam), 0);
}

void CWin32CalScreenDlg::RecordKey(WPARAM virtualKey, bool down) {
  // Only presses are recorded; an auto-repeated WM_KEYDOWN sets the same flag again.
  for (ScreenKey k : KEYS)
    if (down && static_cast<WPARAM>(VirtualKey(k)) == virtualKey) m_pressed[static_cast<size_t>(k)] = true;
}

bool CWin32CalScreenDlg::TakeKey(ScreenKey key) {
  const size_t k = static_cast<size_t>(key);
  // The state of the key now counts only while this run has the keyboard: a key held in
  // another program is not a command here.
  const bool ours = GetForegroundWindow() == m_hWnd;
  // The high bit of GetAsyncKeyState is set while the key is down.
  const bool down = ours && (GetAsyncKeyState(VirtualKey(key)) & 0x8000) != 0;
  // A recorded press counts even after release: Y pressed and released between two polls is still
  // taken once, and clearing the flag keeps it from counting twice.
  const bool taken = down || m_pressed[k];
  m_pressed[k] = false;
  return taken;
}

void CWin32CalScreenDlg::CloseWindow() {
  if (!m_hWnd) return;
  // The window is only hidden; it lives until the destructor.
  KillTimer(m_hWnd, TIMER_POLL);
  SetCursorHidden(false);
  ShowWindow(m_hWnd, SW_HIDE);
}

void CWin32CalScreenDlg::OnPaint(HDC dc) {
  const CCalScreen& s = *m_pLogic;
  // Only indices present in both Marks and MarkPaints are painted.
  for (size_t i = 0; i < s.Marks().size() && i < s.MarkPaints().size(); ++i) {
    // The mark under the live marker is skipped, since the marker window draws itself there.
    if (static_cast<int>(i) == s.MarkerIndex() || s.MarkPaints()[i] == MARK_NONE) continue;
    const ScreenPoint at = s.Marks()[i];
    CWin32CalTouchPointChildDlg::PaintMark(dc, s.MarkPaints()[i], 0, at.x, at.y);
  }
}

INT_PTR CWin32CalScreenDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (!m_pLogic) return FALSE;  // still being made
  switch (message) {
    case WM_TIMER:
      // Ticks that arrive after the logic has closed are dropped.
      if (wParam == TIMER_POLL && !m_pLogic->Closed()) m_pLogic->OnTimer();
      return TRUE;
    case CAL_MSG_COMMAND:
    case CAL_MSG_ACCEPT:
    case CAL_MSG_ALL_COLLECTED:
      m_pLogic->OnMessage(message, static_cast<int>(wParam));
      // A click on a panel button leaves the keyboard with the screen.
      if (m_hWnd && IsWindowVisible(m_hWnd)) SetFocus(m_hWnd);
      return TRUE;
    case WM_KEYDOWN: RecordKey(wParam, true); return TRUE;
    case WM_ERASEBKGND:
    // Painting uses the white stock brush as the background.
    case WM_PAINT: return PaintMessage(message, wParam, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    case WM_CLOSE:
      // Alt+F4 closes the run like the cancel key.
      if (!m_pLogic->Closed()) m_pLogic->OnPanelButton(PANEL_COMMAND_CANCEL);
      // Returning TRUE tells the dialog manager the close is handled, so the window is not
      // destroyed here.
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace kv
