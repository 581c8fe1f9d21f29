#include "sim/kvtpd/KvtpdModel.h"

#include <algorithm>
#include <cstring>

#include "common/ControlCodes.h"
#include "common/DriverInfoRecord.h"
#include "common/DriverStatusRecord.h"
#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "common/TouchPointRecord.h"

namespace kv::sim {

namespace {

// Copies as much of the record as the caller's out area holds, as a buffered driver does.
uint32_t CopyOut(std::span<const uint8_t> record, std::span<uint8_t> out) {
  size_t n = std::min(record.size(), out.size());
  // An empty span may have a null data pointer, so memcpy runs only when there is something to
  // copy. The count returned is what the caller sees as bytes returned.
  if (n) std::memcpy(out.data(), record.data(), n);
  return static_cast<uint32_t>(n);
}

}  // namespace

CKvtpdModel::CKvtpdModel() {
  TouchPointRecord taken;
  // The touch point starts as taken in both coordinates until a touch command or PutTouchPoint
  // writes it.
  taken.m_iX = taken.m_iY = TouchPointRecord::TAKEN;
  m_touchPoint = taken.Encode();
  SetInfo("1.0.0.0", 0, 0, 0x0100);
}

uint32_t CKvtpdModel::Open() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bPlugged) return ERROR_CODE_FILE_NOT_FOUND;
  if (m_bOpen) return ERROR_CODE_SHARING_VIOLATION;
  m_bOpen = true;
  return ERROR_CODE_SUCCESS;
}

void CKvtpdModel::Close() {
  std::vector<WaitCompletion> waiters;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = false;
    waiters = TakeWaiters();
  }
  for (auto& w : waiters) w(ERROR_CODE_OPERATION_ABORTED, {});
}

bool CKvtpdModel::HandleOpen() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_bOpen;
}

uint32_t CKvtpdModel::TakeFailure() {
  // Unplugged wins over an injected failure and does not use up the fail count. With code 5 and
  // count 2, the next two calls return 5 and the third proceeds.
  if (!m_bPlugged) return ERROR_CODE_FILE_NOT_FOUND;
  if (m_uFailCount == 0) return 0;
  --m_uFailCount;
  return m_uFailCode;
}

std::vector<CKvtpdModel::WaitCompletion> CKvtpdModel::TakeWaiters() {
  std::vector<WaitCompletion> w;
  w.swap(m_waiters);
  return w;
}

std::array<uint8_t, DRIVER_RECORD_SIZE> CKvtpdModel::StatusRecord() const {
  DriverStatusRecord r;
  r.m_uFlags = m_uStatusFlags;
  return r.Encode();
}

uint32_t CKvtpdModel::Control(uint32_t code, std::span<const uint8_t> in, std::span<uint8_t> out,
                              uint32_t* returned) {
  *returned = 0;
  // Only CancelWait fills these under the lock, and it breaks out of the switch to complete the
  // waiters after unlocking. Every other case returns from inside the lock.
  std::vector<WaitCompletion> release;
  std::array<uint8_t, DRIVER_RECORD_SIZE> status{};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bOpen) return ERROR_CODE_INVALID_HANDLE;
    // The checks run in order: a closed handle first, then an unplugged or injected failure, then
    // the code itself.
    if (uint32_t fail = TakeFailure()) return fail;
    switch (code) {
      case CONTROL_CODE_GET_INFO:
        // Read codes refuse an out area smaller than the whole record rather than return part of
        // it.
        if (out.size() < DRIVER_RECORD_SIZE) return ERROR_CODE_INSUFFICIENT_BUFFER;
        *returned = CopyOut(m_info, out);
        return ERROR_CODE_SUCCESS;
      case CONTROL_CODE_SET_SETTINGS:
        // Extra input bytes are ignored, and the stored settings are echoed into out as far as it
        // reaches, so an empty out area returns 0 bytes.
        if (in.size() < DriverSettings::SIZE) return ERROR_CODE_INVALID_PARAMETER;
        std::memcpy(m_settings.data(), in.data(), DriverSettings::SIZE);
        *returned = CopyOut(m_settings, out);
        return ERROR_CODE_SUCCESS;
      case CONTROL_CODE_GET_SETTINGS:
        if (out.size() < DriverSettings::SIZE) return ERROR_CODE_INSUFFICIENT_BUFFER;
        *returned = CopyOut(m_settings, out);
        return ERROR_CODE_SUCCESS;
      case CONTROL_CODE_PUT_TOUCH_POINT:
        if (in.size() < DRIVER_RECORD_SIZE) return ERROR_CODE_INVALID_PARAMETER;
        std::memcpy(m_touchPoint.data(), in.data(), DRIVER_RECORD_SIZE);
        *returned = CopyOut(m_touchPoint, out);
        return ERROR_CODE_SUCCESS;
      case CONTROL_CODE_GET_TOUCH_POINT:
        if (out.size() < DRIVER_RECORD_SIZE) return ERROR_CODE_INSUFFICIENT_BUFFER;
        *returned = CopyOut(m_touchPoint, out);
        return ERROR_CODE_SUCCESS;
      case CONTROL_CODE_CANCEL_WAIT:
        // A cancelled wait completes normally with the flags as they are; the waiter then
        // sees no change.
        status = StatusRecord();
        release = TakeWaiters();
        *returned = CopyOut(status, out);
        break;
      case CONTROL_CODE_SET_TOUCH_MODE: {
        uint16_t mode = 0;
        // The mode comes from the first two bytes of in; a shorter input or a value above 1 is
        // refused, and the mode stays as it was.
        if (!CheckedReadU16(in, 0, &mode) || mode > 1) return ERROR_CODE_INVALID_PARAMETER;
        m_uTouchMode = mode;
        return ERROR_CODE_SUCCESS;
      }
      default:  // WaitStatus comes through BeginWait only
        return ERROR_CODE_INVALID_FUNCTION;
    }
  }
  for (auto& w : release) w(ERROR_CODE_SUCCESS, status);
  return ERROR_CODE_SUCCESS;
}

uint32_t CKvtpdModel::BeginWait(uint32_t code, WaitCompletion done) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_bOpen) return ERROR_CODE_INVALID_HANDLE;
  if (uint32_t fail = TakeFailure()) return fail;
  // The code is checked after the failure injection, so even a wrong code uses up an injected
  // failure.
  if (code != CONTROL_CODE_WAIT_STATUS) return ERROR_CODE_INVALID_FUNCTION;
  m_waiters.push_back(std::move(done));
  return ERROR_CODE_IO_PENDING;
}

void CKvtpdModel::Touch(int32_t x, int32_t y) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The driver's own bytes of the record stay as the last PutTouchPoint left them.
  TouchPointRecord point;
  TouchPointRecord::Decode(m_touchPoint, &point);
  point.m_iX = x;
  point.m_iY = y;
  m_touchPoint = point.Encode();
}

void CKvtpdModel::SetStatus(uint32_t flags) {
  std::vector<WaitCompletion> release;
  std::array<uint8_t, DRIVER_RECORD_SIZE> status{};
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Setting the same flags again completes nothing, so waiters wake only on a real change.
    if (flags == m_uStatusFlags) return;
    m_uStatusFlags = flags;
    status = StatusRecord();
    release = TakeWaiters();
  }
  for (auto& w : release) w(ERROR_CODE_SUCCESS, status);
}

std::array<uint8_t, DriverSettings::SIZE> CKvtpdModel::Settings() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_settings;
}

std::array<uint8_t, DRIVER_RECORD_SIZE> CKvtpdModel::TouchPoint() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_touchPoint;
}

uint16_t CKvtpdModel::TouchMode() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_uTouchMode;
}

size_t CKvtpdModel::PendingWaits() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_waiters.size();
}

void CKvtpdModel::FailNext(uint32_t code, uint32_t count) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_uFailCode = code;
  // Code 0 forces the count to 0, so "fail 0 N" cancels any injection.
  m_uFailCount = code ? count : 0;
}

void CKvtpdModel::Unplug() {
  std::vector<WaitCompletion> waiters;
  std::function<void()> drop;
  bool wasOpen;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPlugged = false;
    wasOpen = m_bOpen;
    m_bOpen = false;
    waiters = TakeWaiters();
    // The drop callback is copied under the lock and called outside it, and only when a handle was
    // open, so unplugging twice drops the handle once.
    drop = m_drop;
  }
  for (auto& w : waiters) w(ERROR_CODE_FILE_NOT_FOUND, {});
  if (wasOpen && drop) drop();
}

void CKvtpdModel::Plug() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Plugging only lets Open succeed again; the dropped handle stays closed and the client must
  // open anew.
  m_bPlugged = true;
}

void CKvtpdModel::SetInfo(const std::string& version, uint16_t w1, uint16_t w2, uint16_t w3) {
  std::lock_guard<std::mutex> lock(m_mutex);
  DriverInfoRecord info;
  info.SetVersionText(version);  // char[16] with its NUL: at most 15 characters
  info.m_uInfoWord1 = w1;
  info.m_uInfoWord2 = w2;
  info.m_uFirmwareVersion = w3;
  m_info = info.Encode();
}

void CKvtpdModel::OnDrop(std::function<void()> drop) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_drop = std::move(drop);
}

}  // namespace kv::sim
