/*
 * Measures a new calibration against the crosses. Measure corrects each of the four touches with
 * the ratio and offset, takes its straight-line distance to its cross's centre, and keeps the
 * worst and the mean; CentreError does the same for one touch against the screen's centre.
 * Describe prints a report with one decimal and adds millimetres only when a positive scale was
 * given.
 */
#include "tabrix/calibration/CalibrationAccuracy.h"

#include <cmath>
#include <cstdio>

#include "resources/TextFormat.h"

namespace kv {

namespace {

// Far beyond any screen: keeps a wild ratio from overflowing the pixel type.
constexpr double kPixelLimit = 1.0e6;

// NaN and infinity become 0, and other values are clamped to ±1e6 before rounding, so the cast to
// int32_t stays in range; lround rounds halves away from zero, e.g. 12.5 gives 13.
int32_t ToPixel(double v) {
  if (!std::isfinite(v)) return 0;
  if (v > kPixelLimit) v = kPixelLimit;
  if (v < -kPixelLimit) v = -kPixelLimit;
  return static_cast<int32_t>(std::lround(v));
}

}  // namespace

ScreenPoint CCalibrationAccuracy::Corrected(const CalibrationValues& v, ScreenPoint touch) {
  return {ToPixel(touch.x * v.m_dRatioX - v.m_dOffsetX), ToPixel(touch.y * v.m_dRatioY - v.m_dOffsetY)};
}

double CCalibrationAccuracy::Distance(ScreenPoint a, ScreenPoint b) {
  const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

AccuracyReport CCalibrationAccuracy::Measure(const CCalibrationGeometry& geometry,
                                             const CCalibrationGeometry::Points& touches,
                                             const CalibrationValues& values,
                                             double millimetresPerPixel) {
  AccuracyReport report;
  // A zero or negative scale is stored as 0, which Describe takes as an unknown size.
  report.m_dMillimetresPerPixel = millimetresPerPixel > 0.0 ? millimetresPerPixel : 0.0;
  double sum = 0.0;
  for (int i = 0; i < CCalibrationGeometry::TARGET_COUNT; ++i) {
    const size_t n = static_cast<size_t>(i);
    report.m_corrected[n] = Corrected(values, touches[n]);
    const double d = Distance(report.m_corrected[n], geometry.Centre(i));
    sum += d;
    if (d > report.m_dWorstPx) report.m_dWorstPx = d;
  }
  // The mean is over all four targets, e.g. distances 1, 2, 2 and 3 give 2.0 with a worst of 3.
  report.m_dAveragePx = sum / CCalibrationGeometry::TARGET_COUNT;
  return report;
}

double CCalibrationAccuracy::CentreError(const CCalibrationGeometry& geometry,
                                         const CalibrationValues& values, ScreenPoint touch) {
  // Integer halves: on 1025 x 769 the centre is (512, 384).
  const ScreenPoint centre{geometry.Width() / 2, geometry.Height() / 2};
  return Distance(Corrected(values, touch), centre);
}

std::string CCalibrationAccuracy::OneDecimal(double value) {
  char text[32];
  // One decimal, rounded, e.g. 2.14 gives "2.1".
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

std::string CCalibrationAccuracy::Describe(const AccuracyReport& report,
                                           const std::string& pixelPattern,
                                           const std::string& millimetrePattern) {
  const std::string text = CTextFormat::Insert(
      pixelPattern, {OneDecimal(report.m_dWorstPx), OneDecimal(report.m_dAveragePx)});
  if (report.m_dMillimetresPerPixel <= 0.0) return text;
  const double mm = report.m_dMillimetresPerPixel;
  return text + CTextFormat::Insert(millimetrePattern, {OneDecimal(report.m_dWorstPx * mm),
                                                        OneDecimal(report.m_dAveragePx * mm)});
}

}  // namespace kv
