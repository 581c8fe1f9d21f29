#pragma once
// The sensor's flash write made recoverable: before it the sensor's tables are read and
// saved to a backup file, the wait shows its progress, and after it the tables are read
// back and compared with what the sensor was given. A backup that cannot be made stops the
// write before anything is sent. With safety off the sensor sees exactly the plain write:
// the flash command, its waits and the state read.
#include <cstdint>
#include <optional>
#include <string>

#include "optrim/device/TableBackup.h"
#include "optrim/ui/FlashProgress.h"
#include "optrim/ui/MessageBoxHost.h"
#include "optrim/ui/SensorLink.h"
#include "platform/Clock.h"
#include "resources/StringTable.h"

namespace kv {

struct FlashSafety {
  bool enabled = false;  // backup before and read-back after the write
  std::string folder;    // where the backups go
};

inline constexpr const char* kFlashSafetySection = "FLASH_SAFETY";
inline constexpr const char* kFlashSafetyKey = "BackupAndVerify";
inline constexpr const char* kBackupFolderKey = "BackupFolder";
// On unless the settings file says BackupAndVerify=0; the backups go to `defaultFolder` (the
// user's own data folder: the program's folder is read-only to most users) unless
// BackupFolder names another folder.
FlashSafety LoadFlashSafety(const std::string& settingsPath, const std::string& defaultFolder);

enum class FlashResult {
  WRITTEN,          // written (and, with safety on, read back the same)
  NO_BACKUP,        // the tables could not be read or saved: nothing was sent
  UPLOAD_FAILED,    // a restore: the sensor did not take the tables
  NOT_WRITTEN,      // the sensor's state word says the write did not finish
  READBACK_FAILED,  // written, but the tables could not be read back (sensor gone)
  MISMATCH,         // written, but the sensor holds other tables than it was given
};
const char* FlashResultName(FlashResult result);

class CFlashWriter {
 public:
  static constexpr uint32_t COMMAND_WAIT_MS = 2000;
  static constexpr uint32_t STATE_WAIT_MS = 5000;
  static constexpr uint32_t STEP_MS = 100;

  CFlashWriter(SensorLink& device, Clock& clock, FlashSafety safety, FlashProgress* progress);

  FlashResult Write();
  // The tables to save, when something was uploaded over the sensor's own before the write
  // (a calibration): they were read before that upload, nullopt when that read failed and
  // the write must be refused. Without this call Write reads the sensor's tables itself.
  void SetTablesBefore(std::optional<SensorCalBlock> tables) {
    m_tablesBefore = std::move(tables);
    m_bTablesGiven = true;
  }
  // Puts saved tables into the sensor and writes them to its flash, as Write does.
  FlashResult Restore(const SensorCalBlock& tables);
  // The verdict of a Write in a message box; a read-back that differs offers the backup for
  // restoring, and the restore is then reported as itself.
  void Conclude(FlashResult result, MessageBoxHost& boxes, const std::string& caption,
                const CStringTable& strings);
  // Tells the user how a write or restore ended; MISMATCH asks whether to restore.
  MsgAnswer Report(FlashResult result, MessageBoxHost& boxes, const std::string& caption,
                   const CStringTable& strings) const;

  const std::string& BackupPath() const { return m_sBackupPath; }
  const SensorCalBlock& Backup() const { return m_backup; }

 private:
  bool SaveBackup();
  void Wait(uint32_t ms, uint32_t* done);

  SensorLink& m_device;
  Clock& m_clock;
  FlashSafety m_safety;
  FlashProgress* m_pProgress;
  std::string m_sBackupPath;
  SensorCalBlock m_backup{};
  std::optional<SensorCalBlock> m_tablesBefore;
  bool m_bTablesGiven = false;
};

}  // namespace kv
