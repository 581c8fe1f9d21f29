// The desktop backends of the Windows build against Wine's window system, with another
// program (window-peer.exe) holding keys and setting texts.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/MessageWindow.h"
#include "platform/win32/Win32Display.h"
#include "platform/win32/Win32HotKeys.h"
#include "platform/win32/Win32MessageBoxes.h"
#include "platform/win32/Win32WindowSystem.h"
#include "tests/win32/WinProcess.h"

namespace kv {
namespace {

// Upper bound in milliseconds on each pump or wait for another program.
constexpr int WAIT_MS = 10000;

// Command line for window-peer.exe built beside this test, in the form CWinProcess::Start takes.
std::string Peer(const std::string& arguments) {
  return test::CWinProcess::Program("window-peer.exe") + " " + arguments;
}

// True when each byte matches the repeating table window-peer.exe writes, counted from the start,
// so a text cut at any length, or empty, still passes; any byte altered or converted on the way
// fails it.
bool IsPattern(const std::string& text) {
  static const unsigned char bytes[] = {'k', 0xFF, 0x80, 0xC3, 0x28, 'v', 0x01, 0xFE};
  for (size_t i = 0; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) != bytes[i % sizeof bytes]) return false;
  return true;
}

TEST(Win32HotKeysTest, KeysHeldByAnotherProgramAndUnknownKeysAreRefused) {
  CMessageWindow window(CMessageWindow::Kind::MESSAGE_ONLY);
  ASSERT_NE(window.Handle(), nullptr);
  CWin32HotKeys keys(window);
  test::CWinProcess peer;
  ASSERT_TRUE(peer.Start(Peer("hold-hotkey 75")));  // 'K'
  CWin32WindowSystem windows;
  const std::string held = "kv-peer-holds-75";
  // The peer sets this title only after its RegisterHotKey succeeded, so once the window is found
  // 'K' is surely held and case 4 below must be refused.
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return windows.FindWindow(nullptr, &held) != 0; }, WAIT_MS));

  struct Case {
    int m_iId;
    uint32_t m_uKey;
    bool m_bRegistered;
  };
  // Ids 1 to 3 take free keys; id -1 and the key just below VK_F1 must be refused like the held
  // and unoffered ones.
  const Case cases[] = {
      {1, 'D', true}, {2, '7', true}, {3, VK_F12, true},
      {4, 'K', false},       // held by the peer
      {5, VK_SPACE, false},  // not a key we offer
      {6, VK_F1 - 1, false}, {-1, 'E', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_iId);
    EXPECT_EQ(keys.Register(c.m_iId, c.m_uKey), c.m_bRegistered);
  }
  // The same key twice in this program is refused as well.
  EXPECT_FALSE(keys.Register(7, 'D'));
  peer.Kill();  // its keys go with it
  EXPECT_TRUE(keys.Register(4, 'K'));

  // Presses of our ids are queued in order; other ids are not ours.
  int notified = 0;
  keys.SetNotify([&] { ++notified; });
  // Three posts, one for an id never registered; notify runs once for each id of ours, so the
  // count stops at 2.
  for (WPARAM id : {WPARAM(2), WPARAM(99), WPARAM(1)}) PostMessageA(window.Handle(), WM_HOTKEY, id, 0);
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return notified == 2; }, WAIT_MS));
  // ReadPressed returns ids in the order posted and empties the queue.
  EXPECT_EQ(keys.ReadPressed(), (std::vector<int>{2, 1}));
  EXPECT_TRUE(keys.ReadPressed().empty());
  keys.Unregister(1);
  EXPECT_TRUE(keys.Register(8, 'D'));  // free again once let go
}

class Win32WindowTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(m_window.Handle(), nullptr);
    // Records what WM_SETTEXT carried, as ReceivedText reads it, and counts each message so a test
    // can tell a new one arrived.
    m_window.AddHandler(WM_SETTEXT, [this](UINT, WPARAM, LPARAM lParam, LRESULT*) {
      m_sReceived = CWin32WindowSystem::ReceivedText(lParam);
      ++m_iTexts;
      return false;  // the window keeps it as well
    });
  }
  // Window names are machine-wide and the tests run side by side: each process's own name.
  const std::string m_sName = "target" + std::to_string(GetCurrentProcessId());
  // m_window is built after m_sName because members initialise in declaration order; reordering
  // them would read m_sName before it exists.
  CMessageWindow m_window{CMessageWindow::Kind::HIDDEN_TOP_LEVEL, "KvTextTarget", m_sName};
  CWin32WindowSystem m_windows;
  std::string m_sReceived;
  int m_iTexts = 0;
};

TEST_F(Win32WindowTextTest, LongTextsWithInvalidBytesFromAnotherProgramAreCutAndKept) {
  struct Case {
    size_t m_uSent;
    size_t m_uKept;
  };
  // Worked cases: 12 bytes arrive whole, 64 KiB is the most kept, 70000 is cut to 64 KiB, and an
  // empty text stays empty.
  const Case cases[] = {{12, 12}, {64 * 1024, 64 * 1024}, {70000, 64 * 1024}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_uSent);
    const int before = m_iTexts;
    test::CWinProcess peer;
    ASSERT_TRUE(peer.Start(Peer("settext KvTextTarget " + m_sName + " " + std::to_string(c.m_uSent))));
    DWORD code = 1;
    // The peer waits in SetWindowTextA until this thread takes the message.
    ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return peer.WaitExit(0, &code); }, WAIT_MS));
    // Exit code 0 means the peer found the window and its SetWindowTextA succeeded.
    EXPECT_EQ(code, 0u);
    ASSERT_EQ(m_iTexts, before + 1);
    EXPECT_EQ(m_sReceived.size(), c.m_uKept);
    EXPECT_TRUE(IsPattern(m_sReceived));
    // The window's own stored text must match what the handler saw, since the handler let default
    // processing keep it too.
    const std::string kept = m_windows.WindowText(CWin32WindowSystem::Id(m_window.Handle()));
    EXPECT_EQ(kept.size(), c.m_uKept);
    EXPECT_TRUE(IsPattern(kept));
    SetWindowTextA(m_window.Handle(), m_sName.c_str());  // found by its name again
  }
}

TEST_F(Win32WindowTextTest, AnotherProgramsWindowIsFoundReadAndPostedTo) {
  test::CWinProcess peer;
  ASSERT_TRUE(peer.Start(Peer("own-window 100000")));
  const std::string peerClass = "kvwindowpeertext";  // classes match without regard to case
  WindowId found = 0;
  // Found by its class; its long text follows its short first title.
  ASSERT_TRUE(CMessageWindow::PumpUntil(
      [&] {
        found = m_windows.FindWindow(&peerClass, nullptr);
        // own-window creates its window titled kv-peer-text and sets the long text afterwards, so
        // waiting for a different text avoids reading the title.
        return found != 0 && m_windows.WindowText(found) != "kv-peer-text";
      },
      WAIT_MS));
  const std::string text = m_windows.WindowText(found);
  // 100000 bytes were set, more than MAX_TEXT, so the text read back is cut to exactly MAX_TEXT
  // bytes and still follows the pattern.
  EXPECT_EQ(text.size(), CWin32WindowSystem::MAX_TEXT);
  EXPECT_TRUE(IsPattern(text));
  // One byte over MAX_TEXT is refused; a short text is set and read back unchanged.
  EXPECT_FALSE(m_windows.SetWindowText(found, std::string(CWin32WindowSystem::MAX_TEXT + 1, 'x')));
  EXPECT_TRUE(m_windows.SetWindowText(found, "short"));
  EXPECT_EQ(m_windows.WindowText(found), "short");

  // The title in upper case must still find our window, so titles match regardless of case.
  const std::string name = "TARGET" + std::to_string(GetCurrentProcessId()), cls = "KvTextTarget";
  const WindowId ours = CWin32WindowSystem::Id(m_window.Handle());
  EXPECT_EQ(m_windows.FindWindow(&cls, &name), ours);
  // The list for this process must include our window and leave out the peer's.
  const auto mine = m_windows.WindowsOfProcess(GetCurrentProcessId());
  EXPECT_NE(std::find(mine.begin(), mine.end(), ours), mine.end());
  EXPECT_EQ(std::find(mine.begin(), mine.end(), found), mine.end());
  // SetWindowClass accepts our window's own class spelled in another case and refuses a different
  // one.
  EXPECT_TRUE(m_windows.SetWindowClass(ours, "kvtexttarget"));
  EXPECT_FALSE(m_windows.SetWindowClass(ours, "Other"));

  WPARAM gotW = 0;
  LPARAM gotL = 0;
  m_window.AddHandler(WM_USER + 5, [&](UINT, WPARAM w, LPARAM l, LRESULT*) {
    gotW = w;
    gotL = l;
    return true;
  });
  // PostMessage only queues, so the pump runs the handler; the lParam of -7 must arrive unchanged
  // as a signed value.
  ASSERT_TRUE(m_windows.PostMessage(ours, WM_USER + 5, 0x1234, -7));
  ASSERT_TRUE(CMessageWindow::PumpUntil([&] { return gotW != 0; }, WAIT_MS));
  EXPECT_EQ(gotW, 0x1234u);
  EXPECT_EQ(gotL, -7);
  // Window id 0 names no window and is refused.
  EXPECT_FALSE(m_windows.PostMessage(0, WM_USER, 0, 0));
}

TEST(Win32DisplayTest, ModeAgreesWithTheScreenAndChangesAreReported) {
  CWin32Display display;
  uint32_t width = 0, height = 0;
  display.PrimaryScreenSize(&width, &height);
  EXPECT_GT(width, 0u);
  const DisplayMode mode = display.CurrentMode();
  EXPECT_EQ(mode.m_uWidth, width);
  EXPECT_EQ(mode.m_uHeight, height);
  const int32_t rotation = display.RotationDegrees();
  // Any reported rotation must be one of the four quarter turns.
  EXPECT_TRUE(rotation == 0 || rotation == 90 || rotation == 180 || rotation == 270);

  CMessageWindow window(CMessageWindow::Kind::HIDDEN_TOP_LEVEL);
  uint32_t seenW = 0, seenH = 0;
  display.Watch(window, [&](uint32_t w, uint32_t h) {
    seenW = w;
    seenH = h;
  });
  // MAKELPARAM puts the width in the low word and the height in the high word; the watch must
  // unpack 1280 and 720 from it.
  SendMessageA(window.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1280, 720));
  EXPECT_EQ(seenW, 1280u);
  EXPECT_EQ(seenH, 720u);
  display.Unwatch();
  // After Unwatch the handler is gone, so 800x600 must leave seenW at 1280.
  SendMessageA(window.Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(800, 600));
  EXPECT_EQ(seenW, 1280u);
}

TEST(Win32MessageBoxesTest, OnlyKnownFlagsReachTheBoxAndQueuedAnswersAreTaken) {
  struct Case {
    uint32_t m_uFlags;
    UINT m_uStyle;
  };
  // The first two rows map each known flag to its style; in the last three, flags StyleOf does not
  // know are dropped, so only MB_ICONEXCLAMATION survives in the third and the last two give
  // MB_OK, which is zero.
  const Case cases[] = {
      {MBF_YES_NO | MBF_ICON_QUESTION | MBF_DEFAULT_BUTTON_2, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
      {MBF_ICON_HAND | MBF_TOPMOST | MBF_SET_FOREGROUND, MB_ICONHAND | MB_TOPMOST | MB_SETFOREGROUND},
      {MB_YESNOCANCEL | MB_ICONEXCLAMATION, MB_ICONEXCLAMATION},  // buttons we never ask for: OK
      {MB_ABORTRETRYIGNORE | MB_SERVICE_NOTIFICATION, MB_OK},
      {0x50 /* no icon */ | MB_DEFBUTTON3, MB_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_uFlags);
    EXPECT_EQ(CWin32MessageBoxes::StyleOf(c.m_uFlags), c.m_uStyle);
  }
  CWin32MessageBoxes boxes;
  // A queued answer is returned by the next Show without a box appearing, and that box's text is
  // kept in Unshown for the test to check.
  boxes.SetNextAnswer(MBR_YES);
  EXPECT_EQ(boxes.Show("Calibrate?", "Tabrix", MBF_YES_NO | MBF_ICON_QUESTION), MBR_YES);
  ASSERT_EQ(boxes.Unshown().size(), 1u);
  EXPECT_EQ(boxes.Unshown()[0], "Calibrate?");
}

}  // namespace
}  // namespace kv
