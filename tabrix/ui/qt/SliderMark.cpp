/*
 * Draws a caption under one slider value so that it follows the slider's layout. The position
 * comes from asking the slider's style where its handle would stand at that value. The caption
 * watches the slider through an event filter and repaints whenever the slider is resized or moved.
 */
#include "tabrix/ui/qt/SliderMark.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

namespace kv {

CSliderMark::CSliderMark(const QString& text, QSlider* slider, int value, QWidget* parent)
    : QLabel(text, parent), m_pSlider(slider), m_iValue(value) {
  // The slider moves with the layout; the caption follows it.
  m_pSlider->installEventFilter(this);
}

// Builds a style option matching the slider but with the handle set to the marked value, so the
// rectangle matches what the style would draw.
QRect CSliderMark::TextRect() const {
  QStyleOptionSlider option;
  option.initFrom(m_pSlider);
  option.subControls = QStyle::SC_SliderHandle;
  option.orientation = m_pSlider->orientation();
  option.minimum = m_pSlider->minimum();
  option.maximum = m_pSlider->maximum();
  option.sliderPosition = m_iValue;
  option.sliderValue = m_iValue;
  option.tickPosition = m_pSlider->tickPosition();
  option.tickInterval = m_pSlider->tickInterval();
  option.upsideDown = m_pSlider->invertedAppearance();
  const QRect handle =
      m_pSlider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_pSlider);
  // The handle centre is mapped from slider coordinates through global coordinates into the
  // caption's own coordinates.
  const int centre = mapFromGlobal(m_pSlider->mapToGlobal(handle.center())).x();
  const QRect area = contentsRect();
  // Capping the width at the area keeps the clamp bounds ordered: the upper bound can never fall
  // below area.left().
  const int width = std::min(fontMetrics().horizontalAdvance(text()), area.width());
  // The text stays inside the row. For example, with area x 0 to 199, width 60 and centre 190,
  // left becomes 160 and is clamped to 140.
  const int left = std::clamp(centre - width / 2, area.left(), area.right() + 1 - width);
  return QRect(left, area.top(), width, area.height());
}

void CSliderMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, TextRect(), Qt::AlignCenter, palette(), isEnabled(), text(),
                        foregroundRole());
}

bool CSliderMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pSlider && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
    update();
  return QLabel::eventFilter(watched, event);
}

}  // namespace kv
