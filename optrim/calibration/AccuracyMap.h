#pragma once
// How far each calibration point lands from its mark, before and after the new tables:
// the measured sensor point is mapped to the screen once through the tables the sensor held
// before the calibration and once through the new ones, as the sensor maps touches (angle,
// precise distortion, then the basic table's cells).
#include <cstdint>
#include <span>
#include <vector>

#include "optrim/calibration/SensorCalBlock.h"
#include "resources/StringTable.h"

namespace kv {

struct NormPoint {
  double x = 0;  // normalised screen units, 0..65535 across the display
  double y = 0;
};

struct PointAccuracy {
  int column = 0, row = 0;
  NormPoint target;  // the mark
  NormPoint before;  // where the touch landed with the old tables
  NormPoint after;   // and with the new ones
  double beforePx = 0, afterPx = 0;  // distance from the mark in screen pixels
};

struct AccuracySummary {
  std::vector<PointAccuracy> points;
  double worstBeforePx = 0, worstAfterPx = 0;
};

class CAccuracyMap {
 public:
  // screenW, screenH: the display in pixels, as the sensor's axes run (turned screens swap).
  CAccuracyMap(const CStringTable& strings, uint32_t baseL, int screenW, int screenH);

  // measured: rows `stride` nodes apart, (rows + 1) by (columns + 1) nodes, as the
  // calibration placed them; margins: those the marks were laid out with.
  AccuracySummary Compare(std::span<const DevPoint> measured, int stride, int columns, int rows,
                          const CalMargins& margins, const SensorCalBlock& before,
                          const SensorCalBlock& after) const;
  // One sensor point through a block; false when the block's tables cannot map it.
  bool Map(const SensorCalBlock& block, DevPoint point, NormPoint* out) const;

 private:
  double Pixels(const NormPoint& a, const NormPoint& b) const;

  const CStringTable& m_strings;
  uint32_t m_uBaseL;
  int m_iScreenW, m_iScreenH;
};

}  // namespace kv
