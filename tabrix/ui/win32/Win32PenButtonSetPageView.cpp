/*
 * Win32 view for CPenButtonSetPage: LIST_COUNT drop-down lists, taken in List order, each with a
 * label at its own id plus IDC_OP_LABEL_OFFSET, and a click-range trackbar. OnInit sets the labels
 * and tooltips, fills the lists from the logic's Items, positions the "Recommended" mark, disables
 * locked controls and finally calls Mirror. Selections, Default and trackbar moves go to the
 * logic. Selections and Default are followed by Mirror, which rewrites the selections, the
 * description, the trackbar, its tick marks and its enabled state.
 */
#include "tabrix/ui/win32/Win32PenButtonSetPageView.h"

#include <commctrl.h>

#include "tabrix/ui/win32/UiResourceIds.h"
#include "tabrix/ui/win32/Win32Controls.h"
#include "tabrix/ui/win32/Win32Text.h"

namespace kv {

namespace {
using P = CPenButtonSetPage;
constexpr uint32_t TEXT_DEFAULT = 61106;
constexpr uint32_t TEXT_NARROW = 61119, TEXT_WIDE = 61120, TEXT_RECOMMENDED = 61121;
// The label of each list, in list order; the buttons carry a second part.
constexpr std::array<uint32_t, P::LIST_COUNT> LABELS = {61110, 61112, 61114, 61115,
                                                        61116, 61117, 61118};
// A zero means the list has no second part; only the first two lists have one.
constexpr std::array<uint32_t, P::LIST_COUNT> SUBLABELS = {61111, 61113, 0, 0, 0, 0, 0};
// The click-range controls, which Mirror enables together and which get the locked tooltip
// together.
constexpr int kClickRange[] = {IDC_OP_CLICK_SLIDER, IDC_OP_NARROW, IDC_OP_WIDE, IDC_DEFAULT,
                               IDC_OP_RECOMMENDED};
}  // namespace

CWin32PenButtonSetPageView::CWin32PenButtonSetPageView(CPenButtonSetPage& logic,
                                                       const CStringTable& strings, bool* accepted)
    : CWin32PropertyPage(CPenButtonSetPage::DIALOG_ID, strings.Get(CPenButtonSetPage::CAPTION_ID),
                         accepted),
      m_logic(logic),
      m_strings(strings) {}

void CWin32PenButtonSetPageView::OnInit() {
  win32text::SetAll(m_hWnd, m_strings,
                    {{IDC_OP_NARROW, TEXT_NARROW}, {IDC_OP_WIDE, TEXT_WIDE},
                     {IDC_OP_RECOMMENDED, TEXT_RECOMMENDED}, {IDC_DEFAULT, TEXT_DEFAULT}});
  for (int i = 0; i < P::LIST_COUNT; ++i) {
    std::string label = m_strings.Get(LABELS[i]);
    // A label "A" with the second part "B" becomes "A B".
    if (SUBLABELS[i]) label += " " + m_strings.Get(SUBLABELS[i]);
    const int id = static_cast<int>(P::CONTROL_IDS[i]);
    // A list with id 1121 has its label at 1321.
    win32text::Set(Item(id + IDC_OP_LABEL_OFFSET), label);
    m_tips.Add(Item(id), m_strings.Get(P::TOOLTIP_IDS[i]));
  }
  win32controls::SetUpTrackbar(Item(IDC_OP_CLICK_SLIDER), P::CLICK_MIN, P::CLICK_MAX, P::CLICK_LINE,
                               P::CLICK_PAGE, P::CLICK_TICKS);
  // FillLists must come before Mirror, since CB_SETCURSEL can only select items that are already
  // in the list.
  FillLists();
  PlaceRecommended();
  MarkLocked();
  Mirror();
}

void CWin32PenButtonSetPageView::FillLists() {
  for (int i = 0; i < P::LIST_COUNT; ++i) {
    HWND combo = Item(static_cast<int>(P::CONTROL_IDS[i]));
    // Clearing first means that refilling never duplicates items.
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : m_logic.Items(static_cast<P::List>(i))) {
      const std::wstring wide = Widen(item);
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
  }
}

void CWin32PenButtonSetPageView::PlaceRecommended() {
  // "(Recommended)" stands centred under the thumb's place at the default range.
  HWND slider = Item(IDC_OP_CLICK_SLIDER);
  HWND mark = Item(IDC_OP_RECOMMENDED);
  RECT channel, sliderRect, markRect;
  SendMessageW(slider, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  GetWindowRect(slider, &sliderRect);
  GetWindowRect(mark, &markRect);
  // Both rectangles are converted from screen coordinates to the page's client coordinates; a RECT
  // is passed as its two corner points.
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&sliderRect), 2);
  MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&markRect), 2);
  const int span = channel.right - channel.left;
  // The channel rectangle is in the trackbar's own coordinates, so the trackbar's left edge is
  // added. With a channel from 10 to 210, CLICK_MIN 0, CLICK_MAX 10 and CLICK_DEFAULT 5, x is 10 +
  // 200*5/10 = 110 past that edge. Multiplying before dividing keeps the integer result exact.
  const int x = sliderRect.left + channel.left +
                span * (P::CLICK_DEFAULT - P::CLICK_MIN) / (P::CLICK_MAX - P::CLICK_MIN);
  const int width = markRect.right - markRect.left;
  // The mark is centred on x but never starts left of the trackbar.
  const int left = x - width / 2 < sliderRect.left ? sliderRect.left : x - width / 2;
  SetWindowPos(mark, nullptr, left, markRect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32PenButtonSetPageView::MarkLocked() {
  const std::string locked = m_logic.LockedText();
  for (int i = 0; i < P::LIST_COUNT; ++i)
    if (m_logic.Locked(static_cast<P::List>(i))) {
      HWND combo = Item(static_cast<int>(P::CONTROL_IDS[i]));
      // Locked lists are disabled here once; Mirror never enables them again.
      EnableWindow(combo, FALSE);
      m_tips.AddDisabled(combo, locked);
    }
  // The click-range controls only get their tooltips here; Mirror keeps them disabled while they
  // are locked.
  if (m_logic.ClickRangeLocked())
    for (int id : kClickRange) m_tips.AddDisabled(Item(id), locked);
}

void CWin32PenButtonSetPageView::Mirror() {
  if (!m_hWnd) return;
  for (int i = 0; i < P::LIST_COUNT; ++i)
    SendMessageW(Item(static_cast<int>(P::CONTROL_IDS[i])), CB_SETCURSEL,
                 static_cast<WPARAM>(m_logic.Selection(static_cast<P::List>(i))), 0);
  win32text::Keep(Item(IDC_OP_DESCRIPTION), m_logic.Description());
  HWND slider = Item(IDC_OP_CLICK_SLIDER);
  SendMessageW(slider, TBM_SETPOS, TRUE, m_logic.ClickRange());
  // A tick count of zero removes the tick marks instead of setting a frequency of zero.
  if (m_logic.ClickTicks())
    SendMessageW(slider, TBM_SETTICFREQ, static_cast<WPARAM>(m_logic.ClickTicks()), 0);
  else
    SendMessageW(slider, TBM_CLEARTICS, TRUE, 0);
  const bool on = m_logic.ClickRangeEnabled() && !m_logic.ClickRangeLocked();
  for (int id : kClickRange) EnableWindow(Item(id), on);
}

void CWin32PenButtonSetPageView::OnCommand(int id, int code) {
  if (id == IDC_DEFAULT && code == BN_CLICKED) {
    m_logic.OnDefault();
    Mirror();
    return;
  }
  // Only selection changes in one of the lists matter; any other id is ignored.
  if (code != CBN_SELCHANGE) return;
  for (int i = 0; i < P::LIST_COUNT; ++i)
    if (static_cast<int>(P::CONTROL_IDS[i]) == id) {
      // The current index, or CB_ERR when nothing is selected, is passed to the logic unchanged.
      const auto item = static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0));
      m_logic.OnSelect(static_cast<P::List>(i), item);
      Mirror();
      return;
    }
}

void CWin32PenButtonSetPageView::OnHScroll(HWND control) {
  // Mirror is not called after a trackbar move; the trackbar already shows the new position.
  if (control == Item(IDC_OP_CLICK_SLIDER))
    m_logic.OnClickRange(static_cast<int32_t>(SendMessageW(control, TBM_GETPOS, 0, 0)));
}

}  // namespace kv
