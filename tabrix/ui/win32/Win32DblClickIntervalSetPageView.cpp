/*
 * Win32 view for CDblClickIntervalSetPage. OnInit sets the labels from the string table, sets up
 * the trackbar from the page's constants and adds tooltips; Mirror then copies the logic's state
 * into the controls. Moving the trackbar and pressing Default go to the logic. Clicks on the two
 * owner-drawn areas arrive as left button releases and are matched to an area with Inside.
 * OnDrawItem paints both areas through CWin32ClickPicture, using the picture the logic chooses for
 * the test area.
 */
#include "tabrix/ui/win32/Win32DblClickIntervalSetPageView.h"

#include <commctrl.h>

#include "tabrix/ui/win32/UiResourceIds.h"
#include "tabrix/ui/win32/Win32ClickPicture.h"
#include "tabrix/ui/win32/Win32Controls.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
constexpr uint32_t TEXT_DEFAULT = 61106, TEXT_AUTO = 61130, TEXT_TEST = 61131;
constexpr uint32_t TEXT_SLOW = 61132, TEXT_FAST = 61133, TEXT_SPEED = 61134;
constexpr uint32_t TEXT_AUTO_HELP = 61135, TEXT_TEST_HELP = 61136;
constexpr uint32_t TEXT_LOCKED = 61500;  // "Set by your administrator"
// Every control that OnActivate enables or disables together.
constexpr int kControls[] = {IDC_SPEED_AUTO_TITLE, IDC_SPEED_AUTO,  IDC_SPEED_AUTO_HELP,
                             IDC_SPEED_TITLE,      IDC_SPEED_SLOW,  IDC_SLIDER,
                             IDC_SPEED_FAST,       IDC_SPEED_TEST_TITLE, IDC_SPEED_TEST,
                             IDC_SPEED_TEST_HELP,  IDC_DEFAULT};
}  // namespace

CWin32DblClickIntervalSetPageView::CWin32DblClickIntervalSetPageView(
    CDblClickIntervalSetPage& logic, const CStringTable& strings, bool* accepted)
    : CWin32PropertyPage(CDblClickIntervalSetPage::DIALOG_ID,
                         strings.Get(CDblClickIntervalSetPage::CAPTION_ID), accepted),
      m_logic(logic),
      m_strings(strings) {}

void CWin32DblClickIntervalSetPageView::OnInit() {
  using P = CDblClickIntervalSetPage;
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_SPEED_AUTO_TITLE, TEXT_AUTO}, {IDC_SPEED_AUTO_HELP, TEXT_AUTO_HELP},
                     {IDC_SPEED_TITLE, TEXT_SPEED}, {IDC_SPEED_SLOW, TEXT_SLOW},
                     {IDC_SPEED_FAST, TEXT_FAST}, {IDC_SPEED_TEST_TITLE, TEXT_TEST},
                     {IDC_SPEED_TEST_HELP, TEXT_TEST_HELP}, {IDC_DEFAULT, TEXT_DEFAULT}});
  win32controls::SetUpTrackbar(Item(IDC_SLIDER), P::SLIDER_MIN, P::SLIDER_MAX, P::LINE_SIZE, P::PAGE_SIZE,
                               P::TICK_FREQUENCY);
  const std::string tip = m_strings.Get(P::TOOLTIP_ID);
  // All four interactive controls share one tooltip text.
  for (int id : {IDC_SPEED_AUTO, IDC_SPEED_TEST, IDC_SLIDER, IDC_DEFAULT}) m_tips.Add(Item(id), tip);
  Mirror();
}

void CWin32DblClickIntervalSetPageView::Mirror() {
  // Mirror may be called before the dialog exists; there is then nothing to update.
  if (!m_hWnd) return;
  SendMessageW(Item(IDC_SLIDER), TBM_SETPOS, TRUE, m_logic.SliderPosition());
  // Invalidating the test area makes OnDrawItem repaint it with the logic's current TestPicture,
  // so the box opens or closes after a click.
  InvalidateRect(Item(IDC_SPEED_TEST), nullptr, TRUE);
}

void CWin32DblClickIntervalSetPageView::OnActivate() {
  // This runs at each visit, so the enabled state always follows the logic's current answer.
  const bool on = m_logic.ControlsEnabled();
  for (int id : kControls) EnableWindow(Item(id), on);
  if (m_logic.Locked() && !m_bLockTipsAdded) {
    m_bLockTipsAdded = true;
    const std::string locked = m_strings.Get(TEXT_LOCKED);
    for (int id : {IDC_SLIDER, IDC_DEFAULT, IDC_SPEED_AUTO}) m_tips.AddDisabled(Item(id), locked);
  }
}

void CWin32DblClickIntervalSetPageView::OnCommand(int id, int code) {
  if (id == IDC_DEFAULT && code == BN_CLICKED) {
    m_logic.OnDefault();
    Mirror();
  }
}

void CWin32DblClickIntervalSetPageView::OnHScroll(HWND control) {
  // Mirror is not called here; the trackbar already shows the position it reports.
  if (control == Item(IDC_SLIDER))
    m_logic.OnSlider(static_cast<int32_t>(SendMessageW(control, TBM_GETPOS, 0, 0)));
}

void CWin32DblClickIntervalSetPageView::OnLButtonUp(POINT screen) {
  // Clicks are ignored while the controls are disabled. A click on the auto area always refreshes
  // the controls; a click on the test area refreshes them only when OnClickTest returns true.
  if (!m_logic.ControlsEnabled()) return;
  if (Inside(IDC_SPEED_AUTO, screen)) {
    m_logic.OnClickAuto();
    Mirror();
  } else if (Inside(IDC_SPEED_TEST, screen) && m_logic.OnClickTest()) {
    Mirror();
  }
}

bool CWin32DblClickIntervalSetPageView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID == IDC_SPEED_AUTO) {
    CWin32ClickPicture::Draw(item.hDC, item.rcItem, CDblClickIntervalSetPage::BITMAP_AUTO);
    return true;
  }
  if (item.CtlID == IDC_SPEED_TEST) {
    CWin32ClickPicture::Draw(item.hDC, item.rcItem, m_logic.TestPicture());
    return true;
  }
  // Any other control is left to the base class.
  return false;
}

}  // namespace kv
