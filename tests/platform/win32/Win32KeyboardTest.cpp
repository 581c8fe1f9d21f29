// A person at the keyboard: xdotool types on the X server Wine draws on, into the Wine
// window that has the focus. Tests that type take the keyboard in turn (one lock).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/MessageWindow.h"
#include "platform/win32/Win32HotKeys.h"
#include "platform/win32/Win32MessageBoxes.h"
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

// A person answering real boxes: the box is found by its caption and answered with Enter,
// which takes the default button, as the desktop tests of the programs will do.
TEST(Win32MessageBoxesTest, BoxesShowTheirCaptionAndAnswerAsPressed) {
  struct Case {
    uint32_t m_uFlags;
    const char* m_pKey;
    int m_iAnswer;
  };
  const Case cases[] = {
      {MBF_YES_NO | MBF_ICON_QUESTION, "Return", MBR_YES},
      {MBF_YES_NO | MBF_ICON_QUESTION | MBF_DEFAULT_BUTTON_2, "Return", MBR_NO},
      {MBF_OK | MBF_ICON_HAND | MBF_TOPMOST, "Return", MBR_OK},
  };
  CWin32MessageBoxes boxes;
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.m_uFlags) + " " + c.m_pKey);
    // A caption and a script per box, so that a key meant for one never reaches the next.
    const std::string caption = "KvBoxCaption" + std::to_string(++number);
    const std::string script = "/tmp/kv-box-" + std::to_string(GetCurrentProcessId()) + "-" +
                               std::to_string(number) + ".sh";
    {
      // Through a file: start.exe quotes a command line of its own making. The key is
      // pressed again while the box stays (one pressed before the box had the focus is
      // lost); the script ends once the box it saw is gone.
      std::ofstream out("Z:" + script, std::ios::binary);
      out << "seen=\nfor i in $(seq 1 100); do\n"
          << "  w=$(xdotool search --name '^" << caption << "$' | head -n 1)\n"
          << "  if [ -z \"$w\" ]; then [ -n \"$seen\" ] && exit 0\n"
          << "  else seen=1; xdotool windowfocus $w key " << c.m_pKey << "; fi\n"
          << "  sleep 0.2\n"
          << "done\n";
    }
    // The person's keys end before the next box comes: a key pressed while one box goes
    // away would otherwise answer the next.
    long typed = -1;
    std::thread person([&] { typed = test::CWinProcess::Run("start /wait /unix /bin/sh " + script, 3 * WAIT_MS); });
    EXPECT_EQ(boxes.Show("Answer me", caption, c.m_uFlags), c.m_iAnswer);
    person.join();
    EXPECT_EQ(typed, 0);
    DeleteFileA(("Z:" + script).c_str());
  }
  EXPECT_TRUE(boxes.Unshown().empty());
}

}  // namespace
}  // namespace kv
