#pragma once
// The switches of section "Calibration" in Tabrix.ini that add checks around a pen
// calibration: the accuracy shown before the apply question, a fifth cross at the centre
// checked against the new values, and the timed keep-or-revert after a change. With
// accuracy, centre and keep-or-revert off the calibration runs without any of them.
#include <cstdint>

namespace kv {

struct CalibrationTrust {
  static constexpr int32_t CENTRE_LIMIT_DEFAULT_PX = 15;
  static constexpr int32_t KEEP_SECONDS_DEFAULT = 15;

  bool m_bShowAccuracy = true;
  bool m_bCentreTarget = false;
  int32_t m_iCentreLimitPx = CENTRE_LIMIT_DEFAULT_PX;
  bool m_bKeepOrRevert = true;
  int32_t m_iKeepSeconds = KEEP_SECONDS_DEFAULT;

  // Everything off: the calibration as it always ran (unattended installations, tests of it).
  static CalibrationTrust Off() {
    CalibrationTrust t;
    t.m_bShowAccuracy = t.m_bCentreTarget = t.m_bKeepOrRevert = false;
    return t;
  }
};

}  // namespace kv
