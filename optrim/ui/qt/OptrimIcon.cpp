/*
 * Paints the program icon at five sizes into one QIcon.
 */
#include "optrim/ui/qt/OptrimIcon.h"

#include <QPainter>
#include <QPixmap>

namespace kv {

namespace {

QPixmap Picture(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // One unit is a sixteenth of the size: at 32 px a unit is 2 px, and the cross arms reach 8 px
  // from the centre.
  const qreal unit = size / 16.0;
  p.setPen(QPen(QColor(40, 40, 40), unit));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(unit / 2, unit * 2, size - unit, size - unit * 4), unit, unit);
  p.setPen(QPen(QColor(200, 0, 40), unit * 1.5));
  const QPointF c(size / 2.0, size / 2.0);
  p.drawLine(QPointF(c.x() - unit * 4, c.y()), QPointF(c.x() + unit * 4, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - unit * 4), QPointF(c.x(), c.y() + unit * 4));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, unit * 2.5, unit * 2.5);
  return pixmap;
}

}  // namespace

QIcon OptrimIcon() {
  // Painted each time: a cached icon would outlive the application at exit.
  QIcon icon;
  // Each size is painted separately, so small icons are drawn for their size rather than scaled
  // down.
  for (int size : {16, 24, 32, 48, 64}) icon.addPixmap(Picture(size));
  return icon;
}

}  // namespace kv
