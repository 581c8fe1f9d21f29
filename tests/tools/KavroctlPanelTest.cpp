// kavroctl's commands that need the panel's own HID link (selftest, the checksum in
// status): against the panel stand-in, alone and while a tray program's firmware worker
// holds the port and must lend it, and with the driver stand-in behind the real service.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include <cstdlib>
#include <memory>
#include <thread>

#include "common/LittleEndian.h"
#include "common/SystemError.h"
#include "platform/NamedMutex.h"
#include "platform/SharedMemory.h"
#include "platform/posix/SimHidBus.h"
#include "platform/posix/SqliteRegistry.h"
#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/driverlink/DriverState.h"
#include "tabrix/driverlink/ModelTable.h"
#include "tabrix/driverlink/PipeClientTransport.h"
#include "tabrix/settings/JsonValue.h"
#include "tests/support/ControlChannel.h"
#include "tests/tabrix/PanelSimHarness.h"
#include "tests/tabrix/SimSystem.h"
#include "tests/tools/KavroctlRun.h"
#include "tools/kavroctl/NoScreen.h"
#include "tools/kavroctl/PanelSession.h"

namespace kv::test {
namespace {

constexpr const char* kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// The tray program as far as the panel is concerned: its instance name, its shared table
// and its firmware worker, which holds the port and honours the release words.
struct CTrayStandIn {
  explicit CTrayStandIn(const CPaths& paths) : m_bus(paths) {
    EXPECT_EQ(m_instance.Create(paths, "KV_TOUCH_PANEL_DRIVER"), 0u);
    EXPECT_EQ(m_table.Create(paths), 0u);
    m_table.SetDriverOn(1);
    m_link = std::make_unique<CTPdrvServiceMode>(m_bus, m_models, nullptr, nullptr, &m_table,
                                                 ShortFirmwareWaits());
    EXPECT_TRUE(m_link->StartWorker());
    EXPECT_TRUE(m_link->GetCheckSum(nullptr, nullptr, nullptr));
    EXPECT_EQ(m_table.PortHeld(), 1u);
  }
  // The port back with the tray program, and nobody asking for it any more.
  bool HoldsThePortAgain() {
    return Eventually([&] { return m_link->IsPortOpen() && m_table.PortHeld() == 1; }) &&
           m_table.ReleaseRequestA() == 0 && m_link->GetCheckSum(nullptr, nullptr, nullptr);
  }
  CNamedMutex m_instance;
  DriverSharedData m_table;
  CSimHidBus m_bus;
  CModelTable m_models;
  std::unique_ptr<CTPdrvServiceMode> m_link;
};

class KavroctlPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_HID", "sim", 1);
    ASSERT_TRUE(m_system.StartWithPanel(&m_panelProcess));
    ASSERT_TRUE(m_panel.Connect(m_paths.HidDir() + "/panel.ctl"));
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, "InputMode", 0x20);  // Dual
    ASSERT_TRUE(Driver([](DriverLink& link) { return link.SetInputEnable(1) && link.SetTouchMode(1); }));
  }
  void TearDown() override { unsetenv("KV_HID"); }

  template <typename Fn>
  bool Driver(Fn fn) {
    CPipeClientTransport pipes(m_paths);
    CDriverState state;
    DriverSharedData unmapped;
    std::atomic<const ModelEntry*> model{m_models.Row(0)};
    const int32_t osType = OS_TYPE_WIN7;
    CNoScreen screen;
    CSystemClock clock;
    DriverLink link({pipes, state, unmapped, model, osType, screen, clock});
    link.SetUsePipe(true);
    return link.SetDevicePath("\\\\.\\kvtpd700") && fn(link);
  }
  uint8_t InputEnable() {
    DriverSettings held;
    return m_system.ReadSettings(&held) ? held.m_uInputEnable : 0xFF;
  }

  // Board 1 has one LED failure at sensor 2, board 2 fails everywhere both ways.
  void LoadFailures() {
    ASSERT_EQ(m_panel("records clear"), "ok");
    const ModelEntry& model = *m_models.Row(0);
    for (int board = 1; board <= model.TotalBoards(); ++board) {
      for (int s = 1; s <= model.m_aSensors[board - 1]; ++s) {
        const int bits = board == 2 ? 0x11 : (board == 1 && s == 2) ? 0x10 : 0;
        ASSERT_EQ(m_panel("records add " + std::to_string(board) + " " + std::to_string(s) +
                          " 0 0 " + std::to_string(bits) + " 0 0 0"), "ok");
      }
    }
  }

  CTempPrefix m_prefix;
  CPaths m_paths = m_prefix.Paths();
  CSimSystem m_system{m_prefix};
  CChildProcess m_panelProcess;
  CControlChannel m_panel;
  CSqliteRegistry m_registry{m_paths};
  CModelTable m_models;
};

CJsonValue ParsedOut(const CtlRun& run) {
  CJsonValue j;
  std::string error;
  EXPECT_TRUE(CJsonValue::Parse(run.m_sOut, &j, &error)) << error << "\n" << run.m_sOut << run.m_sErr;
  return j;
}

TEST_F(KavroctlPanelTest, SelfTestListsTheBoardsWithTheDriverDeafMeanwhile) {
  LoadFailures();
  ASSERT_EQ(m_panel("pace 1"), "ok");  // the records take long enough to see the driver off
  CtlRun run;
  std::thread ctl([&] { run = RunCtl(m_paths, {"selftest", "--json"}); });
  const bool deafened = Eventually([&] { return InputEnable() == 0; });
  ctl.join();
  ASSERT_EQ(run.m_iExit, CTL_OK) << run.m_sErr;
  EXPECT_TRUE(deafened);
  // Put back as it was: driver input on, dual touch at the driver and the panel.
  EXPECT_EQ(InputEnable(), 1);
  EXPECT_EQ(m_system.Control("touchmode"), "1");
  EXPECT_EQ(m_panel("last 3"), "34");

  const CJsonValue j = ParsedOut(run);
  EXPECT_EQ(j.Find("model")->AsString(), "VT-R700A");
  EXPECT_TRUE(j.Find("tested")->AsBool());
  const CJsonValue& boards = *j.Find("boards");
  ASSERT_EQ(boards.Items().size(), static_cast<size_t>(m_models.Row(0)->TotalBoards()));
  const struct {
    size_t board;
    const char *led, *sensor;
  } kBoards[] = {{0, "Check", "OK"}, {1, "ALL", "ALL"}, {2, "OK", "OK"}};
  for (const auto& b : kBoards) {
    EXPECT_EQ(boards.Items()[b.board].Find("led")->Find("status")->AsString(), b.led) << b.board;
    EXPECT_EQ(boards.Items()[b.board].Find("sensor")->Find("status")->AsString(), b.sensor) << b.board;
  }
  const CJsonValue& points = *j.Find("points");
  ASSERT_EQ(points.Items().size(), 2u) << run.m_sOut;
  EXPECT_EQ(points.Items()[0].Find("led")->Find("point")->AsString(), "02");
  EXPECT_EQ(points.Items()[0].Find("led")->Find("status")->AsString(), "E01");
  EXPECT_EQ(points.Items()[0].Find("sensor")->Find("status")->AsString(), "OK");
  EXPECT_EQ(points.Items()[1].Find("led")->Find("point")->AsString(), "ALL");

  CtlRun text = RunCtl(m_paths, {"selftest"});
  ASSERT_EQ(text.m_iExit, CTL_OK) << text.m_sErr;
  EXPECT_NE(text.m_sOut.find("failed points:"), std::string::npos) << text.m_sOut;
}

TEST_F(KavroctlPanelTest, TheTrayLendsThePortAndGetsItBack) {
  CTrayStandIn tray(m_paths);
  ASSERT_EQ(m_panel("checksum 6699 1"), "ok");
  ASSERT_EQ(m_panel("version 66113"), "ok");  // 0x010241: 1.02A
  for (const char* command : {"status", "selftest"}) {
    CtlRun run = RunCtl(m_paths, {command, "--json"});
    const CJsonValue j = ParsedOut(run);
    const CJsonValue* firmware = std::string(command) == "status" ? j.Find("panel")->Find("firmware") : j.Find("firmware");
    ASSERT_TRUE(firmware && !firmware->IsNull()) << command << ": " << run.m_sOut << run.m_sErr;
    EXPECT_EQ(firmware->Find("checksum")->AsString(), "1a2b") << command;
    EXPECT_EQ(firmware->Find("verdict")->AsString(), "NG") << command;
    EXPECT_EQ(firmware->Find("version")->AsString(), "1.02A") << command;
    EXPECT_TRUE(tray.HoldsThePortAgain()) << command;
  }
  // The tray program's own view of the driver is what selftest puts back.
  EXPECT_EQ(InputEnable(), 1);
}

TEST_F(KavroctlPanelTest, APanelThatCannotBeHadIsRefusedAndNothingIsLeftAsked) {
  CTrayStandIn tray(m_paths);
  CSharedMemory other;  // another program's view of the table
  ASSERT_EQ(other.Open(m_paths, DriverSharedData::NAME, DriverSharedData::SIZE), ERROR_CODE_SUCCESS);
  // Someone else asked first: their word stays, and ours is never set.
  WriteU32(other.Data() + DriverSharedData::OFF_RELEASE_REQUEST_B, 1);
  CtlRun busy = RunCtl(m_paths, {"selftest"});
  EXPECT_EQ(busy.m_iExit, CTL_REFUSED);
  EXPECT_NE(busy.m_sErr.find("Another program"), std::string::npos) << busy.m_sErr;
  EXPECT_EQ(tray.m_table.ReleaseRequestB(), 1u);
  EXPECT_EQ(tray.m_table.ReleaseRequestA(), 0u);
  WriteU32(other.Data() + DriverSharedData::OFF_RELEASE_REQUEST_B, 0);
  ASSERT_TRUE(tray.HoldsThePortAgain());

  // A tray program busy with a device change keeps the port: asked, refused, asked no more.
  tray.m_link->SetDeviceChangeInProgress(true);
  CtlRun kept = RunCtl(m_paths, {"selftest"});
  EXPECT_EQ(kept.m_iExit, CTL_REFUSED);
  EXPECT_NE(kept.m_sErr.find("did not let go"), std::string::npos) << kept.m_sErr;
  tray.m_link->SetDeviceChangeInProgress(false);
  EXPECT_TRUE(tray.HoldsThePortAgain());
  EXPECT_EQ(InputEnable(), 1);  // the test never started

  // A second kavroctl while one borrows.
  CNamedMutex first;
  ASSERT_EQ(first.Create(m_paths, CPanelSession::TURN_MUTEX), 0u);
  EXPECT_EQ(RunCtl(m_paths, {"selftest"}).m_iExit, CTL_REFUSED);
}

TEST_F(KavroctlPanelTest, StoppedWhileThePanelIsOnLoanItIsStillGivenBack) {
  CTrayStandIn tray(m_paths);
  ASSERT_EQ(m_panel("pace 2"), "ok");  // the self test runs for a second
  for (int signal : {SIGTERM, SIGINT}) {
    CChildProcess ctl;
    ASSERT_TRUE(ctl.Start("kavroctl", {"selftest"}));
    ASSERT_TRUE(Eventually([&] { return tray.m_table.ReleaseRequestA() == 1 && !tray.m_link->IsPortOpen(); }));
    // The stop takes effect once the loan is over: the program still ends by it.
    const int status = ctl.Stop(signal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(tray.HoldsThePortAgain()) << signal;
    EXPECT_EQ(InputEnable(), 1) << signal;
  }
}

TEST_F(KavroctlPanelTest, WithoutAPanelTheCommandsSaySo) {
  ASSERT_EQ(m_panel("unplug"), "ok");
  CtlRun self = RunCtl(m_paths, {"selftest"});
  EXPECT_EQ(self.m_iExit, CTL_UNREACHABLE);
  EXPECT_NE(self.m_sErr.find("No touch panel answered"), std::string::npos) << self.m_sErr;
  CtlRun status = RunCtl(m_paths, {"status", "--json"});
  EXPECT_TRUE(ParsedOut(status).Find("panel")->Find("firmware")->IsNull()) << status.m_sOut;
  EXPECT_EQ(InputEnable(), 1);
}

}  // namespace
}  // namespace kv::test
