/*
 * Finds the panel and its driver at start-up. Run starts the firmware link's worker once. It then
 * has ProbePanel wait for the panel's checksum answer and asks the driver link to connect. When
 * the panel answers but the driver does not, the installer is offered, but only on the first pass,
 * only before Windows 7 and only when it is present; after it runs, a second pass searches again.
 * The result is written to the shell's connected flag, the firmware and the shared model table.
 */
#include "tabrix/app/PanelSearch.h"

#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/OsType.h"

namespace kv {

bool CPanelSearch::ProbePanel(uint32_t limitMs) {
  CTPdrvServiceMode* firmware = m_shell.Firmware();
  if (!firmware) return false;
  Clock& clock = m_shell.Services().m_clock;
  const uint32_t start = clock.TickCount();
  // The loop ends on the first GetCheckSum that succeeds. The unsigned difference stays right
  // across a tick-count wrap. With a 5000 ms limit, the probe gives up on the first check after
  // more than 5000 ms have passed.
  for (;;) {
    uint32_t sum = 0, flag = 0, version = 0;
    if (firmware->GetCheckSum(&sum, &flag, &version)) break;
    if (clock.TickCount() - start > limitMs) return false;
    clock.Sleep(PROBE_INTERVAL_MS);
  }
  const std::string name = firmware->ModelName();
  const CModelTable& models = m_shell.App().Models();
  // Row returns null past the last row, which ends the loop. If no name matches, the current model
  // is left as it was and the probe still succeeds.
  for (size_t i = 0; const ModelEntry* row = models.Row(i); ++i)
    if (FixedText(row->m_szName) == name) {
      m_shell.SetCurrentModel(row);
      break;
    }
  return true;
}

bool CPanelSearch::Run(bool* driverFound) {
  *driverFound = false;
  m_bPanelAnswered = false;
  CAppShell& shell = m_shell;
  CTPdrvServiceMode* firmware = shell.Firmware();
  // The name is cleared first, so the shared table shows no model unless this run ends connected.
  shell.App().SharedModelTable().ClearModelName();
  if (!m_bWorkerStarted && firmware) m_bWorkerStarted = firmware->StartWorker();
  bool connected = m_bWorkerStarted;
  // A second pass runs only after the installer was run on the first one; every other path breaks
  // out.
  for (int pass = 0; pass < 2; ++pass) {
    // A failed probe on the second pass leaves m_bPanelAnswered true from the first.
    if (!ProbePanel(PROBE_LIMIT_MS)) {
      connected = false;
      break;
    }
    m_bPanelAnswered = true;
    // firmware is not null here, because ProbePanel returns false without firmware.
    firmware->SetTouchPanel(0);
    *driverFound = DriverLink::StartupConnect(shell.LinkContext());
    const std::string folder = shell.ModelFolder();
    if (!*driverFound && pass == 0 && shell.Services().m_iOsType < OS_TYPE_WIN7 &&
        m_installer.Present(folder)) {
      const ModelEntry* model = shell.CurrentModel();
      shell.Box(shell.Text(INSTALL_DRIVER_TEXT_ID, model ? FixedText(model->m_szName) : ""),
                MBF_OK);
      m_installer.Run(folder, shell.Services().m_iOsType);
      continue;
    }
    // Connected needs both the started worker and the driver. A panel that answered without its
    // driver still counts in PanelAnswered.
    connected = connected && *driverFound;
    break;
  }
  shell.m_bPanelConnected = connected;
  if (firmware) firmware->SetPanelConnected(connected);
  if (connected && shell.CurrentModel())
    shell.App().SharedModelTable().SetModelName(FixedText(shell.CurrentModel()->m_szName));
  return connected;
}

}  // namespace kv
