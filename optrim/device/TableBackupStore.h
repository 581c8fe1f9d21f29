#pragma once
// The folder of table backups beside the settings file: one file per flash write, named
// with the sensor and the time, the newest ten of each sensor kept.
#include <cstdint>
#include <string>
#include <vector>

#include "optrim/device/TableBackup.h"
#include "platform/Clock.h"

namespace kv {

class CTableBackupStore {
 public:
  static constexpr size_t KEEP = 10;
  static constexpr const char* EXTENSION = ".otb";

  explicit CTableBackupStore(std::string folder) : m_sFolder(std::move(folder)) {}

  // "optrim-tables-<sensor>-YYYYMMDD-HHMMSS-mmm.otb": sensor names are cut to letters,
  // digits, '-' and '_' so a device path never leaves the folder.
  static std::string FileName(const std::string& sensorName, const LocalTime& at);

  // Writes the backup in full (through a temporary file) and then drops the oldest of that
  // sensor beyond KEEP. False, with nothing left behind, when the folder cannot be written.
  bool Save(const TableBackup& backup, const LocalTime& at, std::string* path);
  // Reads and checks a backup; a model code other than expectedModel is WRONG_MODEL.
  static BackupCheck Load(const std::string& path, uint32_t expectedModel, TableBackup* backup);
  // The sensor's backups, oldest first.
  std::vector<std::string> List(const std::string& sensorName) const;
  const std::string& Folder() const { return m_sFolder; }

 private:
  void Prune(const std::string& sensorName);

  std::string m_sFolder;
};

}  // namespace kv
