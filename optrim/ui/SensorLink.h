#pragma once
// What the calibration screen needs of the connected sensor. The program hands in the
// device itself (CTouchDevLink); tests hand in a fake that records what was sent.
#include <cstdint>
#include <string>

#include "optrim/calibration/SensorCalBlock.h"
#include "optrim/device/CalibrationGenSettings.h"

namespace kv {

enum UploadParts { UPLOAD_BASIC_ONLY, UPLOAD_ALL };

class SensorLink {
 public:
  virtual ~SensorLink() = default;
  // The block and settings the device read at connect (or last stored).
  virtual SensorCalBlock CalBlock() = 0;
  virtual CalibrationGenSettings GenSettings() = 0;
  virtual uint32_t Baseline() = 0;
  virtual void SetMode(uint8_t mode) = 0;
  virtual void StartInput() = 0;
  virtual void StopInput() = 0;
  // Stores the block on the device and sends the parts; false when a transfer failed.
  virtual bool Upload(const SensorCalBlock& block, UploadParts parts) = 0;
  virtual void MarkCalibrated() = 0;
  // Sends the flash command and returns at once: the caller waits, showing the wait.
  virtual bool StartFlash(uint8_t sub) = 0;
  virtual uint16_t ReadFlashState() = 0;
  // Holds the keep-alive back while the flash is written: the window stays alive during
  // the wait, but the sensor gets nothing between the flash command and the state read.
  virtual void HoldKeepAlive(bool hold) = 0;
  // The tables as the sensor holds them now, read without touching the stored block.
  virtual bool ReadTables(SensorCalBlock* block) = 0;
  virtual uint32_t ModelCode() = 0;
  // Serial number, or the device path for a sensor without one.
  virtual std::string SensorName() = 0;
};

}  // namespace kv
