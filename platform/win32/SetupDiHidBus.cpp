/*
 * Walks the present HID device interfaces through SetupAPI and opens each one by its device path.
 * EnumerateInterface keeps the device-information set between calls, under the mutex, so callers
 * walk index 0, 1, 2 and onward until ERROR_CODE_NO_MORE_ITEMS. Open maps path errors to not-found
 * and wraps the handle in a CWin32HidDevice.
 */
#include "platform/win32/SetupDiHidBus.h"

#include <setupapi.h>
extern "C" {
#include <hidsdi.h>
}

#include <vector>

#include "common/SystemError.h"
#include "platform/win32/Win32HidDevice.h"

namespace kv {

namespace {

// Device paths are short; a detail that states more than this is not one.
constexpr DWORD MAX_DETAIL = 4096;

}  // namespace

CSetupDiHidBus::~CSetupDiHidBus() { FreeSet(); }

void CSetupDiHidBus::FreeSet() {
  // The set is freed on a new walk from index 0, and by the destructor.
  if (m_pSet) SetupDiDestroyDeviceInfoList(static_cast<HDEVINFO>(m_pSet));
  m_pSet = nullptr;
}

uint32_t CSetupDiHidBus::EnumerateInterface(uint32_t index, std::string* path) {
  std::lock_guard<std::mutex> lock(m_mutex);
  GUID hid;
  HidD_GetHidGuid(&hid);
  // A walk that starts above 0 with no set yet also takes a fresh set, so that index counts into a
  // new list.
  if (index == 0 || !m_pSet) {
    FreeSet();
    HDEVINFO set = SetupDiGetClassDevsA(&hid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return GetLastError();
    m_pSet = set;
  }
  HDEVINFO set = static_cast<HDEVINFO>(m_pSet);
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hid, index, &data)) {
    const DWORD error = GetLastError();
    return error == ERROR_NO_MORE_ITEMS ? ERROR_CODE_NO_MORE_ITEMS : error;
  }
  DWORD needed = 0;
  // This call only asks for the size; it fails by design and fills in needed.
  SetupDiGetDeviceInterfaceDetailA(set, &data, nullptr, 0, &needed, nullptr);
  if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) || needed > MAX_DETAIL) return ERROR_CODE_GEN_FAILURE;
  // Sized by the system's answer, aligned for the record it holds.
  std::vector<DWORD> buffer((needed + sizeof(DWORD) - 1) / sizeof(DWORD) + 1);
  auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
  // cbSize must be the fixed record size, not the buffer size.
  detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
  if (!SetupDiGetDeviceInterfaceDetailA(set, &data, detail, needed, nullptr, nullptr)) return GetLastError();
  // The path is read up to its NUL, but never beyond the bytes the system reported after the
  // DevicePath offset.
  const size_t room = needed - offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_A, DevicePath);
  *path = std::string(detail->DevicePath, strnlen(detail->DevicePath, room));
  return ERROR_CODE_SUCCESS;
}

uint32_t CSetupDiHidBus::Open(const std::string& path, bool overlapped, std::unique_ptr<HidDevice>* device) {
  device->reset();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, overlapped ? FILE_FLAG_OVERLAPPED : 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Both path errors map to not-found, so a device unplugged since enumeration looks like any
    // absent one.
    return error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ? ERROR_CODE_FILE_NOT_FOUND : error;
  }
  *device = std::make_unique<CWin32HidDevice>(file, overlapped);
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
