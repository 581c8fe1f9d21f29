// A desktop without a tray host: the real tray program, whose icon finds no tray, says so
// once through the desktop's notification service and stays reachable by its switches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>

#include "tests/platform/FakeNotificationServer.h"
#include "tests/support/DesktopSession.h"
#include "tests/tabrix/TrayDesktopFixture.h"

namespace kv {
namespace {

using namespace std::chrono_literals;
using test::WaitUntil;

TEST(NoTrayDesktopTest, TheUserIsToldHowToReachItAndTheSwitchesDo) {
  test::CDesktopSession desktop(1920, 1080, /*trayHost=*/false);
  ASSERT_TRUE(desktop.Ok());
  test::CTempPrefix prefix;
  setenv("KV_HID", "sim", 1);
  test::CSimSystem sim(prefix);
  test::CChildProcess panel;
  ASSERT_TRUE(sim.StartWithPanel(&panel));

  // The session bus of the desktop, with a notification service on it.
  const std::string socket = prefix.Dir() + "/session_bus";
  const std::string address = "unix:path=" + socket;
  test::CChildProcess bus;
  ASSERT_TRUE(bus.Start("/usr/bin/dbus-daemon",
                        {"--session", "--nofork", "--nopidfile", "--address=" + address}));
  ASSERT_TRUE(WaitUntil(10s, [&] { struct stat st; return stat(socket.c_str(), &st) == 0; }));
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  int argc = 0;
  QCoreApplication app(argc, nullptr);
  test::CFakeNotificationServer notifications;
  ASSERT_TRUE(notifications.Start(address));

  test::CChildProcess tabrix;
  ASSERT_TRUE(tabrix.Start("tabrix"));
  ASSERT_TRUE(WaitUntil(60s, [&] { return !notifications.Calls().empty(); }))
      << "nobody was told that there is no tray";
  const QList<QVariant> said = notifications.Calls().front();
  ASSERT_EQ(said.size(), 8);
  EXPECT_EQ(said[3].toString(), "Corvane has no tray icon");
  EXPECT_TRUE(said[4].toString().contains("tabrix /Properties")) << said[4].toString().toStdString();

  // Reachable without a tray: the switch opens the property sheet in the running program.
  test::CChildProcess asker;
  ASSERT_TRUE(asker.Start("tabrix", {"/Properties"}));
  int status = -1;
  ASSERT_TRUE(asker.WaitExit(30000, &status));
  EXPECT_NE(desktop.WaitForShownWindow("Property Settings", 30000), 0u) << "no property sheet";
  EXPECT_EQ(notifications.Calls().size(), 1u) << "said more than once";
  EXPECT_TRUE(tabrix.Running());
  tabrix.Stop(SIGTERM);
  unsetenv("KV_HID");
}

}  // namespace
}  // namespace kv
