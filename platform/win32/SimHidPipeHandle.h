#pragma once
// An open handle on a simulated HID device under Windows: one instance of the device's
// endpoint pipe. A receiver thread sorts what arrives into the input queue (32 reports
// unless SetNumInputBuffers changes it, oldest dropped, as the HID class buffers) and the
// answer slot of the feature transfer in progress, so that a read, a write and a feature
// transfer may run on different threads at once.
#include <windows.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/HidDevice.h"
#include "platform/posix/SimHidDescriptor.h"

namespace kv {

class CSimHidPipeHandle final : public HidDevice {
 public:
  // Takes ownership of the connected pipe (opened overlapped, in message read mode).
  CSimHidPipeHandle(HANDLE pipe, SimHidDescriptor descriptor, int featureTimeoutMs);
  ~CSimHidPipeHandle() override;
  CSimHidPipeHandle(const CSimHidPipeHandle&) = delete;
  CSimHidPipeHandle& operator=(const CSimHidPipeHandle&) = delete;

  uint32_t GetAttributes(HidAttributes* attributes) override;
  uint32_t GetCaps(HidCaps* caps) override;
  uint32_t GetProductString(std::u16string* text) override;
  uint32_t GetSerialNumberString(std::u16string* text) override;
  uint32_t WriteOutputReport(std::span<const uint8_t> report) override;
  uint32_t ReadInputReport(std::span<uint8_t> buffer, int timeoutMs, size_t* read) override;
  void CancelRead() override;
  uint32_t SetNumInputBuffers(size_t count) override;
  uint32_t SetFeature(std::span<const uint8_t> report) override;
  uint32_t GetFeature(std::span<uint8_t> buffer) override;
  void Close() override;

  static constexpr size_t INPUT_QUEUE_LIMIT = 32;
  static constexpr size_t MAX_INPUT_BUFFERS = 512;
  // A stand-in that stops reading must not hang a writer; the port worker waits 3 s too.
  static constexpr int WRITE_TIMEOUT_MS = 3000;

 private:
  void ReceiveLoop();
  void Take(std::span<const uint8_t> frame);
  uint32_t StateError() const;  // under m_mutex: 6 closed, 1167 unplugged, else 0
  uint32_t Send(const std::vector<uint8_t>& frame);
  uint32_t FeatureTransfer(std::vector<uint8_t> frame, std::vector<uint8_t>* answer);

  HANDLE m_hPipe;
  HANDLE m_hStop;     // manual reset: ends the receiver's read
  HANDLE m_hReadIo;   // the receiver's reads
  HANDLE m_hWriteIo;  // writes, one at a time under m_sendMutex
  SimHidDescriptor m_descriptor;
  int m_iFeatureTimeoutMs;
  std::thread m_receiver;
  std::mutex m_sendMutex;

  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::deque<std::vector<uint8_t>> m_inputs;
  std::vector<uint8_t> m_answer;
  bool m_bHaveAnswer = false;
  bool m_bDisconnected = false;
  bool m_bClosed = false;
  bool m_bCancel = false;
  size_t m_uQueueLimit = INPUT_QUEUE_LIMIT;

  std::mutex m_featureMutex;
  uint8_t m_uSeq = 0;
};

}  // namespace kv
