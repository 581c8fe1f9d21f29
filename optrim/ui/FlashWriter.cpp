/*
 * Loads the flash-safety settings, names the results and runs the sensor's flash write. Write
 * optionally saves a backup, sends the flash command, waits in two phases ticked in 100 ms steps
 * through the progress view, reads the state word, and with safety on reads the tables back to
 * compare them. Restore uploads the given tables and then runs Write, backing up the tables read
 * before that upload. Conclude reports a result and, when a mismatch is answered Yes, restores the
 * backup once. The backup block and its path are writer state that Write, Restore and Conclude
 * share.
 */
#include "optrim/ui/FlashWriter.h"

#include "optrim/device/TableBackupStore.h"
#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"
#include "platform/IniFile.h"

namespace kv {

// When keys are missing, BackupAndVerify defaults to 1, so safety is on. An empty BackupFolder
// falls back to defaultFolder.
FlashSafety LoadFlashSafety(const std::string& settingsPath, const std::string& defaultFolder) {
  const CIniFile ini = CIniFile::Load(settingsPath);
  const std::string folder = ini.GetString(kFlashSafetySection, kBackupFolderKey, "");
  return {ini.GetInt(kFlashSafetySection, kFlashSafetyKey, 1) != 0,
          folder.empty() ? defaultFolder : folder};
}

// "?" covers any value outside the enumerators.
const char* FlashResultName(FlashResult result) {
  switch (result) {
    case FlashResult::WRITTEN: return "written";
    case FlashResult::NO_BACKUP: return "no backup";
    case FlashResult::UPLOAD_FAILED: return "upload failed";
    case FlashResult::NOT_WRITTEN: return "failed";
    case FlashResult::READBACK_FAILED: return "read-back failed";
    case FlashResult::MISMATCH: return "read-back mismatch";
  }
  return "?";
}

CFlashWriter::CFlashWriter(SensorLink& device, Clock& clock, FlashSafety safety,
                           FlashProgress* progress)
    : m_device(device), m_clock(clock), m_safety(std::move(safety)), m_pProgress(progress) {}

// With tables given (by SetTablesBefore or Restore), a nullopt refuses the backup; otherwise the
// sensor's tables are read now. The file records the model code, sensor name and the current time,
// and its path goes into m_sBackupPath.
bool CFlashWriter::SaveBackup() {
  if (m_bTablesGiven) {
    if (!m_tablesBefore) return false;
    m_backup = *m_tablesBefore;
  } else if (!m_device.ReadTables(&m_backup)) {
    return false;
  }
  CTableBackupStore store(m_safety.folder);
  return store.Save({m_device.ModelCode(), m_device.SensorName(), m_backup}, m_clock.Now(),
                    &m_sBackupPath);
}

// Sleeps in short steps so the view can show how far the wait is and keep its window alive.
void CFlashWriter::Wait(uint32_t ms, uint32_t* done) {
  // The total is always 2000 + 5000 = 7000 ms whatever ms is, so the progress reaches 7000 only
  // after both waits.
  const uint32_t total = COMMAND_WAIT_MS + STATE_WAIT_MS;
  for (uint32_t left = ms; left > 0;) {
    // For example, 2000 ms gives 20 steps of 100 ms, and 250 ms gives 100, 100 and 50.
    const uint32_t step = left < STEP_MS ? left : STEP_MS;
    m_clock.Sleep(step);
    left -= step;
    *done += step;
    if (m_pProgress) m_pProgress->Show(*done, total);
  }
}

FlashResult CFlashWriter::Write() {
  m_sBackupPath.clear();
  // A backup that fails returns before the flash command, so the sensor receives nothing. With
  // safety off, the path stays empty.
  if (m_safety.enabled && !SaveBackup()) return FlashResult::NO_BACKUP;
  // What the sensor was given: the block the device stored at the last upload or connect.
  const SensorCalBlock sent = m_device.CalBlock();
  uint32_t done = 0;
  if (m_pProgress) m_pProgress->Show(0, COMMAND_WAIT_MS + STATE_WAIT_MS);
  // The keep-alive is held from before the flash command until after the state read and read-back.
  m_device.HoldKeepAlive(true);
  m_device.StartFlash(1);
  Wait(COMMAND_WAIT_MS, &done);
  Wait(STATE_WAIT_MS, &done);
  // Only a state word of 0 counts as finished; any other value gives NOT_WRITTEN.
  const bool finished = m_device.ReadFlashState() == 0;
  SensorCalBlock readBack{};
  // The read-back happens only after a finished write with safety on.
  const bool readOk = finished && m_safety.enabled && m_device.ReadTables(&readBack);
  m_device.HoldKeepAlive(false);
  // The progress view is hidden before any of the returns below.
  if (m_pProgress) m_pProgress->Hide();
  if (!finished) return FlashResult::NOT_WRITTEN;
  if (!m_safety.enabled) return FlashResult::WRITTEN;
  if (!readOk) return FlashResult::READBACK_FAILED;
  return CalBlockTablesEqual(sent, readBack) ? FlashResult::WRITTEN : FlashResult::MISMATCH;
}

FlashResult CFlashWriter::Restore(const SensorCalBlock& tables) {
  // What the sensor holds before the restore is worth keeping too: read it first.
  m_bTablesGiven = true;
  m_tablesBefore.reset();
  SensorCalBlock current{};
  // A failed read leaves m_tablesBefore empty, which gives NO_BACKUP when safety is on. With
  // safety off, nothing is read.
  if (m_safety.enabled && m_device.ReadTables(&current)) m_tablesBefore = current;
  if (m_safety.enabled && !m_tablesBefore) return FlashResult::NO_BACKUP;
  // A failed upload returns before any flash command is sent.
  if (!m_device.Upload(tables, UPLOAD_ALL)) return FlashResult::UPLOAD_FAILED;
  return Write();
}

MsgAnswer CFlashWriter::Report(FlashResult result, MessageBoxHost& boxes,
                               const std::string& caption, const CStringTable& strings) const {
  // Only MISMATCH gets Yes/No buttons, so only its answer can ask for a restore.
  auto show = [&](uint32_t id, MsgIcon icon, const std::string& arg = {}) {
    return boxes.Show(caption, FormatText(strings.Get(id), arg.c_str()), icon,
                      result == FlashResult::MISMATCH ? MSG_BUTTONS_YES_NO : MSG_BUTTONS_OK);
  };
  switch (result) {
    case FlashResult::WRITTEN: return show(optrim_str::WRITING_COMPLETE, MSG_ICON_INFORMATION);
    // The folder is shown because no backup file exists in this case.
    case FlashResult::NO_BACKUP: return show(optrim_str::BACKUP_FAILED, MSG_ICON_ERROR, m_safety.folder);
    case FlashResult::UPLOAD_FAILED:
    case FlashResult::NOT_WRITTEN: return show(optrim_str::WRITING_FAILED, MSG_ICON_ERROR);
    case FlashResult::READBACK_FAILED:
      return show(optrim_str::READBACK_FAILED, MSG_ICON_ERROR, m_sBackupPath);
    case FlashResult::MISMATCH: return show(optrim_str::READBACK_MISMATCH, MSG_ICON_ERROR, m_sBackupPath);
  }
  return MSG_ANSWER_OK;
}

void CFlashWriter::Conclude(FlashResult result, MessageBoxHost& boxes, const std::string& caption,
                            const CStringTable& strings) {
  // Only Yes continues, and Report offers Yes only with the MISMATCH box.
  if (Report(result, boxes, caption, strings) != MSG_ANSWER_YES) return;
  // Not offered again: a second mismatch is the sensor's fault, not the tables'.
  const SensorCalBlock saved = m_backup;
  const std::string savedPath = m_sBackupPath;
  // The restore's result goes to a plain OK box rather than Report, so a second mismatch offers
  // nothing more.
  const FlashResult restored = Restore(saved);
  boxes.Show(caption,
             strings.Get(restored == FlashResult::WRITTEN ? optrim_str::RESTORE_DONE
                                                          : optrim_str::WRITING_FAILED),
             restored == FlashResult::WRITTEN ? MSG_ICON_INFORMATION : MSG_ICON_ERROR,
             MSG_BUTTONS_OK);
  // BackupPath() keeps naming the first backup, not the one made during the restore.
  m_sBackupPath = savedPath;
}

}  // namespace kv
