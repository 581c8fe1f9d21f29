/*
 * Draws the accuracy picture with QPainter. Paint first lays a light grid between neighbouring
 * marks, then draws, for each point, a grey arrow to where the old tables put the touch and a
 * coloured arrow to where the new ones put it, a black cross on the mark, and last the text
 * legend. SavePng runs the same Paint on a white image, so the screen and the file show the same
 * picture.
 */
#include "optrim/ui/qt/AccuracyPlot.h"

#include <QImage>
#include <QtMath>

#include "optrim/ui/Format.h"
#include "optrim/ui/OptrimStrings.h"

namespace kv {

namespace {

// Maps normalised coordinates into the area: x 32768 in an area 1000 wide starting at 100 lands at
// 100 + 500 = 600.
QPointF At(const QRect& area, const NormPoint& n) {
  return {area.left() + n.x * area.width() / 65536.0, area.top() + n.y * area.height() / 65536.0};
}

}  // namespace

QColor CAccuracyPlot::ColourFor(double px) {
  // Both limits are inclusive: exactly 5.0 px is still green, and exactly 15.0 px is still orange.
  if (px <= GOOD_PX) return QColor(0, 150, 60);
  if (px <= FAIR_PX) return QColor(230, 130, 0);
  return QColor(210, 0, 30);
}

void CAccuracyPlot::Arrow(QPainter& p, QPointF from, QPointF to) const {
  p.drawLine(from, to);
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  if (length < 1.0) {
    p.drawEllipse(to, 3, 3);  // on its mark: a dot, so it is still seen
    return;
  }
  const double angle = std::atan2(d.y(), d.x());
  // Barbs are at most 10 px long and shorter on short arrows: a 4 px arrow gets 4 / 2 + 3 = 5 px
  // barbs, each 0.45 rad to one side of the shaft.
  const double head = std::min(10.0, length / 2 + 3);
  for (double side : {-0.45, 0.45})
    p.drawLine(to, to - QPointF(head * std::cos(angle + side), head * std::sin(angle + side)));
}

void CAccuracyPlot::Legend(QPainter& p, const QRect& area) const {
  p.setPen(Qt::black);
  QFont f = p.font();
  // Text grows with the area: 1080 high gives 24 px, and anything under 540 high stays at 12 px.
  f.setPixelSize(std::max(12, area.height() / 45));
  p.setFont(f);
  const QString text =
      QString::fromStdString(m_strings.Get(optrim_str::ACCURACY_TITLE) + "\n" +
                             FormatText(m_strings.Get(optrim_str::ACCURACY_LEGEND),
                                        m_summary.worstBeforePx, m_summary.worstAfterPx) +
                             "\n" + m_strings.Get(optrim_str::ACCURACY_SAVE_KEY) +
                             (m_sNote.empty() ? "" : "\n" + m_sNote));
  p.drawText(area.adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, text);
}

void CAccuracyPlot::Paint(QPainter& p, const QRect& area) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(210, 210, 210), 1));
  // Only a right or lower neighbour is joined, so each grid segment is drawn once; the double loop
  // is quadratic in the number of points.
  for (const PointAccuracy& a : m_summary.points) {  // the grid between the marks
    for (const PointAccuracy& b : m_summary.points)
      if ((b.column == a.column + 1 && b.row == a.row) || (b.row == a.row + 1 && b.column == a.column))
        p.drawLine(At(area, a.target), At(area, b.target));
  }
  for (const PointAccuracy& a : m_summary.points) {
    const QPointF mark = At(area, a.target);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    Arrow(p, mark, At(area, a.before));
    p.setPen(QPen(ColourFor(a.afterPx), 3));
    Arrow(p, mark, At(area, a.after));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(mark - QPointF(6, 0), mark + QPointF(6, 0));
    p.drawLine(mark - QPointF(0, 6), mark + QPointF(0, 6));
  }
  Legend(p, area);
  p.restore();
}

bool CAccuracyPlot::SavePng(const std::string& path, int width, int height) const {
  // Never smaller than 64 by 64, whatever size is asked for.
  QImage image(std::max(width, 64), std::max(height, 64), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    Paint(p, image.rect());
  }
  return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace kv
