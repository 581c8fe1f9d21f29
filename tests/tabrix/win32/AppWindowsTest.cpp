// The tray program's own Win32 windows in this process, on the Wine display: the command
// and region windows other pen programs talk to, the banners, the tray icon and the
// version box, driven with messages as other programs and the system send them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/VersionResource.h"
#include "platform/win32/MessageWindow.h"
#include "resources/StringTable.h"
#include "tabrix/app/CommandWindow.h"
#include "tabrix/app/win32/AppResourceIds.h"
#include "tabrix/app/win32/Win32AboutBox.h"
#include "tabrix/app/win32/Win32Banner.h"
#include "tabrix/app/win32/Win32CommandWindow.h"
#include "tabrix/app/win32/Win32RegionWindow.h"
#include "tabrix/app/win32/Win32TrayIcon.h"
#include "tabrix/ui/AboutDlg.h"

namespace kv {
namespace {

// The limit in milliseconds for each PumpUntil wait.
constexpr int WAIT_MS = 10000;

// One captured Pen Software Link message.
struct Sent {
  uint32_t m_uIndex;
  uint64_t m_uWParam, m_uLParam;
};

// Records each message instead of sending it, and always reports success.
class CRecordingLink final : public PenSoftwareLinkSender {
 public:
  bool Send(uint32_t index, uint64_t wParam, uint64_t lParam) override {
    m_sent.push_back({index, wParam, lParam});
    return true;
  }
  std::vector<Sent> m_sent;
};

std::string WindowText(HWND window) {
  // The buffer is sized from the reported length plus the terminator, then cut to the count
  // GetWindowTextA copied, so no trailing NUL remains.
  std::string text(GetWindowTextLengthA(window) + 1, '\0');
  text.resize(GetWindowTextA(window, text.data(), static_cast<int>(text.size())));
  return text;
}

class CommandWindowTest : public ::testing::Test {
 protected:
  CStringTable m_strings = CStringTable::BuiltIn("tabrix");
  CRecordingLink m_link;
  uint32_t m_uInputMode = 2;  // Pen
  // The input mode is read through a lambda each time, so a test can change m_uInputMode. The
  // second callback always answers false.
  CCommandWindow m_logic{m_strings, m_link, [this] { return m_uInputMode; }, [] { return false; }};
  CWin32CommandWindow m_window{m_logic, "KvTestCommandClass"};
};

// The cases run in order on one window. "Get PenMode" sends one answer and leaves the text alone.
// Other texts, one of 64 KiB plus 100 characters, and raw bytes are refused. The empty text comes
// last because it replaces the own text.
TEST_F(CommandWindowTest, OtherProgramsFindItAndOnlyItsOwnTextsAreKept) {
  ASSERT_NE(m_window.Handle(), nullptr);
  m_window.SetOwnText("KV_TPDrv_CommandWindow");
  EXPECT_EQ(FindWindowA("KvTestCommandClass", "KV_TPDrv_CommandWindow"), m_window.Handle());
  struct Case {
    std::string m_sText;
    std::string m_sShown;  // the window's text afterwards
    size_t m_uAnswers;     // Pen Software Link messages sent
  };
  const std::string huge(64 * 1024 + 100, 'x');
  const std::string bytes("\xff\xfe\x80 \x01\x7f", 6);
  const Case cases[] = {
      {"Get PenMode", "KV_TPDrv_CommandWindow", 1},
      {"something else", "KV_TPDrv_CommandWindow", 0},
      {huge, "KV_TPDrv_CommandWindow", 0},
      {bytes, "KV_TPDrv_CommandWindow", 0},
      {"", "", 0},  // an empty text is taken as it is
  };
  for (const Case& c : cases) {
    // Only the first 20 characters are traced, so the huge case does not flood the output.
    SCOPED_TRACE(c.m_sText.substr(0, 20));
    m_link.m_sent.clear();
    SendMessageA(m_window.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.m_sText.c_str()));
    EXPECT_EQ(WindowText(m_window.Handle()), c.m_sShown);
    EXPECT_EQ(m_window.OwnText(), c.m_sShown);
    ASSERT_EQ(m_link.m_sent.size(), c.m_uAnswers);
  }
}

TEST_F(CommandWindowTest, GetPenModeAnswersWithThePenModeOnTheThirdMessage) {
  m_window.SetOwnText("own");
  SendMessageA(m_window.Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Get PenMode"));
  ASSERT_EQ(m_link.m_sent.size(), 1u);
  // With m_uInputMode at 2, the answer goes out on message index 2 with lParam 1.
  EXPECT_EQ(m_link.m_sent[0].m_uIndex, 2u);
  EXPECT_EQ(m_link.m_sent[0].m_uLParam, 1u);  // Pen
}

TEST(Win32RegionWindowTest, ThePointSetFromAnotherThreadBecomesItsTextOnThisOne) {
  CWin32RegionWindow region;
  // Handle() is an integer here and is turned into an HWND through uintptr_t.
  HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(region.Handle()));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), "0.000000,0.000000");
  // The position is set and a redraw posted from another thread. The main thread then pumps its
  // messages until the text shows both values with six decimals.
  std::thread worker([&] {
    region.SetPosition(1.5, -2.25);
    region.PostRedraw();
  });
  worker.join();
  EXPECT_TRUE(CMessageWindow::PumpUntil([&] { return WindowText(window) == "1.500000,-2.250000"; }, WAIT_MS));
  // However far off a point lies, both values reach the reader whole.
  region.SetPosition(1e300, -1e300);
  // This redraw is requested from the window's own thread.
  region.SendRedraw();
  char expected[1000];
  // %lf prints 1e300 with over 300 digits. The expected text uses the same format, and the
  // 1000-byte buffer holds both values, their signs and the comma.
  std::snprintf(expected, sizeof expected, "%lf,%lf", 1e300, -1e300);
  EXPECT_TRUE(CMessageWindow::PumpUntil([&] { return WindowText(window) == expected; }, WAIT_MS));
}

TEST(Win32BannerTest, ALayeredTopmostBannerEndsByItsTimerOnly) {
  struct Case {
    bool m_bCompact, m_bPassThrough;
  };
  // Two looks are tried: full width letting clicks pass through, and compact taking them.
  for (const Case c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.m_bCompact);
    BannerLook look;
    look.m_sText = "first line\r\nsecond line";
    look.m_uDurationMs = 300;
    CWin32Banner banner(look, c.m_bCompact, c.m_bPassThrough);
    ASSERT_NE(banner.Handle(), nullptr);
    const LONG_PTR style = GetWindowLongPtrA(banner.Handle(), GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_EX_LAYERED);
    EXPECT_EQ((style & WS_EX_TRANSPARENT) != 0, c.m_bPassThrough);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(banner.Handle(), nullptr, &alpha, &flags));
    // A 70% opacity, which in integer arithmetic is 255 * 70 / 100 = 178.
    EXPECT_EQ(alpha, 255 * 70 / 100);
    // Esc and the close box do not end it; its timer does.
    PostMessageA(banner.Handle(), WM_CLOSE, 0, 0);
    const DWORD start = GetTickCount();
    banner.Run();
    EXPECT_GE(GetTickCount() - start, 250u);
    EXPECT_FALSE(IsWindowVisible(banner.Handle()));
    EXPECT_TRUE(GetWindowLongPtrA(banner.Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT r;
    GetWindowRect(banner.Handle(), &r);
    // The compact banner is narrower than the screen; the full one spans exactly its width.
    if (c.m_bCompact)
      EXPECT_LT(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
    else
      EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  }
}

TEST(Win32BannerTest, AQuitWhileABannerShowsReachesTheProgramsLoop) {
  BannerLook look;
  look.m_sText = "text";
  look.m_uDurationMs = 60000;
  CWin32Banner banner(look, true, false);
  // The quit is posted before Run, so Run must return at once and leave WM_QUIT with code 7 in the
  // queue for the program's own loop.
  PostQuitMessage(7);
  banner.Run();  // ends at once
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
}

TEST(Win32TrayIconTest, TheShellTakesTheIconAndItsChanges) {
  CMessageWindow owner(CMessageWindow::Kind::HIDDEN_TOP_LEVEL);
  // The hidden owner window is the one the icon's messages are addressed to.
  CWin32TrayIcon icon(owner.Handle(), 129);
  // A resource this test program lacks leaves the icon blank, as the shell allows.
  ASSERT_TRUE(icon.Add(128, std::string(300, 't')));
  EXPECT_TRUE(icon.Shown());
  EXPECT_TRUE(icon.Modify(189, "off"));
  EXPECT_EQ(icon.IconId(), 189u);
  icon.Delete();
  EXPECT_FALSE(icon.Shown());
  // An icon the shell never had cannot be changed.
  EXPECT_FALSE(icon.Modify(128, "again"));
}

// A 120-character product name must appear whole in the version line, and the line's text width,
// measured with the control's own font, must fit its client width.
TEST(Win32AboutBoxTest, ShowsTheRecordsTextsWholeAndEndsOnOk) {
  const CStringTable strings = CStringTable::BuiltIn("tabrix");
  const std::string longName(120, 'N');
  const CVersionResource version(std::map<std::string, std::string>{
      {"ProductName", longName}, {"ProductVersion", "1.2.3.4"}, {"LegalCopyright", "(c) us"}});
  CAboutDlg logic(strings, version);
  CWin32AboutBox box(logic, "OK");
  // The box is modal: it is looked at and closed from a timer of this thread.
  static std::string s_shown;
  static int s_fits = -1;
  s_shown.clear();
  s_fits = -1;
  // The thread timer fires every 100 ms inside the modal loop. Until the dialog titled "Version
  // Information" exists it does nothing; then it kills itself, reads and measures the line, and
  // posts IDOK to end Run.
  UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = FindWindowA(nullptr, "Version Information");
    if (!dialog) return;
    KillTimer(nullptr, id);
    HWND line = GetDlgItem(dialog, IDC_ABOUT_VERSION);
    s_shown = WindowText(line);
    HDC dc = GetDC(line);
    // The control's own font is selected so the measured extent matches what is drawn. The old
    // font is restored before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(line, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32A(dc, s_shown.c_str(), static_cast<int>(s_shown.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(line, dc);
    RECT r;
    GetClientRect(line, &r);
    s_fits = size.cx <= r.right ? 1 : 0;
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  });
  ASSERT_NE(timer, 0u);
  box.Run(nullptr);
  EXPECT_EQ(s_shown, logic.VersionLine());
  EXPECT_NE(s_shown.find(longName), std::string::npos);
  EXPECT_EQ(s_fits, 1) << "the version line is cut off";
}

}  // namespace
}  // namespace kv
