// The flash write with its backup and read-back: nothing is written without a backup, a
// read-back that differs or fails is reported with the backup, the backup goes back on
// request, and with safety off the sensor sees the plain write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "optrim/device/TableBackupStore.h"
#include "optrim/ui/FlashWriter.h"
#include "optrim/ui/OptrimStrings.h"
#include "tests/optrim/OptrimUiFakes.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

// Records each progress report from the writer, so the tests can check that the wait was shown to
// its end, never went backwards and was taken down once.
class CFakeProgress : public FlashProgress {
 public:
  void Show(uint32_t done, uint32_t total) override {
    // A report lower than the one before marks the progress as having gone backwards, and the flag
    // stays set once raised.
    if (done < m_uLast) m_bBackwards = true;
    m_uLast = done;
    m_uTotal = total;
    ++m_iShown;
  }
  void Hide() override { ++m_iHidden; }
  uint32_t m_uLast = 0, m_uTotal = 0;
  int m_iShown = 0, m_iHidden = 0;
  bool m_bBackwards = false;
};

// The members are public so that the fault table's arrange lambdas can change the link, the safety
// settings and the boxes before each case.
class FlashWriterTest : public ::testing::Test {
 public:  // the fault table's set-ups reach in
  test::CTempPrefix m_dir;
  test::CFakeClock m_clock;
  test::CFakeSensorLink m_link{m_clock};
  test::CFakeBoxes m_boxes;
  CFakeProgress m_progress;
  CStringTable m_strings = CStringTable::BuiltIn("optrim");
  // Safety is on, and backups go into the test's own temporary folder.
  FlashSafety m_safety{true, m_dir.Dir()};

  // Each call builds a fresh writer over the shared fakes, so the backup path and other writer
  // state start anew.
  CFlashWriter Writer() { return CFlashWriter(m_link, m_clock, m_safety, &m_progress); }
  // Lists the backups stored under the sensor name the fake link reports, the same name the
  // good-write test finds in the saved backup.
  std::vector<std::string> Backups() { return CTableBackupStore(m_dir.Dir()).List("SIM0001"); }
};

TEST_F(FlashWriterTest, BackupBeforeAndReadBackAfterAGoodWrite) {
  m_link.m_block.basic.At(0, 1) = {123, 456};
  const SensorCalBlock before = m_link.m_block;
  CFlashWriter writer = Writer();
  EXPECT_EQ(writer.Write(), FlashResult::WRITTEN);
  EXPECT_EQ(m_link.m_flashSubs, std::vector<uint8_t>{1});
  // The sensor's tables are read twice: once for the backup before the flash and once for the
  // read-back after it.
  EXPECT_EQ(m_link.m_iTableReads, 2);
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(writer.BackupPath(), Backups()[0]);
  TableBackup saved;
  ASSERT_EQ(CTableBackupStore::Load(Backups()[0], 6, &saved), BackupCheck::OK);
  EXPECT_EQ(saved.block, before);
  EXPECT_EQ(saved.sensorName, "SIM0001");
  // The wait is shown in steps to its end and then taken down.
  EXPECT_GE(m_link.m_uFlashReadAt - m_link.m_uFlashAt,
            CFlashWriter::COMMAND_WAIT_MS + CFlashWriter::STATE_WAIT_MS);
  // The last report equals the total, so the wait was shown all the way to its end.
  EXPECT_EQ(m_progress.m_uLast, m_progress.m_uTotal);
  // At least 70 reports show that the wait moved in steps rather than jumping straight to the end.
  EXPECT_GE(m_progress.m_iShown, 70);
  EXPECT_FALSE(m_progress.m_bBackwards);
  EXPECT_EQ(m_progress.m_iHidden, 1);
  // The link is held for the write and released afterwards, in that order.
  EXPECT_EQ(m_link.m_holds, (std::vector<bool>{true, false}));
}

TEST_F(FlashWriterTest, FaultsAreReportedAndNeverHidden) {
  struct Case {
    const char* name;
    std::function<void(FlashWriterTest&)> arrange;
    FlashResult expected;
    size_t flashes;      // flash commands the sensor got
    uint32_t message;    // the text shown
    bool namesBackup;    // the text names the backup file
  };
  // Each case adds one fault to the reset state; a flash count of 0 means the write was refused
  // before the sensor got any flash command.
  const Case cases[] = {
      {"folder not writable", [](auto& t) { t.m_safety.folder += "/missing/dir"; },
       FlashResult::NO_BACKUP, 0, optrim_str::BACKUP_FAILED, false},
      {"tables unreadable before", [](auto& t) { t.m_link.m_iReadsLeft = 0; },
       FlashResult::NO_BACKUP, 0, optrim_str::BACKUP_FAILED, false},
      {"unplugged before read-back", [](auto& t) { t.m_link.m_iReadsLeft = 1; },
       FlashResult::READBACK_FAILED, 1, optrim_str::READBACK_FAILED, true},
      {"state word not zero", [](auto& t) { t.m_link.m_uFlashState = 1; },
       FlashResult::NOT_WRITTEN, 1, optrim_str::WRITING_FAILED, false},
      {"flash kept other tables", [](auto& t) { t.m_link.m_iGarbleFlashes = 1; },
       FlashResult::MISMATCH, 1, optrim_str::READBACK_MISMATCH, true},
  };
  // The fixture is shared by all cases, so every fault setting is reset first; otherwise a fault
  // from one case would carry into the next.
  for (const Case& c : cases) {
    FlashWriterTest& t = *this;
    t.m_link.m_iGarbleFlashes = 0;
    t.m_safety = {true, m_dir.Dir()};
    // With reads left at 0 the first read, for the backup, fails; with 1 the backup read passes
    // and the read-back fails.
    t.m_link.m_iReadsLeft = -1;
    t.m_link.m_uFlashState = 0;
    t.m_link.m_flashSubs.clear();
    t.m_boxes.m_shown.clear();
    c.arrange(t);
    CFlashWriter writer = Writer();
    const FlashResult result = writer.Write();
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(m_link.m_flashSubs.size(), c.flashes) << c.name;
    writer.Conclude(result, m_boxes, "cap", m_strings);  // a question is answered No
    // Each fault is concluded with exactly one box, and it carries the error icon.
    ASSERT_EQ(m_boxes.m_shown.size(), 1u) << c.name;
    const std::string text = m_boxes.m_shown[0].text;
    EXPECT_EQ(m_boxes.m_shown[0].icon, MSG_ICON_ERROR) << c.name;
    // Only the first 12 characters are compared, since the full text also carries the backup path
    // or the folder, which are checked below.
    EXPECT_EQ(text.substr(0, 12), m_strings.Get(c.message).substr(0, 12)) << c.name;
    if (c.namesBackup) {
      EXPECT_FALSE(writer.BackupPath().empty()) << c.name;
      EXPECT_NE(text.find(writer.BackupPath()), std::string::npos) << c.name;
    }
    // A failed backup names the folder it tried, so the user can see where it could not be
    // written.
    if (c.message == optrim_str::BACKUP_FAILED) {
      EXPECT_NE(text.find(m_safety.folder), std::string::npos) << c.name;
    }
  }
}

TEST_F(FlashWriterTest, TablesReadBeforeAnUploadAreTheOnesSaved) {
  // A calibration uploads before it asks; the backup must hold what the sensor had before.
  SensorCalBlock own = m_link.m_block;
  own.basic.At(1, 1) = {11, 22};
  CFlashWriter writer = Writer();
  // Tables handed in beforehand are saved as the backup without a new read, so the sensor is read
  // only for the read-back.
  writer.SetTablesBefore(own);
  ASSERT_EQ(writer.Write(), FlashResult::WRITTEN);
  TableBackup saved;
  ASSERT_EQ(CTableBackupStore::Load(writer.BackupPath(), 6, &saved), BackupCheck::OK);
  EXPECT_EQ(saved.block, own);
  EXPECT_EQ(m_link.m_iTableReads, 1);  // only the read-back

  CFlashWriter refused = Writer();
  // A missing earlier read makes the writer refuse with NO_BACKUP and send no flash, so the count
  // stays at the first writer's single flash.
  refused.SetTablesBefore(std::nullopt);  // that earlier read failed
  EXPECT_EQ(refused.Write(), FlashResult::NO_BACKUP);
  EXPECT_EQ(m_link.m_flashSubs.size(), 1u);
}

TEST_F(FlashWriterTest, AMismatchRestoresTheBackupOnRequest) {
  const SensorCalBlock before = m_link.m_block;
  SensorCalBlock uploaded = before;
  uploaded.basic.At(1, 1) = {999, 999};
  // The upload puts the changed tables on the sensor before the write, so they become the backup;
  // the upload list is then cleared so that only the restore upload is counted.
  ASSERT_TRUE(m_link.Upload(uploaded, UPLOAD_ALL));
  m_link.m_uploads.clear();
  m_link.m_iGarbleFlashes = 1;
  CFlashWriter writer = Writer();
  // The backup holds the tables before this write: those the user meant to replace.
  const FlashResult result = writer.Write();
  ASSERT_EQ(result, FlashResult::MISMATCH);
  // Yes makes Conclude upload the backup with UPLOAD_ALL and flash again, giving two flashes in
  // all, and then show an information box.
  m_boxes.m_answers = {MSG_ANSWER_YES};
  writer.Conclude(result, m_boxes, "cap", m_strings);
  ASSERT_EQ(m_link.m_uploads.size(), 1u);
  EXPECT_EQ(m_link.m_uploads[0].second, UPLOAD_ALL);
  EXPECT_EQ(m_link.m_uploads[0].first, uploaded);
  EXPECT_EQ(m_link.m_flashSubs.size(), 2u);
  ASSERT_EQ(m_boxes.m_shown.size(), 2u);
  EXPECT_EQ(m_boxes.m_shown[1].text, m_strings.Get(optrim_str::RESTORE_DONE));
  EXPECT_EQ(m_boxes.m_shown[1].icon, MSG_ICON_INFORMATION);
}

TEST_F(FlashWriterTest, WithSafetyOffTheSensorSeesThePlainWrite) {
  // With safety off there is no backup and no read-back, so the garbled flash goes unseen and the
  // result is WRITTEN.
  m_safety.enabled = false;
  m_link.m_iGarbleFlashes = 1;  // unseen: nothing is read back
  CFlashWriter writer = Writer();
  EXPECT_EQ(writer.Write(), FlashResult::WRITTEN);
  EXPECT_EQ(m_link.m_iTableReads, 0);
  EXPECT_TRUE(Backups().empty());
  EXPECT_EQ(m_link.m_flashSubs, std::vector<uint8_t>{1});
  // Even without a read-back, the wait after the flash spans at least 7000 ms of fake clock time.
  EXPECT_GE(m_link.m_uFlashReadAt - m_link.m_uFlashAt, 7000u);
}

// Safety is on, with the given folder, when there is no file; only BackupAndVerify=0 under
// FLASH_SAFETY turns it off, with section and key matched in any case and spaces allowed around
// the equals sign.
TEST(FlashSafety, OnUnlessTheSettingsFileTurnsItOff) {
  test::CTempPrefix dir;
  const std::string ini = dir.Dir() + "/Optrim.ini";
  const std::string mine = dir.Dir() + "/user/optrim-backups";
  EXPECT_TRUE(LoadFlashSafety(ini, mine).enabled);  // no file
  EXPECT_EQ(LoadFlashSafety(ini, mine).folder, mine);
  const std::pair<const char*, bool> cases[] = {
      {"[FLASH_SAFETY]\nBackupAndVerify=0\n", false}, {"[flash_safety]\nbackupandverify = 0\n", false},
      {"[FLASH_SAFETY]\nBackupAndVerify=1\n", true}, {"[OTHER]\nBackupAndVerify=0\n", true}};
  for (const auto& [text, on] : cases) {
    std::ofstream(ini, std::ios::trunc) << text;
    EXPECT_EQ(LoadFlashSafety(ini, mine).enabled, on) << text;
  }
  // The BackupFolder value is trimmed: " /var/backups/kv " loads as "/var/backups/kv".
  std::ofstream(ini, std::ios::trunc) << "[FLASH_SAFETY]\nBackupFolder = /var/backups/kv \n";
  EXPECT_EQ(LoadFlashSafety(ini, mine).folder, "/var/backups/kv");
}

}  // namespace
}  // namespace kv
