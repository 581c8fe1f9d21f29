/*
 * Draws the Win32 instruction panel. Mirror copies a CCalInstPanel's lines as wide strings; when
 * the panel type, the text size or the line count changes, it remakes the fonts and runs Layout,
 * which measures each line with DrawText, stores its rectangle, places the three buttons and sizes
 * the window, and otherwise it only swaps the texts. OnPaint draws each line into its stored
 * rectangle over the panel colour, the owner-drawn buttons are painted by m_button, and their
 * clicks go to the command sink. Mirror and MoveTo do nothing until Create has made the window.
 */
#include "optrim/ui/win32/Win32CalInstChildDlg.h"

#include <algorithm>

#include "optrim/ui/win32/OptrimResourceIds.h"
#include "platform/win32/Utf8Text.h"

namespace kv {

namespace {

// BUTTON_IDS and BUTTON_COMMANDS are parallel: entry i of one pairs with entry i of the other, and
// Layout gives button i the caption at the same index.
constexpr int BUTTON_IDS[] = {IDC_PANEL_APPLY, IDC_PANEL_RETRY, IDC_PANEL_CANCEL};
constexpr PanelCommand BUTTON_COMMANDS[] = {PANEL_COMMAND_APPLY, PANEL_COMMAND_RECALIBRATE,
                                            PANEL_COMMAND_CANCEL_AFTER_SUCCESS};
constexpr COLORREF PANEL_COLOUR = RGB(255, 255, 230);
constexpr COLORREF ALERT_COLOUR = RGB(0xC0, 0, 0);

}  // namespace

// The window goes first, before the fonts and the brush it paints with are deleted.
CWin32CalInstChildDlg::~CWin32CalInstChildDlg() {
  DestroyWindowNow();
  FreeFonts();
  if (m_hBackground) DeleteObject(m_hBackground);
}

bool CWin32CalInstChildDlg::Create(HWND parent) {
  m_hBackground = CreateSolidBrush(PANEL_COLOUR);
  m_button.SetColors(0xC20070, 0xFFE6E0, 0xFFFFFF);
  return CreateFromTemplate(IDD_INSTRUCTION_PANEL, parent);
}

void CWin32CalInstChildDlg::MakeFonts(int textPixels) {
  FreeFonts();
  auto make = [](int pixels, int weight, const wchar_t* face) {
    // A negative height asks CreateFont for a character height in pixels, without the internal
    // leading.
    return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
  };
  m_hText = make(textPixels, FW_NORMAL, L"MS Shell Dlg");
  // The title is 5/4 of the text size: 16-pixel text gives a 20-pixel title.
  m_hTitle = make(textPixels * 5 / 4, FW_BOLD, L"MS Shell Dlg");
  m_hMono = make(textPixels, FW_NORMAL, L"Courier New");
}

void CWin32CalInstChildDlg::FreeFonts() {
  // Each handle is nulled after deletion, so MakeFonts may call this again and nothing is deleted
  // twice.
  for (HFONT* f : {&m_hText, &m_hTitle, &m_hMono}) {
    if (*f) DeleteObject(*f);
    *f = nullptr;
  }
}

HFONT CWin32CalInstChildDlg::FontOf(PanelLineRole role) const {
  if (role == LINE_TITLE) return m_hTitle;
  return role == LINE_COORDINATES ? m_hMono : m_hText;
}

int CWin32CalInstChildDlg::Measure(HDC dc, const Line& line, int width) const {
  HGDIOBJ old = SelectObject(dc, FontOf(line.role));
  RECT r{0, 0, width, 0};
  // Empty live lines keep their room, so the panel does not jump while it counts down.
  const std::wstring text = line.text.empty() ? L" " : line.text;
  // DT_CALCRECT with the width fixed makes DrawText wrap at that width and report the height in r
  // without drawing.
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  return r.bottom - r.top;
}

void CWin32CalInstChildDlg::Layout(const CCalInstPanel& panel) {
  const int text = m_iTextPixels;
  // For 16-pixel text: marginX 10, marginY 8, gapY 2, gapX 16; for 4-pixel text gapY stays at 1.
  const int marginX = text * 5 / 8, marginY = text / 2, gapY = std::max(1, text / 8), gapX = text;
  const int width = CCalInstPanel::Width(panel.Type(), text);
  const int columns = CCalInstPanel::Columns(panel.Type());
  const int inner = width - 2 * marginX;
  // For a width of 400, 16-pixel text and 2 columns: inner 380, columnWidth (380 - 16) / 2 = 182.
  const int columnWidth = (inner - (columns - 1) * gapX) / columns;
  const int rest = static_cast<int>(m_lines.size()) - 1;
  // Rounds up: 5 lines in 2 columns give 3 per column; with no such lines one empty row remains
  // and only adds its gap.
  const int perColumn = rest > 0 ? (rest + columns - 1) / columns : 1;
  HDC dc = GetDC(m_hWnd);
  int y = marginY;
  if (!m_lines.empty()) {
    const int h = Measure(dc, m_lines[0], inner);
    m_lines[0].rect = {marginX, y, marginX + inner, y + h};
    y += h + gapY;
  }
  // The other lines down the columns: a wide, low panel fits between two rows of marks.
  for (int row = 0; row < perColumn; ++row) {
    int rowHeight = 0;
    for (int c = 0; c < columns; ++c) {
      const size_t k = 1 + static_cast<size_t>(c * perColumn + row);
      if (k >= m_lines.size()) continue;
      const int left = marginX + c * (columnWidth + gapX);
      const int h = Measure(dc, m_lines[k], columnWidth);
      m_lines[k].rect = {left, y, left + columnWidth, y + h};
      rowHeight = std::max(rowHeight, h);
    }
    // Each row is as high as its tallest line, so the columns stay level row by row.
    y += rowHeight + gapY;
  }
  ReleaseDC(m_hWnd, dc);
  const bool buttons = panel.HasButtons();
  const auto captions = panel.ButtonCaptions();
  for (size_t i = 0; i < 3; ++i) {
    HWND b = GetDlgItem(m_hWnd, BUTTON_IDS[i]);
    // A button is hidden when the panel has no buttons or has no caption at its index.
    if (!buttons || i >= captions.size()) {
      ShowWindow(b, SW_HIDE);
      continue;
    }
    SetWindowTextUtf8(b, captions[i]);
    // Each shown button spans the inner width, is twice the text height tall and stacks below the
    // lines.
    SetWindowPos(b, nullptr, marginX, y, inner, text * 2, SWP_NOZORDER | SWP_SHOWWINDOW);
    y += text * 2 + gapY;
  }
  // The height closes with the bottom margin; the window is resized here but placed by MoveTo.
  m_size = {width, y + marginY};
  SetWindowPos(m_hWnd, nullptr, 0, 0, m_size.cx, m_size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWin32CalInstChildDlg::Mirror(const CCalInstPanel& panel, int textPixels) {
  if (!m_hWnd) return;
  if (panel.Type() == 0) {
    ShowWindow(m_hWnd, SW_HIDE);
    // Setting the type to 0 makes the next panel of another type rebuild; m_iType starts at -1, so
    // the first Mirror always rebuilds.
    m_iType = 0;
    return;
  }
  std::vector<Line> lines;
  for (const PanelLine& l : panel.Lines()) lines.push_back({l.role, Widen(l.text), RECT{}});
  const bool rebuild = panel.Type() != m_iType || textPixels != m_iTextPixels || lines.size() != m_lines.size();
  if (rebuild) {
    // Fonts are remade only when the text size changes; a new type at the same size keeps them.
    if (textPixels != m_iTextPixels) MakeFonts(textPixels);
    m_iTextPixels = textPixels;
    m_iType = panel.Type();
    m_lines = std::move(lines);
    Layout(panel);
  } else {
    // Same panel: only the live texts change, in the room they already have.
    for (size_t i = 0; i < lines.size(); ++i) m_lines[i].text = std::move(lines[i].text);
  }
  // No erase is requested, since OnPaint fills the whole client area itself.
  InvalidateRect(m_hWnd, nullptr, FALSE);
  // Shown without activation, so the keyboard stays with the calibration screen.
  ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
}

void CWin32CalInstChildDlg::MoveTo(int left, int top) {
  // HWND_TOP lifts the panel above its sibling windows without resizing it or taking focus.
  if (m_hWnd) SetWindowPos(m_hWnd, HWND_TOP, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CWin32CalInstChildDlg::OnPaint(HDC dc) {
  RECT client{};
  GetClientRect(m_hWnd, &client);
  FillRect(dc, &client, m_hBackground);
  SetBkMode(dc, TRANSPARENT);
  for (const Line& line : m_lines) {
    HGDIOBJ old = SelectObject(dc, FontOf(line.role));
    // Countdown and detail lines are drawn in ALERT_COLOUR, all other lines in black.
    const bool alert = line.role == LINE_COUNTDOWN || line.role == LINE_DETAIL;
    SetTextColor(dc, alert ? ALERT_COLOUR : RGB(0, 0, 0));
    RECT r = line.rect;
    // The same wrapping flags as in Measure, so each line breaks as it was measured.
    DrawTextW(dc, line.text.c_str(), -1, &r, DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
  }
}

INT_PTR CWin32CalInstChildDlg::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning FALSE keeps the dialog manager from giving a control the keyboard focus.
    case WM_INITDIALOG: return FALSE;
    case WM_ERASEBKGND:
    case WM_PAINT: return PaintMessage(message, wParam, nullptr);
    case WM_DRAWITEM:
      // The buttons are owner-drawn, their captions in the panel's text font.
      m_button.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), m_hText);
      return TRUE;
    case WM_COMMAND:
      // Only a BN_CLICKED from one of the three ids becomes a command, and only when a sink is
      // set; every WM_COMMAND counts as handled.
      for (size_t i = 0; i < 3; ++i)
        if (LOWORD(wParam) == BUTTON_IDS[i] && HIWORD(wParam) == BN_CLICKED && m_sink) m_sink(BUTTON_COMMANDS[i]);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace kv
