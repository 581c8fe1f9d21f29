#pragma once
// Makes a dialog's labels, check boxes and buttons wide enough for the texts they were
// given, which a language module may make longer than the template's room: a control
// grows to the right (a centred one both ways) as far as the dialog reaches, and a dialog
// that may grow grows to hold the rest. A page of a property sheet may not: its sheet was
// sized before its texts were set.
#include <windows.h>

namespace kv {

class CWin32TextFit {
 public:
  static constexpr int MARGIN = 7;  // pixels kept free at the dialog's right edge
  static void Fit(HWND dialog, bool growDialog);
  // The width the control's text needs in its own font, in pixels (0 for no text).
  static int NeededWidth(HWND control);

 private:
  static bool Fittable(HWND control);
  static bool WrapsInside(HWND control);
};

}  // namespace kv
