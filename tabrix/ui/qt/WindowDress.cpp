#include "tabrix/ui/qt/WindowDress.h"

#include <QFontMetrics>
#include <QLayout>
#include <QSpacerItem>
#include <QWidget>

#include "tabrix/app/qt/TrayIconPainter.h"

namespace kv {

namespace {
// Icon and the close, maximise and minimise buttons of a common title bar, per text height;
// title bars often use a bold font, a fifth wider.
constexpr int kFrameButtons = 4;
}  // namespace

int TitleRoom(const QWidget& window) {
  const QFontMetrics metrics(window.font());
  const int text = metrics.horizontalAdvance(window.windowTitle()) * 6 / 5;
  return text + kFrameButtons * 2 * metrics.height();
}

void GiveProgramIcon(QWidget& window) { window.setWindowIcon(CTrayIconPainter::ProgramIcon()); }

void DressWindow(QWidget& window) {
  GiveProgramIcon(window);
  if (QLayout* layout = window.layout())
    layout->addItem(new QSpacerItem(TitleRoom(window), 0, QSizePolicy::Minimum, QSizePolicy::Fixed));
  else
    window.setMinimumWidth(TitleRoom(window));
}

}  // namespace kv
