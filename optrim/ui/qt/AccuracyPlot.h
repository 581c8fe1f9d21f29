#pragma once
// The picture of a calibration's accuracy: the grid of marks, and from each mark an arrow to
// where the touch landed with the old tables (grey) and with the new ones (coloured by how
// far it is off). Painted on the calibration screen and saved as PNG from the same code.
#include <QPainter>
#include <QRect>
#include <string>

#include "optrim/calibration/AccuracyMap.h"
#include "resources/StringTable.h"

namespace kv {

class CAccuracyPlot {
 public:
  static constexpr double GOOD_PX = 5.0;   // green up to here
  static constexpr double FAIR_PX = 15.0;  // orange up to here, red beyond

  CAccuracyPlot(const AccuracySummary& summary, const CStringTable& strings, std::string note)
      : m_summary(summary), m_strings(strings), m_sNote(std::move(note)) {}

  // area: where the normalised screen (0..65535 both ways) is drawn.
  void Paint(QPainter& p, const QRect& area) const;
  bool SavePng(const std::string& path, int width, int height) const;

 private:
  static QColor ColourFor(double px);
  void Arrow(QPainter& p, QPointF from, QPointF to) const;
  void Legend(QPainter& p, const QRect& area) const;

  const AccuracySummary& m_summary;
  const CStringTable& m_strings;
  std::string m_sNote;
};

}  // namespace kv
