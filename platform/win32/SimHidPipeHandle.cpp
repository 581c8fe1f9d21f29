/*
 * Implements one open simulated HID device over an overlapped named pipe. The constructor starts a
 * receiver thread that reads whole messages and, through Take, files input frames into a bounded
 * queue and feature answers into a single slot, all under m_mutex, with m_cv waking whoever waits.
 * ReadInputReport and FeatureTransfer wait on that condition, while writes go through Send under
 * m_sendMutex. Feature transfers run one at a time under m_featureMutex and are matched to their
 * answers by a sequence byte. Close sets m_bClosed, signals m_hStop, joins the receiver and only
 * then closes the pipe.
 */
#include "platform/win32/SimHidPipeHandle.h"

#include <chrono>
#include <cstring>

#include "common/SystemError.h"
#include "platform/posix/SimHidFrame.h"
#include "platform/win32/OverlappedWait.h"

namespace kv {

// All three events are manual-reset and start unsignalled. The receiver starts in the body, after
// every member is initialized, and only when all events exist.
CSimHidPipeHandle::CSimHidPipeHandle(HANDLE pipe, SimHidDescriptor descriptor, int featureTimeoutMs)
    : m_hPipe(pipe),
      m_hStop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hReadIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_hWriteIo(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      m_descriptor(std::move(descriptor)),
      m_iFeatureTimeoutMs(featureTimeoutMs) {
  if (m_hStop && m_hReadIo && m_hWriteIo) {
    m_receiver = std::thread([this] { ReceiveLoop(); });
  } else {
    m_bDisconnected = true;  // without its events the handle can do nothing
  }
}

// Close has already joined the receiver and waited out any write under m_sendMutex, so the events
// are released after their last wait.
CSimHidPipeHandle::~CSimHidPipeHandle() {
  Close();
  for (HANDLE h : {m_hStop, m_hReadIo, m_hWriteIo})
    if (h) CloseHandle(h);
}

// The buffer holds one byte more than the largest frame. A longer message fails its read with
// ERROR_MORE_DATA and is read on in pieces. For example, with a buffer of B bytes, a message of
// 2.5B gives two ERROR_MORE_DATA reads and then a successful read of the last 0.5B, which the
// oversized flag drops.
void CSimHidPipeHandle::ReceiveLoop() {
  std::vector<uint8_t> buf(SIM_HID_MAX_FRAME + 1);
  bool oversized = false;
  for (;;) {
    // The event is reset before each ReadFile so that a signal left from the previous read is not
    // taken as this one's completion.
    OVERLAPPED ov{};
    ResetEvent(m_hReadIo);
    ov.hEvent = m_hReadIo;
    BOOL started = ReadFile(m_hPipe, buf.data(), static_cast<DWORD>(buf.size()), nullptr, &ov);
    DWORD n = 0;
    // A wait of -1 has no limit; only completion, failure or m_hStop ends it.
    uint32_t rc = FinishOverlapped(m_hPipe, &ov, started, started ? 0 : GetLastError(), m_hStop, -1, &n);
    if (rc == ERROR_MORE_DATA) {
      oversized = true;  // not a frame of ours: its rest is read and dropped
      continue;
    }
    if (rc != ERROR_CODE_SUCCESS) break;  // unplugged, the stand-in died, or Close()
    if (oversized) {
      oversized = false;
      continue;
    }
    Take(std::span<const uint8_t>(buf.data(), n));
  }
  // Marking the handle disconnected and waking every waiter makes blocked reads and feature
  // transfers return instead of waiting for data that can no longer come.
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bDisconnected = true;
  m_inputs.clear();
  m_cv.notify_all();
}

// Input frames are trimmed from the front before the new one is appended. With a limit of 2 and 32
// reports queued, the next input leaves one old report plus the new one.
void CSimHidPipeHandle::Take(std::span<const uint8_t> frame) {
  SimHidFrameView view;
  // Short and unknown frames are not ours and are ignored.
  if (!DecodeSimHidDeviceFrame(frame, &view)) return;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (view.m_uKind == SIM_HID_INPUT) {
    while (m_inputs.size() >= m_uQueueLimit) m_inputs.pop_front();
    m_inputs.emplace_back(view.m_report.begin(), view.m_report.end());
    m_cv.notify_all();
  } else if (view.m_uKind == SIM_HID_FEATURE_ACK || view.m_uKind == SIM_HID_FEATURE_REPORT) {
    // The whole frame is kept, not just the report, so that FeatureTransfer can compare the
    // sequence byte at index 1. A second answer overwrites one not yet taken.
    m_answer.assign(frame.begin(), frame.end());
    m_bHaveAnswer = true;
    m_cv.notify_all();
  }
}

// Closed is tested before disconnected because Close joins the receiver, which then also marks the
// handle disconnected.
uint32_t CSimHidPipeHandle::StateError() const {
  if (m_bClosed) return ERROR_CODE_INVALID_HANDLE;
  if (m_bDisconnected) return ERROR_CODE_DEVICE_NOT_CONNECTED;
  return ERROR_CODE_SUCCESS;
}

// These getters answer from the descriptor captured at connection, with no pipe traffic; only the
// handle's state is checked.
uint32_t CSimHidPipeHandle::GetAttributes(HidAttributes* attributes) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  attributes->m_uVendorId = m_descriptor.m_uVendorId;
  attributes->m_uProductId = m_descriptor.m_uProductId;
  attributes->m_uVersionNumber = m_descriptor.m_uVersionNumber;
  return ERROR_CODE_SUCCESS;
}

uint32_t CSimHidPipeHandle::GetCaps(HidCaps* caps) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  caps->m_uUsagePage = m_descriptor.m_uUsagePage;
  caps->m_uUsage = m_descriptor.m_uUsage;
  caps->m_uInputReportByteLength = m_descriptor.m_uInputLength;
  caps->m_uOutputReportByteLength = m_descriptor.m_uOutputLength;
  caps->m_uFeatureReportByteLength = m_descriptor.m_uFeatureLength;
  return ERROR_CODE_SUCCESS;
}

uint32_t CSimHidPipeHandle::GetProductString(std::u16string* text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  if (m_descriptor.m_sProduct.empty()) return ERROR_CODE_INVALID_PARAMETER;  // as HidD_ does
  *text = Utf8ToUtf16(m_descriptor.m_sProduct);
  return ERROR_CODE_SUCCESS;
}

uint32_t CSimHidPipeHandle::GetSerialNumberString(std::u16string* text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  if (m_descriptor.m_sSerial.empty()) return ERROR_CODE_INVALID_PARAMETER;
  *text = Utf8ToUtf16(m_descriptor.m_sSerial);
  return ERROR_CODE_SUCCESS;
}

// m_mutex is held only for the state check, so the receiver keeps filing frames while a write is
// in flight. m_sendMutex keeps m_hWriteIo to one write at a time.
uint32_t CSimHidPipeHandle::Send(const std::vector<uint8_t>& frame) {
  std::lock_guard<std::mutex> one(m_sendMutex);
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (uint32_t e = StateError()) return e;
  }
  OVERLAPPED ov{};
  ResetEvent(m_hWriteIo);
  ov.hEvent = m_hWriteIo;
  BOOL started = WriteFile(m_hPipe, frame.data(), static_cast<DWORD>(frame.size()), nullptr, &ov);
  DWORD written = 0;
  uint32_t rc = FinishOverlapped(m_hPipe, &ov, started, started ? 0 : GetLastError(), m_hStop,
                                 WRITE_TIMEOUT_MS, &written);
  // A partial write counts as a failure.
  if (rc == ERROR_CODE_SUCCESS && written == frame.size()) return ERROR_CODE_SUCCESS;
  if (rc == ERROR_CODE_TIMEOUT) return ERROR_CODE_TIMEOUT;
  std::lock_guard<std::mutex> lock(m_mutex);
  // Any other failure is classed by the state now: closed means Close's m_hStop ended the write;
  // otherwise the pipe is taken as gone.
  return m_bClosed ? ERROR_CODE_INVALID_HANDLE : ERROR_CODE_DEVICE_NOT_CONNECTED;
}

uint32_t CSimHidPipeHandle::WriteOutputReport(std::span<const uint8_t> report) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (uint32_t e = StateError()) return e;
  }
  // The report must be exactly the descriptor's output length. The frame is one kind byte followed
  // by the report, so an 8-byte report becomes a 9-byte frame.
  if (report.empty() || report.size() != m_descriptor.m_uOutputLength) return ERROR_CODE_INVALID_PARAMETER;
  std::vector<uint8_t> frame;
  frame.reserve(report.size() + 1);
  frame.push_back(SIM_HID_OUTPUT);
  frame.insert(frame.end(), report.begin(), report.end());
  return Send(frame);
}

// The wait releases m_mutex only inside the condition wait. Each wake checks closed, then cancel,
// then disconnected, then the queue, so a report is taken only on a live handle.
uint32_t CSimHidPipeHandle::ReadInputReport(std::span<uint8_t> buffer, int timeoutMs, size_t* read) {
  *read = 0;
  std::unique_lock<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  const size_t length = m_descriptor.m_uInputLength;
  // A length of 0 means the descriptor declares no input report.
  if (length == 0 || buffer.size() < length) return ERROR_CODE_INSUFFICIENT_BUFFER;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (m_bClosed) return ERROR_CODE_OPERATION_ABORTED;
    // The flag is consumed by the read it ends; a CancelRead made while no read waits ends the
    // next read at once.
    if (m_bCancel) {
      m_bCancel = false;
      return ERROR_CODE_OPERATION_ABORTED;
    }
    if (m_bDisconnected) return ERROR_CODE_DEVICE_NOT_CONNECTED;
    if (!m_inputs.empty()) {
      std::vector<uint8_t> report = std::move(m_inputs.front());
      m_inputs.pop_front();
      // A short report is zero-filled: the caller never sees bytes of an earlier one.
      const size_t n = std::min(report.size(), length);
      std::memcpy(buffer.data(), report.data(), n);
      // A 5-byte report with a length of 8 copies 5 bytes and zeroes 3, and *read is 8. A longer
      // report is cut to the length.
      std::memset(buffer.data() + n, 0, length - n);
      *read = length;
      return ERROR_CODE_SUCCESS;
    }
    // A negative timeout waits without limit. A timeout of 0 polls, because the queue is checked
    // before the first wait.
    if (timeoutMs < 0) {
      m_cv.wait(lock);
    } else if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && m_inputs.empty() &&
               !m_bCancel && !m_bDisconnected && !m_bClosed) {
      return ERROR_CODE_TIMEOUT;
    }
  }
}

uint32_t CSimHidPipeHandle::SetNumInputBuffers(size_t count) {
  // The range is checked before the state, so a bad count gives invalid parameter even on a closed
  // handle. A lower limit trims the queue at the next input.
  if (count < 2 || count > MAX_INPUT_BUFFERS) return ERROR_CODE_INVALID_PARAMETER;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (uint32_t e = StateError()) return e;
  m_uQueueLimit = count;
  return ERROR_CODE_SUCCESS;
}

// No state check is made: the flag is simply set, and m_cv is notified so that a waiting read sees
// it.
void CSimHidPipeHandle::CancelRead() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bCancel = true;
  m_cv.notify_all();
}

uint32_t CSimHidPipeHandle::FeatureTransfer(std::vector<uint8_t> frame, std::vector<uint8_t>* answer) {
  std::lock_guard<std::mutex> transfer(m_featureMutex);
  // The counter is a uint8_t and wraps from 255 to 0. The first transfer uses 1. Callers leave
  // byte 1 of the frame as a placeholder for it.
  const uint8_t seq = ++m_uSeq;
  frame[1] = seq;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (uint32_t e = StateError()) return e;
    // Clearing the slot before sending discards an answer left over from an earlier transfer that
    // timed out.
    m_bHaveAnswer = false;
  }
  if (uint32_t e = Send(frame)) return e;
  std::unique_lock<std::mutex> lock(m_mutex);
  // The deadline starts after the send and is not extended when a stale answer is skipped.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_iFeatureTimeoutMs);
  for (;;) {
    if (uint32_t e = StateError()) return e;
    if (m_bHaveAnswer) {
      m_bHaveAnswer = false;
      if (m_answer[1] == seq) {
        *answer = m_answer;
        return ERROR_CODE_SUCCESS;
      }
      continue;  // the late answer of an earlier request
    }
    if (m_cv.wait_until(lock, deadline) == std::cv_status::timeout && !m_bHaveAnswer)
      return StateError() ? StateError() : ERROR_CODE_TIMEOUT;
  }
}

uint32_t CSimHidPipeHandle::SetFeature(std::span<const uint8_t> report) {
  if (report.empty() || report.size() != m_descriptor.m_uFeatureLength) return ERROR_CODE_INVALID_PARAMETER;
  // The frame is the kind byte, the sequence placeholder, then the report; a 4-byte report gives a
  // 6-byte frame. Only an acknowledgement with status 0 counts as success.
  std::vector<uint8_t> frame{SIM_HID_SET_FEATURE, 0};
  frame.insert(frame.end(), report.begin(), report.end());
  std::vector<uint8_t> answer;
  if (uint32_t e = FeatureTransfer(std::move(frame), &answer)) return e;
  SimHidFrameView view;
  if (!DecodeSimHidDeviceFrame(answer, &view) || view.m_uKind != SIM_HID_FEATURE_ACK || view.m_uStatus != 0)
    return ERROR_CODE_GEN_FAILURE;
  return ERROR_CODE_SUCCESS;
}

uint32_t CSimHidPipeHandle::GetFeature(std::span<uint8_t> buffer) {
  if (buffer.empty() || buffer.size() != m_descriptor.m_uFeatureLength) return ERROR_CODE_INVALID_PARAMETER;
  // The request names the report id from the caller's buffer[0] and the length, low byte first. A
  // 300-byte buffer gives 0x2C then 0x01.
  std::vector<uint8_t> frame{SIM_HID_GET_FEATURE, 0, buffer[0], static_cast<uint8_t>(buffer.size()),
                             static_cast<uint8_t>(buffer.size() >> 8)};
  std::vector<uint8_t> answer;
  if (uint32_t e = FeatureTransfer(std::move(frame), &answer)) return e;
  SimHidFrameView view;
  if (!DecodeSimHidDeviceFrame(answer, &view) || view.m_uKind != SIM_HID_FEATURE_REPORT)
    return ERROR_CODE_GEN_FAILURE;
  // The answer must be a report of the id asked for and fit the caller's buffer.
  const size_t n = view.m_report.size();
  if (n == 0 || n > buffer.size() || view.m_report[0] != buffer[0]) return ERROR_CODE_GEN_FAILURE;
  std::memcpy(buffer.data(), view.m_report.data(), n);
  // A shorter answer is copied and the rest of the buffer is zeroed.
  std::memset(buffer.data() + n, 0, buffer.size() - n);
  return ERROR_CODE_SUCCESS;
}

// A second call returns at once. The notify makes waiting reads return aborted and waiting
// transfers return invalid handle. m_hStop is manual-reset, so it stays signalled for any later
// wait.
void CSimHidPipeHandle::Close() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bClosed) return;
    m_bClosed = true;
    m_cv.notify_all();
  }
  if (m_hStop) SetEvent(m_hStop);  // also ends a write in progress
  if (m_receiver.joinable()) m_receiver.join();
  // Closed under the send lock, so that no write can reach a reused handle value; the
  // device sees the hang-up now, not when this object goes.
  std::lock_guard<std::mutex> one(m_sendMutex);
  CloseHandle(m_hPipe);
  m_hPipe = INVALID_HANDLE_VALUE;
}

}  // namespace kv
