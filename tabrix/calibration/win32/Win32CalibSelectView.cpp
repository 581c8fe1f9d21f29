/*
 * Drives the calibration selection dialog from its logic object. OnInit sets texts, shows Previous
 * only when a callback was given, attaches tooltips, records the option group's resource size,
 * then calls Open with the two option captions and mirrors the logic's controls through Sync.
 * Button clicks reach OnCommand, which forwards them to the logic. Kind changes and changed hot
 * keys re-sync the dialog; preset, option and Apply clicks do not. OK stores the logic's result
 * before ending, so Result returns it after the dialog closes.
 */
#include "tabrix/calibration/win32/Win32CalibSelectView.h"

#include <commctrl.h>

#include <vector>

#include "platform/win32/Utf8Text.h"
#include "tabrix/calibration/win32/CalibrationResourceIds.h"
#include "tabrix/calibration/win32/Win32DialogText.h"

namespace kv {

namespace {
constexpr uint32_t TITLE_ID = 61300, SIMPLE_ID = 61301, ADVANCED_ID = 61302, SIZE_ID = 61303;
constexpr uint32_t SIMPLE_TEXT_IDS[3] = {61304, 61305, 61306};
constexpr uint32_t SET_MANUALLY_ID = 61307, EASY_CHANGE_ID = 61308, CALIBRATION_ID = 61309;
constexpr uint32_t OK_ID = 61310, CANCEL_ID = 61311, APPLY_ID = 61312;
constexpr uint32_t RESOLUTION_ID = 61313, HOT_KEY_ID = 61314, PREVIOUS_ID = 61407;
// Index p of PRESET_IDS and PRESET_CONTROLS names the same preset, and OnCommand passes that same
// index to SelectPreset.
constexpr uint32_t PRESET_IDS[PRESET_COUNT] = {57703, 57704, 57705};
constexpr int PRESET_CONTROLS[PRESET_COUNT] = {IDC_PRESET_WIDE, IDC_PRESET_NORMAL, IDC_PRESET_DOT};
constexpr int SIMPLE_TEXTS[3] = {IDC_SIMPLE_TEXT_1, IDC_SIMPLE_TEXT_2, IDC_SIMPLE_TEXT_3};

struct ControlText {
  int m_iControl;
  uint32_t m_uText;
};
// Pairs each control with its string id; SetTexts applies only the ids the string table has. Both
// options share one text.
constexpr ControlText TEXTS[] = {
    {IDC_KIND_SIMPLE, SIMPLE_ID},         {IDC_KIND_ADVANCED, ADVANCED_ID},
    {IDC_SIZE_GROUP, SIZE_ID},            {IDC_SIMPLE_TEXT_1, SIMPLE_TEXT_IDS[0]},
    {IDC_SIMPLE_TEXT_2, SIMPLE_TEXT_IDS[1]}, {IDC_SIMPLE_TEXT_3, SIMPLE_TEXT_IDS[2]},
    {IDC_OPTION_1, SET_MANUALLY_ID},      {IDC_OPTION_2, SET_MANUALLY_ID},
    {IDC_CALIBRATION_LABEL, CALIBRATION_ID}, {IDC_EASY_CHANGE_LABEL, EASY_CHANGE_ID},
    {IDOK, OK_ID},                        {IDCANCEL, CANCEL_ID},
    {IDC_APPLY, APPLY_ID},                {IDC_RESOLUTION_GROUP, RESOLUTION_ID},
    {IDC_HOT_KEY_GROUP, HOT_KEY_ID},      {IDC_PREVIOUS, PREVIOUS_ID},
    {IDC_PRESET_WIDE, PRESET_IDS[0]},     {IDC_PRESET_NORMAL, PRESET_IDS[1]},
    {IDC_PRESET_DOT, PRESET_IDS[2]},
};

// Reads up to 255 characters of a control's caption as UTF-8.
std::string ControlString(HWND dialog, int control) {
  return WindowTextUtf8(GetDlgItem(dialog, control), 255);
}

void Enable(HWND dialog, int control, bool on) { EnableWindow(GetDlgItem(dialog, control), on); }

}  // namespace

CWin32CalibSelectView::CWin32CalibSelectView(CCalibSelectDlg& logic, const CStringTable& strings,
                                             std::function<bool(int, HWND)> openHotKey,
                                             std::function<void(HWND)> openPrevious)
    : CWin32ModalDialog(IDD_CALIB_SELECT),
      m_logic(logic),
      m_strings(strings),
      m_openHotKey(std::move(openHotKey)),
      m_openPrevious(std::move(openPrevious)) {}

void CWin32CalibSelectView::OnInit() {
  SetTexts();
  // Without openPrevious the button is hidden; OnCommand also ignores its click in that case.
  ShowWindow(GetDlgItem(m_hWnd, IDC_PREVIOUS), m_openPrevious ? SW_SHOW : SW_HIDE);
  AddTips();
  // The options' group is measured with both options before the logic may shrink it.
  const RECT group = CWin32DialogText::ControlRect(m_hWnd, IDC_OPTION_GROUP);
  // Stored in pixels. SyncAdvanced sizes the group from this record rather than from the group's
  // current size, so repeated shortening cannot compound to two thirds of two thirds.
  m_optionGroup = {group.right - group.left, group.bottom - group.top};
  // The captions are read after SetTexts, so they carry the string table's text whenever it had
  // one.
  m_logic.Open(ControlString(m_hWnd, IDC_OPTION_1), ControlString(m_hWnd, IDC_OPTION_2));
  Sync();
}

void CWin32CalibSelectView::SetTexts() {
  SetWindowTextUtf8(m_hWnd, m_strings.Get(TITLE_ID));
  for (const ControlText& t : TEXTS) {
    // A language module without the text keeps the template's.
    if (m_strings.Has(t.m_uText)) CWin32DialogText::Set(m_hWnd, t.m_iControl, m_strings, t.m_uText);
  }
  // Runs after every text is set, so these five buttons are fitted to their final captions.
  for (int control : {IDC_KIND_SIMPLE, IDC_KIND_ADVANCED, IDOK, IDCANCEL, IDC_APPLY})
    CWin32DialogText::FitWidth(m_hWnd, control, 20);
}

void CWin32CalibSelectView::AddTips() {
  // The common controls are initialised before the tooltip window is created from their class.
  INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&init);
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!tips) return;
  std::wstring methodTip = Widen(m_logic.TipFor(false)), keyTip = Widen(m_logic.TipFor(true));
  // Every child with a positive id gets a tooltip: the two hot key buttons get the key tip and all
  // other controls get the method tip. Controls with id 0 or below are skipped.
  for (HWND child = GetWindow(m_hWnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    if (id <= 0 || child == tips) continue;
    std::wstring& tip = (id == IDC_SELECT_KEY || id == IDC_EASY_KEY) ? keyTip : methodTip;
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    // TTF_IDISHWND makes uId the control's handle. TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself, so no relaying is needed.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = m_hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(child);
    info.lpszText = tip.data();  // the tool keeps a copy
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  }
}

void CWin32CalibSelectView::Sync() {
  const CalibSelectControls& c = m_logic.Controls();
  Enable(m_hWnd, IDC_KIND_SIMPLE, c.m_bSimpleRadioEnabled);
  // CheckRadioButton checks one button of the range and clears the other.
  CheckRadioButton(m_hWnd, IDC_KIND_SIMPLE, IDC_KIND_ADVANCED,
                   c.m_iKind == SelectionResult::KIND_ADVANCED ? IDC_KIND_ADVANCED : IDC_KIND_SIMPLE);
  SyncSimple(c);
  SyncAdvanced(c);
  CWin32DialogText::Set(m_hWnd, IDC_RESOLUTION, c.m_sResolution);
  CWin32DialogText::Set(m_hWnd, IDC_SELECT_KEY, c.m_sSelectKey);
  CWin32DialogText::Set(m_hWnd, IDC_EASY_KEY, c.m_sEasyKey);
}

void CWin32CalibSelectView::SyncSimple(const CalibSelectControls& c) {
  Enable(m_hWnd, IDC_SIZE_GROUP, c.m_bSimpleEnabled);
  for (int text : SIMPLE_TEXTS) Enable(m_hWnd, text, c.m_bSimpleEnabled);
  Enable(m_hWnd, IDC_APPLY, c.m_bSimpleEnabled);
  for (int p = 0; p < PRESET_COUNT; ++p) {
    // The logic's per-preset flags use the same index as PRESET_CONTROLS.
    Enable(m_hWnd, PRESET_CONTROLS[p], c.m_abPresetEnabled[static_cast<size_t>(p)]);
    const bool chosen = c.m_iPreset == p;
    CheckDlgButton(m_hWnd, PRESET_CONTROLS[p], chosen ? BST_CHECKED : BST_UNCHECKED);
  }
  // An empty dot-by-dot text keeps the caption that SetTexts gave the button.
  if (!c.m_sDotByDot.empty()) CWin32DialogText::Set(m_hWnd, IDC_PRESET_DOT, c.m_sDotByDot);
}

void CWin32CalibSelectView::SyncAdvanced(const CalibSelectControls& c) {
  Enable(m_hWnd, IDC_OPTION_GROUP, c.m_bAdvancedEnabled);
  Enable(m_hWnd, IDC_OPTION_1, c.m_bAdvancedEnabled);
  CWin32DialogText::Set(m_hWnd, IDC_OPTION_1, c.m_sOption1);
  CWin32DialogText::Set(m_hWnd, IDC_OPTION_2, c.m_sOption2);
  ShowWindow(GetDlgItem(m_hWnd, IDC_OPTION_2), c.m_bOption2Visible ? SW_SHOW : SW_HIDE);
  Enable(m_hWnd, IDC_OPTION_2, c.m_bOption2Enabled);
  // Only the lowest bit picks the radio: 0 and 2 check option 1, while 1 and 3 check option 2.
  CheckRadioButton(m_hWnd, IDC_OPTION_1, IDC_OPTION_2, (c.m_iAdvancedOption & 1) ? IDC_OPTION_2 : IDC_OPTION_1);
  // Without a second option the group keeps its width and two thirds of its height.
  const int height = c.m_bOptionGroupShort ? m_optionGroup.cy * 2 / 3 : m_optionGroup.cy;
  // For example, a group 90 pixels high becomes 60 when short and returns to 90 otherwise.
  SetWindowPos(GetDlgItem(m_hWnd, IDC_OPTION_GROUP), nullptr, 0, 0, m_optionGroup.cx, height,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The whole dialog is repainted, so the area a shortened group left behind is redrawn.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CWin32CalibSelectView::OpenHotKey(int key) {
  // Labels are refreshed and re-synced only when the callback reports that a key changed.
  if (m_openHotKey && m_openHotKey(key, m_hWnd)) {
    m_logic.RefreshKeyLabels();
    Sync();
  }
}

bool CWin32CalibSelectView::OnCommand(int control, int code) {
  // Only button clicks are handled; every other notification falls to default handling.
  if (code != BN_CLICKED) return false;
  for (int p = 0; p < PRESET_COUNT; ++p) {
    if (control == PRESET_CONTROLS[p]) {
      // Preset clicks go to the logic without a Sync.
      m_logic.SelectPreset(p);
      return true;
    }
  }
  switch (control) {
    case IDC_KIND_SIMPLE: m_logic.OnSimple(); Sync(); return true;
    case IDC_KIND_ADVANCED: m_logic.OnAdvanced(); Sync(); return true;
    case IDC_OPTION_1: m_logic.SelectOption(0); return true;
    case IDC_OPTION_2: m_logic.SelectOption(1); return true;
    case IDC_APPLY: m_logic.Apply(); return true;
    case IDC_SELECT_KEY: OpenHotKey(0); return true;
    case IDC_EASY_KEY: OpenHotKey(1); return true;
    case IDC_PREVIOUS:
      if (m_openPrevious) m_openPrevious(m_hWnd);
      return true;
    case IDOK:
      // The result is taken before End, so Result can return it after the dialog is gone.
      m_result = m_logic.Ok();
      End(IDOK);
      return true;
    // Cancel leaves m_result as it was.
    case IDCANCEL: End(IDCANCEL); return true;
    default: return false;
  }
}

}  // namespace kv
