/*
 * Win32 view for CDblClickSetPage. The edit box and the trackbar both feed the logic, and Mirror
 * writes the logic's EditText and SliderPosition back to both, so the two stay in step.
 * m_bSettingText marks the view's own writes to the edit box, so that their EN_CHANGE is not taken
 * as typing. The red preview circle, sized by PreviewDiameter, is drawn only after the timer that
 * OnActivate starts has fired.
 */
#include "tabrix/ui/win32/Win32DblClickSetPageView.h"

#include <commctrl.h>

#include "tabrix/ui/win32/UiResourceIds.h"
#include "tabrix/ui/win32/Win32Controls.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
constexpr uint32_t TEXT_RANGE = 61103, TEXT_SMALL = 61104, TEXT_LARGE = 61105;
constexpr uint32_t TEXT_DEFAULT = 61106, TEXT_PIXELS = 61107, TEXT_PREVIEW = 61109;
constexpr uint32_t TEXT_LOCKED = 61500;  // "Set by your administrator"
// Every control that OnActivate enables or disables together.
constexpr int kControls[] = {IDC_RANGE_TITLE, IDC_RANGE_SMALL, IDC_SLIDER, IDC_RANGE_LARGE,
                             IDC_RANGE_EDIT, IDC_RANGE_PIXELS, IDC_DEFAULT,
                             IDC_RANGE_PREVIEW_TITLE, IDC_RANGE_PREVIEW};
}  // namespace

CWin32DblClickSetPageView::CWin32DblClickSetPageView(CDblClickSetPage& logic,
                                                     const CStringTable& strings, bool* accepted)
    : CWin32PropertyPage(CDblClickSetPage::DIALOG_ID, strings.Get(CDblClickSetPage::CAPTION_ID),
                         accepted),
      m_logic(logic),
      m_strings(strings) {}

void CWin32DblClickSetPageView::OnInit() {
  using P = CDblClickSetPage;
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_RANGE_TITLE, TEXT_RANGE}, {IDC_RANGE_SMALL, TEXT_SMALL},
                     {IDC_RANGE_LARGE, TEXT_LARGE}, {IDC_DEFAULT, TEXT_DEFAULT},
                     {IDC_RANGE_PIXELS, TEXT_PIXELS}, {IDC_RANGE_PREVIEW_TITLE, TEXT_PREVIEW}});
  win32controls::SetUpTrackbar(Item(IDC_SLIDER), P::MIN_PIXELS, P::MAX_PIXELS, P::LINE_SIZE, P::PAGE_SIZE,
                               P::TICK_FREQUENCY);
  // Limits how many characters can be typed into the edit box to EDIT_LIMIT.
  SendMessageW(Item(IDC_RANGE_EDIT), EM_LIMITTEXT, P::EDIT_LIMIT, 0);
  const std::string tip = m_strings.Get(P::TOOLTIP_ID);
  for (int id : {IDC_RANGE_EDIT, IDC_SLIDER, IDC_DEFAULT, IDC_RANGE_PREVIEW}) m_tips.Add(Item(id), tip);
  Mirror();
}

void CWin32DblClickSetPageView::Mirror() {
  if (!m_hWnd) return;
  HWND edit = Item(IDC_RANGE_EDIT);
  // The text is rewritten only when it differs, so an edit box that already matches keeps its
  // caret and selection.
  if (win32text::Get(edit) != m_logic.EditText()) {
    m_bSettingText = true;
    win32text::Set(edit, m_logic.EditText());
    m_bSettingText = false;
  }
  SendMessageW(Item(IDC_SLIDER), TBM_SETPOS, TRUE, m_logic.SliderPosition());
  InvalidateRect(Item(IDC_RANGE_PREVIEW), nullptr, TRUE);
}

void CWin32DblClickSetPageView::OnActivate() {
  const bool on = m_logic.ControlsEnabled();
  for (int id : kControls) EnableWindow(Item(id), on);
  if (m_logic.Locked() && !m_bLockTipsAdded) {
    m_bLockTipsAdded = true;
    const std::string locked = m_strings.Get(TEXT_LOCKED);
    for (int id : {IDC_RANGE_EDIT, IDC_SLIDER, IDC_DEFAULT}) m_tips.AddDisabled(Item(id), locked);
  }
  // The timer restarts at every activation. m_bPreviewReady is never reset, though, so after the
  // first firing the circle shows at once on later visits.
  SetTimer(m_hWnd, CDblClickSetPage::PREVIEW_TIMER_ID, CDblClickSetPage::PREVIEW_DELAY_MS, nullptr);
}

void CWin32DblClickSetPageView::OnTimer(UINT_PTR id) {
  if (id != CDblClickSetPage::PREVIEW_TIMER_ID) return;
  // Killing the timer on its first tick makes it a one-shot.
  KillTimer(m_hWnd, id);
  m_bPreviewReady = true;
  InvalidateRect(Item(IDC_RANGE_PREVIEW), nullptr, TRUE);
}

void CWin32DblClickSetPageView::OnEditChanged() {
  if (m_bSettingText) return;
  // When the logic returns true it has changed the text. The view writes the text back and puts
  // the caret after the second character.
  if (m_logic.OnEditChanged(win32text::Get(Item(IDC_RANGE_EDIT)))) {
    m_bSettingText = true;
    HWND edit = Item(IDC_RANGE_EDIT);
    win32text::Set(edit, m_logic.EditText());
    SendMessageW(edit, EM_SETSEL, 2, 2);
    m_bSettingText = false;
  }
  // The trackbar and the preview follow every keystroke. Mirror is not called here, so the edit
  // box is not rewritten under the caret.
  SendMessageW(Item(IDC_SLIDER), TBM_SETPOS, TRUE, m_logic.SliderPosition());
  InvalidateRect(Item(IDC_RANGE_PREVIEW), nullptr, TRUE);
}

void CWin32DblClickSetPageView::OnCommand(int id, int code) {
  if (id == IDC_RANGE_EDIT && code == EN_CHANGE) OnEditChanged();
  if (id == IDC_RANGE_EDIT && code == EN_KILLFOCUS) {
    // Leaving the edit box lets the logic settle the value, and Mirror then shows it in both
    // controls.
    m_logic.OnEditKillFocus();
    Mirror();
  }
  if (id == IDC_DEFAULT && code == BN_CLICKED) {
    m_logic.OnDefault();
    Mirror();
  }
}

void CWin32DblClickSetPageView::OnHScroll(HWND control) {
  if (control != Item(IDC_SLIDER)) return;
  m_logic.OnSlider(static_cast<int32_t>(SendMessageW(control, TBM_GETPOS, 0, 0)));
  // Unlike the speed page, this calls Mirror after a trackbar move, so the edit box text follows
  // the thumb.
  Mirror();
}

bool CWin32DblClickSetPageView::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != IDC_RANGE_PREVIEW) return false;
  HDC dc = item.hDC;
  const RECT area = item.rcItem;
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // The white, black-framed area is always drawn; the circle is added only once the preview is
  // ready.
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  if (m_bPreviewReady) {
    HPEN red = CreatePen(PS_SOLID, CDblClickSetPage::PREVIEW_PEN_WIDTH, RGB(255, 0, 0));
    SelectObject(dc, red);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int d = m_logic.PreviewDiameter();
    const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
    // Right and bottom are left and top plus d, which keeps the exact diameter when d is odd. With
    // an area from 0 to 101, cx is 50, and a d of 21 spans 40 to 61.
    Ellipse(dc, cx - d / 2, cy - d / 2, cx - d / 2 + d, cy - d / 2 + d);
    // The stock pen is selected back first, so the red pen is no longer selected when it is
    // deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
  }
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  return true;
}

}  // namespace kv
