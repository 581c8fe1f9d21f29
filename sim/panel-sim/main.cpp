// panel-sim: takes the panel firmware's place on the simulated HID bus.
//
//   panel-sim [--model VT-R700A|VT-R800A] [--vid N --pid N --col N] [--name NAME]
//             [--serial TEXT]
//
// Announces the panel's collection under $KV_PREFIX/run/hid/NAME (default "panel"),
// answers the firmware commands, and takes control commands on NAME.ctl beside it
// (see PanelControl.h). SIGTERM or SIGINT end it and remove its files.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "sim/SimHidDevice.h"
#include "sim/SimHidStandIn.h"
#include "sim/panel-sim/PanelControl.h"
#include "sim/panel-sim/PanelFirmware.h"
#include "sim/panel-sim/PanelModel.h"

namespace {

// Hands the host's output reports to the firmware and sends its answers back.
class CFirmwareHandler : public kv::SimHidHandler {
 public:
  explicit CFirmwareHandler(kv::CPanelFirmware& firmware) : m_firmware(firmware) {}
  void Attach(kv::CSimHidDevice* device) { m_pDevice = device; }
  void OnOutputReport(std::span<const uint8_t> report) override {
    for (const auto& a : m_firmware.HandleOutput(report))
      m_pDevice->SendInputReport(a.m_report, a.m_uDelayMs);
  }

 private:
  kv::CPanelFirmware& m_firmware;
  kv::CSimHidDevice* m_pDevice = nullptr;
};

bool ParseU16(const char* text, uint16_t* out) {
  char* end = nullptr;
  errno = 0;
  unsigned long v = std::strtoul(text, &end, 0);
  if (errno != 0 || end == text || *end != '\0' || v > 0xFFFF) return false;
  *out = static_cast<uint16_t>(v);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: panel-sim [--model VT-R700A|VT-R800A] [--vid N --pid N --col N] "
               "[--name NAME] [--serial TEXT]\n");
  return 2;
}

// The command line: which panel to announce and under which name. 0 = run, else the exit code.
struct Arguments {
  kv::PanelModel model = kv::DefaultPanelModel();
  std::string name = "panel";
  std::string serial;
};

int ParseArguments(int argc, char** argv, Arguments* args) {
  const kv::PanelModel* model = &kv::DefaultPanelModel();
  bool custom = false, colGiven = false;
  uint16_t vid = 0, pid = 0, col = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--model") {
      model = kv::FindPanelModel(value);
      if (!model) {
        std::fprintf(stderr, "panel-sim: unknown model %s\n", value);
        return 2;
      }
    } else if (arg == "--vid" || arg == "--pid" || arg == "--col") {
      uint16_t* target = arg == "--vid" ? &vid : arg == "--pid" ? &pid : &col;
      if (!ParseU16(value, target) || (arg == "--col" && col > 99)) return Usage();
      custom = true;
      colGiven = colGiven || arg == "--col";
    } else if (arg == "--name") {
      args->name = value;
    } else if (arg == "--serial") {
      args->serial = value;
    } else {
      return Usage();
    }
  }
  args->model = *model;
  if (custom) {
    if (vid) args->model.m_uVendorId = vid;
    if (pid) args->model.m_uProductId = pid;
    if (colGiven) args->model.m_uCollection = col;  // 0: a path without collection text
  }
  if (!kv::IsValidSimHidName(args->name)) {
    std::fprintf(stderr, "panel-sim: invalid name %s\n", args->name.c_str());
    return 2;
  }
  return 0;
}

kv::SimHidDescriptor Describe(const Arguments& args) {
  kv::SimHidDescriptor d;
  d.m_sName = args.name;
  d.m_uVendorId = args.model.m_uVendorId;
  d.m_uProductId = args.model.m_uProductId;
  d.m_uVersionNumber = args.model.m_uVersionNumber;
  d.m_uUsagePage = 0x0D;  // digitizer
  d.m_uUsage = 0x01;
  d.m_uInputLength = args.model.m_uInputLength;
  d.m_uOutputLength = args.model.m_uOutputLength;
  d.m_sProduct = args.model.m_pszProduct;
  d.m_sSerial = args.serial;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (int rc = ParseArguments(argc, argv, &args)) return rc;

  kv::CStopSignals stopSignals;
  kv::CPaths paths = kv::CPaths::FromEnvironment();
  kv::CPanelFirmware firmware(args.model);
  CFirmwareHandler handler(firmware);
  kv::CSimHidDevice device(paths, Describe(args), args.model.m_uCollection, &handler);
  handler.Attach(&device);
  kv::CPanelControl control(firmware, device);
  return kv::ServeSimHidStandIn("panel-sim", device, stopSignals,
                                [&control](const std::string& line) { return control.Execute(line); });
}
