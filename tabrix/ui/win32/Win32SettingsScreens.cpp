/*
 * Opens the settings windows from the shell's shared services. ShowProperties builds a fresh sheet
 * logic and view on every call and runs them modally. ShowTestDisplay keeps one display in
 * m_pStatus and only raises it again while its window exists. The display's service-mode button
 * calls back into RunServiceMode, which picks one of two service dialogs and runs it modally over
 * the display.
 */
#include "tabrix/ui/win32/Win32SettingsScreens.h"

#include <commctrl.h>

#include "platform/win32/Win32HostNames.h"
#include "tabrix/firmware/FirmwareServicePort.h"
#include "tabrix/firmware/win32/Win32ServiceMode2View.h"
#include "tabrix/firmware/win32/Win32ServiceModeView.h"
#include "tabrix/ui/HostAddressCache.h"
#include "tabrix/ui/PropSetSheet.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/win32/Win32PropSetSheetView.h"
#include "tabrix/ui/win32/Win32StatusDispWindow.h"

namespace kv {

CWin32SettingsScreens::CWin32SettingsScreens(CAppShell& shell, ScreenHost& host, AppViews& views)
    : m_shell(shell),
      m_host(host),
      m_views(views),
      m_sender(shell),
      m_actions(shell),
      m_pointer(shell.Services().m_iOsType) {
  // Trackbars, list views and tool tips.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
  // Registers the common control classes before any page or display creates such controls.
  InitCommonControlsEx(&controls);
}

CWin32SettingsScreens::~CWin32SettingsScreens() = default;

bool CWin32SettingsScreens::ShowProperties(HWND parent) {
  AppServices& services = m_shell.Services();
  PenButtonPageContext context{m_shell.Settings(),  m_shell.Strings(), services.m_messageBoxes,
                               m_shell.Title(),     m_host,            m_shell.App().PenInput(),
                               m_sender,            services.m_iOsType, m_shell.m_iSingleMode};
  CPropSetSheet sheet(context, services.m_clock, m_shell.App().PenInput().TouchMode());
  sheet.Initialise();
  CWin32PropSetSheetView view(sheet, m_shell.Strings());
  return view.Run(parent);
}

void CWin32SettingsScreens::ShowTestDisplay() {
  // A display whose window still exists is only restored and brought to the front; its logic and
  // address cache are kept.
  if (m_pStatus && m_pStatus->Window()) {
    ShowWindow(m_pStatus->Window(), SW_RESTORE);
    SetForegroundWindow(m_pStatus->Window());
    return;
  }
  AppServices& services = m_shell.Services();
  // Reached only when no display window exists; any earlier cache and display are replaced.
  m_pAddresses = std::make_unique<CHostAddressCache>(std::make_shared<CWin32HostNames>(), services.m_clock);
  StatusDispContext context{m_shell.Settings(), services.m_systemParameters,
                            m_shell.App().PenInput(), services.m_clock, m_pointer, *m_pAddresses,
                            m_shell.Strings(), services.m_messageBoxes, m_shell.Title(), m_host,
                            m_actions, m_shell.m_iSingleMode};
  m_pStatus = std::make_unique<CWin32StatusDispWindow>(
      context, [this](bool firmwareManaged) { RunServiceMode(firmwareManaged); });
  if (HWND window = m_pStatus->Create(nullptr)) ShowWindow(window, SW_SHOW);
}

void CWin32SettingsScreens::EnableServiceModeButton(bool enable) {
  if (!m_pStatus) return;
  m_pStatus->Logic().EnableServiceMode(enable);
  m_pStatus->Mirror();
}

bool CWin32SettingsScreens::PreTranslateMessage(MSG* msg) {
  HWND display = m_pStatus ? m_pStatus->Window() : nullptr;
  // Only a visible display takes dialog keys such as Tab; while it is hidden, every message goes
  // on to the loop.
  return display && IsWindowVisible(display) && IsDialogMessageW(display, msg);
}

void CWin32SettingsScreens::RunServiceMode(bool firmwareManaged) {
  CFirmwareServicePort port(m_shell.Firmware());
  const CStringTable& strings = m_shell.Strings();
  // The service dialog is owned by the display when one exists and has no owner otherwise.
  HWND owner = m_pStatus ? m_pStatus->Window() : nullptr;
  // Firmware-managed devices get CServiceMode2Dlg with the current model type. Others get
  // CServiceModeDlg with the current model and the testing-mode look.
  if (firmwareManaged) {
    CServiceMode2Dlg logic(port, strings, m_shell.CurrentModelType());
    logic.OnInitDialog();
    CWin32ServiceMode2View view(logic, strings);
    view.RunModal(owner);
    return;
  }
  CServiceModeDlg logic({port, strings, m_shell.Services().m_messageBoxes, m_shell.Title(),
                         m_shell.CurrentModel()});
  logic.OnInitDialog();
  CWin32ServiceModeView view(logic, port, strings,
                             CStartGuideDlg::LookOf(strings, CStartGuideDlg::MODE_TESTING));
  view.RunModal(owner);
}

}  // namespace kv
