// kavroctl beside the real tray program on a real X server: what status reads from the
// program's published tables, and the memory log saved through the program's own menu
// command.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "tabrix/driverlink/DriverSharedData.h"
#include "tabrix/settings/JsonValue.h"
#include "tests/tabrix/TrayDesktopFixture.h"

namespace kv::test {
namespace {

using namespace std::chrono_literals;

// Reads the file whole and in binary, so a comparison sees its exact bytes; a file that cannot be
// opened gives an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class KavroctlDesktopTest : public CTrayDesktopFixture {
 protected:
  // Runs the control tool through the desktop's shell with stdout sent to one file under the
  // prefix, then reads that file back. The ">" truncates the file, so *out holds only this call's
  // output; stderr is not kept. The quotes keep a binary path with spaces as one word. A normal
  // exit gives its exit code, and anything else is returned as the raw wait status.
  int Ctl(const std::string& args, std::string* out) {
    const std::string file = m_prefix.Dir() + "/ctl.out";
    const int status = m_desktop.Run("'" + CChildProcess::BinaryPath("kavroctl") + "' " + args + " >" + file);
    *out = ReadFile(file);
    return WIFEXITED(status) ? WEXITSTATUS(status) : status;
  }
};

TEST_F(KavroctlDesktopTest, StatusAndLogReachTheRunningTrayProgram) {
  const std::string logFile = m_prefix.Dir() + "/tabrix.log";
  {
    CSqliteRegistry registry(m_prefix.Paths());
    // The log file name is set before the tray program starts, so the program writes its log where
    // the test can read it. The registry object is destroyed at the closing brace, before that
    // start.
    ASSERT_EQ(registry.SetString(RegistryHive::CURRENT_USER, "SOFTWARE\\KAVRO\\Corvane\\Setting",
                                 "LogFileName", logFile), 0u);
  }
  std::string out;
  EXPECT_EQ(Ctl("log", &out), 2) << "no tray program yet";
  ASSERT_TRUE(m_tabrix.Start("tabrix"));
  ASSERT_TRUE(WaitUntil(60s, [&] { return m_desktop.TrayIcons().size() == 1; })) << "no tray icon";
  ASSERT_TRUE(InputEnabled(1));

  ASSERT_EQ(Ctl("status --json", &out), 0) << out;
  CJsonValue j;
  std::string error;
  ASSERT_TRUE(CJsonValue::Parse(out, &j, &error)) << error << out;
  EXPECT_TRUE(j.Find("tray")->AsBool());
  EXPECT_TRUE(j.Find("driver")->Find("reachable")->AsBool());
  EXPECT_EQ(j.Find("panel")->Find("model")->AsString(), "VT-R700A");
  // The panel's own answer, over the port the program lends and takes back.
  const CJsonValue* firmware = j.Find("panel")->Find("firmware");
  ASSERT_TRUE(firmware && !firmware->IsNull()) << out;
  EXPECT_EQ(firmware->Find("verdict")->AsString(), "OK");
  EXPECT_EQ(Ctl("selftest", &out), 0) << out;
  EXPECT_NE(out.find("failed points: none"), std::string::npos) << out;
  DriverSharedData table;
  ASSERT_EQ(table.Open(m_prefix.Paths()), 0u);
  // After selftest the port must be held by the tray program again and release request A must be
  // cleared, so the loan leaves nothing asked.
  EXPECT_TRUE(WaitUntil(10s, [&] { return table.PortHeld() == 1; })) << "the program has its port back";
  EXPECT_EQ(table.ReleaseRequestA(), 0u);
  EXPECT_TRUE(InputEnabled(1));

  ASSERT_EQ(Ctl("log", &out), 0);
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(ReadFile(logFile), out) << "the first save is the whole file";
}

}  // namespace
}  // namespace kv::test
