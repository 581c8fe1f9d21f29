/*
 * Gathers the touch system's status from five places and renders it as text or JSON. These are the
 * service manager, the tray program's shared tables, the driver through the service, the panel
 * firmware over a borrowed session, and the registry. Gather's order carries data between steps.
 * AskService sets whether the service runs, which AskDriver needs. ReadPublished may set the
 * firmware version before AskDriver, which fills it only when empty. AskPanel may name the model,
 * which ReadSettings uses to pick the registry subkey. CurrentModel and MatchResolution also serve
 * other commands.
 */
#include "tools/kavroctl/StatusReport.h"

#include <array>
#include <atomic>
#include <cstdio>

#include "common/CommandCodes.h"
#include "common/DriverInfoRecord.h"
#include "platform/NamedMutex.h"
#include "platform/ServiceStatusReporter.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/calibration/CalibrationStore.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelSharedData.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/firmware/FirmwareInfoText.h"
#include "tabrix/firmware/FirmwareServicePort.h"
#include "tools/kavroctl/NoScreen.h"
#include "tools/kavroctl/NoSystemParameters.h"
#include "tools/kavroctl/PanelSession.h"

namespace kv {

namespace {

// Any state not listed here is reported as "unknown".
const char* ServiceStateName(uint32_t state) {
  switch (state) {
    case SERVICE_STATE_STOPPED: return "stopped";
    case SERVICE_STATE_START_PENDING: return "starting";
    case SERVICE_STATE_STOP_PENDING: return "stopping";
    case SERVICE_STATE_RUNNING: return "running";
    default: return "unknown";
  }
}

// Exact name match over the rows, in order. Returns null when no row matches.
const ModelEntry* ModelNamed(const CModelTable& table, const std::string& name) {
  for (size_t i = 0; const ModelEntry* row = table.Row(i); ++i) {
    if (FixedText(row->m_szName) == name) return row;
  }
  return nullptr;
}

// Fixed decimals: (1.23456, 3) gives "1.235".
std::string Decimals(double value, int places) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", places, value);
  return text;
}

}  // namespace

// Only the low nibble is read: 0x21 gives HandWrite, while TouchModeName reads bits 4–7 of the
// same value, Dual.
const char* CStatusReport::InputModeName(uint32_t inputMode) {
  switch (inputMode & 15) {
    case 0: return "Standard";
    case 1: return "HandWrite";
    case 2: return "Pen";
    default: return "unknown";
  }
}

const char* CStatusReport::TouchModeName(uint32_t inputMode) {
  switch ((inputMode >> 4) & 15) {
    case 0: return "Single";
    case 1: return "Single2";
    case 2: return "Dual";
    default: return "unknown";
  }
}

// Values outside 0–2 print as "none".
const char* CStatusReport::PresetName(int32_t preset) {
  switch (preset) {
    case 0: return "WIDE";
    case 1: return "NORMAL";
    case 2: return "DOT_BY_DOT";
    default: return "none";
  }
}

// A failed query returns before anything is written, so the service counts as not running.
void CStatusReport::AskService(CtlSystem& system, StatusFacts* facts) {
  uint32_t state = 0;
  if (system.m_services.QueryStatus(SERVICE_NAME, &state) != 0) return;  // not installed
  facts->m_sService = ServiceStateName(state);
  facts->m_bServiceRunning = state == SERVICE_STATE_RUNNING;
}

// The request is counted before it is sent, so a failed send still counts. The reply must be
// exactly DriverInfoRecord::SIZE bytes and must decode.
void CStatusReport::AskDriver(CtlSystem& system, StatusFacts* facts) {
  if (!facts->m_bServiceRunning) return;
  // A private, unmapped table: the link's mirror writes go nowhere, so the running tray
  // program's table stays as that program wrote it.
  DriverSharedData unmapped;
  CDriverState state;
  std::atomic<const ModelEntry*> model{nullptr};
  const int32_t osType = OS_TYPE_WIN7;
  CNoScreen screen;
  DriverLinkContext context{system.m_pipes, state, unmapped, model, osType, screen, system.m_clock};
  DriverLink link(context);
  std::array<uint8_t, DriverInfoRecord::SIZE> in{}, out{};
  uint32_t returned = 0;
  ++facts->m_iServiceRequests;
  if (!link.Send(COMMAND_GET_DRIVER_INFO, in.data(), in.size(), out.data(), out.size(), &returned,
                 nullptr) ||
      returned != DriverInfoRecord::SIZE)
    return;
  DriverInfoRecord info;
  if (!DriverInfoRecord::Decode(out, &info)) return;
  facts->m_bDriverReachable = true;
  facts->m_sDriverVersion = info.VersionText();
  // The tray's published firmware version wins. The driver's is used only when ReadPublished found
  // none.
  if (facts->m_sFirmwareVersion.empty())
    facts->m_sFirmwareVersion = DriverSharedData::FormatFirmwareVersion(info.m_uFirmwareVersion);
}

// An empty published model name means no panel found. If the driver table cannot be opened,
// rotation and calibration keep their defaults.
void CStatusReport::ReadPublished(CtlSystem& system, StatusFacts* facts) {
  facts->m_bTabrixRunning = CNamedMutex::Exists(system.m_paths, INSTANCE_MUTEX);
  if (!facts->m_bTabrixRunning) return;
  ModelSharedData model;
  if (model.Open(system.m_paths) == 0) {
    facts->m_sModel = model.ModelName();
    facts->m_bPanelFound = !facts->m_sModel.empty();
  }
  DriverSharedData driver;
  if (driver.Open(system.m_paths) != 0) return;
  facts->m_sFirmwareVersion = driver.FirmwareVersion();
  facts->m_uRotation = driver.Rotation();
  facts->m_calibration = driver.Calibration();
}

// Falls back to the table's first row when the tray is not running, its table cannot be opened, or
// its name matches no row.
const ModelEntry* CStatusReport::CurrentModel(const CPaths& paths, const CModelTable& table) {
  ModelSharedData published;
  std::string name;
  if (CNamedMutex::Exists(paths, INSTANCE_MUTEX) && published.Open(paths) == 0) name = published.ModelName();
  const ModelEntry* model = name.empty() ? nullptr : ModelNamed(table, name);
  return model ? model : table.Row(0);
}

std::string CStatusReport::CurrentModelSubkey(const CPaths& paths) {
  CModelTable table;
  table.LoadIniFile(CModelTable::DefaultIniPath());
  return FixedText(CurrentModel(paths, table)->m_szRegistry);
}

// Uses the found panel's row, or the first row otherwise. The input mode and preset are read under
// that row's registry subkey.
void CStatusReport::ReadSettings(CtlSystem& system, StatusFacts* facts) {
  CModelTable table;
  table.LoadIniFile(CModelTable::DefaultIniPath());
  const ModelEntry* model = facts->m_bPanelFound ? ModelNamed(table, facts->m_sModel) : nullptr;
  if (!model) model = table.Row(0);
  facts->m_uModelType = model->m_uModelType;
  CNoSystemParameters parameters;
  SettingsStore settings(system.m_registry, parameters);
  settings.SetModelSubkey(FixedText(model->m_szRegistry));
  facts->m_uInputMode = settings.GetInputMode();
  facts->m_iPreset = settings.GetOsdMode();
  // Without the tray program nothing was sent: what is stored is what will be.
  if (!facts->m_bTabrixRunning) facts->m_uRotation = settings.GetRotationAngle();
  // A resolution is looked for only when the calibration in force is valid.
  if (facts->m_calibration.m_uValid)
    facts->m_sResolution = MatchResolution(system.m_registry, settings.ModelKey(), facts->m_calibration);
}

// Searches the model key's subkeys, current user first and then local machine. The first subkey
// named like "1920_1080" whose four stored strings all equal FormatValue of the block's values is
// returned, as "1920x1080". Subkeys without '_' are skipped, and the text after the first '_' is
// kept whole.
std::string CStatusReport::MatchResolution(Registry& registry, const std::string& modelKey,
                                           const CalibrationBlock& block) {
  static const char* const kNames[4] = {CCalibrationStore::RATIO_X, CCalibrationStore::RATIO_Y,
                                        CCalibrationStore::OFFSET_X, CCalibrationStore::OFFSET_Y};
  const double values[4] = {block.m_dRatioX, block.m_dRatioY, block.m_dOffsetX, block.m_dOffsetY};
  for (RegistryHive hive : {RegistryHive::CURRENT_USER, RegistryHive::LOCAL_MACHINE}) {
    std::string name;
    for (uint32_t i = 0; registry.EnumSubkey(hive, modelKey, i, &name) == 0; ++i) {
      size_t cut = name.find('_');
      if (cut == std::string::npos) continue;
      bool same = true;
      for (int v = 0; v < 4 && same; ++v) {
        std::string text;
        same = registry.QueryString(hive, modelKey + "\\" + name, kNames[v], &text) == 0 &&
               text == CCalibrationStore::FormatValue(values[v]);
      }
      if (same) return name.substr(0, cut) + "x" + name.substr(cut + 1);
    }
  }
  return {};
}

// Failure leaves m_bChecksumRead false and keeps the reason for the text report. The session ends
// with this function, returning the port.
void CStatusReport::AskPanel(CtlSystem& system, StatusFacts* facts) {
  CPanelSession session(system);
  const CPanelSession::Result opened = session.Open();
  if (opened != CPanelSession::Result::OPEN) {
    facts->m_sChecksumWhy = CPanelSession::Why(opened);
    return;
  }
  // The session's first command was GetCheckSum: its answer is all that is needed.
  class CAnswered final : public ServiceModePort {
   public:
    explicit CAnswered(const CPanelSession& s) : m_session(s) {}
    bool GetCheckSum(uint32_t* checksum, uint32_t* flag, uint32_t* version) override {
      *checksum = m_session.Checksum(), *flag = m_session.ChecksumFlag(), *version = m_session.Version();
      return true;
    }
    bool GetCheckData(std::vector<CheckRecord>*, size_t*) override { return false; }

   private:
    const CPanelSession& m_session;
  } answered(session);
  const FirmwareInfoText info = FirmwareInfoText::Read(answered, CStringTable::BuiltIn("tabrix"));
  // Leading spaces are cut, as the self test does.
  const size_t first = info.m_sVersion.find_first_not_of(' ');
  facts->m_bChecksumRead = true;
  facts->m_sPanelFirmware = first == std::string::npos ? std::string() : info.m_sVersion.substr(first);
  facts->m_sChecksum = info.m_sChecksum;
  facts->m_sVerdict = info.m_sVerdict;
  // Without the tray program the panel found here is the one it would find.
  if (!facts->m_bTabrixRunning && session.Model()) {
    facts->m_bPanelFound = true;
    facts->m_sModel = FixedText(session.Model()->m_szName);
  }
}

// The order matters: see the overview.
StatusFacts CStatusReport::Gather(CtlSystem& system) {
  StatusFacts facts;
  AskService(system, &facts);
  ReadPublished(system, &facts);
  AskDriver(system, &facts);
  AskPanel(system, &facts);
  ReadSettings(system, &facts);
  return facts;
}

// Checks in order: service, then tray, then panel. The first failure gives the sentence, and all
// three passing gives an empty string. Driver reachability is not checked.
std::string CStatusReport::Unreachable(const StatusFacts& facts) {
  if (!facts.m_bServiceRunning)
    return "The touch panel service (" + std::string(SERVICE_NAME) + ") is " +
           (facts.m_sService == "not installed" ? "not installed." : "not running (" + facts.m_sService + ").");
  if (!facts.m_bTabrixRunning) return "The tray program (tabrix) is not running.";
  if (!facts.m_bPanelFound) return "The tray program found no touch panel.";
  return {};
}

// Empty strings print as "-". The firmware line puts the driver's or tray's version beside the one
// the panel reported.
std::string CStatusReport::Text(const StatusFacts& f) {
  auto orNone = [](const std::string& s) { return s.empty() ? std::string("-") : s; };
  std::string t;
  t += "service:     " + f.m_sService + "\n";
  t += "driver:      " + (f.m_bDriverReachable ? "reachable, version " + orNone(f.m_sDriverVersion) : std::string("not reachable")) + "\n";
  t += "tray:        " + std::string(f.m_bTabrixRunning ? "running" : "not running") + "\n";
  t += "panel:       " + std::string(f.m_bPanelFound ? "found" : "not found") + "\n";
  t += "model:       " + orNone(f.m_sModel) + "\n";
  t += "firmware:    " + orNone(f.m_sFirmwareVersion) + " (driver), " +
       (f.m_bChecksumRead ? orNone(f.m_sPanelFirmware) + " (panel)" : std::string("panel not asked")) + "\n";
  t += "checksum:    " + (f.m_bChecksumRead ? f.m_sChecksum + " " + f.m_sVerdict : "not read: " + f.m_sChecksumWhy) + "\n";
  t += "input mode:  " + std::string(InputModeName(f.m_uInputMode)) + "\n";
  t += "touch mode:  " + std::string(TouchModeName(f.m_uInputMode)) + "\n";
  t += "rotation:    " + std::to_string(f.m_uRotation) + "\n";
  t += "preset:      " + std::string(PresetName(f.m_iPreset)) + "\n";
  if (f.m_calibration.m_uValid) {
    const CalibrationBlock& c = f.m_calibration;
    t += "calibration: " + orNone(f.m_sResolution) + ": ratio " + Decimals(c.m_dRatioX, 3) + "/" +
         Decimals(c.m_dRatioY, 3) + ", offset " + Decimals(c.m_dOffsetX, 1) + "/" +
         Decimals(c.m_dOffsetY, 1) + " px\n";
  } else {
    t += "calibration: none in force\n";
  }
  return t;
}

// Empty strings become null, and the firmware object is null when the panel was not asked. The
// calibration numbers are written even when "valid" is false.
CJsonValue CStatusReport::Json(const StatusFacts& f) {
  auto textOrNull = [](const std::string& s) { return s.empty() ? CJsonValue() : CJsonValue::String(s); };
  CJsonValue j = CJsonValue::Object();
  j.Set("service", CJsonValue::String(f.m_sService));
  CJsonValue driver = CJsonValue::Object();
  driver.Set("reachable", CJsonValue::Bool(f.m_bDriverReachable));
  driver.Set("version", textOrNull(f.m_sDriverVersion));
  j.Set("driver", std::move(driver));
  j.Set("tray", CJsonValue::Bool(f.m_bTabrixRunning));
  CJsonValue panel = CJsonValue::Object();
  panel.Set("found", CJsonValue::Bool(f.m_bPanelFound));
  panel.Set("model", textOrNull(f.m_sModel));
  panel.Set("modelType", CJsonValue::Integer(f.m_uModelType));
  panel.Set("firmwareVersion", textOrNull(f.m_sFirmwareVersion));
  CJsonValue firmware;  // null when the panel could not be asked
  if (f.m_bChecksumRead) {
    firmware = CJsonValue::Object();
    firmware.Set("version", textOrNull(f.m_sPanelFirmware));
    firmware.Set("checksum", CJsonValue::String(f.m_sChecksum));
    firmware.Set("verdict", CJsonValue::String(f.m_sVerdict));
  }
  panel.Set("firmware", std::move(firmware));
  j.Set("panel", std::move(panel));
  j.Set("inputMode", CJsonValue::String(InputModeName(f.m_uInputMode)));
  j.Set("touchMode", CJsonValue::String(TouchModeName(f.m_uInputMode)));
  j.Set("rotation", CJsonValue::Integer(f.m_uRotation));
  j.Set("preset", CJsonValue::String(PresetName(f.m_iPreset)));
  CJsonValue calibration = CJsonValue::Object();
  calibration.Set("valid", CJsonValue::Bool(f.m_calibration.m_uValid != 0));
  calibration.Set("resolution", textOrNull(f.m_sResolution));
  calibration.Set("ratioX", CJsonValue::Number(f.m_calibration.m_dRatioX));
  calibration.Set("ratioY", CJsonValue::Number(f.m_calibration.m_dRatioY));
  calibration.Set("offsetX", CJsonValue::Number(f.m_calibration.m_dOffsetX));
  calibration.Set("offsetY", CJsonValue::Number(f.m_calibration.m_dOffsetY));
  j.Set("calibration", std::move(calibration));
  j.Set("serviceRequests", CJsonValue::Integer(f.m_iServiceRequests));
  return j;
}

}  // namespace kv
