#pragma once
// The panel firmware link: the firmware command functions over one HID port and a worker
// thread that does all port I/O (CFirmwareWorker, whose state machine knows where the link
// and the caller's request stand). Callers block until their command is written and, where
// it has one, answered; one command runs at a time.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/HidBus.h"
#include "tabrix/calibration/FirmwareCalibrationPort.h"
#include "tabrix/firmware/FirmwareCommand.h"
#include "tabrix/firmware/FirmwarePort.h"
#include "tabrix/firmware/FirmwareReportDecoder.h"
#include "tabrix/firmware/FirmwareTrace.h"
#include "tabrix/firmware/FirmwareWorker.h"
#include "tabrix/firmware/TouchActionRunner.h"
#include "tabrix/firmware/TouchReportContext.h"
#include "tabrix/firmware/TouchReportHandler.h"

namespace kv {

class CMemoryLog;
class CTrafficLog;
class CModelTable;
class DriverSharedData;

class CTPdrvServiceMode : public FirmwareCalibrationPort {
 public:
  static constexpr size_t MAX_CHECK_RECORDS = CFirmwareReportDecoder::MAX_CHECK_RECORDS;
  static constexpr uint32_t MAX_INTERFACES = CPanelPortFinder::MAX_INTERFACES;
  static constexpr size_t INPUT_BUFFERS = CPanelPortFinder::INPUT_BUFFERS;
  static constexpr uint8_t OPCODE_TOUCH_REPORT = PANEL_OP_TOUCH_REPORT;
  using Record = CFirmwareReportDecoder::Record;

  // shared and logs may be null (no release protocol, no trace, no report logs); touch
  // reporting reaches only what `touch` holds. The clock paces the worker's waits and the
  // trace; null takes the system clock.
  CTPdrvServiceMode(HidBus& bus, const CModelTable& models, CMemoryLog* memoryLog,
                    CTrafficLog* trafficLog, DriverSharedData* shared,
                    FirmwareLinkTimeouts timeouts = {}, TouchReportContext touch = {},
                    Clock* clock = nullptr);
  ~CTPdrvServiceMode() override;
  CTPdrvServiceMode(const CTPdrvServiceMode&) = delete;
  CTPdrvServiceMode& operator=(const CTPdrvServiceMode&) = delete;

  bool StartWorker() { return m_worker.Start(); }
  void StopWorker();
  // The application's panel-connected flag; the worker holds the port only while set.
  void SetPanelConnected(bool connected) { m_worker.SetPanelConnected(connected); }
  void SetDeviceChangeInProgress(bool busy) { m_worker.SetDeviceChangeInProgress(busy); }
  // The region window publishes itself once it exists; null withdraws it.
  void PublishRegionWindow(std::shared_ptr<RegionWindow> window) {
    m_touch.PublishRegionWindow(std::move(window));
  }
  // A touch announced by the panel and not yet over (or abandoned for a command).
  bool TouchInProgress() const { return m_touch.TouchInProgress(); }

  bool GetDipSWStatus(uint8_t* value);
  // unread (may be null): records the panel sent past MAX_CHECK_RECORDS; those kept stand.
  bool GetCheckData(std::vector<Record>* list, size_t* unread = nullptr);
  bool SetInputMode(uint32_t value) { return WriteOnly(FirmwareCommand::SET_INPUT_MODE, value); }
  bool SetRegionDetection(uint32_t value) {
    return WriteOnly(FirmwareCommand::SET_REGION_DETECTION, value);
  }
  bool GetCheckSum(uint32_t* checksum, uint32_t* flag, uint32_t* version);
  bool SetCompatibleMode(uint32_t value);
  bool SetChangeAreaMode(uint32_t value) {
    return WriteOnly(FirmwareCommand::CHANGE_AREA_MODE, value);
  }
  bool SetCalibrationData(int32_t w0, int32_t w1, int32_t w2, int32_t w3) override;
  bool GetCalibrationData(int32_t* w0, int32_t* w1, int32_t* w2, int32_t* w3) override;
  bool SetButton1Mode(uint32_t v) { return WriteOnly(FirmwareCommand::SET_BUTTON1_MODE, v); }
  bool SetButton2Mode(uint32_t v) { return WriteOnly(FirmwareCommand::SET_BUTTON2_MODE, v); }
  bool SetScreenRotate(uint32_t v) { return WriteOnly(FirmwareCommand::SET_SCREEN_ROTATE, v); }
  bool SetOSType(uint32_t v) { return WriteOnly(FirmwareCommand::SET_OS_TYPE, v); }
  bool SetTouchPanel(uint32_t v) { return WriteOnly(FirmwareCommand::SET_TOUCH_PANEL, v); }
  bool GetDevicePosition() { return Command(FirmwareCommand::GET_DEVICE_POSITION, "()", 0); }
  bool GetScreenPosition() { return Command(FirmwareCommand::GET_SCREEN_POSITION, "()", 0); }
  bool GetDevicePosition(int32_t words[4]) override;
  bool GetScreenPosition(int32_t words[4]) override;

  // Decodes one input report (at least 10 bytes, report id 1) and carries out what its pen
  // reports call for; true when it completes the awaited answer. Worker thread, or tests.
  bool InterpretReport(const uint8_t* report, size_t length) {
    return m_worker.Interpret(report, length) != FirmwareWorkerEvent::READ_DONE;
  }

  // The model matched when the port was last opened (nullptr before); its type decides
  // which commands act. Tests may force a type.
  uint32_t ModelType() const { return m_port.ModelType(); }
  void SetModelTypeForTest(uint32_t type) { m_port.SetModelType(type); }
  std::string ModelName() const { return m_port.ModelName(); }
  std::string ProductString() const { return m_port.ProductString(); }
  bool IsPortOpen() const { return m_port.IsOpen(); }
  std::array<uint16_t, 4> DevicePositionWords() const { return m_decoder.DevicePosition(); }
  std::array<uint16_t, 4> ScreenPositionWords() const { return m_decoder.ScreenPosition(); }
  // Where the worker and the request stand; for tests and the trace.
  FirmwareWorkerState WorkerState() const { return m_worker.CurrentState(); }
  static uint8_t ConvertDip(uint8_t b) {
    uint8_t n = static_cast<uint8_t>(~b);
    return static_cast<uint8_t>(((n & 0x0F) << 4) | ((n & 0xF0) >> 4));
  }

 private:
  // True at once on models the command does not act on. Otherwise, one at a time: the
  // trace of the call (the function name, then `args`), the request and, once it succeeded,
  // `take` to read the answer before the next command can start.
  bool Command(FirmwareCommand command, const std::string& args, uint32_t value,
               const std::function<void()>& take = {});
  bool WriteOnly(FirmwareCommand command, uint32_t value) {
    return Command(command, "(" + std::to_string(value) + ")", value);
  }
  // One request; the caller holds m_callerMutex. Ends with the "()=TRUE/FALSE" trace.
  bool Request(FirmwareCommand command, uint8_t opcode, uint32_t value, bool firstWrite = true);
  bool Acts(FirmwareCommand command) const {
    return FirmwareCommandActsOn(command, m_port.ModelType());
  }

  CSystemClock m_systemClock;
  Clock& m_clock;
  CFirmwareTrace m_trace;
  CTouchActionRunner m_touchActions;
  CTouchReportHandler m_touch;
  CFirmwareReportDecoder m_decoder;
  CFirmwarePort m_port;
  CFirmwareWorker m_worker;
  std::mutex m_callerMutex;  // one command function at a time (parking alone can interleave)
};

}  // namespace kv
