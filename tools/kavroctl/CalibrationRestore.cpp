/*
 * Lists and restores the earlier calibrations kept per resolution for the current model. Kept
 * reads the history under the model's registry subkey and a WIDTH_HEIGHT key for each preset group
 * in kGroups order. That order fixes the numbers that Text, Json and Run share. Run checks the
 * resolution and the number, refuses models of MODEL_TYPE_FIRMWARE_4 and hands entry N to Apply.
 * Apply loads the values into a CCalibrationStore built over a display that reports the restored
 * resolution. When that resolution is not on screen it only saves them; otherwise it checks the
 * policy lock, sends them to the driver and writes the preset last.
 */
#include "tools/kavroctl/CalibrationRestore.h"

#include <atomic>
#include <charconv>
#include <cstdio>

#include "platform/Display.h"
#include "platform/NamedMutex.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/calibration/CalibrationStore.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tools/kavroctl/CalibrationList.h"
#include "tools/kavroctl/CtlExit.h"
#include "tools/kavroctl/NoSystemParameters.h"
#include "tools/kavroctl/PanelSession.h"
#include "tools/kavroctl/StatusReport.h"

namespace kv {

namespace {

// Order of the groups in Kept, and so of the numbers: the user's own calibrations (PRESET_NONE)
// come first, then each preset's in this order.
constexpr ScreenSizePreset kGroups[] = {PRESET_NONE, PRESET_WIDE, PRESET_NORMAL, PRESET_DOT_BY_DOT};
// Name of the machine-policy setting that can lock the preset; PresetAllowed looks it up by this
// name.
constexpr const char* kOsdMode = "OSDmode";

// The screen the calibration store works for: the restored resolution, at the rotation
// the user has set.
class CResolutionDisplay final : public Display {
 public:
  // Given to CCalibrationStore in place of the real screen, so the store works on the restored
  // size even while the screen shows another one.
  CResolutionDisplay(uint32_t width, uint32_t height, int32_t rotation)
      : m_uWidth(width), m_uHeight(height), m_iRotation(rotation) {}
  void PrimaryScreenSize(uint32_t* width, uint32_t* height) override { *width = m_uWidth, *height = m_uHeight; }
  int32_t RotationDegrees() override { return m_iRotation; }

 private:
  uint32_t m_uWidth, m_uHeight;
  int32_t m_iRotation;
};

// Only the text output shows PRESET_NONE as "own"; Json passes every group, PRESET_NONE included,
// to PresetName.
std::string GroupText(ScreenSizePreset preset) {
  return preset == PRESET_NONE ? "own" : CStatusReport::PresetName(preset);
}

std::string Resolution(uint32_t width, uint32_t height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

}  // namespace

std::vector<KeptCalibration> CCalibrationRestore::Kept(uint32_t width, uint32_t height) {
  CModelTable table;
  table.LoadIniFile(CModelTable::DefaultIniPath());
  const ModelEntry* model = CStatusReport::CurrentModel(m_system.m_paths, table);
  // Key example: model subkey M and 1920x1080 give PROGRAM_KEY + "M\1920_1080". The resolution is
  // joined with an underscore here, not an x.
  const std::string key = std::string(SettingsStore::PROGRAM_KEY) + FixedText(model->m_szRegistry) +
                          "\\" + std::to_string(width) + "_" + std::to_string(height);
  CCalibrationHistory history(m_system.m_registry, key);
  std::vector<KeptCalibration> kept;
  // Within a group the order is the one List returns; the 1-based position in the result is the N
  // that Run and the listings use.
  for (ScreenSizePreset group : kGroups)
    for (const HistoryEntry& e : history.List(group)) kept.push_back({group, e});
  return kept;
}

std::string CCalibrationRestore::Text(const std::vector<KeptCalibration>& kept) {
  std::string text;
  for (size_t i = 0; i < kept.size(); ++i) {
    const HistoryEntry& e = kept[i].m_entry;
    // snprintf cuts a line that would pass 199 characters instead of writing past the buffer, for
    // example with a very long date.
    char line[200];
    std::snprintf(line, sizeof line, "  %zu  %s  %-10s ratio %.3f/%.3f, offset %.1f/%.1f px", i + 1,
                  e.m_sDate.c_str(), GroupText(kept[i].m_iPreset).c_str(), e.m_values.m_dRatioX,
                  e.m_values.m_dRatioY, e.m_values.m_dOffsetX, e.m_values.m_dOffsetY);
    text += line;
    // A negative worst distance leaves out both distances; the average is not checked on its own
    // here.
    if (e.m_dWorstPx >= 0) {
      std::snprintf(line, sizeof line, ", worst %.1f px, average %.1f px", e.m_dWorstPx, e.m_dAveragePx);
      text += line;
    }
    text += "\n";
  }
  return text;
}

CJsonValue CCalibrationRestore::Json(const std::vector<KeptCalibration>& kept) {
  CJsonValue list = CJsonValue::Array();
  for (size_t i = 0; i < kept.size(); ++i) {
    const HistoryEntry& e = kept[i].m_entry;
    CJsonValue j = CJsonValue::Object();
    j.Set("number", CJsonValue::Integer(static_cast<int64_t>(i + 1)));
    j.Set("date", CJsonValue::String(e.m_sDate));
    j.Set("preset", CJsonValue::String(CStatusReport::PresetName(kept[i].m_iPreset)));
    j.Set("ratioX", CJsonValue::Number(e.m_values.m_dRatioX));
    j.Set("ratioY", CJsonValue::Number(e.m_values.m_dRatioY));
    j.Set("offsetX", CJsonValue::Number(e.m_values.m_dOffsetX));
    j.Set("offsetY", CJsonValue::Number(e.m_values.m_dOffsetY));
    // Each distance becomes JSON null when it is negative, checked one by one, so one can be null
    // while the other is a number.
    j.Set("worstPx", e.m_dWorstPx >= 0 ? CJsonValue::Number(e.m_dWorstPx) : CJsonValue());
    j.Set("averagePx", e.m_dAveragePx >= 0 ? CJsonValue::Number(e.m_dAveragePx) : CJsonValue());
    list.Append(std::move(j));
  }
  return list;
}

int CCalibrationRestore::Run(const std::string& resolution, const std::string& number, std::string* said) {
  // n stays 1 when no number is given, so the first kept calibration is the default.
  uint32_t width = 0, height = 0, n = 1;
  if (!CCalibrationList::ParseResolution(resolution, &width, &height)) {
    *said = "\"" + resolution + "\" is no resolution (WIDTHxHEIGHT)";
    return CTL_INVALID;
  }
  if (!number.empty()) {
    // from_chars takes no sign or spaces; "2x" fails the end check and "0" fails the n == 0 check,
    // both with exit 4.
    const auto r = std::from_chars(number.data(), number.data() + number.size(), n);
    if (r.ec != std::errc() || r.ptr != number.data() + number.size() || n == 0) {
      *said = "\"" + number + "\" is no number of a kept calibration (1, 2, ...)";
      return CTL_INVALID;
    }
  }
  CModelTable table;
  table.LoadIniFile(CModelTable::DefaultIniPath());
  const ModelEntry& model = *CStatusReport::CurrentModel(m_system.m_paths, table);
  // Checked before the history is read, so such a model gets exit 3 even when nothing is kept.
  if (model.m_uModelType == MODEL_TYPE_FIRMWARE_4) {
    *said = "The " + FixedText(model.m_szName) + " keeps its calibration in the panel: there is none to restore.";
    return CTL_REFUSED;
  }
  const std::vector<KeptCalibration> kept = Kept(width, height);
  // n is at least 1 here, so kept[n - 1] below stays in range; for example N = 3 with two kept
  // gives "Only 2 calibration(s)..." and exit 4.
  if (n > kept.size()) {
    *said = kept.empty() ? "No earlier calibration is kept for " + Resolution(width, height) + "."
                         : "Only " + std::to_string(kept.size()) + " calibration(s) are kept for " +
                               Resolution(width, height) + ".";
    return CTL_INVALID;
  }
  return Apply(model, width, height, kept[n - 1], said);
}

bool CCalibrationRestore::PresetAllowed(ScreenSizePreset preset) {
  const CMachinePolicy policy = CMachinePolicy::Load(m_system.m_registry);
  const RegistryValue* locked = policy.Locked(kOsdMode);
  // Without a lock any preset is allowed; with one, only the preset equal to its dword value is.
  return !locked || locked->m_uDword == static_cast<uint32_t>(preset);
}

int CCalibrationRestore::Apply(const ModelEntry& model, uint32_t width, uint32_t height,
                               const KeptCalibration& kept, std::string* said) {
  uint32_t screenW = 0, screenH = 0;
  m_system.m_screen.PrimaryScreenSize(&screenW, &screenH);
  // A screen that reports 0 x 0, as happens with no display, never matches, so then only the
  // stored copy changes.
  const bool current = screenW == width && screenH == height;
  // The preset in force changes only with the screen's own resolution.
  if (current && !PresetAllowed(kept.m_iPreset)) {
    *said = "The screen-size preset is set by your administrator: OSDmode (restoring would change it).";
    return CTL_REFUSED;
  }
  CNoSystemParameters parameters;
  SettingsStore settings(m_system.m_registry, parameters);
  settings.SetModelSubkey(FixedText(model.m_szRegistry));
  // The rotation comes from the user's settings for this model, read after the model subkey is
  // set.
  CResolutionDisplay display(width, height, static_cast<int32_t>(settings.GetRotationAngle()));
  DriverSharedData shared;  // the running tray program's mirror of what the driver holds
  // The shared data is opened only while the tray program's instance mutex exists; otherwise the
  // store gets it unopened.
  if (CNamedMutex::Exists(m_system.m_paths, CStatusReport::INSTANCE_MUTEX)) shared.Open(m_system.m_paths);
  CDriverState state;
  std::atomic<const ModelEntry*> currentModel{&model};
  const int32_t osType = OS_TYPE_WIN7;
  CCalibrationStore store(m_system.m_registry, settings, display,
                          {m_system.m_pipes, state, shared, currentModel, osType, display, m_system.m_clock},
                          nullptr);
  // The values and the preset are set on the store before either branch, so saving and applying
  // both use them.
  store.Current() = kept.m_entry.m_values;
  store.SetScreenSizeMode(kept.m_iPreset);
  const std::string what = "the calibration of " + kept.m_entry.m_sDate + " (" + GroupText(kept.m_iPreset) +
                           ") for " + Resolution(width, height);
  if (!current) {
    store.SaveCalibration();
    *said = "restored " + what + "; it takes effect when the screen has that resolution";
    return CTL_OK;
  }
  // The panel takes its share where the model wants it; the driver's answer decides.
  CPanelSession panel(m_system);
  // The firmware port is handed over only when the panel opens; otherwise the store applies
  // without it.
  if (panel.Open() == CPanelSession::Result::OPEN) store.SetFirmwarePort(panel.Firmware());
  if (!store.ApplyCalibration(true)) {
    *said = "The driver did not take " + what + " (is the service running?); nothing was changed.";
    return CTL_UNREACHABLE;
  }
  // Written only after the driver took the values, so a refusal leaves the preset as it was.
  store.WriteOsdMode(kept.m_iPreset);
  *said = "restored " + what + " and applied it";
  return CTL_OK;
}

}  // namespace kv
