/*
 * Pushes the stored pen-button mode, touch mode and rotation of the current model to the driver
 * through the service. Firmware-managed models are left to the tray program. It reports one
 * sentence and returns a count of service requests.
 */
#include "tools/kavroctl/SettingsPush.h"

#include <atomic>

#include "platform/NamedMutex.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tools/kavroctl/NoScreen.h"
#include "tools/kavroctl/NoSystemParameters.h"
#include "tools/kavroctl/StatusReport.h"

namespace kv {

int CSettingsPush::ToDriver(CtlSystem& system, std::string* said) {
  CModelTable table;
  table.LoadIniFile(CModelTable::DefaultIniPath());
  // The model is the one the tray program published; it falls back to the table's first row.
  const ModelEntry* model = CStatusReport::CurrentModel(system.m_paths, table);
  if (model->IsFirmwareManaged()) {
    *said = "the tray program sends them to the panel when it next applies its settings";
    return 0;
  }
  // The running tray program's table mirrors what the driver holds: keep it true.
  DriverSharedData shared;
  if (CNamedMutex::Exists(system.m_paths, CStatusReport::INSTANCE_MUTEX)) shared.Open(system.m_paths);
  CDriverState state;
  std::atomic<const ModelEntry*> current{model};
  const int32_t osType = OS_TYPE_WIN7;
  CNoScreen screen;
  DriverLinkContext context{system.m_pipes, state, shared, current, osType, screen, system.m_clock};
  DriverLink link(context);
  // A failed open counts as one request and sends nothing.
  if (!link.Open()) {
    *said = "the driver is not reachable now; the tray program sends them when it starts";
    return 1;
  }
  CNoSystemParameters parameters;
  SettingsStore settings(system.m_registry, parameters);
  settings.SetModelSubkey(FixedText(model->m_szRegistry));
  // A nonzero touch nibble becomes 1: 0x20 gives 1, 0x01 gives 0. The && stops at the first
  // refused value, but the count returned stays 4, for the open plus three sets.
  const bool ok = link.SetPenButtonMode(settings.GetPenButon()) &&
                  link.SetTouchMode(((settings.GetInputMode() >> 4) & 15) != 0 ? 1 : 0) &&
                  link.SetRotation(settings.GetRotationAngle());
  *said = ok ? "function buttons, touch mode and rotation sent to the driver"
             : "the driver did not take every value; the tray program sends them again when it starts";
  return 4;
}

}  // namespace kv
