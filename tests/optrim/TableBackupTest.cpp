// The table backup file: what a person restores from must be exactly what was saved, and
// a file that is cut short, damaged or from another sensor model is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "optrim/calibration/DefaultTables.h"
#include "optrim/device/SensorModel.h"
#include "optrim/device/TableBackupStore.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Starts from model 6's default tables and then changes the angle and one basic node, so a decoder
// that returned defaults would fail the round trip. 65000 - 65536 is -536, which puts a negative
// value into a node.
TableBackup Sample() {
  TableBackup b;
  b.modelCode = 6;
  b.sensorName = "SIM0001";
  b.block = MakeDefaultCalBlock(FindModelDescriptor(6)->m_calDefaults);
  b.block.angle = {1, 100, -200, 300};
  b.block.basic.At(1, 1) = {-7, 65000 - 65536};
  return b;
}

std::vector<uint8_t> Encoded(const TableBackup& b) {
  std::vector<uint8_t> bytes;
  // EXPECT_TRUE records a failed encode but still returns whatever bytes were written, so the
  // calling test goes on and reports its own mismatch.
  EXPECT_TRUE(EncodeTableBackup(b, &bytes));
  return bytes;
}

TEST(TableBackup, RoundTripKeepsEveryTable) {
  const TableBackup b = Sample();
  TableBackup back;
  // ASSERT here, because comparing the fields after a failed decode would only add noise.
  ASSERT_EQ(DecodeTableBackup(Encoded(b), &back), BackupCheck::OK);
  EXPECT_EQ(back.modelCode, 6u);
  EXPECT_EQ(back.sensorName, "SIM0001");
  EXPECT_EQ(back.block, b.block);
}

TEST(TableBackup, DamagedFilesAreRefused) {
  const std::vector<uint8_t> good = Encoded(Sample());
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    BackupCheck expected;
  };
  // The byte positions are the ones these cases spoil: version at 8, block length at 14, and the
  // name length in bytes 16 and 17. Any length mismatch, one byte short or one too many, is
  // TRUNCATED. A name length of 0xFFFF is BAD_SIZE, while a name one byte longer than written is
  // TRUNCATED.
  const Case cases[] = {
      {"empty", [](auto& v) { v.clear(); }, BackupCheck::TRUNCATED},
      {"header only", [](auto& v) { v.resize(18); }, BackupCheck::TRUNCATED},
      {"last byte lost", [](auto& v) { v.pop_back(); }, BackupCheck::TRUNCATED},
      {"a byte too many", [](auto& v) { v.push_back(0); }, BackupCheck::TRUNCATED},
      {"other magic", [](auto& v) { v[0] = 'X'; }, BackupCheck::BAD_MAGIC},
      {"short foreign file", [](auto& v) { v.assign({'P', 'N', 'G', 0, 1, 2, 3, 4, 5}); },
       BackupCheck::BAD_MAGIC},
      {"newer version", [](auto& v) { v[8] = 2; }, BackupCheck::BAD_VERSION},
      {"block length", [](auto& v) { v[14] ^= 1; }, BackupCheck::BAD_SIZE},
      {"name length beyond room", [](auto& v) { v[16] = 0xFF; v[17] = 0xFF; }, BackupCheck::BAD_SIZE},
      {"name length into the block", [](auto& v) { v[16] += 1; }, BackupCheck::TRUNCATED},
      {"a table node flipped", [](auto& v) { v[40] ^= 0x10; }, BackupCheck::BAD_CHECKSUM},
      {"checksum flipped", [](auto& v) { v.back() ^= 1; }, BackupCheck::BAD_CHECKSUM},
  };
  // Each case spoils a fresh copy of the good bytes. Before decoding, the output is filled with
  // "untouched" to prove that every refusal leaves it as it was.
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.spoil(bytes);
    TableBackup out = Sample();
    out.sensorName = "untouched";
    EXPECT_EQ(DecodeTableBackup(bytes, &out), c.expected) << c.name;
    EXPECT_EQ(out.sensorName, "untouched") << c.name;
  }
}

// The encoder writes nx1 = 10 with a matching checksum, so only the size check on decode can
// refuse it. A name one longer than kTableBackupMaxName is refused earlier, by the encoder itself.
TEST(TableBackup, SizesBeyondTheTablesRoomAreRefusedEvenWithAGoodChecksum) {
  TableBackup b = Sample();
  b.block.precise.nx1 = 10;
  TableBackup out;
  EXPECT_EQ(DecodeTableBackup(Encoded(b), &out), BackupCheck::BAD_SIZE);
  b = Sample();
  b.sensorName.assign(kTableBackupMaxName + 1, 'x');
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(EncodeTableBackup(b, &bytes));
}

TEST(TableBackup, TablesCompareOnlyWhatTheSensorHolds) {
  const SensorCalBlock a = Sample().block;
  SensorCalBlock b = a;
  b.precise.At(9, 9) = {1, 1};  // beyond the 4 by 4 grid: never sent, never read
  EXPECT_TRUE(CalBlockTablesEqual(a, b));
  b = a;
  // The node at (ny1, nx1) is compared, so the grid bounds are inclusive.
  b.precise.At(a.precise.ny1, a.precise.nx1).y += 1;
  EXPECT_FALSE(CalBlockTablesEqual(a, b));
  b = a;
  // The limits and the angle table take part in the comparison as well as the grids.
  b.basic.devMax.x -= 1;
  EXPECT_FALSE(CalBlockTablesEqual(a, b));
  b = a;
  b.angle.deltaD = 0;
  EXPECT_FALSE(CalBlockTablesEqual(a, b));
}

class TableBackupStoreTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_dir;
  // Declared after m_dir, so the folder exists before the store is built on it.
  CTableBackupStore m_store{m_dir.Dir()};
  // The fields run year, month, day, hour, minute, second, millisecond. At(7, 42) gives the name
  // part "20261213-140507-042".
  LocalTime At(int second, int ms = 0) { return {2026, 12, 13, 14, 5, second, ms, 0}; }
};

TEST_F(TableBackupStoreTest, SavedFileLoadsBackForTheSameModelOnly) {
  std::string path;
  ASSERT_TRUE(m_store.Save(Sample(), At(7, 42), &path));
  EXPECT_EQ(fs::path(path).filename(), "optrim-tables-SIM0001-20261213-140507-042.otb");
  TableBackup back;
  EXPECT_EQ(CTableBackupStore::Load(path, 6, &back), BackupCheck::OK);
  EXPECT_EQ(back.block, Sample().block);
  // The bytes are intact, so the model check alone refuses them.
  EXPECT_EQ(CTableBackupStore::Load(path, 4, &back), BackupCheck::WRONG_MODEL);
  EXPECT_EQ(CTableBackupStore::Load(path + ".none", 6, &back), BackupCheck::UNREADABLE);
  fs::resize_file(path, fs::file_size(path) - 10);
  EXPECT_EQ(CTableBackupStore::Load(path, 6, &back), BackupCheck::TRUNCATED);
  // 100000 bytes of junk come back as BAD_SIZE, not BAD_MAGIC: the size is judged before the
  // content.
  std::ofstream(path, std::ios::trunc) << std::string(100000, 'K');
  EXPECT_EQ(CTableBackupStore::Load(path, 6, &back), BackupCheck::BAD_SIZE);
}

TEST_F(TableBackupStoreTest, KeepsTheNewestTenOfEachSensor) {
  TableBackup other = Sample();
  other.sensorName = "SIM0001-2";  // shares a prefix, must not be counted with SIM0001
  ASSERT_TRUE(m_store.Save(other, At(0), nullptr));
  // Thirteen saves at seconds 10 to 22. The oldest three go, so List, oldest first, begins at 13
  // and ends at 22.
  for (int i = 0; i < 13; ++i) ASSERT_TRUE(m_store.Save(Sample(), At(10 + i), nullptr));
  const std::vector<std::string> kept = m_store.List("SIM0001");
  ASSERT_EQ(kept.size(), CTableBackupStore::KEEP);
  EXPECT_NE(kept.front().find("140513-000"), std::string::npos);  // 10..12 went
  EXPECT_NE(kept.back().find("140522-000"), std::string::npos);
  EXPECT_EQ(m_store.List("SIM0001-2").size(), 1u);
}

// A device path full of separators and dots still lands directly in the store's folder.
// find_first_of equals size - 4, the dot of ".otb", so no other such character survives.
TEST_F(TableBackupStoreTest, DevicePathsBecomePlainFileNames) {
  TableBackup b = Sample();
  b.sensorName = "\\\\?\\hid#vid_3e22&pid_6b06#../../etc";
  std::string path;
  ASSERT_TRUE(m_store.Save(b, At(1), &path));
  EXPECT_EQ(fs::path(path).parent_path(), fs::path(m_dir.Dir()));
  EXPECT_EQ(fs::path(path).filename().string().find_first_of("\\/?#&."), 
            fs::path(path).filename().string().size() - 4);  // only the extension's dot
}

TEST_F(TableBackupStoreTest, AFolderThatCannotBeWrittenFailsAndLeavesNothing) {
  // A missing folder, and a "folder" that is a file: both refuse even a root user.
  const std::string file = m_dir.Dir() + "/Optrim.ini";
  std::ofstream(file) << "[x]\n";
  for (const std::string& folder : {m_dir.Dir() + "/no/such/folder", file}) {
    CTableBackupStore store(folder);
    std::string path = "unset";
    EXPECT_FALSE(store.Save(Sample(), At(1), &path)) << folder;
    // A failed Save leaves the output path as the caller set it.
    EXPECT_EQ(path, "unset");
  }
  // Only the ini file remains, so neither failure left a partial or temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Dir()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kv
