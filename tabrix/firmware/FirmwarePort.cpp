/*
 * Wraps the panel's HID handle and identity for the firmware link. Open asks the finder for a
 * panel and takes over its device, identity and report sizes under the mutex. Read and Write copy
 * the device pointer under the mutex and do their I/O outside it, so CancelRead and the identity
 * getters are not held up by a pending read. A failed read or write closes the port, which makes
 * IsOpen false. Wake sets a flag and cancels the read, and Read turns the resulting abort into a
 * time-out. Reports also go to the trace and, when one is given, the traffic log.
 */
#include "tabrix/firmware/FirmwarePort.h"

#include <algorithm>
#include <cstdio>

#include "common/PanelFirmwareCodes.h"
#include "common/SystemError.h"
#include "tabrix/firmware/TrafficLog.h"

namespace kv {

namespace {

// Two lowercase hex digits per byte with no separators, so {0x01, 0xab} gives "01ab"; the 4-byte
// buffer holds two digits plus the terminator.
std::string Hex(const uint8_t* p, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", p[i]);
    s += b;
  }
  return s;
}

}  // namespace

bool CFirmwarePort::Open() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second Open while a device is held fails without touching it; otherwise the old product
    // string is cleared first, so a failed search leaves it empty.
    if (m_pDevice) return false;
    m_sProduct.clear();
  }
  PanelPort port;
  // The search runs without the mutex held, so inspectors are not blocked while it runs.
  if (!m_finder.Open(&port)) return false;
  // A refused input-buffer setting is only traced; the port still opens.
  if (!port.m_bInputBuffersSet) m_trace.Worker("HidD_SetNumInputBuffers()=FALSE");
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pDevice = std::move(port.m_pDevice);
  m_sDevicePath = port.m_sPath;
  m_pModel = port.m_pModel;
  m_uModelType = port.m_pModel->m_uModelType;
  m_uVendorId = port.m_attributes.m_uVendorId;
  m_uProductId = port.m_attributes.m_uProductId;
  m_uVersionNumber = port.m_attributes.m_uVersionNumber;
  // Both buffers take the collection's report lengths; every read fills the input buffer and every
  // write sends the whole output buffer.
  m_inputBuffer.assign(port.m_caps.m_uInputReportByteLength, 0);
  m_outputBuffer.assign(port.m_caps.m_uOutputReportByteLength, 0);
  m_sProduct = port.m_sProduct;
  m_trace.Worker("OpenPort()=TRUE " + m_sDevicePath);
  return true;
}

void CFirmwarePort::Close() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // With no device this does nothing, so Close may be called twice.
  if (m_pDevice) {
    m_pDevice->Close();
    m_pDevice.reset();
  }
}

void CFirmwarePort::CancelRead() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pDevice) m_pDevice->CancelRead();
}

void CFirmwarePort::Wake() {
  m_bWoken = true;
  CancelRead();
}

uint32_t CFirmwarePort::Read(int timeoutMs, bool traceTimeout, std::span<const uint8_t>* report) {
  HidDevice* device = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDevice) return ERROR_CODE_INVALID_HANDLE;
    device = m_pDevice.get();
  }
  // Zeroing first makes bytes past a short report read as zero.
  std::fill(m_inputBuffer.begin(), m_inputBuffer.end(), 0);
  size_t got = 0;
  // Only the worker closes or replaces the device, so the pointer stays valid here.
  uint32_t rc = device->ReadInputReport(m_inputBuffer, timeoutMs, &got);
  // exchange clears the flag, so only one abort counts as a wake; an abort without the flag falls
  // to the failure branch and closes the port.
  if (rc == ERROR_CODE_OPERATION_ABORTED && m_bWoken.exchange(false)) return ERROR_CODE_TIMEOUT;
  if (rc == ERROR_CODE_TIMEOUT) {
    if (traceTimeout) m_trace.Worker("WaitForSingleObject=WAIT_TIMEOUT");
    return rc;
  }
  if (rc != ERROR_CODE_SUCCESS) {
    m_trace.Worker("ReadFile()=FALSE");
    Close();
    return rc;
  }
  // Clamping keeps the span, the hex dump and the log within the buffer.
  got = std::min(got, m_inputBuffer.size());
  if (m_trace.On()) m_trace.Worker("ReadFile Data=" + Hex(m_inputBuffer.data(), got));
  // The first 10 bytes are kept only from a report at least that long that carries the panel's
  // report id.
  if (got >= m_lastReport.size() && m_inputBuffer[0] == PANEL_REPORT_ID)
    std::copy_n(m_inputBuffer.begin(), m_lastReport.size(), m_lastReport.begin());
  if (m_pTraffic) m_pTraffic->WriteReceived(m_inputBuffer.data(), got);
  *report = std::span<const uint8_t>(m_inputBuffer.data(), got);
  return rc;
}

bool CFirmwarePort::Write(const uint8_t (&bytes)[PANEL_COMMAND_BYTES]) {
  HidDevice* device = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pDevice) return false;
    device = m_pDevice.get();
  }
  std::fill(m_outputBuffer.begin(), m_outputBuffer.end(), 0);
  // The three command bytes go to the front; the rest of the report stays zero.
  std::copy_n(bytes, PANEL_COMMAND_BYTES, m_outputBuffer.begin());
  m_trace.Worker("WriteFile(Before) Data=" + Hex(m_outputBuffer.data(), m_outputBuffer.size()));
  if (device->WriteOutputReport(m_outputBuffer) != ERROR_CODE_SUCCESS) {
    m_trace.Worker("ThreadWritePort()=FALSE");
    Close();
    return false;
  }
  // Traffic is logged only for a write that succeeded.
  if (m_pTraffic) m_pTraffic->WriteSent(m_outputBuffer.data(), m_outputBuffer.size());
  return true;
}

bool CFirmwarePort::IsOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pDevice != nullptr;
}

std::string CFirmwarePort::ModelName() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Empty when no model has been matched.
  return m_pModel ? FixedText(m_pModel->m_szName) : std::string();
}

std::string CFirmwarePort::ProductString() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_sProduct;
}

std::vector<uint8_t> CFirmwarePort::Sensors() const {
  std::vector<uint8_t> sensors;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pModel)
    for (uint8_t s : m_pModel->m_aSensors) {
      // A zero ends the list, so {4, 4, 0, 3} gives {4, 4}.
      if (s == 0) break;
      sensors.push_back(s);
    }
  return sensors;
}

}  // namespace kv
