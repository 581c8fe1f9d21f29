// The calibration area's Win32 dialogs on the Wine display: each opened as the program
// opens it, driven from inside its modal loop with the messages a click or a key sends,
// and checked for what reached the logic and what the controls show.
// windows.h first: its A/W macros must rename the platform interfaces and the fakes alike.
#include "tests/tabrix/win32/CalibrationViewRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Win32MessageBoxes.h"
#include "tabrix/app/HotKeyDispatcher.h"
#include "tabrix/calibration/CalibSelHotkeySetDlg.h"
#include "tabrix/calibration/CalibSelectDlg.h"
#include "tabrix/calibration/ChangeDisplayDlg.h"
#include "tabrix/calibration/PreviousCalibrations.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32CalibAutoSetView.h"
#include "tabrix/calibration/win32/Win32CalibSelHotkeySetView.h"
#include "tabrix/calibration/win32/Win32CalibSelectView.h"
#include "tabrix/calibration/win32/Win32PreviousCalibrationsView.h"

namespace kv {
namespace {

std::string TextOf(HWND dialog, int control) {
  char text[512] = {};
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

bool Enabled(HWND dialog, int control) { return IsWindowEnabled(GetDlgItem(dialog, control)) != FALSE; }
// The control's own flag: a modal dialog shows itself only once its queue is empty.
bool Visible(HWND dialog, int control) {
  return (GetWindowLongA(GetDlgItem(dialog, control), GWL_STYLE) & WS_VISIBLE) != 0;
}
void Click(HWND dialog, int control) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(control, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, control)));
}

class CalibrationDialogsTest : public ::testing::Test, public test::CCalibrationViewRig {
 protected:
  // Opens the selection; `inside` runs in its modal loop and must end it.
  INT_PTR RunSelection(const std::function<void(HWND)>& inside, std::vector<int>* hotKeys = nullptr,
                       bool withPrevious = false, SelectionResult* result = nullptr) {
    CCalibSelectDlg logic(*m_shell);
    auto openHotKey = [hotKeys](int key, HWND) {
      if (hotKeys) hotKeys->push_back(key);
      return true;
    };
    std::function<void(HWND)> previous;
    if (withPrevious) previous = [this](HWND) { ++m_iPreviousOpened; };
    CWin32CalibSelectView view(logic, m_shell->Strings(), openHotKey, previous);
    view.OnOpened([&inside](HWND dialog) {
      HoldForLook();
      inside(dialog);
    });
    const INT_PTR ended = view.Run(nullptr);
    if (result) *result = view.Result();
    return ended;
  }
  int m_iPreviousOpened = 0;
  int m_iKept = 0;
};

TEST_F(CalibrationDialogsTest, SelectionWithoutPresetsOpensOnAdvancedAndOkReturnsIt) {
  std::string resolution, selectKey, easyKey;
  bool simpleEnabled = true, advancedChecked = false, applyEnabled = true, secondOption = true;
  SelectionResult result;
  const INT_PTR ended = RunSelection([&](HWND d) {
    resolution = TextOf(d, IDC_RESOLUTION);
    selectKey = TextOf(d, IDC_SELECT_KEY);
    easyKey = TextOf(d, IDC_EASY_KEY);
    simpleEnabled = Enabled(d, IDC_KIND_SIMPLE);
    advancedChecked = IsDlgButtonChecked(d, IDC_KIND_ADVANCED) == BST_CHECKED;
    applyEnabled = Enabled(d, IDC_APPLY);
    secondOption = Visible(d, IDC_OPTION_2);
    Click(d, IDOK);
  }, nullptr, false, &result);
  EXPECT_EQ(ended, IDOK);
  EXPECT_EQ(result.m_iKind, SelectionResult::KIND_ADVANCED);
  EXPECT_EQ(resolution, std::to_string(m_display.m_uWidth) + "X" + std::to_string(m_display.m_uHeight));
  EXPECT_EQ(selectKey, "CTRL + SHIFT + D");
  EXPECT_EQ(easyKey, "CTRL + SHIFT + S");
  EXPECT_FALSE(simpleEnabled);
  EXPECT_TRUE(advancedChecked);
  EXPECT_FALSE(applyEnabled);
  EXPECT_FALSE(secondOption) << "a pen model has one option";
}

TEST_F(CalibrationDialogsTest, SelectionButtonsReachTheirHandlers) {
  struct Case {
    int m_iControl;
    INT_PTR m_iEnded;
    std::vector<int> m_hotKeys;
    int m_iPrevious;
  };
  const Case cases[] = {
      {IDC_SELECT_KEY, IDCANCEL, {0}, 0},
      {IDC_EASY_KEY, IDCANCEL, {1}, 0},
      {IDC_PREVIOUS, IDCANCEL, {}, 1},
      {IDCANCEL, IDCANCEL, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_iControl);
    m_iPreviousOpened = 0;
    std::vector<int> hotKeys;
    bool previousShown = false;
    const INT_PTR ended = RunSelection([&](HWND d) {
      previousShown = Visible(d, IDC_PREVIOUS);
      Click(d, c.m_iControl);
      if (c.m_iControl != IDCANCEL) Click(d, IDCANCEL);
    }, &hotKeys, true);
    EXPECT_EQ(ended, c.m_iEnded);
    EXPECT_EQ(hotKeys, c.m_hotKeys);
    EXPECT_EQ(m_iPreviousOpened, c.m_iPrevious);
    EXPECT_TRUE(previousShown);
  }
  // Without a handler for it there is no button for the kept calibrations.
  bool shown = true;
  RunSelection([&](HWND d) {
    shown = Visible(d, IDC_PREVIOUS);
    Click(d, IDCANCEL);
  });
  EXPECT_FALSE(shown);
}

TEST_F(CalibrationDialogsTest, HotKeyListOffersTheFreeKeysAndOkTakesTheChosenOne) {
  m_hotKeys.m_taken['A'] = true;
  CCalibSelHotkeySetDlg logic(*m_shell, m_window->Keys(), CHotKeyDispatcher::ID_SELECTION);
  CWin32CalibSelHotkeySetView view(logic, m_shell->Strings());
  std::vector<std::string> offered;
  std::string selected;
  size_t boxesAfterNone = 99;
  uint32_t keyAfterNone = 0;
  view.OnOpened([&](HWND d) {
    HoldForLook();
    HWND list = GetDlgItem(d, IDC_KEY_LIST);
    const auto count = SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[8] = {};
      SendMessageA(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      offered.push_back(text);
    }
    selected = TextOf(d, IDC_KEY_LIST);
    // Nothing chosen: OK leaves the dialog open.
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    Click(d, IDOK);
    boxesAfterNone = m_boxes.m_shown.size();
    keyAfterNone = m_hotKeys.m_registered[CHotKeyDispatcher::ID_SELECTION];
    SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("K"));
    Click(d, IDOK);
  });
  EXPECT_EQ(view.Run(nullptr), IDOK);
  ASSERT_EQ(offered.size(), 35u);
  EXPECT_EQ(offered.front(), "B") << "A is held by another program";
  EXPECT_EQ(offered.back(), "0");
  EXPECT_EQ(selected, "D");
  EXPECT_EQ(boxesAfterNone, 0u);
  EXPECT_EQ(keyAfterNone, static_cast<uint32_t>('D')) << "nothing chosen, nothing changed";
  ASSERT_FALSE(m_boxes.m_shown.empty());
  EXPECT_NE(m_boxes.m_shown.back().m_sText.find("CTRL + SHIFT + K"), std::string::npos);
  EXPECT_EQ(m_hotKeys.m_registered[CHotKeyDispatcher::ID_SELECTION], static_cast<uint32_t>('K'));
}

TEST_F(CalibrationDialogsTest, NoKeptCalibrationsSaySoAndRestoreStaysGrey) {
  CPreviousCalibrations logic(*m_shell, m_window->Surface().KeepOrRevert());
  CWin32PreviousCalibrationsView view(logic, m_shell->Strings(), "Cancel");
  bool listShown = true, emptyShown = false, restoreEnabled = true;
  std::string empty, title;
  view.OnOpened([&](HWND d) {
    HoldForLook();
    listShown = Visible(d, IDC_PREVIOUS_LIST);
    emptyShown = Visible(d, IDC_PREVIOUS_EMPTY);
    restoreEnabled = Enabled(d, IDC_RESTORE);
    empty = TextOf(d, IDC_PREVIOUS_EMPTY);
    char caption[256] = {};
    GetWindowTextA(d, caption, sizeof caption);
    title = caption;
    Click(d, IDC_RESTORE);  // greyed: a click that still arrives restores nothing
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(view.Run(nullptr), IDCANCEL);
  EXPECT_FALSE(listShown);
  EXPECT_TRUE(emptyShown);
  EXPECT_FALSE(restoreEnabled);
  EXPECT_EQ(empty, m_shell->Text(CPreviousCalibrations::EMPTY_ID));
  EXPECT_EQ(title, m_shell->Text(CPreviousCalibrations::TITLE_ID));
  EXPECT_EQ(Sent(COMMAND_SET_CALIBRATION), 0u);
}

TEST_F(CalibrationDialogsTest, AutoSetLabelShowsThePresetCentredTranslucentAndEndsByItself) {
  CWin32CalibAutoSetView view(m_shell->Strings(), PRESET_NORMAL);
  std::string text;
  LONG_PTR exStyle = 0;
  RECT r{};
  view.OnOpened([&](HWND d) {
    text = TextOf(d, IDC_AUTOSET_TEXT);
    exStyle = GetWindowLongPtrA(d, GWL_EXSTYLE);
    GetWindowRect(d, &r);
  });
  const DWORD start = GetTickCount();
  EXPECT_EQ(view.Run(nullptr), IDCANCEL);
  EXPECT_GE(GetTickCount() - start, 400u) << "it stays its 500 ms";
  EXPECT_EQ(text, "NORMAL");
  EXPECT_TRUE(exStyle & WS_EX_LAYERED);
  EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

// The resolution notice shows once its wait timer has run, and every answer hides it;
// only Yes asks for the calibration.
TEST_F(CalibrationDialogsTest, NoticeShowsAfterItsWaitAndEachAnswerEndsIt) {
  struct Case {
    UINT m_uMessage;
    WPARAM m_wParam;
    bool m_bCalibrate;
  };
  const Case cases[] = {{WM_COMMAND, IDOK, true}, {WM_COMMAND, IDCANCEL, false}, {WM_CLOSE, 0, false}};
  const uint32_t sizes[][2] = {{1280, 1024}, {1024, 768}, {800, 600}};
  HWND notice = m_notice->Handle();
  ASSERT_NE(notice, nullptr);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    m_main.m_posted.clear();
    m_display.m_uWidth = sizes[i][0];
    m_display.m_uHeight = sizes[i][1];
    m_window->DisplayNotice()->OnDisplayChange(sizes[i][0], sizes[i][1]);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(notice) != FALSE; }));
    HoldForLook();
    const std::string size = std::to_string(sizes[i][0]) + "X" + std::to_string(sizes[i][1]);
    EXPECT_NE(TextOf(notice, IDC_NOTICE_TEXT).find(size), std::string::npos);
    EXPECT_EQ(TextOf(notice, IDOK), m_shell->Text(CWin32ChangeDisplayView::YES_ID));
    EXPECT_TRUE(GetWindowLongA(notice, GWL_EXSTYLE) & WS_EX_TOPMOST);
    SendMessageA(notice, cases[i].m_uMessage, cases[i].m_wParam, 0);
    EXPECT_FALSE(IsWindowVisible(notice));
    EXPECT_EQ(!m_main.m_posted.empty(), cases[i].m_bCalibrate);
  }
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A modal dialog of this thread is answered from inside its loop: the control to press.
int g_press = 0;
void CALLBACK PressInDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND w, LPARAM found) {
    char name[16] = {};
    if (!IsWindowVisible(w) || !GetClassNameA(w, name, sizeof name) || std::string(name) != "#32770") return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  KillTimer(nullptr, timer);
  Click(dialog, g_press);
}

TEST_F(CalibrationDialogsTest, SelectionRunFromTheMainWindowReturnsTheChoiceOnlyAfterOk) {
  for (int press : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(press);
    g_press = press;
    SetTimer(nullptr, 0, 50, &PressInDialog);
    SelectionResult result;
    result.m_iKind = -1;
    const bool chosen = m_calibration->RunSelection(&result, nullptr);
    EXPECT_EQ(chosen, press == IDOK);
    EXPECT_EQ(result.m_iKind, press == IDOK ? SelectionResult::KIND_ADVANCED : -1);
  }
}

// The modeless boxes get their keys through the program's loop: Enter and Esc on the keep
// box, the buttons' letters on the notice.
TEST_F(CalibrationDialogsTest, DialogKeysReachTheModelessBoxesThroughTheLoop) {
  struct Case {
    UINT m_uMessage;
    WPARAM m_key;
    bool m_bKept;
  };
  for (const Case& c : {Case{WM_KEYDOWN, VK_RETURN, true}, Case{WM_KEYDOWN, VK_ESCAPE, false}}) {
    SCOPED_TRACE(c.m_key);
    CalibrationSnapshot before;
    m_window->Surface().KeepOrRevert().Start(before, [this] { ++m_iKept; });
    ASSERT_TRUE(IsWindowVisible(m_keep->Handle()));
    const int kept = m_iKept;
    MSG key{GetDlgItem(m_keep->Handle(), IDOK), c.m_uMessage, c.m_key, 0, 0, {}};
    EXPECT_TRUE(m_calibration->TranslateDialogKeys(&key));
    EXPECT_FALSE(IsWindowVisible(m_keep->Handle()));
    EXPECT_EQ(m_iKept - kept, c.m_bKept ? 1 : 0);
  }
  HWND notice = m_notice->Handle();
  for (char letter : {'n', 'y'}) {
    SCOPED_TRACE(letter);
    m_main.m_posted.clear();
    const uint32_t w = letter == 'n' ? 1280 : 1024, h = letter == 'n' ? 1024 : 768;
    m_display.m_uWidth = w;
    m_display.m_uHeight = h;
    m_window->DisplayNotice()->OnDisplayChange(w, h);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(notice) != FALSE; }));
    MSG key{GetDlgItem(notice, IDOK), WM_CHAR, static_cast<WPARAM>(letter), 0, 0, {}};
    EXPECT_TRUE(m_calibration->TranslateDialogKeys(&key));
    EXPECT_FALSE(IsWindowVisible(notice));
    EXPECT_EQ(m_main.m_posted.empty(), letter == 'n');
  }
  // With nothing up, the loop's messages pass on untouched.
  MSG other{m_screen->Handle(), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(m_calibration->TranslateDialogKeys(&other));
}

const wchar_t* g_caption = nullptr;
int g_ticks = 0;
bool g_boxFound = false;
void CALLBACK AnswerBoxByCaption(HWND, UINT, UINT_PTR timer, DWORD) {
  g_boxFound = g_boxFound || FindWindowW(nullptr, g_caption) != nullptr;
  // A box not found by its caption is still answered, after a while, so the test cannot hang.
  if (!g_boxFound && ++g_ticks < 100) return;
  g_press = IDOK;
  PressInDialog(nullptr, 0, timer, 0);
}

// A language module's UTF-8 reaches the screen as the same letters, not as its bytes read in
// the system's code page: in a label, and in a message box's caption a person looks for.
TEST_F(CalibrationDialogsTest, TextsWithUmlautsShowAsTheSameLetters) {
  const std::string utf8 = "Kalibrierung f\xC3\xBCr 1920\xC3\x97" "1080";
  const std::wstring wide = L"Kalibrierung f\u00FCr 1920\u00D71080";
  m_notice->SetText(utf8);
  wchar_t shown[128] = {};
  GetDlgItemTextW(m_notice->Handle(), IDC_NOTICE_TEXT, shown, 128);
  EXPECT_EQ(std::wstring(shown), wide);

  g_caption = wide.c_str();
  g_ticks = 0;
  g_boxFound = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &AnswerBoxByCaption);
  CWin32MessageBoxes boxes;
  EXPECT_EQ(boxes.Show("Text", utf8, MBF_OK), MBR_OK);
  KillTimer(nullptr, timer);  // a box that never showed leaves it running
  EXPECT_TRUE(g_boxFound);
  EXPECT_TRUE(boxes.Unshown().empty());
}

}  // namespace
}  // namespace kv
