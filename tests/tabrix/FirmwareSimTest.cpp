// The firmware link against panel-sim as a real child process on the simulated HID bus:
// what the panel received (read back over its control channel) and what the caller got.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/SimHidBus.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/firmware/TPdrvServiceMode.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ControlChannel.h"
#include "tests/support/TempPrefix.h"
#include "tests/tabrix/PanelSimHarness.h"

namespace kv {
namespace {

using namespace std::chrono_literals;

using CControl = kv::test::CControlChannel;

// Members are built in declaration order, so each one may use those above it: the paths come from
// the temporary prefix, the bus from the paths, and the link from the bus and model table. Moving
// m_link above them would hand it unbuilt members.
class FirmwareSimTest : public ::testing::Test {
 protected:
  test::CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CSimHidBus m_bus{m_paths};
  CModelTable m_models;
  test::CChildProcess m_sim;
  CControl m_ctl;
  CTPdrvServiceMode m_link{m_bus, m_models, nullptr, nullptr, nullptr, test::ShortFirmwareWaits()};

  // The panel's control socket exists only once the child process has created it, so connecting is
  // retried every 5 ms for up to 5 s. The ping proves the panel answers before the link's worker
  // starts looking for it on the bus.
  void SetUp() override {
    ASSERT_TRUE(m_sim.Start("panel-sim", {"--model", "VT-R700A"}));
    auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!m_ctl.Connect(m_paths.HidDir() + "/panel.ctl")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(m_ctl("ping"), "ok");
    ASSERT_TRUE(m_link.StartWorker());
  }
  // The worker is stopped before any member is destroyed. m_link is declared last, so it is also
  // destroyed first, ahead of the bus it uses.
  void TearDown() override { m_link.StopWorker(); }

  // A write-only command returns once its report is sent; the panel may take it in a
  // moment later, so ask until the panel's answer is the awaited one (or stays another).
  std::string AskUntil(const std::string& line, const std::string& want) {
    // Up to 300 tries 10 ms apart, about three seconds plus the replies' own time. The last reply
    // is returned even when it never matched, so a failing EXPECT shows what the panel actually
    // said.
    std::string reply;
    for (int i = 0; i < 300; ++i) {
      reply = m_ctl(line);
      if (reply == want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return reply;
  }
};

// flag starts at 9 so the test can see that it was written. Checksum 0xBEEF with a second argument
// of 0 comes back with flag 1, and "checksum 1 1" gives flag 0. "count 7" is 1 because the first
// call opens the port and sends exactly one checksum request.
TEST_F(FirmwareSimTest, CheckSumOpensThePortAndReturnsTheThreeValues) {
  ASSERT_EQ(m_ctl("checksum 0xBEEF 0"), "ok");
  ASSERT_EQ(m_ctl("version 0x010203"), "ok");
  uint32_t sum = 0, flag = 9, version = 0;
  ASSERT_TRUE(m_link.GetCheckSum(&sum, &flag, &version));
  EXPECT_EQ(sum, 0xBEEFu);
  EXPECT_EQ(flag, 1u);
  EXPECT_EQ(version, 0x010203u);
  EXPECT_EQ(m_link.ModelName(), "VT-R700A");
  EXPECT_EQ(m_ctl("count 7"), "1");
  ASSERT_EQ(m_ctl("checksum 1 1"), "ok");
  ASSERT_TRUE(m_link.GetCheckSum(&sum, &flag, &version));
  EXPECT_EQ(sum, 1u);
  EXPECT_EQ(flag, 0u);
}

// The sent byte is inverted, then its nibbles are swapped. For 0x3C, inverting gives 0xC3 and
// swapping gives 0x3C again. For 0x01, inverting gives 0xFE and swapping gives 0xEF.
TEST_F(FirmwareSimTest, DipByteIsInvertedWithNibblesSwapped) {
  for (auto [dip, want] : {std::pair{"0x3C", 0x3C}, std::pair{"0x01", 0xEF}}) {
    ASSERT_EQ(m_ctl(std::string("dip ") + dip), "ok");
    uint8_t value = 0;
    ASSERT_TRUE(m_link.GetDipSWStatus(&value)) << dip;
    EXPECT_EQ(value, want) << dip;
  }
}

// The four words go out as eight one-byte commands, 64 through 71, low byte first. For 0x1234,
// command 64 carries 0x34 (52) and command 65 carries 0x12 (18). Waiting for command 71 first
// makes sure all eight have arrived. The panel then reports 4660, which is 0x1234.
TEST_F(FirmwareSimTest, CalibrationWordsGoOutByteByByteAndComeBack) {
  ASSERT_TRUE(m_link.SetCalibrationData(0x1234, 0, 0, 0));
  EXPECT_EQ(AskUntil("count 71", "1"), "1");
  EXPECT_EQ(m_ctl("last 64"), "52");  // 0x34
  EXPECT_EQ(m_ctl("last 65"), "18");  // 0x12
  for (int op = 64; op <= 71; ++op) EXPECT_EQ(m_ctl("count " + std::to_string(op)), "1") << op;
  EXPECT_EQ(m_ctl("calibration"), "4660 0 0 0");
  // Filled with -1 so the two checks show that the words were overwritten.
  int32_t w[4] = {-1, -1, -1, -1};
  ASSERT_TRUE(m_link.GetCalibrationData(&w[0], &w[1], &w[2], &w[3]));
  EXPECT_EQ(w[0], 0x1234);
  EXPECT_EQ(w[1], 0);
}

TEST_F(FirmwareSimTest, WriteOnlyCommandsSendTheirParameter) {
  // The parameter is expected unchanged in the panel's last command 3: 0x12 reads back as 18.
  ASSERT_TRUE(m_link.SetInputMode(0x12));
  EXPECT_EQ(AskUntil("last 3", "18"), "18");
  ASSERT_TRUE(m_link.SetRegionDetection(1));
  EXPECT_EQ(AskUntil("last 4", "1"), "1");
}

TEST_F(FirmwareSimTest, CheckDataOfTheDefaultBoardsIsComplete) {
  // The board layout comes from the model matched when the port opened.
  ASSERT_TRUE(m_link.GetCheckSum(nullptr, nullptr, nullptr));
  // On failure, the panel's own record count is printed beside the result.
  std::vector<CTPdrvServiceMode::Record> list;
  EXPECT_TRUE(m_link.GetCheckData(&list)) << m_ctl("records count");
  EXPECT_EQ(list.size(), 557u);
  // Bytes 2 and 3 both 255 would be the end marker. It ends the answer and must not appear in the
  // list.
  for (const auto& r : list) EXPECT_FALSE(r[2] == 255 && r[3] == 255);
}

TEST_F(FirmwareSimTest, MutePanelFailsWithinTheWaitsAndUnplugReplugRecovers) {
  ASSERT_TRUE(m_link.GetCheckSum(nullptr, nullptr, nullptr));
  ASSERT_EQ(m_ctl("mute on"), "ok");
  // The bound is loose enough for the short test waits, and a silent panel must not hang the
  // caller.
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(m_link.GetCheckSum(nullptr, nullptr, nullptr));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
  EXPECT_EQ(m_link.WorkerState(), FirmwareWorkerState::IDLE);  // nothing left in flight
  ASSERT_EQ(m_ctl("mute off"), "ok");
  ASSERT_EQ(m_ctl("unplug"), "ok");
  EXPECT_FALSE(m_link.GetCheckSum(nullptr, nullptr, nullptr));
  ASSERT_EQ(m_ctl("plug"), "ok");
  bool ok = false;
  // Up to five tries, since the replugged panel may take more than one pass to be found again.
  for (int i = 0; i < 5 && !ok; ++i) ok = m_link.GetCheckSum(nullptr, nullptr, nullptr);
  EXPECT_TRUE(ok);
}

TEST_F(FirmwareSimTest, TwoCallersAreSerialisedAndBothComplete) {
  bool a = false, b = false;
  // Ten requests from two threads. If they were not serialised, requests would be lost or mixed
  // and the counts below would fall short of 5.
  std::thread t1([&] { for (int i = 0; i < 5; ++i) a = m_link.GetCheckSum(nullptr, nullptr, nullptr); });
  std::thread t2([&] { for (int i = 0; i < 5; ++i) b = m_link.SetInputMode(2); });
  t1.join();
  t2.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
  EXPECT_EQ(m_ctl("count 7"), "5");
  // Input-mode writes may reach the panel late, so the count is polled rather than read once.
  EXPECT_EQ(AskUntil("count 3", "5"), "5");
}

TEST(FirmwareReportTest, ShortForeignAndFloodedReportsStayInBounds) {
  test::CTempPrefix prefix;
  CSimHidBus bus{prefix.Paths()};
  CModelTable models;
  CTPdrvServiceMode link{bus, models, nullptr, nullptr, nullptr, test::ShortFirmwareWaits()};
  // A device-position answer of ten bytes. Words 0 and 2 are 0xFFFE with the top bit set, so they
  // come back inverted as 1. Word 3, also 0xFFFE, is kept as sent.
  uint8_t r[10] = {1, 16, 0xFE, 0xFF, 5, 0, 0xFE, 0xFF, 0xFE, 0xFF};
  EXPECT_FALSE(link.InterpretReport(r, 9));
  EXPECT_TRUE(link.InterpretReport(r, 10));
  auto pos = link.DevicePositionWords();
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 5);
  EXPECT_EQ(pos[2], 1);
  EXPECT_EQ(pos[3], 0xFFFE);
  // Any report id other than 1 is refused.
  r[0] = 2;
  EXPECT_FALSE(link.InterpretReport(r, 10));
  // Command 99 is unknown but still ends a wait.
  uint8_t unknown[10] = {1, 99};
  EXPECT_TRUE(link.InterpretReport(unknown, 10));
  // Check data without a check-data request in progress is not stored.
  uint8_t rec[10] = {1, 2, 1, 1};
  // With no check-data request in progress, each of the 2000 records returns false.
  for (int i = 0; i < 2000; ++i) EXPECT_FALSE(link.InterpretReport(rec, 10));
}

TEST(FirmwareReportTest, ModelTypeRulesSkipThePortEntirely) {
  test::CTempPrefix prefix;
  CSimHidBus bus{prefix.Paths()};
  CModelTable models;
  CTPdrvServiceMode link{bus, models, nullptr, nullptr, nullptr, test::ShortFirmwareWaits()};
  // The worker is not started: any command that touches the port fails.
  link.SetModelTypeForTest(MODEL_TYPE_FIRMWARE_4);
  // With the worker stopped, true means the command did not act on this model type, and false
  // means it reached for the port and failed. On type 4, only GetCheckSum reaches the port.
  uint8_t dip = 0;
  EXPECT_TRUE(link.GetDipSWStatus(&dip));
  EXPECT_TRUE(link.SetInputMode(1));
  EXPECT_TRUE(link.SetCalibrationData(1, 2, 3, 4));
  EXPECT_TRUE(link.SetTouchPanel(0));
  EXPECT_FALSE(link.GetCheckSum(nullptr, nullptr, nullptr));
  // On type 3, the DIP read and change-area mode are skipped, while touch panel and input mode
  // reach the port.
  link.SetModelTypeForTest(MODEL_TYPE_FIRMWARE_3);
  EXPECT_TRUE(link.GetDipSWStatus(&dip));
  EXPECT_TRUE(link.SetChangeAreaMode(1));
  EXPECT_FALSE(link.SetTouchPanel(0));
  EXPECT_FALSE(link.SetInputMode(1));
  link.SetModelTypeForTest(MODEL_TYPE_DRIVER);
  EXPECT_TRUE(link.SetTouchPanel(0));
  EXPECT_FALSE(link.GetDipSWStatus(&dip));
}

// Every command function against every model type, with the worker not started: a command
// that acts on the model reaches for the port and fails; one that does not returns true at
// once. Afterwards the link rests with no request in flight.
TEST(FirmwareReportTest, EachCommandActsOnItsModelsOnly) {
  test::CTempPrefix prefix;
  CSimHidBus bus{prefix.Paths()};
  CModelTable models;
  CTPdrvServiceMode link{bus, models, nullptr, nullptr, nullptr, test::ShortFirmwareWaits()};
  using Call = std::function<bool(CTPdrvServiceMode&)>;
  // Each flag says whether the command acts on that model type, which sets the expected result to
  // its inverse.
  struct Case {
    const char* m_pszName;
    Call m_call;
    bool m_bDriver, m_bType3, m_bType4;  // acts on ModelType 1, 3, 4
  };
  uint8_t dip = 0;
  std::vector<CTPdrvServiceMode::Record> records;
  int32_t w[4] = {};
  const Case cases[] = {
      {"GetDipSWStatus", [&](auto& l) { return l.GetDipSWStatus(&dip); }, true, false, false},
      {"GetCheckData", [&](auto& l) { return l.GetCheckData(&records); }, true, false, false},
      {"SetInputMode", [](auto& l) { return l.SetInputMode(2); }, true, true, false},
      {"SetRegionDetection", [](auto& l) { return l.SetRegionDetection(1); }, true, true, false},
      {"GetCheckSum", [](auto& l) { return l.GetCheckSum(nullptr, nullptr, nullptr); }, true,
       true, true},
      {"SetCompatibleMode", [](auto& l) { return l.SetCompatibleMode(1); }, true, true, false},
      {"SetChangeAreaMode", [](auto& l) { return l.SetChangeAreaMode(1); }, true, false, false},
      {"SetCalibrationData", [](auto& l) { return l.SetCalibrationData(1, 2, 3, 4); }, true, true,
       false},
      {"GetCalibrationData",
       [&](auto& l) { return l.GetCalibrationData(&w[0], &w[1], &w[2], &w[3]); }, true, true,
       false},
      {"SetButton1Mode", [](auto& l) { return l.SetButton1Mode(2); }, false, true, false},
      {"SetButton2Mode", [](auto& l) { return l.SetButton2Mode(1); }, false, true, false},
      {"SetScreenRotate", [](auto& l) { return l.SetScreenRotate(1); }, false, true, false},
      {"SetOSType", [](auto& l) { return l.SetOSType(16); }, false, true, false},
      {"SetTouchPanel", [](auto& l) { return l.SetTouchPanel(0); }, false, true, false},
      {"GetDevicePosition", [&](auto& l) { return l.GetDevicePosition(w); }, false, true, false},
      {"GetScreenPosition", [&](auto& l) { return l.GetScreenPosition(w); }, false, true, false},
  };
  for (const Case& c : cases) {
    for (auto [type, acts] : {std::pair{MODEL_TYPE_DRIVER, c.m_bDriver},
                              std::pair{MODEL_TYPE_FIRMWARE_3, c.m_bType3},
                              std::pair{MODEL_TYPE_FIRMWARE_4, c.m_bType4}}) {
      SCOPED_TRACE(testing::Message() << c.m_pszName << " on type " << type);
      link.SetModelTypeForTest(type);
      EXPECT_EQ(c.m_call(link), !acts);
      // Every call, whether it reached for the port or not, must leave the worker with no request
      // in flight.
      EXPECT_EQ(link.WorkerState(), FirmwareWorkerState::IDLE);
    }
  }
}

}  // namespace
}  // namespace kv
