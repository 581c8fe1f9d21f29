#pragma once
// The keep-or-revert question on Windows: a small top-most modeless box with the
// countdown, Keep (Enter, or a touch on it) and Revert (Esc). It ticks the logic while it
// shows; the logic decides when time is up. Closed unanswered, the new values are not kept.
#include <windows.h>

#include <string>

#include "tabrix/calibration/KeepOrRevert.h"
#include "tabrix/calibration/KeepOrRevertView.h"

namespace kv {

class CWin32KeepOrRevertBox final : public KeepOrRevertView {
 public:
  static constexpr UINT TICK_MS = 200;
  static constexpr UINT_PTR TICK_TIMER = 1;

  CWin32KeepOrRevertBox(CKeepOrRevert& logic, const std::string& title, const std::string& keep,
                        const std::string& revert);
  ~CWin32KeepOrRevertBox() override;
  CWin32KeepOrRevertBox(const CWin32KeepOrRevertBox&) = delete;
  CWin32KeepOrRevertBox& operator=(const CWin32KeepOrRevertBox&) = delete;

  void Show(const std::string& text) override;
  void SetText(const std::string& text) override;
  void Close() override;

  HWND Handle() const { return m_hWnd; }

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR OnMessage(UINT message, WPARAM wParam);
  void FitText(const std::string& text);

  CKeepOrRevert& m_logic;
  std::string m_sTitle, m_sKeep, m_sRevert;
  HWND m_hWnd = nullptr;
  HFONT m_hLarge = nullptr;
};

}  // namespace kv
