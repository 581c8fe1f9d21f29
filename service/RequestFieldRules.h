#pragma once
// The values the driver can mean, per command and payload field. A request whose field lies
// outside its set never reaches the driver: the service answers 87 instead. One table, so
// the handler and the tests share the same truth; a field not in the table is passed as is.
//
//   command               payload field        values
//   2 SetInputEnable      u8 at 0              0, 1
//   3 SetRotation         u16 at 24            0, 90, 180, 270
//   4 SetPenButtonMode    u8 at 26 (button 1)  0 Disable, 1 RightClick, 2 (the firmware's
//                                              right-click code, which clients also send)
//                         u8 at 27 (button 2)  0 Disable, 1 Pen Software Link; bit 7 is the
//                                              Windows 7 flag (0x8000 of the word) and free
//   7 SetCalibration      u8 at 1              0, 1 (calibration switch)
//   8 SetCalibrationSwitch u8 at 1             0, 1
//   9 SetPanelState       u16 at 28            0 re-attached, 1..3 firmware touch states
//                         u16 at 30            0, 1
//   12 SetTouchMode       u16 at 0             0, 1
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/CommandCodes.h"

namespace kv {

struct RequestFieldRule {
  static constexpr size_t MAX_VALUES = 4;
  uint32_t m_uCommand;
  uint8_t m_uOffset;
  uint8_t m_uWidth;       // 1 or 2 bytes, little-endian
  uint16_t m_uFreeBits;   // bits the check ignores
  size_t m_uCount;
  std::array<uint16_t, MAX_VALUES> m_aValues;
};

inline constexpr std::array<RequestFieldRule, 9> REQUEST_FIELD_RULES = {{
    {COMMAND_SET_INPUT_ENABLE, 0, 1, 0, 2, {0, 1}},
    {COMMAND_SET_ROTATION, 24, 2, 0, 4, {0, 90, 180, 270}},
    {COMMAND_SET_PEN_BUTTON_MODE, 26, 1, 0, 3, {0, 1, 2}},
    {COMMAND_SET_PEN_BUTTON_MODE, 27, 1, 0x80, 2, {0, 1}},
    {COMMAND_SET_CALIBRATION, 1, 1, 0, 2, {0, 1}},
    {COMMAND_SET_CALIBRATION_SWITCH, 1, 1, 0, 2, {0, 1}},
    {COMMAND_SET_PANEL_STATE, 28, 2, 0, 4, {0, 1, 2, 3}},
    {COMMAND_SET_PANEL_STATE, 30, 2, 0, 2, {0, 1}},
    {COMMAND_SET_TOUCH_MODE, 0, 2, 0, 2, {0, 1}},
}};

// True when every ruled field of the command lies in its set. A payload too short to hold
// a ruled field fails.
bool RequestFieldsInRange(uint32_t command, std::span<const uint8_t> payload);

}  // namespace kv
