// Desktop notifications over a private session bus: a desktop with a notification service
// shows what the program says, with the texts as given; a desktop without one says no at
// once, so the caller can tell the user another way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/qt/DBusNotifier.h"
#include "tests/platform/FakeNotificationServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempPrefix.h"

namespace kv {
namespace {

class DBusNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string socket = m_prefix.Dir() + "/session_bus";
    m_sAddress = "unix:path=" + socket;
    ASSERT_TRUE(m_bus.Start("/usr/bin/dbus-daemon",
                            {"--session", "--nofork", "--nopidfile", "--address=" + m_sAddress}));
    struct stat st;
    for (int i = 0; i < 2000 && stat(socket.c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Read once per process: each test runs in a process of its own.
    setenv("DBUS_SESSION_BUS_ADDRESS", m_sAddress.c_str(), 1);
  }

  test::CTempPrefix m_prefix;
  test::CChildProcess m_bus;
  std::string m_sAddress;
  int m_argc = 0;
  QCoreApplication m_app{m_argc, nullptr};
};

TEST_F(DBusNotifierTest, TheServiceGetsTheTextsAsGiven) {
  test::CFakeNotificationServer service;
  ASSERT_TRUE(service.Start(m_sAddress));

  CDBusNotifier notifier;
  ASSERT_TRUE(notifier.Notify("Corvane", "Corvane has no tray icon", "Run: tabrix /Properties"));
  const auto calls = service.Calls();
  ASSERT_EQ(calls.size(), 1u);
  const QList<QVariant>& a = calls[0];
  ASSERT_EQ(a.size(), 8);
  EXPECT_EQ(a[0].toString(), "Corvane");
  EXPECT_EQ(a[1].toUInt(), 0u) << "a new notification, replacing none";
  EXPECT_EQ(a[3].toString(), "Corvane has no tray icon");
  EXPECT_EQ(a[4].toString(), "Run: tabrix /Properties");
  EXPECT_EQ(a[7].toInt(), -1) << "the server's own display time";
}

TEST_F(DBusNotifierTest, WithoutTheServiceItIsANoAtOnce) {
  CDBusNotifier notifier;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(notifier.Notify("Corvane", "summary", "body"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
      << "waited for a service that is not there";
}

}  // namespace
}  // namespace kv
