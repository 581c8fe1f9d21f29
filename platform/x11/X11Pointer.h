#pragma once
// The pointer's position on the root window and its three buttons, asked of the X server
// itself: a press counts whichever window it was made in, not only the program's own.
#include <cstdint>

namespace kv {

struct X11PointerState {
  int32_t m_iX = 0;
  int32_t m_iY = 0;
  bool m_bLeft = false;
  bool m_bMiddle = false;
  bool m_bRight = false;
};

// `connection` is an xcb_connection_t* (the toolkit's own, say); false when there is none
// or the server does not answer.
bool QueryX11Pointer(void* connection, X11PointerState* state);

}  // namespace kv
