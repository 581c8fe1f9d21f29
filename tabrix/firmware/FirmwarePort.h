#pragma once
// The firmware link's HID port: the panel's collection once found, its identity, and one
// read or write of a report with the trace and report-log lines that go with it. The
// worker opens, closes, reads and writes; callers may look at the identity and cancel a
// read from any thread.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/PanelFirmwareCodes.h"
#include "platform/HidBus.h"
#include "platform/HidDevice.h"
#include "tabrix/driverlink/ModelEntry.h"
#include "tabrix/firmware/FirmwareTrace.h"
#include "tabrix/firmware/PanelPortFinder.h"

namespace kv {

class CTrafficLog;

class CFirmwarePort {
 public:
  // traffic may be null (no report logs).
  CFirmwarePort(HidBus& bus, const CModelTable& models, CFirmwareTrace& trace,
                CTrafficLog* traffic)
      : m_finder(bus, models), m_trace(trace), m_pTraffic(traffic) {}

  // Worker: false when a port is open already or no panel is found.
  bool Open();
  void Close();
  // Worker: one input report within timeoutMs. ERROR_CODE_SUCCESS with *report set to the
  // bytes read; ERROR_CODE_TIMEOUT (also when woken); any other code closed the port.
  // traceTimeout: the time-out is worth a trace line.
  uint32_t Read(int timeoutMs, bool traceTimeout, std::span<const uint8_t>* report);
  // Worker: [report id, opcode, parameter] as one output report; a failure closes the port.
  bool Write(const uint8_t (&bytes)[PANEL_COMMAND_BYTES]);
  void CancelRead();
  // Any thread: ends the worker's read (or its next one) early, as a time-out; nothing is
  // lost, the report still waiting is read next.
  void Wake();

  bool IsOpen() const;
  std::string ModelName() const;
  std::string ProductString() const;
  // The sensors per board of the matched model, up to the first board without any.
  std::vector<uint8_t> Sensors() const;
  uint32_t ModelType() const { return m_uModelType; }
  void SetModelType(uint32_t type) { m_uModelType = type; }

 private:
  CPanelPortFinder m_finder;
  CFirmwareTrace& m_trace;
  CTrafficLog* m_pTraffic;

  mutable std::mutex m_mutex;  // the handle and identity between the worker and inspectors
  std::unique_ptr<HidDevice> m_pDevice;
  std::string m_sDevicePath;
  uint16_t m_uVendorId = 0, m_uProductId = 0, m_uVersionNumber = 0;
  const ModelEntry* m_pModel = nullptr;
  std::atomic<uint32_t> m_uModelType{0};
  std::atomic<bool> m_bWoken{false};  // the next aborted read is a wake
  std::string m_sProduct;
  std::vector<uint8_t> m_inputBuffer, m_outputBuffer;  // worker only
  std::array<uint8_t, 10> m_lastReport{};              // worker only
};

}  // namespace kv
