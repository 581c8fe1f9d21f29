/*
 * Runs the hidden main dialog, which owns the sensor window and at most one calibration panel.
 * Start creates the hidden, disabled main window and then the sensor window. Panels open and close
 * on posted messages that carry the device pointer in lParam. Ending takes two steps: tear down
 * the panel and the sensor, then post END_DIALOG, whose handling posts WM_QUIT.
 */
#include "optrim/ui/win32/Win32MainDlg.h"

#include "optrim/ui/OptrimContext.h"
#include "optrim/ui/win32/OptrimResourceIds.h"
#include "optrim/ui/win32/Win32SettingPanelDlg.h"
#include "optrim/ui/win32/Win32TevraDlg.h"

namespace kv {

CWin32MainDlg::CWin32MainDlg(OptrimContext& context) : m_context(context) {}

CWin32MainDlg::~CWin32MainDlg() {
  // The panel holds a device reached through the sensor window, so it goes before the sensor.
  ClosePanel();
  m_pSensor.reset();
}

bool CWin32MainDlg::Start() {
  if (!CreateFromTemplate(IDD_MAIN, nullptr)) return false;
  ShowWindow(m_hWnd, SW_HIDE);
  m_pSensor = std::make_unique<CWin32TevraDlg>(m_context, *this);
  if (!m_pSensor->Start()) return false;
  EnableWindow(m_hWnd, FALSE);
  return true;
}

void CWin32MainDlg::PostToMain(uint32_t message, int wParam, CTouchDevBase* device) {
  if (m_hWnd) PostMessageW(m_hWnd, message, static_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(device));
}

bool CWin32MainDlg::RouteDialogMessage(MSG* msg) {
  if (m_pSensor && m_pSensor->Handle() && IsDialogMessageW(m_pSensor->Handle(), msg)) return true;
  return m_pPanel && m_pPanel->Handle() && IsDialogMessageW(m_pPanel->Handle(), msg);
}

INT_PTR CWin32MainDlg::OnMessage(UINT message, WPARAM, LPARAM lParam) {
  CTouchDevBase* device = reinterpret_cast<CTouchDevBase*>(lParam);
  switch (message) {
    case WM_INITDIALOG: return FALSE;
    case MAIN_MSG_OPEN_PANEL: OpenPanel(device); return TRUE;
    case MAIN_MSG_CLOSE_PANEL: ClosePanel(); return TRUE;
    case MAIN_MSG_END_PROGRAM:
      if (m_context.trace) m_context.trace("CMainDlg: end");
      // Repeated end requests are ignored, and OpenPanel refuses new panels from here on.
      if (m_bEnding) return TRUE;
      m_bEnding = true;
      ClosePanel();
      m_pSensor.reset();  // its device goes with it: mode 0, threads stopped
      // Posted, so WM_QUIT follows whatever is already queued.
      PostToMain(MAIN_MSG_END_DIALOG, 0, nullptr);
      return TRUE;
    case MAIN_MSG_END_DIALOG: PostQuitMessage(0); return TRUE;
    default: return FALSE;
  }
}

void CWin32MainDlg::OpenPanel(CTouchDevBase* device) {
  // Only the sensor window's current device may get a panel.
  if (!device || m_bEnding || !m_pSensor || m_pSensor->Logic().Device() != device) return;
  if (m_pPanel) {
    m_pPanel->BringToFront();
    return;
  }
  m_pPanel = std::make_unique<CWin32SettingPanelDlg>(m_context, *device, *this, &m_placement);
  // A panel that fails to start is discarded, so the next open request tries again.
  if (!m_pPanel->Start()) m_pPanel.reset();
}

void CWin32MainDlg::ClosePanel() { m_pPanel.reset(); }

}  // namespace kv
