#pragma once
// `kavroctl selftest`: the panel's self test of the service mode, over the panel's own HID
// link (borrowed from the tray program). As the service mode does it, a driver model's
// driver is switched deaf through the service for the test and the touch mode held at
// single, and both are put back afterwards whatever the test gave. The firmware's version
// and checksum come first, then the board summary and the failed points, as the service
// mode's lists show them.
#include <string>
#include <vector>

#include "tabrix/firmware/ServiceModeDlg.h"
#include "tabrix/settings/JsonValue.h"
#include "tools/kavroctl/CtlSystem.h"
#include "tools/kavroctl/PanelSession.h"

namespace kv {

class CSelfTestCommand {
 public:
  explicit CSelfTestCommand(CtlSystem& system) : m_system(system), m_session(system) {}
  // The exit code; *out the report, *why the sentences for the error stream.
  int Run(bool json, std::string* out, std::string* why);

  static std::string Text(const CServiceModeDlg& dlg, const std::string& model);
  static CJsonValue Json(const CServiceModeDlg& dlg, const std::string& model, bool tested,
                         const std::vector<std::string>& notes);

 private:
  // Driver input off and single touch for the test (driver models only); Leave puts back
  // what was there.
  void Enter(const ModelEntry& model, std::vector<std::string>* notes);
  void Leave(const ModelEntry& model);
  // Through the service: input enable, and the touch mode too when touchOn is not NO_TOUCH.
  static constexpr uint32_t NO_TOUCH = 0xFFFFFFFF;
  bool DriverInput(const ModelEntry& model, uint32_t enable, uint32_t touchOn);

  CtlSystem& m_system;
  CPanelSession m_session;
  uint32_t m_uInputMode = 0;
  uint32_t m_uDriverOn = 1;
};

}  // namespace kv
