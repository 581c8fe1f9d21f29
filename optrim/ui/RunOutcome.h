#pragma once
// How an unattended run ("-b", "-p") ended, as the process exit code a caller reads. The
// first verdict of the run counts: a lost sensor closes the calibration screen as well, and
// the screen's closing must not hide why. A run that ends without any verdict was left
// before its calibration was written.
//
//   0  the calibration was written to the sensor's flash
//   2  another instance of the tool was running; this one did nothing
//   3  no sensor was found, or it was not ready, at the start
//   4  the sensor was lost during the run
//   5  the calibration could not be computed or the sensor did not take it
//   6  the sensor did not confirm the flash write
//   7  the run was left (Esc, closed, or the write declined) before anything was written
#include <cstdint>

namespace kv {

enum OptrimExitCode : int {
  OPTRIM_EXIT_WRITTEN = 0,
  OPTRIM_EXIT_ALREADY_RUNNING = 2,
  OPTRIM_EXIT_NO_SENSOR = 3,
  OPTRIM_EXIT_SENSOR_LOST = 4,
  OPTRIM_EXIT_CALIBRATION_FAILED = 5,
  OPTRIM_EXIT_FLASH_FAILED = 6,
  OPTRIM_EXIT_LEFT_UNWRITTEN = 7,
};

// Touched on the user-interface thread only.
class CRunOutcome {
 public:
  void Record(OptrimExitCode code) {
    if (!m_bDecided) m_code = code;
    m_bDecided = true;
  }
  OptrimExitCode ExitCode() const { return m_bDecided ? m_code : OPTRIM_EXIT_LEFT_UNWRITTEN; }

 private:
  bool m_bDecided = false;
  OptrimExitCode m_code = OPTRIM_EXIT_LEFT_UNWRITTEN;
};

}  // namespace kv
