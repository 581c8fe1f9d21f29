#pragma once
// `kavroctl calibration restore WxH [N]`: brings back one of the calibrations kept for a
// resolution (newest first, the user's own ones, then each preset's, as the tray program's
// "Previous calibrations" lists them; N counts from 1). The values are stored for that
// resolution as the tray program stores them; when it is the resolution on the screen now
// they also go to the driver through the service, and to the panel where the model wants
// it, exactly as the tray program applies a calibration, and the preset in force follows.
// A driver that does not take them leaves everything as it was.
#include <string>
#include <vector>

#include "tabrix/calibration/CalibrationHistory.h"
#include "tabrix/driverlink/ModelEntry.h"
#include "tabrix/settings/JsonValue.h"
#include "tools/kavroctl/CtlSystem.h"

namespace kv {

struct KeptCalibration {
  ScreenSizePreset m_iPreset = PRESET_NONE;
  HistoryEntry m_entry;
};

class CCalibrationRestore {
 public:
  explicit CCalibrationRestore(CtlSystem& system) : m_system(system) {}

  // The kept calibrations of a resolution of the current model, in the numbering restore uses.
  std::vector<KeptCalibration> Kept(uint32_t width, uint32_t height);
  static std::string Text(const std::vector<KeptCalibration>& kept);
  static CJsonValue Json(const std::vector<KeptCalibration>& kept);

  // The exit code; *said the line for the person, or why nothing was done.
  int Run(const std::string& resolution, const std::string& number, std::string* said);

 private:
  // The preset in force may be fixed by the machine policy; true when this one may be set.
  bool PresetAllowed(ScreenSizePreset preset);
  int Apply(const ModelEntry& model, uint32_t width, uint32_t height, const KeptCalibration& kept,
            std::string* said);

  CtlSystem& m_system;
};

}  // namespace kv
