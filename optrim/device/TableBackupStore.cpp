/*
 * Keeps table backups as files in one folder. Save encodes a TableBackup, writes it to a temporary
 * file, renames it to a name built by FileName and then trims that sensor's files through Prune.
 * List and Prune share the rule of Prefix: a file belongs to a sensor only when its name has
 * exactly that prefix, then a 19-character stamp, then the extension. Load reads a file back after
 * a size check, decodes it and then checks it against the expected model code.
 */
#include "optrim/device/TableBackupStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kv {

namespace fs = std::filesystem;

namespace {

// At most this many characters of the sensor name go into a file name; the rest of a longer name
// is dropped.
constexpr size_t MAX_NAME_PART = 64;
// No backup is anywhere near this long; a bigger file is not read into memory at all.
constexpr std::uintmax_t MAX_FILE_BYTES = 4096;
constexpr size_t STAMP_CHARS = 19;  // YYYYMMDD-HHMMSS-mmm

// Each character other than ASCII letters, digits, '-' and '_' becomes '_', and the bytes of a
// multi-byte UTF-8 character each become one '_'. For example, "/dev/hidraw0" gives
// "optrim-tables-_dev_hidraw0-". An empty name gives "optrim-tables-sensor-".
std::string Prefix(const std::string& sensorName) {
  std::string safe;
  for (char c : sensorName) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    safe.push_back(plain ? c : '_');
    // The check comes after the push, so exactly MAX_NAME_PART characters are kept at most.
    if (safe.size() == MAX_NAME_PART) break;
  }
  if (safe.empty()) safe = "sensor";
  return "optrim-tables-" + safe + "-";
}

}  // namespace

// The modulo keeps each non-negative field within its printed width, so the stamp stays 19
// characters, the length that List requires. For example, a millisecond value of 1042 prints as
// "042".
std::string CTableBackupStore::FileName(const std::string& sensorName, const LocalTime& t) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d", t.m_iYear % 10000,
                t.m_iMonth % 100, t.m_iDay % 100, t.m_iHour % 100, t.m_iMinute % 100,
                t.m_iSecond % 100, t.m_iMilliseconds % 1000);
  return Prefix(sensorName) + stamp + EXTENSION;
}

bool CTableBackupStore::Save(const TableBackup& backup, const LocalTime& at, std::string* path) {
  std::vector<uint8_t> bytes;
  // No folder is no backup: never a file in whatever the working folder happens to be.
  if (m_sFolder.empty() || !EncodeTableBackup(backup, &bytes)) return false;
  const fs::path target = fs::path(m_sFolder) / FileName(backup.sensorName, at);
  // The temporary name ends in ".tmp", so List never counts a half-written file as a backup.
  const fs::path temp = target.string() + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the stream, so checking it after close also catches a failed flush; the
    // partial file is then removed.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  if (path) *path = target.string();
  // Pruning runs only after a successful write, so the file just written is among the newest; its
  // result is not checked.
  Prune(backup.sensorName);
  return true;
}

BackupCheck CTableBackupStore::Load(const std::string& path, uint32_t expectedModel,
                                    TableBackup* backup) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return BackupCheck::UNREADABLE;
  // The size is checked before anything is allocated, so an oversized file is never read into
  // memory.
  if (size > MAX_FILE_BYTES) return BackupCheck::BAD_SIZE;
  std::ifstream in(path, std::ios::binary);
  if (!in) return BackupCheck::UNREADABLE;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Getting fewer bytes than file_size reported, for example because the file shrank in the
  // meantime, counts as TRUNCATED.
  if (static_cast<size_t>(in.gcount()) != bytes.size()) return BackupCheck::TRUNCATED;
  TableBackup b;
  const BackupCheck check = DecodeTableBackup(bytes, &b);
  if (check != BackupCheck::OK) return check;
  // The model is compared only after decoding succeeds, so a damaged file reports its damage
  // rather than WRONG_MODEL; *backup is left untouched on every failure.
  if (b.modelCode != expectedModel) return BackupCheck::WRONG_MODEL;
  *backup = std::move(b);
  return BackupCheck::OK;
}

std::vector<std::string> CTableBackupStore::List(const std::string& sensorName) const {
  std::vector<std::string> names;
  const std::string prefix = Prefix(sensorName);
  std::error_code ec;
  // An error opening or stepping through the folder ends the listing quietly, so a missing folder
  // gives an empty list. The 4 below is the length of EXTENSION.
  for (fs::directory_iterator it(m_sFolder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Only this sensor's: "ABC" must not take the files of "ABC-2".
    if (name.rfind(prefix, 0) == 0 && name.size() == prefix.size() + STAMP_CHARS + 4 &&
        name.compare(name.size() - 4, 4, EXTENSION) == 0)
      names.push_back(name);
  }
  // The time stamp has fixed width, so the names sort by time.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& n : names) paths.push_back((fs::path(m_sFolder) / n).string());
  return paths;
}

void CTableBackupStore::Prune(const std::string& sensorName) {
  const std::vector<std::string> all = List(sensorName);
  std::error_code ec;
  // Removes from the oldest end until KEEP files remain. For example, with 12 files, i runs 0 and
  // 1. Removal errors are ignored.
  for (size_t i = 0; i + KEEP < all.size(); ++i) fs::remove(all[i], ec);
}

}  // namespace kv
