/*
 * Each FirmwareCommand maps to one constant row holding its request code, its trace and function
 * names, its opcode, the answer it awaits and the group of models it acts on. Lookup indexes the
 * table directly by the enum's value, with no search. Compile-time checks keep every row at its
 * enumerator's index. FirmwareCommandActsOn combines a row's model group with the panel's model
 * type to decide whether the command is sent to the port at all.
 */
#include "tabrix/firmware/FirmwareCommand.h"

#include "common/PanelFirmwareCodes.h"
#include "tabrix/driverlink/ModelEntry.h"

namespace kv {

namespace {

using C = FirmwareCommand;
using A = CFirmwareReportDecoder::Answer;
using M = FirmwareModels;

// command, request code, trace name, function, opcode, answer awaited, models acted on
constexpr FirmwareCommandRow COMMANDS[] = {
    {C::GET_DIP_SW_STATUS, 2, "GET_DIP_SW_STATUS", "GetDipSWStatus",
     PANEL_OP_GET_DIP_SW_STATUS, A::DIP, M::DRIVER},
    {C::GET_CHECK_DATA, 3, "GET_CHECK_DATA", "GetCheckData",
     PANEL_OP_GET_CHECK_DATA, A::CHECK, M::DRIVER},
    {C::SET_INPUT_MODE, 5, "SET_INPUT_MODE", "SetInputMode",
     PANEL_OP_SET_INPUT_MODE, A::NONE, M::NOT_TYPE_4},
    {C::SET_REGION_DETECTION, 6, "SET_REGION_DETECTION", "SetRegionDetection",
     PANEL_OP_SET_REGION_DETECTION, A::NONE, M::NOT_TYPE_4},
    {C::GET_CHECK_SUM, 9, "GET_CHECK_SUM", "GetCheckSum",
     PANEL_OP_GET_CHECK_SUM, A::SUM, M::ALL},
    {C::SET_COMPATIBLE_MODE, 10, "SET_COMPATIBLE_MODE", "SetCompatibleMode",
     PANEL_OP_SET_COMPATIBLE_MODE, A::COMPAT, M::NOT_TYPE_4},
    {C::CHANGE_AREA_MODE, 11, "CHANGE_AREA_MODE", "SetChangeAreaMode",
     PANEL_OP_CHANGE_AREA_MODE, A::NONE, M::DRIVER},
    {C::SET_CALIBRATION_DATA, 13, "SET_CALIBRATION_DATA", "SetCalibrationData",
     PANEL_OP_SET_CALIBRATION_FIRST, A::NONE, M::NOT_TYPE_4},
    {C::GET_CALIBRATION_DATA, 14, "GET_CALIBRATION_DATA", "GetCalibrationData",
     PANEL_OP_GET_CALIBRATION_DATA, A::CALIB, M::NOT_TYPE_4},
    {C::SET_BUTTON1_MODE, 15, "SET_BUTTON1_MODE", "SetButton1Mode",
     PANEL_OP_SET_BUTTON1_MODE, A::NONE, M::TYPE_3},
    {C::SET_BUTTON2_MODE, 16, "SET_BUTTON2_MODE", "SetButton2Mode",
     PANEL_OP_SET_BUTTON2_MODE, A::NONE, M::TYPE_3},
    {C::SET_SCREEN_ROTATE, 17, "SET_SCREEN_ROTATE", "SetScreenRotate",
     PANEL_OP_SET_SCREEN_ROTATE, A::NONE, M::TYPE_3},
    {C::SET_OS_TYPE, 18, "SET_OS_TYPE", "SetOSType",
     PANEL_OP_SET_OS_TYPE, A::NONE, M::TYPE_3},
    {C::SET_TOUCH_PANEL, 19, "SET_TOUCH_PANEL", "SetTouchPanel",
     PANEL_OP_SET_TOUCH_PANEL, A::NONE, M::TYPE_3},
    {C::GET_DEVICE_POSITION, 20, "GET_DEVICE_POSITION", "GetDevicePosition",
     PANEL_OP_GET_DEVICE_POSITION, A::DEVPOS, M::TYPE_3},
    {C::GET_SCREEN_POSITION, 21, "GET_SCREEN_POSITION", "GetScreenPosition",
     PANEL_OP_GET_SCREEN_POSITION, A::SCRPOS, M::TYPE_3},
};

// Returns false at the first row whose command differs from its index; for example, swapping the
// SET_INPUT_MODE and SET_REGION_DETECTION rows leaves value 3 at index 2 and fails the build.
constexpr bool RowsInCommandOrder() {
  for (size_t i = 0; i < std::size(COMMANDS); ++i)
    if (static_cast<size_t>(COMMANDS[i].m_command) != i) return false;
  return true;
}
static_assert(RowsInCommandOrder(), "one row per command, in the enum's order");
// The row count must be GET_SCREEN_POSITION's value plus one, which is 16; with the order check, a
// missing or extra row before that enumerator fails the build.
static_assert(std::size(COMMANDS) == static_cast<size_t>(C::GET_SCREEN_POSITION) + 1);

}  // namespace

// There is no bounds check, so command must be a declared enumerator, whose value the static
// checks make its row's index.
const FirmwareCommandRow& FirmwareCommandInfo(FirmwareCommand command) {
  return COMMANDS[static_cast<size_t>(command)];
}

// Worked cases: model type 3 is acted on for ALL, NOT_TYPE_4 and TYPE_3 but not DRIVER; model type
// 4 only for ALL; any other type for everything except TYPE_3.
bool FirmwareCommandActsOn(FirmwareCommand command, uint32_t modelType) {
  const bool type3 = modelType == MODEL_TYPE_FIRMWARE_3;
  const bool type4 = modelType == MODEL_TYPE_FIRMWARE_4;
  switch (FirmwareCommandInfo(command).m_models) {
    case M::ALL: return true;
    case M::NOT_TYPE_4: return !type4;
    case M::DRIVER: return !type3 && !type4;
    case M::TYPE_3: return type3;
  }
  // Reached only for a group value outside the four declared ones, which is then not acted on.
  return false;
}

}  // namespace kv
