#pragma once
// The instruction panel (dialog 162): mirrors the panel logic's lines, drawn in its own
// fonts and colours, and on the success panel its three colour buttons (Y, R, Esc), which
// send their command to the screen. Its size follows the measured lines, so no text is cut.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "optrim/ui/CalInstPanel.h"
#include "optrim/ui/win32/Win32Dialog.h"
#include "optrim/ui/win32/Win32MyColorButton.h"

namespace kv {

class CWin32CalInstChildDlg final : public CWin32Dialog {
 public:
  using CommandSink = std::function<void(PanelCommand)>;

  explicit CWin32CalInstChildDlg(CommandSink sink) : m_sink(std::move(sink)) {}
  ~CWin32CalInstChildDlg() override;

  bool Create(HWND parent);
  // Shows the panel as the logic holds it (hidden for type 0), its text textPixels high.
  void Mirror(const CCalInstPanel& panel, int textPixels);
  SIZE Size() const { return m_size; }
  void MoveTo(int left, int top);

 protected:
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct Line {
    PanelLineRole role;
    std::wstring text;
    RECT rect;
  };
  void MakeFonts(int textPixels);
  void FreeFonts();
  HFONT FontOf(PanelLineRole role) const;
  int Measure(HDC dc, const Line& line, int width) const;
  void Layout(const CCalInstPanel& panel);
  void OnPaint(HDC dc) override;

  CommandSink m_sink;
  CWin32MyColorButton m_button;
  std::vector<Line> m_lines;
  int m_iType = -1;
  int m_iTextPixels = 0;
  SIZE m_size{0, 0};
  HFONT m_hText = nullptr;
  HFONT m_hTitle = nullptr;
  HFONT m_hMono = nullptr;
  HBRUSH m_hBackground = nullptr;
};

}  // namespace kv
