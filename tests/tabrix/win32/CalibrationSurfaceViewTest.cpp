// The calibration surface's Win32 window on the Wine display, driven with the messages a
// pen and a keyboard produce, on the logic with a fake driver pipe.
#include <gtest/gtest.h>

#include "tests/tabrix/win32/CalibrationViewRig.h"

#include "platform/win32/Win32MessageBoxes.h"


namespace kv {
namespace {

class CalibrationSurfaceViewTest : public ::testing::Test, public test::CCalibrationViewRig {
 protected:
  CCalibrationSurface& Surface() { return m_window->Surface(); }
  HWND Screen() { return m_screen->Handle(); }
  // What the advanced choice does once the panel is in single touch (that switch needs a
  // panel on the bus, which this rig has not): the driver in calibration mode, then the
  // surface shown by the logic's own calls.
  void OpenAdvanced() {
    Surface().Restart();
    m_shell->Calibration().SetCalibrationMode(true);
    m_window->SetCalibrating(true);
    m_screen->SetMessage(Surface().MessageText());
    m_screen->ShowMaximized();
    m_screen->SetCursorHidden(true);
  }
  // The pen lands at the centre of cross i, off by (dx, dy), and is lifted.
  void Touch(int i, int dx = 6, int dy = 3) {
    const ScreenPoint c = Surface().Geometry().Centre(i);
    DriverPointAt(c.x + dx, c.y + dy);
    SendMessageA(Screen(), WM_LBUTTONUP, 0, MAKELPARAM(c.x + dx, c.y + dy));
  }
  COLORREF PixelAt(ScreenPoint p) {
    UpdateWindow(Screen());
    HDC dc = GetDC(Screen());
    const COLORREF colour = GetPixel(dc, p.x, p.y);
    ReleaseDC(Screen(), dc);
    return colour;
  }
  std::string PanelText() {
    char text[1024] = {};
    GetWindowTextA(m_screen->Panel(), text, sizeof text);
    return text;
  }
  std::string Stored(const char* name) {
    const std::string key = m_shell->Calibration().ResolutionKey(static_cast<int>(m_display.m_uWidth),
                                                                 static_cast<int>(m_display.m_uHeight));
    return m_shell->Settings().ReadString(key, name, "<absent>");
  }
};

TEST_F(CalibrationSurfaceViewTest, OpensOverTheWholeScreenTopMostWithTheCursorHiddenAndTheTouchText) {
  ASSERT_NE(Screen(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Screen()));
  OpenAdvanced();
  ASSERT_TRUE(IsWindowVisible(Screen()));
  RECT r;
  GetWindowRect(Screen(), &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYSCREEN));
  EXPECT_TRUE(GetWindowLongA(Screen(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(GetWindowLongA(Screen(), GWL_STYLE) & WS_CAPTION);
  EXPECT_TRUE(m_screen->CursorHidden());
  EXPECT_EQ(PanelText(), m_shell->Text(CCalibrationSurface::TOUCH_TEXT_ID));
  // The cursor over the surface is none while touches are collected.
  EXPECT_TRUE(SendMessageA(Screen(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Screen()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
}

TEST_F(CalibrationSurfaceViewTest, TheDueCrossIsRedAndMovesOnWithEachTouch) {
  OpenAdvanced();
  const CCalibrationGeometry g = Surface().Geometry();
  for (int due = 0; due < CCalibrationGeometry::TARGET_COUNT; ++due) {
    SCOPED_TRACE(due);
    for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i)
      EXPECT_EQ(PixelAt(g.Centre(i)), i == due ? RGB(255, 0, 0) : RGB(0, 0, 0)) << "cross " << i;
    if (due == 1) HoldForLook();
    if (due < 3) Touch(due);
  }
}

TEST_F(CalibrationSurfaceViewTest, FourTouchesAndYesApplyStoreAndAskToKeep) {
  OpenAdvanced();
  m_boxes.m_answers = {MBR_YES};
  const size_t before = Sent(COMMAND_SET_CALIBRATION);
  for (int i = 0; i < 4; ++i) Touch(i);
  ASSERT_EQ(m_boxes.m_shown.size(), 1u);
  EXPECT_NE(m_boxes.m_shown[0].m_sText.find(m_shell->Text(CCalibrationSurface::ASK_APPLY_ID)), std::string::npos);
  EXPECT_GT(Sent(COMMAND_SET_CALIBRATION), before);
  EXPECT_NE(Stored("CalibRatioX"), "<absent>");
  EXPECT_FALSE(IsWindowVisible(Screen()));
  EXPECT_FALSE(m_screen->CursorHidden());
  // The new values wait for their keep; Enter on the box keeps them.
  ASSERT_TRUE(IsWindowVisible(m_keep->Handle()));
  HoldForLook();
  SendMessageA(m_keep->Handle(), WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(IsWindowVisible(m_keep->Handle()));
  EXPECT_FALSE(Surface().KeepOrRevert().Counting());
  EXPECT_NE(Stored("CalibRatioX"), "<absent>");
}

// The question box answered inside its own modal loop: where it showed, then Yes.
RECT g_question{};
BOOL CALLBACK AnswerQuestion(HWND window, LPARAM answered) {
  char name[16] = {};
  if (!IsWindowVisible(window) || !GetClassNameA(window, name, sizeof name) || std::string(name) != "#32770")
    return TRUE;
  GetWindowRect(window, &g_question);
  PostMessageA(window, WM_COMMAND, IDYES, 0);
  *reinterpret_cast<bool*>(answered) = true;
  return FALSE;
}
bool g_answered = false;
void CALLBACK LookForQuestion(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_answered) EnumThreadWindows(GetCurrentThreadId(), &AnswerQuestion, reinterpret_cast<LPARAM>(&g_answered));
}

TEST_F(CalibrationSurfaceViewTest, AQuestionOpensBelowTheMessagePanelNotOverIt) {
  OpenAdvanced();
  RECT panel;
  GetWindowRect(m_screen->Panel(), &panel);
  g_answered = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, &LookForQuestion);
  CWin32MessageBoxes boxes(Screen());
  const int answer = boxes.Show(m_shell->Text(CCalibrationSurface::ASK_APPLY_ID), m_shell->Title(),
                                MBF_YES_NO | MBF_ICON_QUESTION | MBF_SET_FOREGROUND | MBF_TOPMOST);
  KillTimer(nullptr, timer);
  ASSERT_TRUE(g_answered);
  EXPECT_EQ(answer, MBR_YES);
  EXPECT_GE(g_question.top, panel.bottom);
  EXPECT_NEAR((g_question.left + g_question.right) / 2, (panel.left + panel.right) / 2, 2);
  // Once the surface is gone, a box stays where it placed itself.
  m_screen->Hide();
  g_answered = false;
  const UINT_PTR again = SetTimer(nullptr, 0, 50, &LookForQuestion);
  boxes.Show("x", m_shell->Title(), MBF_YES_NO);
  KillTimer(nullptr, again);
  ASSERT_TRUE(g_answered);
  EXPECT_LT(g_question.top, panel.bottom);
}

// Esc asks whether to leave; Yes leaves with nothing applied, No goes on collecting.
TEST_F(CalibrationSurfaceViewTest, EscAsksAndTheAnswerDecides) {
  struct Case {
    int m_iAnswer;
    bool m_bStillShown;
  };
  for (const Case& c : {Case{MBR_YES, false}, Case{MBR_NO, true}}) {
    SCOPED_TRACE(c.m_iAnswer);
    OpenAdvanced();
    Touch(0);
    m_boxes.m_answers = {c.m_iAnswer};
    const size_t asked = m_boxes.m_shown.size();
    SendMessageA(Screen(), WM_CHAR, VK_ESCAPE, 0);
    ASSERT_EQ(m_boxes.m_shown.size(), asked + 1);
    EXPECT_EQ(m_boxes.m_shown.back().m_sText, m_shell->Text(CCalibrationSurface::ASK_EXIT_ID));
    EXPECT_EQ(IsWindowVisible(Screen()) != FALSE, c.m_bStillShown);
    EXPECT_EQ(m_screen->CursorHidden(), c.m_bStillShown);
    EXPECT_EQ(Stored("CalibRatioX"), "<absent>");
    // Other keys do nothing.
    SendMessageA(Screen(), WM_CHAR, 'q', 0);
    EXPECT_EQ(m_boxes.m_shown.size(), asked + 1);
    if (c.m_bStillShown) {
      m_boxes.m_answers = {MBR_YES};
      SendMessageA(Screen(), WM_CHAR, VK_ESCAPE, 0);
    }
  }
}

// Unanswered, the box reverts when its time is up; the close box reverts at once.
TEST_F(CalibrationSurfaceViewTest, TheKeepBoxRevertsOnItsTimeAndOnClose) {
  for (bool byClose : {false, true}) {
    SCOPED_TRACE(byClose);
    OpenAdvanced();
    m_boxes.m_answers = {MBR_YES};
    for (int i = 0; i < 4; ++i) Touch(i, byClose ? 9 : 6, 3);
    ASSERT_TRUE(IsWindowVisible(m_keep->Handle()));
    const size_t sent = Sent(COMMAND_SET_CALIBRATION);
    if (byClose) {
      SendMessageA(m_keep->Handle(), WM_CLOSE, 0, 0);
    } else {
      m_clock.Advance(14000);
      SendMessageA(m_keep->Handle(), WM_TIMER, test::CCalibrationViewRig::KEEP_TICK, 0);
      EXPECT_TRUE(IsWindowVisible(m_keep->Handle())) << "a second is left";
      m_clock.Advance(1000);
      SendMessageA(m_keep->Handle(), WM_TIMER, test::CCalibrationViewRig::KEEP_TICK, 0);
    }
    EXPECT_FALSE(IsWindowVisible(m_keep->Handle()));
    EXPECT_FALSE(Surface().KeepOrRevert().Counting());
    EXPECT_EQ(Sent(COMMAND_SET_CALIBRATION), sent + 1) << "the values before went back";
  }
}

}  // namespace
}  // namespace kv
