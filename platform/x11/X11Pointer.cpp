/*
 * Asks the X server for the pointer on the first screen's root window and copies its root
 * coordinates and buttons 1 to 3 into `state`.
 */
#include "platform/x11/X11Pointer.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace kv {

bool QueryX11Pointer(void* connection, X11PointerState* state) {
  auto* c = static_cast<xcb_connection_t*>(connection);
  const xcb_setup_t* setup = c ? xcb_get_setup(c) : nullptr;
  if (!setup) return false;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  // Only the first screen's root is asked; a setup listing no screens gives false.
  if (screens.rem <= 0) return false;
  xcb_query_pointer_reply_t* r =
      xcb_query_pointer_reply(c, xcb_query_pointer(c, screens.data->root), nullptr);
  if (!r) return false;
  state->m_iX = r->root_x;
  state->m_iY = r->root_y;
  state->m_bLeft = r->mask & XCB_BUTTON_MASK_1;
  state->m_bMiddle = r->mask & XCB_BUTTON_MASK_2;
  state->m_bRight = r->mask & XCB_BUTTON_MASK_3;
  std::free(r);
  return true;
}

}  // namespace kv
