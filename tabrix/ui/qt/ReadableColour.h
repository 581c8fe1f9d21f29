#pragma once
// A text colour of the logic (0xRRGGBB) as a view draws it in an entry field: moved just
// far enough from the field's background to be read.
#include <QColor>
#include <QPalette>
#include <QWidget>

#include "tabrix/ui/TextContrast.h"

namespace kv {

inline QColor ReadableFieldColour(uint32_t rgb, const QWidget& field) {
  const uint32_t base = field.palette().color(QPalette::Base).rgb() & 0xFFFFFF;
  const uint32_t shown = ReadableOn(rgb, base);
  return QColor((shown >> 16) & 0xFF, (shown >> 8) & 0xFF, shown & 0xFF);
}

}  // namespace kv
