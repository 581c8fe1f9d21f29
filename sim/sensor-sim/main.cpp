// sensor-sim: takes the optical touch sensor's place on the simulated HID bus.
//
//   sensor-sim [--model MQB-V2|MQBP|PML-CC|MQA|MQAR410|MQA-KV] [--name NAME]
//              [--serial TEXT] [--not-ready]
//
// Announces the sensor under $KV_PREFIX/run/hid/NAME (default "sensor"), answers the
// feature-report commands, and takes control commands on NAME.ctl beside it (see
// SensorControl.h). SIGTERM or SIGINT end it and remove its files.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/StopSignals.h"
#include "sim/SimHidDevice.h"
#include "sim/SimHidStandIn.h"
#include "sim/sensor-sim/SensorControl.h"
#include "sim/sensor-sim/SensorFirmware.h"

namespace {

// Feature reports go to the firmware; the sensor has no output reports.
class CFirmwareHandler : public kv::SimHidHandler {
 public:
  explicit CFirmwareHandler(kv::CSensorFirmware& firmware) : m_firmware(firmware) {}
  void OnOutputReport(std::span<const uint8_t>) override {}
  bool OnSetFeature(std::span<const uint8_t> report) override {
    return m_firmware.OnSetFeature(report);
  }
  bool OnGetFeature(uint8_t reportId, size_t length, std::vector<uint8_t>* report) override {
    if (reportId != 0 || length < 9) return false;
    return m_firmware.OnGetFeature(report);
  }

 private:
  kv::CSensorFirmware& m_firmware;
};

int Usage() {
  std::fprintf(stderr,
               "usage: sensor-sim [--model MQB-V2|MQBP|PML-CC|MQA|MQAR410|MQA-KV] "
               "[--name NAME] [--serial TEXT] [--not-ready]\n");
  return 2;
}

// The command line: which sensor to announce and under which name. 0 = run, else the exit code.
struct Arguments {
  const kv::SensorSimModel* model = &kv::DefaultSensorSimModel();
  std::string name = "sensor";
  std::string serial;
  bool ready = true;
};

int ParseArguments(int argc, char** argv, Arguments* args) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--not-ready") {
      args->ready = false;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--model") {
      args->model = kv::FindSensorSimModel(value);
      if (!args->model) {
        std::fprintf(stderr, "sensor-sim: unknown model %s\n", value);
        return 2;
      }
    } else if (arg == "--name") {
      args->name = value;
    } else if (arg == "--serial") {
      args->serial = value;
    } else {
      return Usage();
    }
  }
  if (!kv::IsValidSimHidName(args->name)) {
    std::fprintf(stderr, "sensor-sim: invalid name %s\n", args->name.c_str());
    return 2;
  }
  return 0;
}

kv::SimHidDescriptor Describe(const Arguments& args) {
  kv::SimHidDescriptor d;
  d.m_sName = args.name;
  d.m_uVendorId = args.model->m_uVendorId;
  d.m_uProductId = args.model->m_uProductId;
  d.m_uVersionNumber = 0x0100;
  d.m_uUsagePage = 0xFF00;  // vendor defined
  d.m_uUsage = 0x01;
  d.m_uInputLength = 65;
  d.m_uOutputLength = 0;
  d.m_uFeatureLength = 9;
  d.m_sProduct = args.model->m_pszName;
  d.m_sSerial = args.serial;
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments args;
  if (int rc = ParseArguments(argc, argv, &args)) return rc;

  kv::CStopSignals stopSignals;
  kv::CPaths paths = kv::CPaths::FromEnvironment();
  kv::CSensorFirmware firmware(*args.model);
  firmware.SetReady(args.ready);
  CFirmwareHandler handler(firmware);
  kv::CSimHidDevice device(paths, Describe(args), 0, &handler);
  kv::CSensorControl control(firmware, device);
  return kv::ServeSimHidStandIn("sensor-sim", device, stopSignals,
                                [&control](const std::string& line) { return control.Execute(line); });
}
