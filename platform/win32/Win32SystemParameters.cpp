/*
 * Reads and writes five mouse settings through one table of rules. Get takes the value from
 * GetSystemMetrics, or from GetDoubleClickTime for the rule marked -1. Set writes it with the
 * rule's SystemParametersInfoA action, the value in uiParam.
 */
#include "platform/win32/Win32SystemParameters.h"

#include <windows.h>

#include <iterator>

#include "common/SystemError.h"

namespace kv {

namespace {

struct Rule {
  SystemParameter m_parameter;
  int m_iMetric;  // -1: GetDoubleClickTime
  UINT m_uSetAction;
};

constexpr Rule RULES[] = {
    {SystemParameter::DOUBLE_CLICK_WIDTH, SM_CXDOUBLECLK, SPI_SETDOUBLECLKWIDTH},
    {SystemParameter::DOUBLE_CLICK_HEIGHT, SM_CYDOUBLECLK, SPI_SETDOUBLECLKHEIGHT},
    {SystemParameter::DOUBLE_CLICK_TIME, -1, SPI_SETDOUBLECLICKTIME},
    {SystemParameter::DRAG_WIDTH, SM_CXDRAG, SPI_SETDRAGWIDTH},
    {SystemParameter::DRAG_HEIGHT, SM_CYDRAG, SPI_SETDRAGHEIGHT},
};
// A new SystemParameter without a rule fails to compile.
static_assert(std::size(RULES) == SYSTEM_PARAMETER_COUNT, "one rule per parameter");
// Lets the caller's flags be passed to the system unchanged.
static_assert(SPIF_UPDATE_INI_FILE == SPIF_UPDATEINIFILE && SPIF_SEND_CHANGE == SPIF_SENDCHANGE);

// Null for any value outside the table, which both callers turn into an invalid parameter.
const Rule* RuleOf(SystemParameter parameter) {
  for (const Rule& r : RULES)
    if (r.m_parameter == parameter) return &r;
  return nullptr;
}

}  // namespace

uint32_t CWin32SystemParameters::Get(SystemParameter parameter, uint32_t* value) {
  const Rule* rule = RuleOf(parameter);
  if (!rule) return ERROR_CODE_INVALID_PARAMETER;
  if (rule->m_iMetric < 0) {
    *value = GetDoubleClickTime();
    return ERROR_CODE_SUCCESS;
  }
  const int metric = GetSystemMetrics(rule->m_iMetric);
  // GetSystemMetrics gives 0 on failure, so zero and below count as failure.
  if (metric <= 0) return ERROR_CODE_GEN_FAILURE;
  *value = static_cast<uint32_t>(metric);
  return ERROR_CODE_SUCCESS;
}

uint32_t CWin32SystemParameters::Set(SystemParameter parameter, uint32_t value, uint32_t flags) {
  const Rule* rule = RuleOf(parameter);
  // The sizes travel as an int and the time as a UINT the system keeps as an int.
  if (!rule || value > 0x7FFFFFFF) return ERROR_CODE_INVALID_PARAMETER;
  // Other bits are dropped; with neither flag the change lasts for the session only, neither saved
  // nor broadcast.
  const UINT winIni = flags & (SPIF_UPDATE_INI_FILE | SPIF_SEND_CHANGE);
  if (!SystemParametersInfoA(rule->m_uSetAction, value, nullptr, winIni)) {
    const DWORD error = GetLastError();
    // A failure without an error code still reads as a failure, never as success.
    return error ? error : ERROR_CODE_GEN_FAILURE;
  }
  return ERROR_CODE_SUCCESS;
}

}  // namespace kv
