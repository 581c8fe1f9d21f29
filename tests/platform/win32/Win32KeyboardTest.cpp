// A person at the keyboard: xdotool types on the X server Wine draws on, into the Wine
// window that has the focus. Tests that type take the keyboard in turn (one lock).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/MessageWindow.h"
#include "platform/win32/Win32HotKeys.h"
#include "tests/win32/WinProcess.h"

namespace kv {
namespace {

constexpr int WAIT_MS = 10000;

// A person pressing the keys: Wine hands a key to the window with the keyboard focus, so
// one of ours is shown and focused while xdotool types on the X server.
TEST(Win32HotKeysTest, APressOnTheKeyboardArrivesAsItsId) {
  CMessageWindow window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL, "KvKeyTarget", "keys");
  ASSERT_NE(window.Handle(), nullptr);
  SetWindowPos(window.Handle(), HWND_TOP, 10, 10, 200, 100, SWP_SHOWWINDOW);
  SetForegroundWindow(window.Handle());
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return GetForegroundWindow() == window.Handle(); }, WAIT_MS));
  CWin32HotKeys keys(window);
  // A key no other test of this build holds.
  ASSERT_TRUE(keys.Register(3, 'Q'));
  ASSERT_EQ(test::CWinProcess::Run("start /wait /unix /usr/bin/xdotool search --name ^keys$ windowfocus --sync key ctrl+shift+q", WAIT_MS), 0);
  std::vector<int> pressed;
  ASSERT_TRUE(CMessageWindow::PumpUntil(
      [&] {
        for (int id : keys.ReadPressed()) pressed.push_back(id);
        return !pressed.empty();
      },
      WAIT_MS));
  EXPECT_EQ(pressed, std::vector<int>{3});
}

}  // namespace
}  // namespace kv
