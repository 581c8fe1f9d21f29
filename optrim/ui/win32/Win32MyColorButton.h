#pragma once
// An owner-drawn push button with three colours (text, face, and the face while pressed):
// a sunken or raised edge, a focus rectangle when focused, the text centred.
#include <windows.h>

#include <cstdint>

namespace kv {

class CWin32MyColorButton {
 public:
  // Colours as 0xRRGGBB.
  void SetColors(uint32_t text, uint32_t face, uint32_t pressedFace) {
    m_uText = text;
    m_uFace = face;
    m_uPressed = pressedFace;
  }
  // WM_DRAWITEM of the button.
  void Draw(const DRAWITEMSTRUCT& item, HFONT font) const;

 private:
  static COLORREF Ref(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

  uint32_t m_uText = 0;
  uint32_t m_uFace = 0x969696;
  uint32_t m_uPressed = 0xC8C8C8;
};

}  // namespace kv
