// Where kavroctl log posts the save command: the tray program's main window only, by either
// of its name sets, and only when that window is the program's own.
#include <gtest/gtest.h>

#include "platform/WindowSystem.h"
#include "tabrix/app/TrayMenu.h"
#include "tests/tabrix/AppFakes.h"
#include "tools/kavroctl/TrayLogRequest.h"

namespace kv::test {
namespace {

constexpr uint32_t kTray = 4242, kOther = 77;
constexpr WindowId kMain = 11, kDialog = 12, kStranger = 13;

TEST(TrayLogPostTest, OnlyTheProgramsOwnMainWindowIsSentTheCommand) {
  const struct {
    const char* what;
    const char* mainName;  // the name the main window carries, "" for none
    uint32_t owner;        // the process it belongs to
    bool posted;
  } kCases[] = {
      {"usual names", "KV_TPdrv_Window", kTray, true},
      {"driver mode 1 names", "Touch Data", kTray, true},
      {"another program's window of that name", "KV_TPdrv_Window", kOther, false},
      {"no main window", "", kTray, false},
  };
  for (const auto& c : kCases) {
    CFakeWindowSystem windows;
    windows.m_byProcess[kTray] = {kDialog};
    windows.m_byProcess[kOther] = {kStranger};
    if (*c.mainName) {
      windows.m_byName[c.mainName] = kMain;
      windows.m_byProcess[c.owner].push_back(kMain);
    }
    EXPECT_EQ(CTrayLogRequest::PostSave(windows, kTray), c.posted) << c.what;
    if (c.posted) {
      ASSERT_EQ(windows.m_posted.size(), 1u) << c.what;
      EXPECT_EQ(windows.m_posted[0], std::make_pair(kMain, WINDOW_MESSAGE_COMMAND)) << c.what;
    } else {
      EXPECT_TRUE(windows.m_posted.empty()) << c.what;
    }
  }
}

}  // namespace
}  // namespace kv::test
