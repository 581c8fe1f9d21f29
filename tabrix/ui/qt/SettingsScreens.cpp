/*
 * Opens the settings-related windows for the application shell. The properties sheet runs as a
 * modal dialog built afresh on each call. The status window is created once, kept and brought to
 * the front on later calls, and its service-mode button hands off to RunServiceMode. All logic
 * objects are handed the shell's settings, strings, services and host through context structs.
 */
#include "tabrix/ui/qt/SettingsScreens.h"

#include "platform/posix/PosixHostNames.h"
#include "tabrix/app/qt/QtAppViews.h"
#include "tabrix/firmware/FirmwareServicePort.h"
#include "tabrix/ui/HostAddressCache.h"
#include "tabrix/ui/PropSetSheet.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/qt/PropSetSheetView.h"
#include "tabrix/firmware/qt/ServiceMode2View.h"
#include "tabrix/firmware/qt/ServiceModeView.h"
#include "tabrix/ui/qt/StatusDispWindow.h"

namespace kv {

CSettingsScreens::CSettingsScreens(CAppShell& shell, ScreenHost& host, AppViews& views)
    : m_shell(shell), m_host(host), m_views(views), m_sender(shell), m_actions(shell) {}

CSettingsScreens::~CSettingsScreens() = default;

bool CSettingsScreens::ShowProperties(QWidget* parent) {
  // Outside interactive mode nothing is built and the call reports not accepted.
  if (!CQtAppViews::Interactive()) return false;
  AppServices& services = m_shell.Services();
  PenButtonPageContext context{m_shell.Settings(),  m_shell.Strings(), services.m_messageBoxes,
                               m_shell.Title(),     m_host,            m_shell.App().PenInput(),
                               m_sender,            services.m_iOsType, m_shell.m_iSingleMode};
  // Sheet and view live only for this call. Initialise must run before the view is built, because
  // the view reads the sheet's page list.
  CPropSetSheet sheet(context, services.m_clock, m_shell.App().PenInput().TouchMode());
  sheet.Initialise();
  CPropSetSheetView view(sheet, m_shell.Strings(), parent);
  // True only when the user confirmed with OK.
  return view.exec() == QDialog::Accepted;
}

void CSettingsScreens::ShowTestDisplay() {
  // A second request reuses the existing window, restoring it if it is minimised and raising it.
  if (m_pStatus) {
    m_pStatus->showNormal();
    m_pStatus->raise();
    m_pStatus->activateWindow();
    return;
  }
  AppServices& services = m_shell.Services();
  // The address cache is created before the window because the context holds a reference to it.
  // Both stay owned by this object as long as the window does.
  m_pAddresses = std::make_unique<CHostAddressCache>(std::make_shared<CPosixHostNames>(),
                                                     services.m_clock);
  StatusDispContext context{m_shell.Settings(), services.m_systemParameters,
                            m_shell.App().PenInput(), services.m_clock, m_pointer, *m_pAddresses,
                            m_shell.Strings(), services.m_messageBoxes, m_shell.Title(), m_host,
                            m_actions, m_shell.m_iSingleMode};
  // The runner routes the window's service-mode request back into RunServiceMode here.
  m_pStatus = std::make_unique<CStatusDispWindow>(
      context, [this](bool firmwareManaged) { RunServiceMode(firmwareManaged); });
  m_pStatus->show();
}

void CSettingsScreens::EnableServiceModeButton(bool enable) {
  // Before the status window exists there is no button to change, so the call does nothing.
  if (!m_pStatus) return;
  m_pStatus->Logic().EnableServiceMode(enable);
  // Mirror makes the logic's new enabled state visible at once, without waiting for the next
  // refresh.
  m_pStatus->Mirror();
}

void CSettingsScreens::RunServiceMode(bool firmwareManaged) {
  CFirmwareServicePort port(m_shell.Firmware());
  const CStringTable& strings = m_shell.Strings();
  const bool show = CQtAppViews::Interactive();
  // Firmware-managed models get the second service-mode dialog; all others get the first.
  if (firmwareManaged) {
    CServiceMode2Dlg logic(port, strings, m_shell.CurrentModelType());
    // The logic is initialised even in non-interactive runs; only the modal exec is skipped.
    logic.OnInitDialog();
    CServiceMode2View view(logic, strings, m_pStatus.get());
    if (show) view.exec();
    return;
  }
  CServiceModeDlg logic({port, strings, m_shell.Services().m_messageBoxes, m_shell.Title(),
                         m_shell.CurrentModel()});
  logic.OnInitDialog();
  // The view is parented to the status window, so the dialog opens over it.
  CServiceModeView view(logic, port, strings,
                        CStartGuideDlg::LookOf(strings, CStartGuideDlg::MODE_TESTING),
                        m_pStatus.get());
  if (show) view.exec();
}

}  // namespace kv
