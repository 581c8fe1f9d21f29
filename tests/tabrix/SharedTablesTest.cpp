// The two shared tables over real shared memory under a temporary prefix.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/SharedMemory.h"
#include "tabrix/app/RivelleApp.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/ModelSharedData.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

// A screen size source that reports 0 by 0, handed to every CRivelleApp the fixture below builds.
class CNoScreen final : public ScreenSizeSource {
 public:
  void PrimaryScreenSize(uint32_t* w, uint32_t* h) override { *w = *h = 0; }
};

// Gives every field a distinct value so CheckLayout can find each one at its byte offset. The
// presets go in as 2, 1, 0 with values 1.x, 2.x, 3.x, and CheckLayout finds 1.x first at 56. So
// slot i starts at 56 + (2 - i) * 40: slot 1 lands at 96 and slot 0 at 136.
void FillEveryField(DriverSharedData* t) {
  t->SetDriverOn(1);
  t->SetRotation(270);
  t->SetCalibration(1.25, 0.75, -3.5, 8.0);
  t->SetPresetBlock(2, CalibrationBlock{1, 1.1, 1.2, 1.3, 1.4});
  t->SetPresetBlock(1, CalibrationBlock{1, 2.1, 2.2, 2.3, 2.4});
  t->SetPresetBlock(0, CalibrationBlock{1, 3.1, 3.2, 3.3, 3.4});
  t->SetPenButtonMode(257);
  t->SetCalibDisp(1);
  t->SetSingleClickType(1);
  t->SetProductVersion("1.2.3.4");
  t->SetDriverVersion("DRV 5.6");
  // The number 0x0123 is kept as the zero-padded text "1.23" at offset 216, which is also what
  // FirmwareVersion returns.
  t->SetFirmwareVersion(0x0123);
  t->SetPortHeld(1);
  t->SetProcessId(4321);
}

// Checks the bytes at the offsets other processes rely on; returns the number of
// mismatches, so a child process can report it as its exit code.
int CheckLayout(const uint8_t* d, const uint8_t* m) {
  int bad = 0;
  auto expect = [&bad](bool ok) { bad += ok ? 0 : 1; };
  expect(ReadU32(d + 0) == 1);
  expect(ReadU32(d + 8) == 270);
  // The calibration block's valid word: SetCalibration sets it to 1 although FillEveryField passes
  // only the four doubles, which follow at 24 to 48.
  expect(ReadU32(d + 16) == 1);
  expect(ReadF64(d + 24) == 1.25 && ReadF64(d + 32) == 0.75);
  expect(ReadF64(d + 40) == -3.5 && ReadF64(d + 48) == 8.0);
  // Each preset block is 40 bytes: a valid word, four unchecked bytes, then four doubles at +8,
  // +16, +24 and +32, so the first and last double sit at 64 and 88.
  expect(ReadU32(d + 56) == 1 && ReadF64(d + 64) == 1.1 && ReadF64(d + 88) == 1.4);  // preset 2
  expect(ReadU32(d + 96) == 1 && ReadF64(d + 104) == 2.1 && ReadF64(d + 128) == 2.4);
  expect(ReadU32(d + 136) == 1 && ReadF64(d + 144) == 3.1 && ReadF64(d + 168) == 3.4);
  expect(ReadU32(d + 176) == 257 && ReadU32(d + 180) == 1 && ReadU32(d + 184) == 1);
  // The text fields are 12 bytes each, back to back at 192, 204 and 216, zero-padded after the
  // text.
  expect(std::memcmp(d + 192, "1.2.3.4\0\0\0\0\0", 12) == 0);
  expect(std::memcmp(d + 204, "DRV 5.6\0\0\0\0\0", 12) == 0);
  expect(std::memcmp(d + 216, "1.23\0\0\0\0\0\0\0\0", 12) == 0);
  expect(ReadU32(d + 232) == 1);
  expect(ReadU32(d + 908) == 4321);
  expect(ReadU32(m + 0) == 1);
  expect(std::memcmp(m + 4, "VT-R700A", 9) == 0);
  return bad;
}

class SharedTablesTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
};

// Until Create or Open succeeds, setters are dropped and getters give 0 or empty text; a failed
// Open keeps it that way, as the rotation check after it shows.
TEST_F(SharedTablesTest, UnmappedTablesIgnoreEverything) {
  DriverSharedData driver;
  ModelSharedData model;
  FillEveryField(&driver);
  model.SetModelName("x");
  EXPECT_FALSE(driver.IsMapped());
  EXPECT_EQ(driver.ProcessId(), 0u);
  EXPECT_EQ(driver.DriverVersion(), "");
  EXPECT_EQ(driver.Calibration().m_uValid, 0u);
  EXPECT_EQ(model.ModelName(), "");
  EXPECT_EQ(model.Present(), 0u);
  // Opening what nobody created fails quietly.
  EXPECT_EQ(driver.Open(m_paths), ERROR_CODE_FILE_NOT_FOUND);
  EXPECT_EQ(model.Open(m_paths), ERROR_CODE_FILE_NOT_FOUND);
  EXPECT_FALSE(driver.IsMapped());
  driver.SetRotation(90);
  EXPECT_EQ(driver.Rotation(), 0u);
}

// The firmware worker reads and writes its words while the user-interface thread unmaps the
// table and maps it again (the end of the program, a start after a refused one): no access
// may land in a mapping that is gone.
TEST_F(SharedTablesTest, WorkerAccessesSurviveTheTableBeingMappedAgain) {
  DriverSharedData table;
  ASSERT_EQ(table.Create(m_paths), ERROR_CODE_SUCCESS);
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> passes{0};
  std::thread worker([&] {
    while (!stop.load()) {
      // Port-held is written only while the table is mapped and ReleaseRequestA reads 0; the other
      // two calls run whether mapped or not.
      if (table.IsMapped() && table.ReleaseRequestA() == 0) table.SetPortHeld(1);
      table.SetFirmwareVersion(0x0123);
      (void)table.Calibration();
      passes.fetch_add(1);
    }
  });
  // Waits until passes has grown by two from the snapshot, so at least one whole worker loop began
  // after it and ran against the current mapping state.
  auto waitForPasses = [&passes] {
    const uint32_t seen = passes.load();
    while (passes.load() < seen + 2) std::this_thread::yield();
  };
  // A hundred rounds of unmapping and mapping again, with worker loops on both sides of each, so
  // accesses meet the table mapped, unmapped and in between.
  for (int round = 0; round < 100; ++round) {
    waitForPasses();
    table.Close();
    waitForPasses();
    EXPECT_EQ(table.Create(m_paths), ERROR_CODE_SUCCESS);
  }
  waitForPasses();
  stop = true;
  worker.join();
  // The final wait lets at least one worker loop run against the last mapping, and these reads see
  // the values it wrote there.
  EXPECT_EQ(table.PortHeld(), 1u);
  EXPECT_EQ(table.FirmwareVersion(), "1.23");
}

// The parent creates and fills both tables; a forked child opens them by name, once through the
// accessors and once as raw bytes of 912 and 68, and its result travels back as its exit status.
TEST_F(SharedTablesTest, SecondProcessReadsTheDocumentedOffsets) {
  DriverSharedData driver;
  ModelSharedData model;
  ASSERT_EQ(driver.Create(m_paths), ERROR_CODE_SUCCESS);
  ASSERT_EQ(model.Create(m_paths), ERROR_CODE_SUCCESS);
  EXPECT_TRUE(driver.IsCreator());
  FillEveryField(&driver);
  model.SetModelName("VT-R700A");

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DriverSharedData d;
    ModelSharedData m;
    CSharedMemory rawDriver, rawModel;
    int bad = 0;
    // Exit codes 100 to 102 mark a setup failure in the child, apart from a small mismatch count;
    // a child that opens as creator also fails.
    if (d.Open(m_paths) != 0 || m.Open(m_paths) != 0 || d.IsCreator()) _exit(100);
    if (rawDriver.Open(m_paths, DriverSharedData::NAME, 912) != 0) _exit(101);
    if (rawModel.Open(m_paths, ModelSharedData::NAME, 68) != 0) _exit(102);
    bad += CheckLayout(rawDriver.Data(), rawModel.Data());
    bad += d.ProcessId() == 4321 ? 0 : 1;
    bad += m.ModelName() == "VT-R700A" ? 0 : 1;
    bad += d.FirmwareVersion() == "1.23" ? 0 : 1;
    // What the second process writes, the first one sees.
    d.SetRotation(180);
    m.SetModelName("VT-R800A");
    // _exit ends the child without running destructors or the test framework's exit handlers, so
    // only the parent reports; the status carries the mismatch count, 0 meaning none.
    _exit(bad);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(driver.Rotation(), 180u);
  EXPECT_EQ(model.ModelName(), "VT-R800A");
}

TEST_F(SharedTablesTest, AccessorsReadBackAndTextsStayInTheirFields) {
  DriverSharedData driver;
  ASSERT_EQ(driver.Create(m_paths), ERROR_CODE_SUCCESS);
  FillEveryField(&driver);
  CalibrationBlock c = driver.Calibration();
  EXPECT_EQ(c.m_uValid, 1u);
  EXPECT_EQ(c.m_dOffsetX, -3.5);
  EXPECT_EQ(driver.PresetBlock(1).m_dRatioY, 2.2);
  // Index 3 lies past the three preset slots and reads back as an invalid block; the index -1
  // below is dropped.
  EXPECT_EQ(driver.PresetBlock(3).m_uValid, 0u);
  driver.SetPresetBlock(-1, CalibrationBlock{1, 9, 9, 9, 9});  // ignored
  // A 12-byte field keeps at most 11 characters plus its terminating zero: 15 and 16 characters
  // both come back as 11, and the firmware text at 216 stays intact.
  driver.SetProductVersion("123456789012345");
  driver.SetDriverVersion("abcdefghijklmnop");
  EXPECT_EQ(driver.ProductVersion(), "12345678901");
  EXPECT_EQ(driver.DriverVersion(), "abcdefghijk");
  EXPECT_EQ(driver.FirmwareVersion(), "1.23");  // the next field is untouched
  driver.SetFirmwareVersion(0);
  EXPECT_EQ(driver.FirmwareVersion(), "");
  ModelSharedData model;
  ASSERT_EQ(model.Create(m_paths), ERROR_CODE_SUCCESS);
  EXPECT_EQ(model.Present(), 1u);
  model.SetModelName(std::string(80, 'n'));
  EXPECT_EQ(model.ModelName(), std::string(63, 'n'));
  model.ClearModelName();
  EXPECT_EQ(model.ModelName(), "");
}

// Adds what CRivelleApp's constructor takes; its last argument, 16 or 13 in these tests, reaches
// the link context as m_iOsType.
class SharedAppTest : public SharedTablesTest {
 protected:
  test::CFakeClock m_clock;
  CPipeClientTransport m_pipes{m_paths};
  CNoScreen m_screen;
};

// The first app creates the tables and claims the instance as process 777; a second app then opens
// the same tables without clearing them, loses the claim and reads 777.
TEST_F(SharedAppTest, SecondInstanceKeepsTheRunningInstancesTables) {
  CRivelleApp first(m_paths, m_clock, m_pipes, m_screen, 16);
  first.OpenSharedTables(true);
  ASSERT_TRUE(first.SharedDriverTable().IsMapped());
  ASSERT_TRUE(first.ClaimInstance(777));
  first.SharedDriverTable().SetDriverVersion("running");
  first.SharedModelTable().SetModelName("VT-R700A");

  CRivelleApp second(m_paths, m_clock, m_pipes, m_screen, 16);
  EXPECT_TRUE(CRivelleApp::InstanceRunning(m_paths));
  second.OpenSharedTables(true);
  EXPECT_FALSE(second.ClaimInstance(888));
  EXPECT_EQ(second.RunningInstanceProcessId(), 777u);
  EXPECT_EQ(first.SharedDriverTable().DriverVersion(), "running");
  EXPECT_EQ(first.SharedModelTable().ModelName(), "VT-R700A");

  // A switch run only opens the driver table.
  CRivelleApp quit(m_paths, m_clock, m_pipes, m_screen, 16);
  quit.OpenSharedTables(false);
  EXPECT_FALSE(quit.SharedDriverTable().IsCreator());
  EXPECT_EQ(quit.RunningInstanceProcessId(), 777u);
}

// Tables hold process id 55 and texts but no instance runs: OpenSharedTables(true) clears the id
// and both texts, keeps Present at 1, and ClaimInstance then succeeds, writing 99 that the
// leftover mapping also sees.
TEST_F(SharedAppTest, TableLeftWithoutARunningInstanceIsCleared) {
  // Tables that outlived their instance (it ended without removing them).
  DriverSharedData leftover;
  ModelSharedData leftoverModel;
  ASSERT_EQ(leftover.Create(m_paths), ERROR_CODE_SUCCESS);
  ASSERT_EQ(leftoverModel.Create(m_paths), ERROR_CODE_SUCCESS);
  leftover.SetProcessId(55);
  leftover.SetDriverVersion("stale");
  leftoverModel.SetModelName("stale");

  CRivelleApp app(m_paths, m_clock, m_pipes, m_screen, 16);
  app.OpenSharedTables(true);
  ASSERT_TRUE(app.SharedDriverTable().IsMapped());
  EXPECT_EQ(app.SharedDriverTable().ProcessId(), 0u);
  EXPECT_EQ(app.SharedDriverTable().DriverVersion(), "");
  EXPECT_EQ(app.SharedModelTable().ModelName(), "");
  EXPECT_EQ(app.SharedModelTable().Present(), 1u);
  EXPECT_TRUE(app.ClaimInstance(99));
  EXPECT_EQ(leftover.ProcessId(), 99u);
}

TEST_F(SharedAppTest, StartsAtFirstBuiltInModel) {
  CRivelleApp app(m_paths, m_clock, m_pipes, m_screen, 13);
  EXPECT_EQ(app.CurrentModel(), &app.Models().BuiltIn(0));
  // A missing model file is not an error: LoadModels returns true and the table holds two rows.
  EXPECT_TRUE(app.LoadModels("/nonexistent/model.ini"));
  EXPECT_EQ(app.Models().RowCount(), 2u);
  DriverLinkContext context = app.LinkContext();
  EXPECT_EQ(context.m_pCurrentModel.load(), app.CurrentModel());
  app.SetCurrentModel(&app.Models().BuiltIn(1));
  EXPECT_EQ(context.m_pCurrentModel.load(), &app.Models().BuiltIn(1));  // followed, not copied
  EXPECT_EQ(context.m_iOsType, 13);
}

// The button watch reads the model through its link while the user-interface thread sets
// it on identifying a panel (a race the thread sanitizer build reports otherwise).
TEST_F(SharedAppTest, ModelSetOnOneThreadIsSeenByALinkOnAnother) {
  // A reader thread spins on the link's atomic model pointer until it sees the model the main
  // thread sets, so join returns only once the value has crossed threads.
  CRivelleApp app(m_paths, m_clock, m_pipes, m_screen, 13);
  const ModelEntry* wanted = &app.Models().BuiltIn(1);
  DriverLinkContext context = app.LinkContext();
  std::thread reader([&context, wanted] {
    while (context.m_pCurrentModel.load() != wanted) std::this_thread::yield();
  });
  app.SetCurrentModel(wanted);
  reader.join();
  EXPECT_EQ(app.CurrentModel(), wanted);
}

}  // namespace
}  // namespace kv
