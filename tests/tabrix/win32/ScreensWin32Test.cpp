// The Win32 settings screens on the Wine display: what the pages show of the registry
// (clamped where it is out of range, greyed where the machine policy fixes it), a change
// and OK reaching the logic and the registry, the test display's refresh, and the
// service-mode lists. With KV_SCREENSHOT_DIR set each screen is also saved there as a BMP.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/win32/Win32Registry.h"
#include "tabrix/firmware/win32/FirmwareResourceIds.h"
#include "tabrix/firmware/win32/Win32AskReleasePasswordView.h"
#include "tabrix/firmware/win32/Win32ServiceMode2View.h"
#include "tabrix/firmware/win32/Win32ServiceModeView.h"
#include "tabrix/settings/MachinePolicy.h"
#include "tabrix/ui/PropSetSheet.h"
#include "tabrix/ui/StartGuideDlg.h"
#include "tabrix/ui/win32/UiResourceIds.h"
#include "tabrix/ui/win32/Win32BannerDialog.h"
#include "tabrix/ui/win32/Win32PenButtonSetPageView.h"
#include "tabrix/ui/win32/Win32PropSetSheetView.h"
#include "tabrix/ui/win32/Win32StatusDispWindow.h"
#include "tabrix/ui/win32/Win32Text.h"
#include "tabrix/ui/win32/Win32TextFit.h"
#include "tests/support/FakeClock.h"
#include "tests/tabrix/AppFakes.h"
#include "tests/tabrix/ScreenFakes.h"

namespace kv {
namespace {

const std::string kModelKey = "SOFTWARE\\KAVRO\\Corvane\\Setting\\VT-R700A";

// Runs the window's messages until the condition holds; false after the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 10000) {
  // Reads the start tick once and compares unsigned differences, so a wrap of GetTickCount still
  // measures the elapsed time correctly. The condition is tested before any wait, so a condition
  // that already holds returns true without pumping.
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start > timeoutMs) return false;
    // Sleeps until input reaches this thread's queue or 50 ms pass, so the loop does not spin, and
    // the condition and the time-out are checked at least that often even when no messages come.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    // Drains everything queued, not one message per wait. Thread timers set with a null window
    // reach their callbacks only through DispatchMessage here, which is how WhileModal's callback
    // and the windows' own timers run during a pump.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  return true;
}

// What a test does from inside a modal loop (the property sheet's), once it runs.
std::function<void()> g_inside;
// Kills the timer first so it fires only once. The pending function is moved out and g_inside
// cleared before the call, so an `inside` that calls WhileModal again installs its follow-up
// without it being wiped afterwards.
void CALLBACK InsideTick(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto inside = std::move(g_inside);
  g_inside = nullptr;
  if (inside) inside();
}
// Installs a thread timer that fires 50 ms later, inside whatever message loop this thread runs
// next (here the property sheet's modal loop, which has not started yet when this is called). Only
// one action can be pending, because g_inside holds a single function.
void WhileModal(std::function<void()> inside) {
  g_inside = std::move(inside);
  SetTimer(nullptr, 0, 50, &InsideTick);
}

// With KV_SCREENSHOT_DIR set, the window as the screen shows it, as a 24-bit BMP.
void Shoot(HWND window, const char* name) {
  // Without the environment variable, or when given no window, nothing is drawn or written and the
  // test does not slow down.
  const char* dir = std::getenv("KV_SCREENSHOT_DIR");
  if (!dir || !window) return;
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  // The condition never holds, so this always pumps for the full 400 ms and returns false; the
  // return value is ignored.
  PumpUntil([] { return false; }, 400);  // the range preview draws 200 ms after the page shows
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // A positive height makes the DIB bottom-up, the row order a BMP file stores, so the pixel bytes
  // can be written unchanged. 24 bits per pixel with BI_RGB matches the header written to the
  // file.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  // Copies from the screen's DC rather than asking the window to paint itself, so the picture
  // shows exactly what is on screen at the window's rectangle, including anything lying over it.
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // Each row is padded to a multiple of four bytes. For example, w = 101 gives 303 bytes per row,
  // rounded up to 304, times h rows.
  const DWORD size = static_cast<DWORD>(((w * 3 + 3) & ~3) * h);
  // The total file size is both headers plus the pixel bytes. The last field is the offset where
  // the pixels begin, directly after the two headers.
  BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size),
                        0, 0, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER))};
  // If the file cannot be opened, no error is raised; the screenshot is simply skipped and the GDI
  // objects are still released below.
  if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".bmp").c_str(), "wb")) {
    std::fwrite(&file, sizeof file, 1, f);
    std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, f);
    std::fwrite(bits, 1, size, f);
    std::fclose(f);
  }
  // The original bitmap goes back into the memory DC before the DIB is deleted, so the DIB is no
  // longer selected anywhere when DeleteObject runs.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

std::string TextOf(HWND dialog, int id) { return win32text::Get(GetDlgItem(dialog, id)); }
// Sends to the child control, not to the dialog. Messages a page itself must see (WM_COMMAND,
// WM_HSCROLL) are sent to the page directly instead.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM w = 0, LPARAM l = 0) {
  return SendMessageW(GetDlgItem(dialog, id), message, w, l);
}
// A list's choice as the user makes it: the selection, then the notification.
void Choose(HWND page, int id, int item) {
  // CB_SETCURSEL does not raise CBN_SELCHANGE by itself, so the page's handler would never run.
  // The notification is therefore sent to the page by hand, after the selection, because the
  // handler reads the current selection.
  Send(page, id, CB_SETCURSEL, static_cast<WPARAM>(item));
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}
void Slide(HWND page, int id, int position) {
  // TRUE makes the trackbar redraw at the new position. The WM_HSCROLL that follows carries
  // TB_THUMBPOSITION and the trackbar's handle, which is how the page learns the control moved and
  // which slider it was.
  Send(page, id, TBM_SETPOS, TRUE, position);
  SendMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
               reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// The texts of every tool a tool tip window holds.
std::vector<std::string> TipTexts(HWND tips) {
  std::vector<std::string> texts;
  // TTM_ENUMTOOLSW copies each tool's text into the 256-character buffer given in lpszText. A tool
  // the control fails to enumerate is left out, so the result can hold fewer entries than the
  // count.
  const auto count = static_cast<int>(SendMessageW(tips, TTM_GETTOOLCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    info.lpszText = text;
    if (SendMessageW(tips, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&info)))
      texts.push_back(Narrow(text));
  }
  return texts;
}

// A left button release at the middle of a control, as the page receives it.
void ClickOn(HWND page, int id) {
  // Only the button release is sent, with no press before it. The point is converted from screen
  // to the page's client coordinates, as the message would carry it. Any timing between two clicks
  // comes from the test's fake clock, not from the message.
  RECT r;
  GetWindowRect(GetDlgItem(page, id), &r);
  POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ScreenToClient(page, &p);
  SendMessageW(page, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

class ScreensWin32Test : public ::testing::Test {
 protected:
  ScreensWin32Test() {
    // The trackbar, list view and tab control classes must be registered before any page that
    // contains them is created; otherwise creating the dialog fails.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    // The store reads and writes under the model subkey, which must be the same key kModelKey
    // names and the constructor creates below, so that Store and Stored see the values the pages
    // read and write.
    m_settings.SetModelSubkey("\\VT-R700A");
    m_registry.CreateKey(RegistryHive::CURRENT_USER, kModelKey);
  }
  ~ScreensWin32Test() override { m_registry.DeleteSandbox(); }
  void Store(const std::string& name, uint32_t value) {
    m_registry.SetDword(RegistryHive::CURRENT_USER, kModelKey, name, value);
  }
  uint32_t Stored(const std::string& name) {
    RegistryValue v;
    // 999 marks a value that is not there; it lies outside every value these tests store or
    // expect.
    return m_registry.QueryValue(RegistryHive::CURRENT_USER, kModelKey, name, &v) == 0 ? v.m_uDword : 999;
  }
  PenButtonPageContext Context() {
    return {m_settings, m_strings, m_boxes, "Corvane", m_host, m_pen, m_sender, 16, 0};
  }
  // Runs the sheet; `inside` drives it from its modal loop and must end it.
  bool RunSheet(CPropSetSheet& sheet, const std::function<void(HWND sheet)>& inside,
                uint32_t oemCodePage = 437) {
    // The sheet's logic is set up before the view exists, so the pages read the stored values
    // before their windows are made.
    sheet.Initialise();
    CWin32PropSetSheetView view(sheet, m_strings, oemCodePage);
    m_pView = &view;
    // The queued action refers to `view` and `inside` in this frame. It runs only during view.Run,
    // which blocks until the sheet ends; if `inside` never presses OK or Cancel, Run does not
    // return and the test hangs.
    WhileModal([&] { inside(view.Sheet()); });
    // m_pView is valid only while Run executes, so a test reads it from inside its callback and
    // nowhere else.
    const bool ok = view.Run(nullptr);
    m_pView = nullptr;
    return ok;
  }
  CWin32PropSetSheetView* m_pView = nullptr;  // while RunSheet runs

  CWin32Registry m_registry{"KvScreensTest" + std::to_string(GetCurrentProcessId())};
  test::CRecordingParameters m_parameters;
  SettingsStore m_settings{m_registry, m_parameters};
  CStringTable m_strings = CStringTable::BuiltIn("tabrix");
  test::CFakeMessageBoxes m_boxes;
  test::CFakeScreenHost m_host;
  CPenInputState m_pen;
  test::CFakeSender m_sender;
  test::CFakeClock m_clock;
};

// Cancel runs first, then OK, both from the same stored values. m_sender is shared across both
// runs, so the two expected sends at the end show that the cancelled run sent nothing.
TEST_F(ScreensWin32Test, ChangedPagesReachTheRegistryOnOkAndNothingOnCancel) {
  Store("DblClick", 20);
  Store("InputMode", 0);
  for (bool ok : {false, true}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    CPropSetSheet sheet(Context(), m_clock, 0);
    std::string edit;
    const bool accepted = RunSheet(sheet, [&](HWND window) {
      ASSERT_NE(window, nullptr);
      HWND range = PropSheet_GetCurrentPageHwnd(window);
      // The slider's move is mirrored into the edit box; reading the edit box next checks that it
      // followed.
      Slide(range, IDC_SLIDER, 40);
      edit = TextOf(range, IDC_RANGE_EDIT);
      Shoot(window, "range-page");
      // Sheet kind 0 has the range, speed and operation pages at indexes 0, 1 and 2.
      PropSheet_SetCurSel(window, nullptr, 1);
      Shoot(window, "speed-page");
      PropSheet_SetCurSel(window, nullptr, 2);
      HWND operation = PropSheet_GetCurrentPageHwnd(window);
      Choose(operation, IDC_OP_INPUT, 1);  // HandWrite
      Shoot(window, "operation-page");
      PropSheet_PressButton(window, ok ? PSBTN_OK : PSBTN_CANCEL);
    });
    EXPECT_EQ(edit, "40");
    EXPECT_EQ(accepted, ok);
    EXPECT_EQ(Stored("DblClick"), ok ? 40u : 20u);
    EXPECT_EQ(Stored("InputMode"), ok ? 1u : 0u);
  }
  EXPECT_EQ(m_sender.m_sent, (std::vector<std::string>{"buttons=257", "input=1"}));
}

TEST_F(ScreensWin32Test, OutOfRangeRegistryValuesShowClamped) {
  Store("DblClick", 200);
  Store("DblClickInterval", 5000);
  Store("PenButon", 0x0505);
  Store("SingleClickType", 1);
  Store("SingleClick", 99);
  Store("InputMode", 0x7F);
  // Every stored value lies outside the range its control accepts. Each control must show the
  // nearest allowed value, while the registry keeps what was stored, because the sheet is
  // cancelled.
  CPropSetSheet sheet(Context(), m_clock, 0);
  std::string edit;
  LRESULT range = 0, speed = 0, click = 0, button1 = -1, button2 = -1, input = -1, touch = -1;
  RunSheet(sheet, [&](HWND window) {
    HWND page = PropSheet_GetCurrentPageHwnd(window);
    edit = TextOf(page, IDC_RANGE_EDIT);
    range = Send(page, IDC_SLIDER, TBM_GETPOS);
    PropSheet_SetCurSel(window, nullptr, 1);
    speed = Send(PropSheet_GetCurrentPageHwnd(window), IDC_SLIDER, TBM_GETPOS);
    PropSheet_SetCurSel(window, nullptr, 2);
    page = PropSheet_GetCurrentPageHwnd(window);
    click = Send(page, IDC_OP_CLICK_SLIDER, TBM_GETPOS);
    button1 = Send(page, IDC_OP_BUTTON1, CB_GETCURSEL);
    button2 = Send(page, IDC_OP_BUTTON2, CB_GETCURSEL);
    input = Send(page, IDC_OP_INPUT, CB_GETCURSEL);
    touch = Send(page, IDC_OP_TOUCH, CB_GETCURSEL);
    PropSheet_PressButton(window, PSBTN_CANCEL);
  });
  // A stored range of 200 is shown as 64, the upper end both the edit box and the slider accept.
  EXPECT_EQ(edit, "64");
  EXPECT_EQ(range, 64);
  EXPECT_EQ(speed, CDblClickIntervalSetPage::SLIDER_MIN);  // 1000 ms and more: the slow end
  EXPECT_EQ(click, CPenButtonSetPage::CLICK_MAX);
  EXPECT_EQ(button1, 0);
  EXPECT_EQ(button2, 0);
  EXPECT_EQ(input, 0);
  EXPECT_EQ(touch, 1);  // touch mode 7 is not single: the dual item
  EXPECT_EQ(Stored("DblClick"), 200u) << "showing a value must not rewrite it";
  EXPECT_TRUE(m_sender.m_sent.empty());
}

// SetWindowTextA on an edit control makes it notify the page with EN_CHANGE, as typing does. A
// value over the top, "70", is rewritten to 64 at once. "5" stays as typed while the slider stops
// at its lowest position, 8. Only losing focus rewrites the text to 8, and OK stores that value.
TEST_F(ScreensWin32Test, TypedRangeIsCorrectedAsTheUserTypes) {
  Store("DblClick", 20);
  CPropSetSheet sheet(Context(), m_clock, 0);
  std::vector<std::string> shown;
  std::vector<LRESULT> slider;
  RunSheet(sheet, [&](HWND window) {
    HWND page = PropSheet_GetCurrentPageHwnd(window);
    for (const char* typed : {"70", "5"}) {
      SetWindowTextA(GetDlgItem(page, IDC_RANGE_EDIT), typed);
      shown.push_back(TextOf(page, IDC_RANGE_EDIT));
      slider.push_back(Send(page, IDC_SLIDER, TBM_GETPOS));
    }
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(IDC_RANGE_EDIT, EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, IDC_RANGE_EDIT)));
    shown.push_back(TextOf(page, IDC_RANGE_EDIT));
    PropSheet_PressButton(window, PSBTN_OK);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"64", "5", "8"}));
  EXPECT_EQ(slider, (std::vector<LRESULT>{64, 8}));
  EXPECT_EQ(Stored("DblClick"), 8u);
}

TEST_F(ScreensWin32Test, PolicyLockedListsAreGreyedAndOthersFree) {
  // The machine policy key under the local-machine hive, with InputMode set in it. The results
  // show that this one value greys both the input list and the touch list, while the button list
  // stays free.
  m_registry.CreateKey(RegistryHive::LOCAL_MACHINE, CMachinePolicy::POLICY_KEY);
  m_registry.SetDword(RegistryHive::LOCAL_MACHINE, CMachinePolicy::POLICY_KEY, "InputMode", 0);
  // With sheet kind 2 only the operation page is built; the size check guards the page index the
  // callback relies on.
  CPropSetSheet sheet(Context(), m_clock, 2);  // dual touch: the operation page alone
  ASSERT_EQ(sheet.Pages().size(), 1u);
  bool input = true, touch = true, button = false;
  std::vector<std::string> tips;
  RunSheet(sheet, [&](HWND window) {
    HWND page = PropSheet_GetCurrentPageHwnd(window);
    // The tool tips are read through the view's operation page, which is reachable only while the
    // sheet runs.
    tips = TipTexts(m_pView->OperationView()->ToolTips());
    input = IsWindowEnabled(GetDlgItem(page, IDC_OP_INPUT)) != FALSE;
    touch = IsWindowEnabled(GetDlgItem(page, IDC_OP_TOUCH)) != FALSE;
    button = IsWindowEnabled(GetDlgItem(page, IDC_OP_BUTTON1)) != FALSE;
    Shoot(window, "operation-page-locked");
    PropSheet_PressButton(window, PSBTN_CANCEL);
  });
  EXPECT_FALSE(input);
  EXPECT_FALSE(touch);
  EXPECT_TRUE(button);
  // Both greyed lists tell who fixed them; the free ones keep their own tips.
  EXPECT_EQ(std::count(tips.begin(), tips.end(), "Set by your administrator"), 2);
  EXPECT_EQ(std::count(tips.begin(), tips.end(), m_strings.Get(57693)), 1);
}

TEST_F(ScreensWin32Test, DoubleClickTestAreaFlipsOnlyForClicksWithinTheChosenTime) {
  // The chosen double-click time is 500 ms. Clicks 600 ms apart exceed it and must leave the
  // picture closed; clicks 300 ms apart fall within it and must flip it open.
  Store("DblClickInterval", 500);
  const struct {
    uint32_t m_uApartMs;
    bool m_bFlips;
  } cases[] = {{600, false}, {300, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_uApartMs);
    CPropSetSheet sheet(Context(), m_clock, 0);
    RunSheet(sheet, [&](HWND window) {
      PropSheet_SetCurSel(window, nullptr, 1);
      HWND page = PropSheet_GetCurrentPageHwnd(window);
      ClickOn(page, IDC_SPEED_TEST);
      // Only the fake clock moves between the two releases, so the page must time clicks by that
      // clock for the 600 ms case to count as too slow.
      m_clock.Advance(c.m_uApartMs);
      ClickOn(page, IDC_SPEED_TEST);
      // Two clicks 450 ms apart in the auto area set the speed from them.
      ClickOn(page, IDC_SPEED_AUTO);
      m_clock.Advance(450);
      ClickOn(page, IDC_SPEED_AUTO);
      PropSheet_PressButton(window, PSBTN_CANCEL);
    });
    // Both cases click the auto area with the same 450 ms gap, so the slider must reach 850 in
    // both, whatever the test area did.
    EXPECT_EQ(sheet.SpeedPage()->TestPicture(), c.m_bFlips ? CDblClickIntervalSetPage::BITMAP_TEST_OPEN
                                                           : CDblClickIntervalSetPage::BITMAP_TEST_CLOSED);
    EXPECT_EQ(sheet.SpeedPage()->SliderPosition(), 850);
  }
}

TEST_F(ScreensWin32Test, ListsShowWhatTheQuestionsDecided) {
  // Each case: stored InputMode, the list chosen, its item, the answer given; then what
  // the input and touch lists and the click-range slider show.
  const struct {
    const char* m_pszCase;
    uint32_t m_uInputMode;
    int m_iList, m_iItem, m_iAnswer;
    LRESULT m_iInput, m_iTouch, m_iHtml;
    bool m_bSliderOn;
  } cases[] = {
      {"Pen with Dual, Yes: single touch", 0x20, IDC_OP_INPUT, 2, MBR_YES, 2, 0, 0, false},
      {"Pen with Dual, No: input back", 0x20, IDC_OP_INPUT, 2, MBR_NO, 0, 1, 0, false},
      {"Dual with Pen: refused", 0x02, IDC_OP_TOUCH, 1, MBR_OK, 2, 0, 0, false},
      {"click range, Yes", 0x00, IDC_OP_HTML, 1, MBR_YES, 0, 0, 1, true},
      {"click range, No", 0x00, IDC_OP_HTML, 1, MBR_NO, 0, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m_pszCase);
    // InputMode and SingleClickType are written again for each case, and one answer is queued for
    // the box, so each case starts from its own values and not from what the case before left
    // behind.
    Store("InputMode", c.m_uInputMode);
    Store("SingleClickType", 0);
    m_boxes.m_answers = {c.m_iAnswer};
    CPropSetSheet sheet(Context(), m_clock, 2);
    LRESULT input = -1, touch = -1, html = -1;
    bool sliderOn = true;
    RunSheet(sheet, [&](HWND window) {
      HWND page = PropSheet_GetCurrentPageHwnd(window);
      // A single choice, sent with its notification, may trigger a question; the fake box returns
      // the queued answer, and all three lists and the slider are read after the page has acted on
      // it.
      Choose(page, c.m_iList, c.m_iItem);
      input = Send(page, IDC_OP_INPUT, CB_GETCURSEL);
      touch = Send(page, IDC_OP_TOUCH, CB_GETCURSEL);
      html = Send(page, IDC_OP_HTML, CB_GETCURSEL);
      sliderOn = IsWindowEnabled(GetDlgItem(page, IDC_OP_CLICK_SLIDER)) != FALSE;
      PropSheet_PressButton(window, PSBTN_CANCEL);
    });
    EXPECT_EQ(input, c.m_iInput);
    EXPECT_EQ(touch, c.m_iTouch);
    EXPECT_EQ(html, c.m_iHtml);
    EXPECT_EQ(sliderOn, c.m_bSliderOn);
  }
}

std::string FontFace(HWND control) {
  LOGFONTW font{};
  // WM_GETFONT gives the control's font handle. With no font set it returns null, GetObjectW fails
  // and the face name stays empty, which compares unequal to every expected name.
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return Narrow(font.lfFaceName);
}

TEST_F(ScreensWin32Test, ChineseCodePagesGiveSheetAndPagesTheirFont) {
  // 437 is the control case, expected without Tahoma; 936 and 950 are the Chinese code pages and
  // must give Tahoma everywhere.
  for (uint32_t codePage : {437u, 936u, 950u}) {
    SCOPED_TRACE(codePage);
    CPropSetSheet sheet(Context(), m_clock, 0);
    std::string first, later, ok;
    RunSheet(
        sheet,
        [&](HWND window) {
          first = FontFace(GetDlgItem(PropSheet_GetCurrentPageHwnd(window), IDC_RANGE_EDIT));
          PropSheet_SetCurSel(window, nullptr, 2);  // a page made only now
          later = FontFace(GetDlgItem(PropSheet_GetCurrentPageHwnd(window), IDC_OP_INPUT));
          // The OK button belongs to the sheet itself, not to a page, so this checks that the
          // sheet frame gets the font as well.
          ok = FontFace(GetDlgItem(window, IDOK));
          PropSheet_PressButton(window, PSBTN_CANCEL);
        },
        codePage);
    const bool chinese = codePage != 437;
    EXPECT_EQ(first == "Tahoma", chinese) << first;
    EXPECT_EQ(later == "Tahoma", chinese) << later;
    EXPECT_EQ(ok == "Tahoma", chinese) << ok;
  }
}

TEST_F(ScreensWin32Test, BannerEndsByItsOwnTime) {
  BannerLook look;
  look.m_sText = "Configuring settings. Do not touch the screen.";
  // The banner is set to last 200 ms. The check below allows 150 ms, leaving room for the coarse
  // resolution of GetTickCount.
  look.m_uDurationMs = 200;
  CWin32BannerDialog banner(look);
  const DWORD start = GetTickCount();
  // RunModal returns only once the banner has closed on its own; nothing in the test ends it.
  banner.RunModal();
  EXPECT_GE(GetTickCount() - start, 150u);
  // After it closes, the banner no longer holds a window handle.
  EXPECT_EQ(banner.Window(), nullptr);
}

class StatusDisplayWin32Test : public ScreensWin32Test {
 protected:
  StatusDisplayWin32Test() {
    // The fake resolver gives "host" two addresses, which the address list must show as two
    // entries.
    m_names->m_table["host"] = {{10, 0, 0, 5}, {192, 168, 1, 2}};
    // The first pointer sample is x = 10, y = 20; changing it later checks that the refresh picks
    // up new values.
    m_pointer.m_sample = {10, 20, false, false, false};
  }
  StatusDispContext StatusContext() {
    return {m_settings, m_parameters, m_pen,     m_clock,   m_pointer, m_addresses,
            m_strings,  m_boxes,      "Corvane", m_host,    m_actions, 0};
  }
  std::shared_ptr<test::CFakeHostNames> m_names = std::make_shared<test::CFakeHostNames>();
  test::CFakePointer m_pointer;
  // The address cache shares the fake name table and the fake clock with the test.
  CHostAddressCache m_addresses{m_names, m_clock};
  test::CFakeStatusActions m_actions;
};

TEST_F(StatusDisplayWin32Test, RefreshShowsThePointerModesAndAddresses) {
  using W = CWin32StatusDispWindow;
  Store("InputMode", 1);
  CWin32StatusDispWindow window(StatusContext(), nullptr);
  HWND dialog = window.Create(nullptr);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  EXPECT_TRUE(window.RefreshRunning());
  // The fields are filled by the window's refresh timer, so the test pumps messages until the text
  // appears rather than reading it at once.
  EXPECT_TRUE(PumpUntil([&] { return window.FieldText(W::MOUSE) == "x=10, y=20"; }));
  m_pointer.m_sample = {30, 40, true, false, false};
  EXPECT_TRUE(PumpUntil([&] { return window.FieldText(W::MOUSE) == "x=30, y=40"; }));
  EXPECT_EQ(window.FieldText(W::IND_L), m_strings.Get(57687));
  EXPECT_EQ(window.FieldText(W::INPUT_MODE), "HandWrite");
  EXPECT_EQ(window.FieldText(W::MODEL), "VT-R700A");
  EXPECT_EQ(window.FieldText(W::BUTTON1), "RightClick");
  HWND addresses = GetDlgItem(dialog, IDC_STATUS_ADDRESSES);
  EXPECT_TRUE(PumpUntil([&] { return SendMessageW(addresses, CB_GETCOUNT, 0, 0) == 2; }));
  EXPECT_EQ(TextOf(dialog, IDC_STATUS_ADDRESSES), " 10.0.0.5");
  // The manual area lies below the window's bottom edge.
  RECT client, debug;
  GetClientRect(dialog, &client);
  GetWindowRect(GetDlgItem(dialog, IDC_STATUS_DEBUG), &debug);
  // Passing the RECT as two POINTs converts both corners from screen coordinates to the dialog's
  // client coordinates.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&debug), 2);
  EXPECT_GE(debug.top, client.bottom);
  Shoot(dialog, "test-display");
}

TEST_F(StatusDisplayWin32Test, ServiceModeButtonIsGreyedWhileTheMainWindowIsBusy) {
  CWin32StatusDispWindow window(StatusContext(), nullptr);
  HWND dialog = window.Create(nullptr);
  HWND button = GetDlgItem(dialog, IDC_STATUS_SERVICE);
  EXPECT_TRUE(IsWindowEnabled(button));
  // The logic's flag reaches the button only through Mirror, which copies it onto the control.
  window.Logic().EnableServiceMode(false);
  window.Mirror();
  EXPECT_FALSE(IsWindowEnabled(button));
  window.Logic().EnableServiceMode(true);
  m_host.m_bBusy = true;
  // A refresh tick is sent directly instead of waiting for the timer; the tick rereads the host's
  // busy state and greys or frees the button accordingly.
  SendMessageW(dialog, WM_TIMER, CStatusDispDlg::REFRESH_TIMER_ID, 0);
  EXPECT_FALSE(IsWindowEnabled(button)) << "a busy main window keeps it grey";
  m_host.m_bBusy = false;
  SendMessageW(dialog, WM_TIMER, CStatusDispDlg::REFRESH_TIMER_ID, 0);
  EXPECT_TRUE(IsWindowEnabled(button));
}

TEST_F(StatusDisplayWin32Test, ManualAreaSetsRatiosAndOffsetsFromTheirOwnFields) {
  CWin32StatusDispWindow window(StatusContext(), nullptr);
  HWND dialog = window.Create(nullptr);
  // X-Pos, X-Start, Y-Pos, Y-Start: the ratios and the offsets of each axis.
  const char* typed[] = {"1.5", "-12", "0.75", "8"};
  // The four manual edit boxes have consecutive IDs, in the order X ratio, X offset, Y ratio, Y
  // offset.
  for (int i = 0; i < 4; ++i) SetWindowTextA(GetDlgItem(dialog, IDC_STATUS_MANUAL_EDIT + i), typed[i]);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATUS_SET, BN_CLICKED), 0);
  // Text that is not a number in one field must stop the second Set: nothing more is applied, and
  // the failure box is shown instead.
  SetWindowTextA(GetDlgItem(dialog, IDC_STATUS_MANUAL_EDIT + 3), "eight");
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATUS_SET, BN_CLICKED), 0);
  ASSERT_EQ(m_actions.m_applied.size(), 1u);
  const CalibrationValues& v = m_actions.m_applied[0];
  EXPECT_EQ(v.m_dRatioX, 1.5);
  EXPECT_EQ(v.m_dOffsetX, -12.0);
  EXPECT_EQ(v.m_dRatioY, 0.75);
  EXPECT_EQ(v.m_dOffsetY, 8.0);
  ASSERT_EQ(m_boxes.m_shown.size(), 2u);
  EXPECT_EQ(m_boxes.m_shown[0].m_sText, "Setting OK!");
  EXPECT_EQ(m_boxes.m_shown[1].m_sText, "Setting NG!");
}

TEST_F(StatusDisplayWin32Test, EnterAndEscKeepItAndCloseOnlyHides) {
  CWin32StatusDispWindow window(StatusContext(), nullptr);
  HWND dialog = window.Create(nullptr);
  ShowWindow(dialog, SW_SHOW);
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    MSG msg{dialog, WM_KEYDOWN, key, 0, 0, {}};
    // IsDialogMessageW would turn Enter and Esc into the dialog's default and cancel commands; the
    // window must still be visible after both keys.
    IsDialogMessageW(dialog, &msg);
    EXPECT_TRUE(IsWindowVisible(dialog)) << key;
  }
  SendMessageW(dialog, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(dialog));
  EXPECT_FALSE(m_host.m_bRequested);
  // Closing only hides the window: the handle stays valid for the next opening, and the host is
  // not asked for anything.
  EXPECT_TRUE(IsWindow(dialog)) << "the window stays for the next opening";
}

TEST_F(StatusDisplayWin32Test, ServiceModeBracketsTheDialogAndRestartsTheRefresh) {
  ModelEntry model;
  model.m_uModelType = MODEL_TYPE_DRIVER;
  m_actions.m_pModel = &model;
  bool runningMeanwhile = true;
  CWin32StatusDispWindow* self = nullptr;
  // The callback reads the refresh state through `self`, which is set just after construction. The
  // callback runs only on the service-mode click, after `self` is assigned.
  CWin32StatusDispWindow window(StatusContext(), [&](bool firmware) {
    EXPECT_FALSE(firmware);
    runningMeanwhile = self->RefreshRunning();
  });
  self = &window;
  HWND dialog = window.Create(nullptr);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_STATUS_SERVICE, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_STATUS_SERVICE)));
  EXPECT_FALSE(runningMeanwhile);
  EXPECT_TRUE(window.RefreshRunning());
  // The expected log shows the panel information read first, then input switched off and back on
  // around the service-mode callback.
  EXPECT_EQ(m_actions.m_log, (std::vector<std::string>{"info", "enable=0", "enable=1"}));
}

// The model has two vertical boards and one horizontal board, three in all, with 4, 3 and 2
// sensors. The six board names are separated by '|'; the rows expected below pair the first three
// names with the last three.
ModelEntry ThreeBoards() {
  ModelEntry m;
  m.m_sVerticalPcb = 2;
  m.m_sHorizontalPcb = 1;
  m.m_aSensors[0] = 4;
  m.m_aSensors[1] = 3;
  m.m_aSensors[2] = 2;
  SetFixedText(m.m_szPcbList, "A|B|C|D|E|F");
  m.m_uModelType = MODEL_TYPE_DRIVER;
  return m;
}

CheckRecord Record(uint8_t board, uint8_t sensor, uint8_t bits) {
  // Only the board number, sensor number and result bits are set; every other field of the record
  // is zero.
  return {0, 0, board, sensor, 0, 0, bits, 0, 0, 0};
}

TEST_F(ScreensWin32Test, SelfTestFillsBothListsFromThePanel) {
  const ModelEntry model = ThreeBoards();
  test::CFakeServicePort port;
  // Board 1: every sensor failed both ways; board 2: one LED failure; board 3: sent nothing.
  for (uint8_t s = 1; s <= 4; ++s) port.m_records.push_back(Record(1, s, 0x11));
  port.m_records.push_back(Record(2, 1, 0x00));
  port.m_records.push_back(Record(2, 2, 0x10));
  CServiceModeDlg logic({port, m_strings, m_boxes, "Corvane", &model});
  logic.OnInitDialog();
  CWin32ServiceModeView view(logic, port, m_strings,
                             CStartGuideDlg::LookOf(m_strings, CStartGuideDlg::MODE_TESTING));
  HWND dialog = view.Create(nullptr);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  using Rows = std::vector<std::vector<std::string>>;
  // Before any self test, each list holds one placeholder row.
  EXPECT_EQ(view.Rows(IDC_SM_BOARDS), (Rows{{"Not run yet", "", "", ""}}));
  EXPECT_EQ(TextOf(dialog, IDC_SM_VERSION), " 1.02A");
  EXPECT_EQ(TextOf(dialog, IDC_SM_VERDICT), "OK");
  EXPECT_EQ(TextOf(dialog, IDC_SM_CHECKSUM), "1a2b");
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SM_SELF_TEST, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SM_SELF_TEST)));
  EXPECT_EQ(view.Rows(IDC_SM_BOARDS), (Rows{{"A", "ALL", "D", "ALL"},
                                            {"B", "Check", "E", "OK"},
                                            {"C", "", "F", ""}}));
  EXPECT_EQ(view.Rows(IDC_SM_POINTS), (Rows{{"A", "ALL", "E01", "D", "ALL", "E01"},
                                            {"B", "02", "E01", "E", "02", "OK"}}));
  EXPECT_TRUE(IsWindowEnabled(dialog));
  Shoot(dialog, "service-mode");
}

// The banner of the given thread: tests running side by side each have their own.
bool BannerShown(DWORD thread) {
  bool found = false;
  EnumThreadWindows(
      thread,
      [](HWND window, LPARAM found) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 31);
        if (std::wstring(name) == L"KvBanner" && IsWindowVisible(window)) *reinterpret_cast<bool*>(found) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Answers the self test from the worker thread only once the dialog's own thread has shown
// that it keeps handling messages meanwhile.
class CWatchingPort final : public ServiceModePort {
 public:
  bool GetCheckSum(uint32_t*, uint32_t*, uint32_t*) override { return false; }
  // This runs on the self test's worker thread. It records whether the banner is up and the dialog
  // disabled at that moment, then checks that the dialog's thread still handles messages.
  bool GetCheckData(std::vector<CheckRecord>* records, size_t* unread) override {
    m_bBannerUp = BannerShown(GetWindowThreadProcessId(m_hDialog, nullptr));
    m_bDialogDisabled = !IsWindowEnabled(m_hDialog);
    // A message sent from here is handled only while the dialog's thread pumps.
    m_bPumped = SendMessageTimeoutW(m_hDialog, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr) != 0;
    *records = {Record(1, 1, 0x01)};
    *unread = 0;
    return true;
  }
  HWND m_hDialog = nullptr;
  bool m_bBannerUp = false, m_bDialogDisabled = false, m_bPumped = false;
};

TEST_F(ScreensWin32Test, SelfTestAsksThePanelBehindTheBannerWithoutFreezingTheScreen) {
  const ModelEntry model = ThreeBoards();
  CWatchingPort port;
  CServiceModeDlg logic({port, m_strings, m_boxes, "Corvane", &model});
  CWin32ServiceModeView view(logic, port, m_strings,
                             CStartGuideDlg::LookOf(m_strings, CStartGuideDlg::MODE_TESTING));
  port.m_hDialog = view.Create(nullptr);
  // SendMessageW returns only after the click handler is done. The checks below show the handler
  // waited for the worker's answer while still handling messages, and took the banner down before
  // returning.
  SendMessageW(port.m_hDialog, WM_COMMAND, MAKEWPARAM(IDC_SM_SELF_TEST, BN_CLICKED), 0);
  EXPECT_TRUE(port.m_bBannerUp);
  EXPECT_TRUE(port.m_bDialogDisabled);
  EXPECT_TRUE(port.m_bPumped);
  EXPECT_FALSE(BannerShown(GetCurrentThreadId())) << "the banner goes with the answer";
  EXPECT_TRUE(IsWindowEnabled(port.m_hDialog));
  EXPECT_EQ(view.Rows(IDC_SM_BOARDS)[0][3], "Check");
}

TEST_F(ScreensWin32Test, SelfTestWithoutAnswerSaysSoAndLeavesTheListsUnrun) {
  const ModelEntry model = ThreeBoards();
  test::CFakeServicePort port;
  // With both the check data and the checksum failing, the panel gives no answer: one failure box
  // is shown, and the lists and the version keep their initial state.
  port.m_bDataOk = false;
  port.m_bSumOk = false;
  CServiceModeDlg logic({port, m_strings, m_boxes, "Corvane", &model});
  logic.OnInitDialog();
  CWin32ServiceModeView view(logic, port, m_strings, BannerLook{});
  HWND dialog = view.Create(nullptr);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_SM_SELF_TEST, BN_CLICKED), 0);
  ASSERT_EQ(m_boxes.m_shown.size(), 1u);
  EXPECT_EQ(m_boxes.m_shown[0].m_sText, "Unable to obtain failure data.");
  EXPECT_EQ(view.Rows(IDC_SM_POINTS), (std::vector<std::vector<std::string>>{{"Not run yet", "", "", "", "", ""}}));
  EXPECT_EQ(TextOf(dialog, IDC_SM_VERSION), "");
}

TEST_F(ScreensWin32Test, FirmwareServiceModeShowsItsPartPerModelType) {
  const struct {
    uint32_t m_uType;
    const char *m_pszUsb, *m_pszVerdict;
  } cases[] = {{MODEL_TYPE_FIRMWARE_3, "Touch panel", "---"}, {MODEL_TYPE_FIRMWARE_4, "Button", "OK"}};
  test::CFakeServicePort port;
  for (const auto& c : cases) {
    // A new dialog and view for each model type, on the same fake port, so only the type decides
    // which part and verdict are shown.
    CServiceMode2Dlg logic(port, m_strings, c.m_uType);
    logic.OnInitDialog();
    CWin32ServiceMode2View view(logic, m_strings);
    HWND dialog = view.Create(nullptr);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog, IDC_SM2_USB), c.m_pszUsb);
    EXPECT_EQ(TextOf(dialog, IDC_SM2_VERSION), " 1.02A");
    EXPECT_EQ(TextOf(dialog, IDC_SM2_VERDICT), c.m_pszVerdict);
    ShowWindow(dialog, SW_SHOW);
    Shoot(dialog, c.m_uType == MODEL_TYPE_FIRMWARE_3 ? "service-mode2-type3" : "service-mode2-type4");
  }
}

TEST_F(ScreensWin32Test, ScreenSaverQuestionTakesTheCheckBoxWithTheAnswer) {
  for (bool yes : {true, false}) {
    CAskReleasePasswordDlg logic(m_strings, "Corvane");
    CWin32AskReleasePasswordView view(logic);
    HWND dialog = view.Create(nullptr);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    if (yes) Shoot(dialog, "ask-release-password");
    // The check box is clicked only in the Yes case, so DontShowAgain must be true only then,
    // proving the box is read together with the button that ended the question.
    if (yes) SendMessageW(GetDlgItem(dialog, IDC_ASK_CHECK), BM_CLICK, 0, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(yes ? IDYES : IDNO, BN_CLICKED), 0);
    EXPECT_EQ(logic.Result(), yes ? MBR_YES : MBR_NO);
    EXPECT_EQ(logic.DontShowAgain(), yes);
  }
}

TEST_F(ScreensWin32Test, LongerTextsOfALanguageModuleAreNotCutOff) {
  // The string table holds only these two texts, with a short first line and a long check box
  // text, so only the check box has to grow to fit.
  CStringTable longer({{CAskReleasePasswordDlg::FIRST_LINE_ID, "Short."},
                       {CAskReleasePasswordDlg::CHECK_BOX_ID,
                        "Do not show this question again when the program starts, on this computer, "
                        "for this user, whatever the screen saver is set to."}});
  CAskReleasePasswordDlg logic(longer, "Corvane");
  CWin32AskReleasePasswordView view(logic);
  HWND dialog = view.Create(nullptr);
  ASSERT_NE(dialog, nullptr);
  ShowWindow(dialog, SW_SHOW);
  RECT client;
  GetClientRect(dialog, &client);
  HWND check = GetDlgItem(dialog, IDC_ASK_CHECK);
  RECT r;
  GetWindowRect(check, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  // The check box must be at least as wide as its text needs, and still lie inside the dialog's
  // client area.
  EXPECT_GE(r.right - r.left, CWin32TextFit::NeededWidth(check));
  EXPECT_LE(r.right, client.right);
  Shoot(dialog, "ask-release-password-long");
}

}  // namespace
}  // namespace kv
