#pragma once
// What `kavroctl status` tells: the service, the driver behind it, the panel and model the
// running tray program found, the panel's firmware, the pen settings in force and the
// calibration of the current resolution and preset.
// Facts about the panel come from the tables the running tray program publishes; its
// firmware's version and checksum from the panel itself, over the HID link the tray program
// lends for the moment (CPanelSession). The driver is asked through the service, once.
#include <cstdint>
#include <string>

#include "tabrix/driverlink/CalibrationBlock.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/settings/JsonValue.h"
#include "tools/kavroctl/CtlSystem.h"

namespace kv {

struct StatusFacts {
  std::string m_sService = "not installed";  // "running", "stopped", "starting", ...
  bool m_bServiceRunning = false;
  bool m_bTabrixRunning = false;
  bool m_bDriverReachable = false;
  std::string m_sDriverVersion;
  bool m_bPanelFound = false;
  std::string m_sModel;
  uint32_t m_uModelType = 0;
  std::string m_sFirmwareVersion;  // as the driver reports it
  // The panel's own answer to GetCheckSum, or why there is none.
  bool m_bChecksumRead = false;
  std::string m_sPanelFirmware, m_sChecksum, m_sVerdict, m_sChecksumWhy;
  uint32_t m_uInputMode = 0;
  uint32_t m_uRotation = 0;
  int32_t m_iPreset = -1;
  CalibrationBlock m_calibration{0, 1.0, 1.0, 0.0, 0.0};
  std::string m_sResolution;  // "1920x1080" when a stored calibration holds these values
  int m_iServiceRequests = 0;
};

class CStatusReport {
 public:
  static constexpr const char* SERVICE_NAME = "Pansvc";
  static constexpr const char* INSTANCE_MUTEX = "KV_TOUCH_PANEL_DRIVER";

  static StatusFacts Gather(CtlSystem& system);
  static std::string Text(const StatusFacts& facts);
  static CJsonValue Json(const StatusFacts& facts);
  // The sentence that says what could not be reached, "" when all was; checked in the
  // order service, tray program, panel.
  static std::string Unreachable(const StatusFacts& facts);

  // The registry subkey of the model the tray program found, else of the first model.
  static std::string CurrentModelSubkey(const CPaths& paths);
  static const ModelEntry* CurrentModel(const CPaths& paths, const CModelTable& table);

  static const char* InputModeName(uint32_t inputMode);
  static const char* TouchModeName(uint32_t inputMode);
  static const char* PresetName(int32_t preset);

 private:
  static void AskService(CtlSystem& system, StatusFacts* facts);
  static void AskDriver(CtlSystem& system, StatusFacts* facts);
  static void ReadPublished(CtlSystem& system, StatusFacts* facts);
  static void ReadSettings(CtlSystem& system, StatusFacts* facts);
  static void AskPanel(CtlSystem& system, StatusFacts* facts);
  static std::string MatchResolution(Registry& registry, const std::string& modelKey,
                                     const CalibrationBlock& block);
};

}  // namespace kv
