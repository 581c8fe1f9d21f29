// tabrix.exe as a person meets it under Wine: the service, the driver stand-in and the panel
// stand-in run, the program starts, its icon docks in the tray host, a click opens its menu;
// "/Quit" ends it, a second start is refused with the warning box, and a stopped service
// or a panel gone away shows as the driver-off icon until it is back. The X side (tray host, clicks,
// what the icon shows) is tray-person.sh's; the Windows side is checked from here.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "platform/Paths.h"
#include "platform/SharedMemory.h"
#include "platform/win32/Win32Registry.h"
#include "resources/StringTable.h"
#include "tabrix/app/SettingsStore.h"
#include "tabrix/driverlink/DriverSharedData.h"
#include "tests/win32/WinProcess.h"

namespace kv::test {
namespace {

constexpr int START_MS = 60000;
constexpr const char* MODEL = "VT-R700A";
constexpr uint32_t ABOUT_CAPTION_ID = 61000;
constexpr uint32_t SECOND_INSTANCE_CAPTION_ID = 57356;

bool WaitUntil(const std::function<bool()>& ready, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// One command of the person at the X display; its answer ("ok", "on", ...), or "" when
// none came. The Unix side runs on its own: its answer is waited for as a file.
std::string Person(const std::string& command) {
  static int number = 0;
  const std::string result = "/tmp/kv-tray-person-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++number);
  const std::string file = "Z:" + result;
  CWinProcess::Run("start /unix /bin/sh " KV_TRAY_PERSON " " + command + " " + result, START_MS);
  std::string answer;
  WaitUntil([&] { return GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; }, START_MS);
  std::ifstream in(file);
  std::getline(in, answer);
  in.close();
  DeleteFileA(file.c_str());
  return answer;
}

std::string Text(uint32_t id) { return CStringTable::BuiltIn("tabrix").Get(id); }

HWND TopWindow(const std::string& title) { return FindWindowA(nullptr, title.c_str()); }

class TabrixWineDesktopTest : public ::testing::Test {
 protected:
  // Everything per test: a failed set-up of the whole suite would only skip its tests.
  void SetUp() override {
    ASSERT_EQ(Person("host-start"), "ok") << "no tray host on the Wine display";
    CWinProcess::Run(Pansvc("-UnInstall"), START_MS);  // a run that died half-way
    ASSERT_TRUE(m_driver.Start(CWinProcess::Program("kvtpd-sim.exe")));
    // A freshly booted prefix's service manager is busy with the boot's services for a while.
    ASSERT_TRUE(WaitUntil([] { return CWinProcess::Run(Pansvc("-Install"), START_MS) == 0; }, START_MS));
    ASSERT_TRUE(StartPansvc());
    // A user who has had the first start's calibration; a lost service is not waited for long.
    CWin32Registry registry;
    const std::string modelKey = std::string(SettingsStore::PROGRAM_KEY) + "\\" + MODEL;
    registry.CreateKey(RegistryHive::CURRENT_USER, modelKey);
    ASSERT_EQ(registry.SetDword(RegistryHive::CURRENT_USER, modelKey, "StartupCalibDisp", 0), 0u);
    ASSERT_EQ(registry.SetDword(RegistryHive::CURRENT_USER, SettingsStore::PROGRAM_KEY,
                                "WaitServiceTimeOutSeconds", 20), 0u);
    SetEnvironmentVariableA("KV_HID", "sim");
    ASSERT_TRUE(m_panel.Start(CWinProcess::Program("panel-sim.exe") + " --model " + MODEL));
    ASSERT_TRUE(m_tabrix.Start(Tabrix("")));
    ASSERT_TRUE(WaitUntil([] { return Person("docked") == "ok"; }, START_MS)) << "no tray icon";
  }
  void TearDown() override {
    CWinProcess::Run(Tabrix("/Quit"), START_MS);
    DWORD code = 0;
    if (!m_tabrix.WaitExit(START_MS, &code)) m_tabrix.Kill();
    m_panel.Kill();
    CWinProcess::Run("net stop Pansvc", START_MS);
    CWinProcess::Run(Pansvc("-UnInstall"), START_MS);
    m_driver.Kill();
    Person("host-stop");
  }

  static std::string Pansvc(const std::string& args) { return CWinProcess::Program("pansvc.exe") + " " + args; }
  static std::string Tabrix(const std::string& args) { return CWinProcess::Program("tabrix.exe") + " " + args; }
  // The service manager refuses a start for a while after a removal or a stop: ask again
  // until it runs ("already started" is as good).
  static bool StartPansvc() {
    return WaitUntil([] {
      if (ServiceRunning()) return true;
      CWinProcess::Run("net start Pansvc", START_MS);
      return ServiceRunning();
    }, START_MS);
  }
  static bool ServiceRunning() {
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, GENERIC_READ);
    SC_HANDLE service = manager ? OpenServiceA(manager, "Pansvc", SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS status{};
    const bool running = service && QueryServiceStatus(service, &status) && status.dwCurrentState == SERVICE_RUNNING;
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
    return running;
  }
  // The driver state the program publishes with every icon change: 1 on, 0 off.
  static int PublishedDriverOn() {
    CSharedMemory table;
    if (table.Open(CPaths::FromEnvironment(), DriverSharedData::NAME, DriverSharedData::SIZE) != 0) return -1;
    return table.Data()[DriverSharedData::OFF_DRIVER_ON];
  }
  // The driver is on when the icon shows it and the shared table says so.
  static bool DriverShown(bool on) {
    return WaitUntil([on] { return Person("colour") == (on ? "on" : "off") && PublishedDriverOn() == on; },
                     START_MS);
  }

  CWinProcess m_driver;
  CWinProcess m_panel;
  CWinProcess m_tabrix;
};

TEST_F(TabrixWineDesktopTest, AClickOnTheIconOpensTheMenuWhoseItemsWork) {
  EXPECT_TRUE(DriverShown(true));
  // The main window other pen programs look for, by its class and name.
  EXPECT_NE(FindWindowA("KV_TPdrv_Class", "KV_TPdrv_Window"), nullptr);
  ASSERT_EQ(Person("click"), "ok");
  // "Version Information...(&A)" by its key, with the pointer on the menu.
  ASSERT_EQ(Person("menu a"), "ok") << "the menu did not open";
  HWND about = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (about = TopWindow(Text(ABOUT_CAPTION_ID))) != nullptr; }, START_MS));
  PostMessageA(about, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitUntil([] { return !TopWindow(Text(ABOUT_CAPTION_ID)); }, START_MS));
  // The menu opens again after one was used.
  ASSERT_EQ(Person("click"), "ok");
  EXPECT_EQ(Person("menu Escape"), "ok");
}

TEST_F(TabrixWineDesktopTest, QuitEndsTheRunningInstanceAndTakesItsIconAway) {
  EXPECT_EQ(CWinProcess::Run(Tabrix("/Quit"), START_MS), 0);
  DWORD code = 1;
  ASSERT_TRUE(m_tabrix.WaitExit(START_MS, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_EQ(FindWindowA("KV_TPdrv_Class", nullptr), nullptr);
  EXPECT_TRUE(WaitUntil([] { return Person("docked") == "no"; }, START_MS));
}

TEST_F(TabrixWineDesktopTest, ASecondStartShowsOneWarningBoxAndEnds) {
  const std::string caption = Text(SECOND_INSTANCE_CAPTION_ID);
  CWinProcess second;
  ASSERT_TRUE(second.Start(Tabrix("")));
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = TopWindow(caption)) != nullptr; }, START_MS));
  // A third start while the box is open only brings that box to the front.
  EXPECT_EQ(CWinProcess::Run(Tabrix(""), START_MS), 0);
  EXPECT_EQ(TopWindow(caption), box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  DWORD code = 0;
  EXPECT_TRUE(second.WaitExit(START_MS, &code));
  // The first instance runs on.
  EXPECT_NE(FindWindowA("KV_TPdrv_Class", "KV_TPdrv_Window"), nullptr);
  EXPECT_EQ(Person("docked"), "ok");
}

TEST_F(TabrixWineDesktopTest, AStoppedServiceShowsTheDriverOffIconUntilItIsBack) {
  ASSERT_TRUE(DriverShown(true));
  CWinProcess::Run("net stop Pansvc", START_MS);
  ASSERT_FALSE(ServiceRunning());
  EXPECT_TRUE(DriverShown(false));
  ASSERT_TRUE(StartPansvc());
  EXPECT_TRUE(DriverShown(true));
}

TEST_F(TabrixWineDesktopTest, APanelThatGoesAwayAndComesBackIsFollowedByTheIcon) {
  ASSERT_TRUE(DriverShown(true));
  // Pulled out: its stand-in ends, and with it the device on the bus.
  m_panel.Kill();
  EXPECT_TRUE(DriverShown(false));
  ASSERT_TRUE(m_panel.Start(CWinProcess::Program("panel-sim.exe") + " --model " + MODEL));
  EXPECT_TRUE(DriverShown(true));
}

}  // namespace
}  // namespace kv::test
