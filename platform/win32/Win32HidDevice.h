#pragma once
// One open HID collection of the system: HidD_* for attributes, strings, features and
// buffers, HidP_GetCaps on its preparsed data, WriteFile / ReadFile for reports. On a
// handle opened overlapped a read waits with a time-out and can be cancelled from another
// thread; a read that completes while it is being given up still counts, so nothing that
// arrived is lost.
#include <windows.h>

#include <mutex>

#include "platform/HidDevice.h"

namespace kv {

class CWin32HidDevice final : public HidDevice {
 public:
  static constexpr int WRITE_TIMEOUT_MS = 3000;

  // Takes ownership of file.
  CWin32HidDevice(HANDLE file, bool overlapped);
  ~CWin32HidDevice() override;
  CWin32HidDevice(const CWin32HidDevice&) = delete;
  CWin32HidDevice& operator=(const CWin32HidDevice&) = delete;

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

 private:
  // Device gone (1167) from the errors its calls give once unplugged.
  static uint32_t MapError(DWORD error);
  uint32_t Transfer(bool write, void* data, DWORD size, int timeoutMs, DWORD* done);
  bool CachedCaps(HidCaps* caps);

  HANDLE m_hFile;
  bool m_bOverlapped;
  HANDLE m_hReadIo;
  HANDLE m_hWriteIo;
  HANDLE m_hCancel;  // auto reset: one CancelRead ends one read
  std::mutex m_closeMutex;
  bool m_bClosed = false;
  bool m_bHaveCaps = false;
  HidCaps m_caps;
};

}  // namespace kv
