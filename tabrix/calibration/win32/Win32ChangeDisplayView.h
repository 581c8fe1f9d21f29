#pragma once
// The resolution notice's dialog (resource 214) on Windows: a modeless, top-most box with
// the question-mark icon, the question and "Yes"/"No". Created hidden with the main window;
// the logic decides when it shows. Esc and the close box answer "No", as Cancel would; the
// dialog's own timers go to the logic.
#include <windows.h>

#include <functional>
#include <string>

#include "tabrix/calibration/ChangeDisplayView.h"

namespace kv {

class CChangeDisplayDlg;
class CStringTable;

class CWin32ChangeDisplayView final : public ChangeDisplayView {
 public:
  static constexpr uint32_t YES_ID = 61963;  // "Yes(&Y)"
  static constexpr uint32_t NO_ID = 61964;   // "No(&N)"

  // caption: the application title; notice: the logic, once it exists (null before);
  // parent: the main window that owns the dialog.
  CWin32ChangeDisplayView(const std::string& caption, const CStringTable& strings,
                          std::function<CChangeDisplayDlg*()> notice, HWND parent = nullptr);
  ~CWin32ChangeDisplayView() override;
  CWin32ChangeDisplayView(const CWin32ChangeDisplayView&) = delete;
  CWin32ChangeDisplayView& operator=(const CWin32ChangeDisplayView&) = delete;

  void SetText(const std::string& text) override;
  void Show() override;
  void Hide() override;
  void StartTimer(uint32_t id, uint32_t ms) override;
  void StopTimer(uint32_t id) override;

  HWND Handle() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void Init(HWND dialog);
  INT_PTR OnMessage(UINT message, WPARAM wParam);
  void FitText(const std::string& text);

  std::string m_sCaption, m_sYes, m_sNo;
  std::function<CChangeDisplayDlg*()> m_notice;
  HWND m_hWnd = nullptr;
  RECT m_textRect{};     // the text's place in the resource
  int m_iGrownBy = 0;    // how far the dialog grew for the current question
};

}  // namespace kv
