/*
 * Maps each Registry call onto the Win32 registry functions, opening a key just for that call.
 * Every call goes through Open, and Open goes through Root, which picks the real hive or the
 * sandbox path. The handle lives in a CKey and is closed when the call returns, so no handle is
 * kept between calls. Status codes of the registry functions are passed on unchanged as uint32_t.
 */
#include "platform/win32/Win32Registry.h"

#include <windows.h>

#include <vector>

#include "common/SystemError.h"

namespace kv {

namespace {

// Longest value we read back: far above anything the system stores, and a bound on what a
// foreign value can make us allocate.
constexpr DWORD MAX_VALUE_BYTES = 64 * 1024;

// The hive's subkey name inside a sandbox; an unexpected value falls to HKLM, as Root's does.
const char* HiveName(RegistryHive hive) {
  switch (hive) {
    case RegistryHive::LOCAL_MACHINE: return "HKLM";
    case RegistryHive::CURRENT_USER: return "HKCU";
    case RegistryHive::CLASSES_ROOT: return "HKCR";
  }
  return "HKLM";
}

// Owns one HKEY and closes it when it leaves scope, early returns included; Out gives Open the
// slot to fill.
class CKey {
 public:
  CKey() = default;
  ~CKey() { if (m_h) RegCloseKey(m_h); }
  CKey(const CKey&) = delete;
  CKey& operator=(const CKey&) = delete;
  void** Out() { return reinterpret_cast<void**>(&m_h); }
  HKEY Get() const { return m_h; }

 private:
  HKEY m_h = nullptr;
};

}  // namespace

CWin32Registry::CWin32Registry(std::string sandbox) : m_sSandbox(std::move(sandbox)) {}

// Example: sandbox "Test", CURRENT_USER, key "A\\B" gives HKEY_CURRENT_USER with
// "Software\\Test\\HKCU\\A\\B"; an empty key gives "Software\\Test\\HKCU". Without a sandbox the
// key is used as given below the real hive.
void* CWin32Registry::Root(RegistryHive hive, const std::string& key, std::string* path) const {
  if (!m_sSandbox.empty()) {
    *path = "Software\\" + m_sSandbox + "\\" + HiveName(hive) + (key.empty() ? "" : "\\" + key);
    return HKEY_CURRENT_USER;
  }
  *path = key;
  switch (hive) {
    case RegistryHive::LOCAL_MACHINE: return HKEY_LOCAL_MACHINE;
    case RegistryHive::CURRENT_USER: return HKEY_CURRENT_USER;
    case RegistryHive::CLASSES_ROOT: return HKEY_CLASSES_ROOT;
  }
  return HKEY_LOCAL_MACHINE;
}

// With create, RegCreateKeyExA opens the key if it exists and otherwise creates it, kept across
// restarts; the result is the status, 0 on success.
uint32_t CWin32Registry::Open(RegistryHive hive, const std::string& key, uint32_t access, bool create, void** out) {
  std::string path;
  HKEY root = static_cast<HKEY>(Root(hive, key, &path));
  HKEY* handle = reinterpret_cast<HKEY*>(out);
  if (create)
    return static_cast<uint32_t>(RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 access, nullptr, handle, nullptr));
  return static_cast<uint32_t>(RegOpenKeyExA(root, path.c_str(), 0, access, handle));
}

uint32_t CWin32Registry::CreateKey(RegistryHive hive, const std::string& key) {
  CKey k;
  // Only reports whether the key exists or could be made; the handle is closed on return.
  return Open(hive, key, KEY_READ | KEY_WRITE, true, k.Out());
}

uint32_t CWin32Registry::OpenKey(RegistryHive hive, const std::string& key) {
  CKey k;
  return Open(hive, key, KEY_READ, false, k.Out());
}

uint32_t CWin32Registry::QueryValue(RegistryHive hive, const std::string& key, const std::string& name,
                                    RegistryValue* value) {
  CKey k;
  // A missing key returns the open's status, such as ERROR_FILE_NOT_FOUND, unchanged.
  if (uint32_t rc = Open(hive, key, KEY_QUERY_VALUE, false, k.Out())) return rc;
  DWORD type = 0, size = 0;
  // No buffer: this call only asks for the type and the size in bytes.
  LSTATUS rc = RegQueryValueExA(k.Get(), name.c_str(), nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
  if (size > MAX_VALUE_BYTES) return ERROR_CODE_INVALID_DATA;
  // One spare NUL: a string stored without its terminator still reads as a string.
  std::vector<BYTE> data(size + 1, 0);
  // If the value grew between the two calls this one fails with ERROR_MORE_DATA, which is passed
  // on; on success size is the byte count now held.
  rc = RegQueryValueExA(k.Get(), name.c_str(), nullptr, &type, data.data(), &size);
  if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
  *value = RegistryValue{};
  // Types other than DWORD and the two string types keep their own type and no decoded data.
  value->m_uType = type;
  if (type == REG_DWORD) {
    if (size != sizeof(DWORD)) return ERROR_CODE_INVALID_DATA;
    // Built little-endian byte by byte: 01 00 00 80 gives 0x80000001; data[3] is widened first so
    // the shift does not reach an int's sign bit.
    value->m_uDword = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<uint32_t>(data[3]) << 24);
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    // REG_EXPAND_SZ is reported as a plain string, its variables left unexpanded.
    value->m_uType = REG_TYPE_SZ;
    const char* text = reinterpret_cast<const char*>(data.data());
    // strnlen stops at the first NUL within size, dropping the stored terminator and anything
    // after it.
    value->m_sText.assign(text, strnlen(text, size));
  }
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32Registry::SetValue(RegistryHive hive, const std::string& key, const std::string& name,
                                  uint32_t type, const uint8_t* data, uint32_t size) {
  CKey k;
  if (uint32_t rc = Open(hive, key, KEY_SET_VALUE, true, k.Out())) return rc;
  // Opened with create, so a missing key is made before the value is written.
  return static_cast<uint32_t>(RegSetValueExA(k.Get(), name.c_str(), 0, type, data, size));
}

uint32_t CWin32Registry::SetDword(RegistryHive hive, const std::string& key, const std::string& name,
                                  uint32_t value) {
  // Little-endian, the byte order QueryValue decodes.
  const BYTE bytes[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8),
                         static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 24)};
  return SetValue(hive, key, name, REG_DWORD, bytes, sizeof bytes);
}

uint32_t CWin32Registry::SetString(RegistryHive hive, const std::string& key, const std::string& name,
                                   const std::string& value) {
  // Stored with its terminating NUL, as the system's own writers do; cut at an inner NUL.
  std::string text(value.c_str());
  // With the terminator the longest string written, 65535 characters, is exactly MAX_VALUE_BYTES,
  // so QueryValue can still read every string this class writes.
  if (text.size() >= MAX_VALUE_BYTES) return ERROR_CODE_INVALID_PARAMETER;
  return SetValue(hive, key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1));
}

uint32_t CWin32Registry::DeleteValue(RegistryHive hive, const std::string& key, const std::string& name) {
  CKey k;
  // Without create: deleting from a missing key returns the open's error instead of making the
  // key.
  if (uint32_t rc = Open(hive, key, KEY_SET_VALUE, false, k.Out())) return rc;
  return static_cast<uint32_t>(RegDeleteValueA(k.Get(), name.c_str()));
}

uint32_t CWin32Registry::DeleteKey(RegistryHive hive, const std::string& key) {
  // The hive itself is never deleted.
  if (key.empty()) return ERROR_CODE_ACCESS_DENIED;
  std::string path;
  HKEY root = static_cast<HKEY>(Root(hive, key, &path));
  // RegDeleteTreeA removes the key with all its subkeys and values; in a sandbox the empty-key
  // check keeps a hive's own key.
  return static_cast<uint32_t>(RegDeleteTreeA(root, path.c_str()));
}

uint32_t CWin32Registry::EnumSubkey(RegistryHive hive, const std::string& key, uint32_t index,
                                    std::string* name) {
  CKey k;
  if (uint32_t rc = Open(hive, key, KEY_ENUMERATE_SUB_KEYS, false, k.Out())) return rc;
  char buffer[256];  // key names are at most 255 characters
  DWORD size = sizeof buffer;
  // index counts from 0; one past the last gives ERROR_NO_MORE_ITEMS, which ends an enumeration.
  // size comes back as the name's length without its NUL.
  LSTATUS rc = RegEnumKeyExA(k.Get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return static_cast<uint32_t>(rc);
  name->assign(buffer, size);
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32Registry::DeleteSandbox() {
  if (m_sSandbox.empty()) return ERROR_CODE_ACCESS_DENIED;
  // Removes every hive of the sandbox at once.
  return static_cast<uint32_t>(RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + m_sSandbox).c_str()));
}

}  // namespace kv
