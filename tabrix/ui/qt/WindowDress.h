#pragma once
// What every tabrix window wears: the program's icon, and a layout at least as wide as its
// title needs, so that a window manager's title bar does not elide it.
class QWidget;

namespace kv {

// The program's icon only, for windows that size themselves otherwise.
void GiveProgramIcon(QWidget& window);
// Call after the window's layout is built.
void DressWindow(QWidget& window);
// The width a title bar needs for the window's title: the text, the icon and the frame's
// buttons.
int TitleRoom(const QWidget& window);

}  // namespace kv
