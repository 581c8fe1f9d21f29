/*
 * Starts the simulated driver, the service and a panel simulator as child processes under a
 * temporary prefix, then builds the tray program on top of them and waits until its driver is on.
 * Tests reach the program through Window() and Commands(), read the driver's settings back through
 * the simulator, and feed it device events from the bus folder's watch. Setup order matters: the
 * panel's control channel must connect before the watch and program exist, and the first icon add
 * must fire before the driver-on check.
 */
#pragma once
// The tray program's logic started against the real service and stand-ins (driver, panel)
// under a temporary prefix, with the desktop recorded by fakes: what the tray and
// calibration tests drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/posix/SimHidDeviceWatch.h"
#include "tabrix/app/DeviceHandler.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ControlChannel.h"
#include "tests/tabrix/ProgramUnderTest.h"
#include "tests/tabrix/SimSystem.h"

namespace kv::test {

class CTraySimFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    using namespace std::chrono_literals;
    const std::string dir = m_prefix.Dir() + "/program";
    // The mkdir result is not checked.
    mkdir(dir.c_str(), 0755);
    ASSERT_TRUE(m_sim.StartDriver());
    // The variable is set only around StartService and removed again, so later child processes
    // start without it.
    setenv("KV_SERVICE_MANAGER", "1", 1);
    ASSERT_TRUE(m_sim.StartService());
    unsetenv("KV_SERVICE_MANAGER");
    ASSERT_TRUE(m_panel.Start("panel-sim", {"--model", "VT-R700A"}));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls the panel's control socket every 5 ms and fails the test if it is not connected after
    // 10 s.
    while (!m_panelCtl.Connect(m_prefix.Paths().HidDir() + "/panel.ctl")) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline);
      std::this_thread::sleep_for(5ms);
    }
    m_watch = std::make_unique<CSimHidDeviceWatch>(m_prefix.Paths().HidDir());
    m_program = std::make_unique<ProgramUnderTest>(m_prefix, dir);
    // Starts the program with an empty command line.
    ASSERT_TRUE(m_program->startup->InitInstance(""));
    m_program->views.FireFirstAdd();
    ASSERT_TRUE(Window().DriverOn());
  }
  void TearDown() override { m_program.reset(); }

  CCalibrationWnd& Window() { return *m_program->window; }
  template <typename F>
  static bool WaitFor(std::chrono::milliseconds limit, F ready) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  CTrayCommands& Commands() { return Window().Commands(); }
  DriverSettings Settings() {
    DriverSettings s;
    // A failed read fails the test but still returns a default-constructed DriverSettings.
    EXPECT_TRUE(m_sim.ReadSettings(&s));
    return s;
  }
  // The next arrival or removal the bus folder shows, handed to the program as its event
  // loop would.
  bool DeliverDeviceEvent(bool arrival) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      for (const DeviceEvent& e : m_watch->ReadEvents()) {
        Window().Devices().OnDeviceChange(e);
        if (e.m_bArrival == arrival) return true;
      }
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }

  CTempPrefix m_prefix;
  // Declared after m_prefix, which it is built from.
  CSimSystem m_sim{m_prefix};
  CChildProcess m_panel;
  CControlChannel m_panelCtl;
  std::unique_ptr<CSimHidDeviceWatch> m_watch;
  std::unique_ptr<ProgramUnderTest> m_program;
};

}  // namespace kv::test
