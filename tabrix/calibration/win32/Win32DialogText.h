#pragma once
// Texts into dialog controls as the string table has them, and controls grown so that a
// longer text (a language module's) is never cut off.
#include <windows.h>

#include <cstdint>
#include <string>

#include "resources/StringTable.h"

namespace kv {

class CWin32DialogText {
 public:
  static void Set(HWND dialog, int control, const std::string& text);
  static void Set(HWND dialog, int control, const CStringTable& strings, uint32_t id);
  // Size of `text` in the control's font: one line, or wrapped at `wrapWidth` when it is > 0.
  static SIZE Measure(HWND control, const std::string& text, int wrapWidth = 0);
  // Widens the control (to the right) until its text fits on one line with `padding`
  // pixels to spare; the dialog grows with it when the control would leave it.
  static void FitWidth(HWND dialog, int control, int padding);
  // Grows the dialog by dx, dy (its client area), keeping its position.
  static void GrowDialog(HWND dialog, int dx, int dy);
  // Moves a control by dx, dy inside its dialog.
  static void MoveControl(HWND dialog, int control, int dx, int dy);
  // The control's rectangle in its dialog's client coordinates.
  static RECT ControlRect(HWND dialog, int control);
};

}  // namespace kv
