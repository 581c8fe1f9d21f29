#pragma once
// How well a new pen calibration fits: each touch run through the new values lands
// somewhere near its cross; the distances say, before the user applies the values, how
// far the pen will be off. A fifth touch at the centre, which took no part in computing
// the values, tells a calibration that only fits its own four touches.
#include <array>
#include <cstdint>
#include <string>

#include "tabrix/calibration/CalibrationGeometry.h"
#include "tabrix/calibration/CalibrationValues.h"

namespace kv {

struct AccuracyReport {
  CCalibrationGeometry::Points m_corrected{};  // where each touch lands once corrected
  double m_dWorstPx = 0.0;
  double m_dAveragePx = 0.0;
  // 0 when the screen's physical size is unknown.
  double m_dMillimetresPerPixel = 0.0;
};

class CCalibrationAccuracy {
 public:
  // corrected = touch x ratio - offset, to the nearest pixel.
  static ScreenPoint Corrected(const CalibrationValues& values, ScreenPoint touch);
  static double Distance(ScreenPoint a, ScreenPoint b);
  static AccuracyReport Measure(const CCalibrationGeometry& geometry,
                                const CCalibrationGeometry::Points& touches,
                                const CalibrationValues& values, double millimetresPerPixel);
  // How far the centre touch lands from the centre cross once corrected.
  static double CentreError(const CCalibrationGeometry& geometry, const CalibrationValues& values,
                            ScreenPoint touch);
  // "2.1" and "0.9" put into a pattern with %1 (worst) and %2 (average); the millimetre
  // pattern is used when the size is known.
  static std::string Describe(const AccuracyReport& report, const std::string& pixelPattern,
                              const std::string& millimetrePattern);
  static std::string OneDecimal(double value);
};

}  // namespace kv
