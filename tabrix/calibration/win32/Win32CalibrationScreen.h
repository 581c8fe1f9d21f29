#pragma once
// The calibration surface on Windows: a borderless, top-most pop-up over the whole primary
// screen with the four crosses drawn in GDI and the message panel. The pen's touch arrives
// as the left button's release; where it landed is asked from the driver by the logic.
// Esc arrives as WM_CHAR; the apply and exit questions are message boxes, answered with
// Y and N.
#include <windows.h>

#include <string>

#include "tabrix/calibration/CalibrationSurface.h"
#include "tabrix/calibration/CalibrationSurfaceView.h"

namespace kv {

class CWin32CalibrationScreen final : public CalibrationSurfaceView {
 public:
  static constexpr const char* DEFAULT_CLASS = "KvCalibrationSurface";
  static constexpr int CONTROL_ID = 1000;

  // className: what other pen programs find the shown surface by.
  CWin32CalibrationScreen(CCalibrationSurface& logic, const std::string& fontName,
                          const std::string& title, const std::string& className = DEFAULT_CLASS);
  ~CWin32CalibrationScreen() override;
  CWin32CalibrationScreen(const CWin32CalibrationScreen&) = delete;
  CWin32CalibrationScreen& operator=(const CWin32CalibrationScreen&) = delete;

  void ShowMaximized() override;
  void Hide() override;
  void Invalidate(const ScreenRect& area) override;
  void InvalidateAll() override;
  void SetCursorHidden(bool hidden) override;
  void SetMessage(const std::string& text) override;
  double MillimetresPerPixel() const override;

  // Null when the window could not be made (no desktop).
  HWND Handle() const { return m_hWnd; }
  // The panel's text control.
  HWND Panel() const { return m_hText; }
  bool CursorHidden() const { return m_bCursorHidden; }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // A question box that opens while the surface shows is moved below the message panel,
  // never over it: the panel says which keys answer it.
  static LRESULT CALLBACK WatchQuestions(int code, WPARAM wParam, LPARAM lParam);
  void MoveBelowPanel(HWND question) const;
  void StopWatchingQuestions();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void PlacePanel();
  void Paint();
  void DrawCross(HDC dc, ScreenPoint corner, bool due);
  void DrawAccuracyMarks(HDC dc, const CCalibrationGeometry& geometry);

  CCalibrationSurface& m_logic;
  HWND m_hWnd = nullptr;
  HWND m_hPanel = nullptr;  // the sunken frame
  HWND m_hText = nullptr;   // the text, inset from the frame
  HFONT m_hFont = nullptr;
  bool m_bCursorHidden = false;
  HHOOK m_hQuestionHook = nullptr;
  static CWin32CalibrationScreen* s_pShown;  // the surface whose questions are watched
};

}  // namespace kv
