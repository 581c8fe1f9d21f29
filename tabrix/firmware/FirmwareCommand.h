#pragma once
// The firmware commands a caller hands the worker, as one table: the request code and name
// the trace gives them, the function name, the opcode written, the answer awaited (NONE:
// the write is all) and the models the command acts on (on the others the function returns
// true without touching the port).
#include <cstdint>

#include "tabrix/firmware/FirmwareReportDecoder.h"

namespace kv {

enum class FirmwareCommand : uint8_t {
  GET_DIP_SW_STATUS,
  GET_CHECK_DATA,
  SET_INPUT_MODE,
  SET_REGION_DETECTION,
  GET_CHECK_SUM,
  SET_COMPATIBLE_MODE,
  CHANGE_AREA_MODE,
  SET_CALIBRATION_DATA,
  GET_CALIBRATION_DATA,
  SET_BUTTON1_MODE,
  SET_BUTTON2_MODE,
  SET_SCREEN_ROTATE,
  SET_OS_TYPE,
  SET_TOUCH_PANEL,
  GET_DEVICE_POSITION,
  GET_SCREEN_POSITION,
};

// Which models a command acts on, by ModelType.
enum class FirmwareModels : uint8_t {
  ALL,
  NOT_TYPE_4,
  DRIVER,  // neither firmware-managed type
  TYPE_3,
};

struct FirmwareCommandRow {
  FirmwareCommand m_command;
  uint32_t m_uSelectFunction;  // the request code
  const char* m_pszSelectName;  // the trace's name after "SELECT_FUNCTION_WRITE_"
  const char* m_pszFunction;    // the command function, for its "()=TRUE" trace
  uint8_t m_uOpcode;            // SET_CALIBRATION_DATA: the first of eight
  CFirmwareReportDecoder::Answer m_answer;
  FirmwareModels m_models;
};

const FirmwareCommandRow& FirmwareCommandInfo(FirmwareCommand command);
bool FirmwareCommandActsOn(FirmwareCommand command, uint32_t modelType);

// One request as the worker writes it: [report id, opcode, parameter].
struct FirmwareRequest {
  FirmwareCommand m_command = FirmwareCommand::GET_CHECK_SUM;
  uint8_t m_uOpcode = 0;
  uint8_t m_uData = 0;
};

}  // namespace kv
