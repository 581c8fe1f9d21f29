/*
 * Reads the primary screen's size from the X server the environment names, leaving 0x0 when no
 * display can be reached.
 */
#include "tools/kavroctl/CtlScreen.h"

#include <xcb/xcb.h>

namespace kv {

void CCtlScreen::PrimaryScreenSize(uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  int number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &number);
  if (xcb_connection_has_error(connection) == 0) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // number is the default screen's index, so skipping that many roots reaches it.
    for (int i = 0; it.rem > 0 && i < number; ++i) xcb_screen_next(&it);
    if (it.rem > 0) {
      *width = it.data->width_in_pixels;
      *height = it.data->height_in_pixels;
    }
  }
  xcb_disconnect(connection);
}

}  // namespace kv
