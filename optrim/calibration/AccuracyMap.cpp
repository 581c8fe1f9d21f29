/*
 * Maps each measured calibration node to normalised screen coordinates twice, once through the old
 * calibration block and once through the new one, and measures in pixels how far each lands from
 * its screen mark. Map runs the angle correction (when enabled) and the precise correction through
 * a temporary CSensorCalibration, then interpolates the basic table's nodes around the cell that
 * holds the corrected point. Compare lays the marks out with ScreenGrid and the given margins,
 * walks the (rows + 1) by (columns + 1) nodes and keeps the worst distance for each block.
 */
#include "optrim/calibration/AccuracyMap.h"

#include <algorithm>
#include <cmath>

#include "optrim/calibration/GridChecks.h"
#include "optrim/calibration/SensorCalibration.h"

namespace kv {

namespace {

// Cell index (clamped) and fraction (not clamped) of v along a span cut into n cells.
void Locate(double v, double first, double last, int n, int* cell, double* fraction) {
  // s is the position in cell units: v = 300 on a span of 100..500 cut into 4 cells gives s = 2,
  // cell 2, fraction 0. For v = 600, s = 5, the cell clamps to 3 and the fraction is 2, so the
  // last cell is extrapolated. The caller must keep last != first.
  const double s = (v - first) * n / (last - first);
  *cell = static_cast<int>(std::clamp(std::floor(s), 0.0, static_cast<double>(n - 1)));
  *fraction = s - *cell;
}

double Norm(int16_t stored) { return static_cast<uint16_t>(stored); }  // low 16 bits kept

}  // namespace

CAccuracyMap::CAccuracyMap(const CStringTable& strings, uint32_t baseL, int screenW, int screenH)
    : m_strings(strings), m_uBaseL(baseL), m_iScreenW(screenW), m_iScreenH(screenH) {}

bool CAccuracyMap::Map(const SensorCalBlock& block, DevPoint point, NormPoint* out) const {
  const CalBasicParam& b = block.basic;
  // Rejects a basic table with no cells, with more than kMaxBasicCells, or with a zero-width span
  // on either axis, which would divide by zero in Locate.
  if (b.nx2 < 1 || b.ny2 < 1 || b.nx2 > kMaxBasicCells || b.ny2 > kMaxBasicCells ||
      b.devMax.x == b.devMin.x || b.devMax.y == b.devMin.y)
    return false;
  CSensorCalibration calc(m_strings, 0);
  // The angle deltas are stored scaled by kAngleFactor and are divided back here.
  calc.SetAngle(block.angle.bAngleEnb, m_uBaseL,
                {block.angle.deltaL / kAngleFactor, block.angle.deltaR / kAngleFactor,
                 block.angle.deltaD / kAngleFactor});
  calc.SetPreciseTable(block.precise);
  CalcPoint p{point.x, point.y};
  // The order is angle, then precise, then basic, and the angle step runs only when the block
  // enables it.
  if (block.angle.bAngleEnb && calc.ApplyAngle(&p) != CAL_OK) return false;
  if (calc.ApplyPrecise(&p) != CAL_OK) return false;
  int e = 0, g = 0;
  double fx = 0, fy = 0;
  // e is the column cell and g the row cell. Because Locate clamps each cell to n - 1, the e + 1
  // and g + 1 nodes stay within the nx2 + 1 by ny2 + 1 node table.
  Locate(p.x, b.devMin.x, b.devMax.x, b.nx2, &e, &fx);
  Locate(p.y, b.devMin.y, b.devMax.y, b.ny2, &g, &fy);
  // Bilinear weights of the four nodes around cell (g, e). They always sum to 1, and fractions
  // outside 0..1 extrapolate.
  auto blend = [&](auto coord) {
    return (1 - fx) * (1 - fy) * coord(b.At(g, e)) + fx * (1 - fy) * coord(b.At(g, e + 1)) +
           fx * fy * coord(b.At(g + 1, e + 1)) + (1 - fx) * fy * coord(b.At(g + 1, e));
  };
  out->x = blend([](const DevPoint& n) { return Norm(n.x); });
  out->y = blend([](const DevPoint& n) { return Norm(n.y); });
  return true;
}

double CAccuracyMap::Pixels(const NormPoint& a, const NormPoint& b) const {
  // 65536 normalised units span the screen: a difference of 6553.6 units on a display 1920 pixels
  // wide gives 192 pixels.
  const double dx = (a.x - b.x) * m_iScreenW / 65536.0;
  const double dy = (a.y - b.y) * m_iScreenH / 65536.0;
  return std::sqrt(dx * dx + dy * dy);
}

AccuracySummary CAccuracyMap::Compare(std::span<const DevPoint> measured, int stride,
                                      int columns, int rows, const CalMargins& margins,
                                      const SensorCalBlock& before,
                                      const SensorCalBlock& after) const {
  AccuracySummary out;
  // stride must exceed columns so that rows do not overlap, and measured must reach the last node
  // at rows * stride + columns.
  if (columns < 1 || rows < 1 || stride <= columns ||
      measured.size() < static_cast<size_t>(rows * stride + columns + 1))
    return out;
  const CalcGrid marks = ScreenGrid(columns, rows, margins);
  for (int row = 0; row <= rows; ++row)
    for (int col = 0; col <= columns; ++col) {
      PointAccuracy a;
      a.column = col;
      a.row = row;
      const CalcPoint t = marks.At(row, col);
      a.target = {static_cast<double>(t.x), static_cast<double>(t.y)};
      const DevPoint m = measured[static_cast<size_t>(row * stride + col)];
      // A table that cannot map the point leaves it on its mark: no arrow, no error.
      if (!Map(before, m, &a.before)) a.before = a.target;
      if (!Map(after, m, &a.after)) a.after = a.target;
      a.beforePx = Pixels(a.before, a.target);
      a.afterPx = Pixels(a.after, a.target);
      // The worst distances start at 0, so an empty or fully unmappable grid reports 0.
      out.worstBeforePx = std::max(out.worstBeforePx, a.beforePx);
      out.worstAfterPx = std::max(out.worstAfterPx, a.afterPx);
      out.points.push_back(a);
    }
  return out;
}

}  // namespace kv
