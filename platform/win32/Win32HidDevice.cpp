/*
 * Wraps a real HID device handle: HidD_ and HidP_ calls for attributes, caps, strings and
 * features, and ReadFile and WriteFile for reports. Each call first checks m_bClosed under
 * m_closeMutex. System errors pass through MapError, so a vanished device reads as not connected.
 * The caps read at construction set the exact lengths that report and feature transfers must
 * match. On an overlapped handle, reads can be ended through m_hCancel by CancelRead or Close, and
 * writes are bounded by WRITE_TIMEOUT_MS.
 */
#include "platform/win32/Win32HidDevice.h"

extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

#include <cstring>
#include <vector>

#include "common/SystemError.h"
#include "platform/win32/OverlappedWait.h"

namespace kv {

namespace {

// HidD_Get*String take a byte count; 127 wide characters and the NUL is the USB limit.
constexpr ULONG STRING_BYTES = 256;

bool Closed(std::mutex& mutex, const bool& closed) {
  std::lock_guard<std::mutex> lock(mutex);
  return closed;
}

}  // namespace

// m_hCancel is auto-reset, unlike the two I/O events that Transfer resets itself. If the caps
// cannot be read here, every report and feature transfer later answers not connected.
CWin32HidDevice::CWin32HidDevice(HANDLE file, bool overlapped)
    : m_hFile(file),
      m_bOverlapped(overlapped),
      m_hReadIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hWriteIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hCancel(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
  // The report lengths every transfer is checked against, read once: they never change.
  m_bHaveCaps = GetCaps(&m_caps) == ERROR_CODE_SUCCESS;
}

CWin32HidDevice::~CWin32HidDevice() {
  Close();
  CloseHandle(m_hFile);
  for (HANDLE h : {m_hReadIo, m_hWriteIo, m_hCancel})
    if (h) CloseHandle(h);
}

// ERROR_BAD_COMMAND, for example, becomes not connected, and any other nonzero code passes
// unchanged. A zero code becomes a general failure, so a failed call never reads as success.
uint32_t CWin32HidDevice::MapError(DWORD error) {
  switch (error) {
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND:  // what a HID handle answers once its device is gone
    case ERROR_GEN_FAILURE:
    case ERROR_FILE_NOT_FOUND:
      return ERROR_CODE_DEVICE_NOT_CONNECTED;
    default:
      return error ? error : ERROR_CODE_GEN_FAILURE;
  }
}

uint32_t CWin32HidDevice::GetAttributes(HidAttributes* attributes) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  HIDD_ATTRIBUTES a{};
  a.Size = sizeof a;
  if (!HidD_GetAttributes(m_hFile, &a)) return MapError(GetLastError());
  attributes->m_uVendorId = a.VendorID;
  attributes->m_uProductId = a.ProductID;
  attributes->m_uVersionNumber = a.VersionNumber;
  return ERROR_CODE_SUCCESS;
}

bool CWin32HidDevice::CachedCaps(HidCaps* caps) {
  if (!m_bHaveCaps) return false;
  *caps = m_caps;
  return true;
}

uint32_t CWin32HidDevice::GetCaps(HidCaps* caps) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!HidD_GetPreparsedData(m_hFile, &preparsed)) return MapError(GetLastError());
  HIDP_CAPS c{};
  const NTSTATUS status = HidP_GetCaps(preparsed, &c);
  // The preparsed data is freed before the status is tested, so it is released on both paths.
  HidD_FreePreparsedData(preparsed);
  if (status != HIDP_STATUS_SUCCESS) return ERROR_CODE_GEN_FAILURE;
  caps->m_uUsagePage = c.UsagePage;
  caps->m_uUsage = c.Usage;
  caps->m_uInputReportByteLength = c.InputReportByteLength;
  caps->m_uOutputReportByteLength = c.OutputReportByteLength;
  caps->m_uFeatureReportByteLength = c.FeatureReportByteLength;
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32HidDevice::GetProductString(std::u16string* text) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  // This is 128 wide characters plus one spare slot that the call is never told about.
  wchar_t buffer[STRING_BYTES / sizeof(wchar_t) + 1] = {};
  if (!HidD_GetProductString(m_hFile, buffer, STRING_BYTES)) return MapError(GetLastError());
  // A device that fills the buffer without a NUL is cut at its end (the extra slot stays 0).
  text->assign(reinterpret_cast<const char16_t*>(buffer), wcsnlen(buffer, STRING_BYTES / sizeof(wchar_t)));
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32HidDevice::GetSerialNumberString(std::u16string* text) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  wchar_t buffer[STRING_BYTES / sizeof(wchar_t) + 1] = {};
  if (!HidD_GetSerialNumberString(m_hFile, buffer, STRING_BYTES)) return MapError(GetLastError());
  text->assign(reinterpret_cast<const char16_t*>(buffer), wcsnlen(buffer, STRING_BYTES / sizeof(wchar_t)));
  return ERROR_CODE_SUCCESS;
}

// On a handle without overlapping, timeoutMs and cancellation play no part. On an overlapped
// handle, writes get no cancel event, so only their timeout or Close's CancelIoEx ends them.
// Success, timeout and abort come back unmapped so that callers can tell them apart.
uint32_t CWin32HidDevice::Transfer(bool write, void* data, DWORD size, int timeoutMs, DWORD* done) {
  *done = 0;
  if (!m_bOverlapped) {
    // A handle opened without overlapping blocks; only the overlapped one waits with a limit.
    const BOOL ok = write ? WriteFile(m_hFile, data, size, done, nullptr) : ReadFile(m_hFile, data, size, done, nullptr);
    return ok ? ERROR_CODE_SUCCESS : MapError(GetLastError());
  }
  HANDLE io = write ? m_hWriteIo : m_hReadIo;
  OVERLAPPED ov{};
  ResetEvent(io);
  ov.hEvent = io;
  const BOOL started = write ? WriteFile(m_hFile, data, size, nullptr, &ov) : ReadFile(m_hFile, data, size, nullptr, &ov);
  const uint32_t rc = FinishOverlapped(m_hFile, &ov, started, started ? 0 : GetLastError(), write ? nullptr : m_hCancel,
                                       timeoutMs, done);
  if (rc == ERROR_CODE_SUCCESS || rc == ERROR_CODE_TIMEOUT || rc == ERROR_CODE_OPERATION_ABORTED) return rc;
  return MapError(rc);
}

uint32_t CWin32HidDevice::WriteOutputReport(std::span<const uint8_t> report) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  HidCaps caps;
  if (!CachedCaps(&caps)) return ERROR_CODE_DEVICE_NOT_CONNECTED;
  if (report.empty() || report.size() != caps.m_uOutputReportByteLength) return ERROR_CODE_INVALID_PARAMETER;
  // The report must be exactly the output length from the caps, and a write that moves fewer bytes
  // is a general failure.
  std::vector<uint8_t> copy(report.begin(), report.end());  // WriteFile wants a buffer it may hold
  DWORD written = 0;
  const uint32_t rc = Transfer(true, copy.data(), static_cast<DWORD>(copy.size()), WRITE_TIMEOUT_MS, &written);
  if (rc == ERROR_CODE_SUCCESS && written != copy.size()) return ERROR_CODE_GEN_FAILURE;
  return rc;
}

uint32_t CWin32HidDevice::ReadInputReport(std::span<uint8_t> buffer, int timeoutMs, size_t* read) {
  *read = 0;
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  HidCaps caps;
  if (!CachedCaps(&caps)) return ERROR_CODE_DEVICE_NOT_CONNECTED;
  const size_t length = caps.m_uInputReportByteLength;
  // The buffer may be longer than the report; only the report length is asked for.
  if (length == 0 || buffer.size() < length) return ERROR_CODE_INSUFFICIENT_BUFFER;
  DWORD got = 0;
  const uint32_t rc = Transfer(false, buffer.data(), static_cast<DWORD>(length), timeoutMs, &got);
  // A failure after Close is reported as aborted, whatever the transfer returned.
  if (rc != ERROR_CODE_SUCCESS) return Closed(m_closeMutex, m_bClosed) ? ERROR_CODE_OPERATION_ABORTED : rc;
  // The class driver hands whole reports; anything short is zero-filled all the same.
  std::memset(buffer.data() + got, 0, length - got);
  *read = length;
  return ERROR_CODE_SUCCESS;
}

void CWin32HidDevice::CancelRead() {
  if (m_hCancel) SetEvent(m_hCancel);
}

uint32_t CWin32HidDevice::SetNumInputBuffers(size_t count) {
  // The range is checked before the closed state, so a bad count gives invalid parameter even on a
  // closed handle.
  if (count < 2 || count > 512) return ERROR_CODE_INVALID_PARAMETER;
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  return HidD_SetNumInputBuffers(m_hFile, static_cast<ULONG>(count)) ? ERROR_CODE_SUCCESS : MapError(GetLastError());
}

uint32_t CWin32HidDevice::SetFeature(std::span<const uint8_t> report) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  HidCaps caps;
  if (!CachedCaps(&caps)) return ERROR_CODE_DEVICE_NOT_CONNECTED;
  if (report.empty() || report.size() != caps.m_uFeatureReportByteLength) return ERROR_CODE_INVALID_PARAMETER;
  std::vector<uint8_t> copy(report.begin(), report.end());
  return HidD_SetFeature(m_hFile, copy.data(), static_cast<ULONG>(copy.size())) ? ERROR_CODE_SUCCESS
                                                                                 : MapError(GetLastError());
}

// The buffer must be exactly the feature length from the caps, and its first byte names the report
// id that HidD_GetFeature asks for.
uint32_t CWin32HidDevice::GetFeature(std::span<uint8_t> buffer) {
  if (Closed(m_closeMutex, m_bClosed)) return ERROR_CODE_INVALID_HANDLE;
  HidCaps caps;
  if (!CachedCaps(&caps)) return ERROR_CODE_DEVICE_NOT_CONNECTED;
  if (buffer.empty() || buffer.size() != caps.m_uFeatureReportByteLength) return ERROR_CODE_INVALID_PARAMETER;
  return HidD_GetFeature(m_hFile, buffer.data(), static_cast<ULONG>(buffer.size())) ? ERROR_CODE_SUCCESS
                                                                                    : MapError(GetLastError());
}

// A second call returns at once. Setting m_hCancel ends an overlapped read that is waiting, and
// CancelIoEx with a null OVERLAPPED cancels every transfer pending on the handle, from whichever
// thread it was started.
void CWin32HidDevice::Close() {
  {
    std::lock_guard<std::mutex> lock(m_closeMutex);
    if (m_bClosed) return;
    m_bClosed = true;
  }
  // The handle stays until destruction so that no call reaches a reused handle value;
  // a pending read ends now.
  if (m_hCancel) SetEvent(m_hCancel);
  CancelIoEx(m_hFile, nullptr);
}

}  // namespace kv
