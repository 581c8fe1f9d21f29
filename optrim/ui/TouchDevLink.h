/*
 * Adapts a connected CTouchDevBase to the SensorLink interface the calibration screen works
 * through: each override forwards to a device method or reads or writes a device field directly,
 * so the screen never sees the device type itself.
 */
#pragma once
// The calibration screen's view of a real connected sensor.
#include "optrim/device/TouchDevBase.h"
#include "optrim/ui/SensorLink.h"

namespace kv {

class CTouchDevLink final : public SensorLink {
 public:
  explicit CTouchDevLink(CTouchDevBase& device) : m_device(device) {}

  SensorCalBlock CalBlock() override { return m_device.m_calBlock; }
  CalibrationGenSettings GenSettings() override { return m_device.m_genSettings; }
  uint32_t Baseline() override { return m_device.Model().m_uBaseline; }
  void SetMode(uint8_t mode) override { m_device.SetMode(mode); }
  void StartInput() override { m_device.StartInputThread(); }
  void StopInput() override { m_device.StopInputThread(); }
  bool Upload(const SensorCalBlock& block, UploadParts parts) override;
  void MarkCalibrated() override { m_device.m_bCalibrated = true; }
  bool StartFlash(uint8_t sub) override { return m_device.StartFlashOperation(sub); }
  uint16_t ReadFlashState() override { return m_device.ReadFlashState(); }
  void HoldKeepAlive(bool hold) override { m_device.m_bKeepAliveSuspended = hold; }
  bool ReadTables(SensorCalBlock* block) override { return m_device.ReadTables(block); }
  uint32_t ModelCode() override { return m_device.Model().m_uModelCode; }
  std::string SensorName() override { return m_device.SensorName(); }

 private:
  // Held by reference, not owned: the device must outlive this link, because every call goes
  // straight through to it.
  CTouchDevBase& m_device;
};

}  // namespace kv
