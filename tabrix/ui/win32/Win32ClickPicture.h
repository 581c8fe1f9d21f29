#pragma once
// The pictures of the double-click speed page, drawn with GDI 3 pixels in from the area's
// edge: 159 a mouse whose left button is clicked twice, 252 a closed box, 253 the box open.
#include <windows.h>

#include <cstdint>

namespace kv {

class CWin32ClickPicture {
 public:
  static void Draw(HDC dc, const RECT& area, uint32_t picture);

 private:
  static void DrawMouse(HDC dc, const RECT& r);
  static void DrawBox(HDC dc, const RECT& r, bool open);
};

}  // namespace kv
