#pragma once
// Installs and removes the service where a service control manager runs it (Windows): the
// service through ServiceControl, its display name and description under HKLM
// SYSTEM\CurrentControlSet\Services\NAME, the AppID entries under HKCR. OS-neutral: the
// manager is handed in, so the steps and their messages are tested anywhere.
#include <cstdint>
#include <ostream>
#include <string>

#include "platform/EventLog.h"
#include "platform/Registry.h"
#include "platform/ServiceControl.h"
#include "resources/StringTable.h"

namespace kv {

class CServiceInstallerScm {
 public:
  // errors: where the message boxes go, one line each with the caption.
  CServiceInstallerScm(ServiceControl& manager, Registry& registry, const CStringTable& strings, EventLog& log,
                       std::ostream& errors, std::string imagePath);

  // "Install": AppID entries, then the service; the exit code.
  int RegisterServer();
  // "UnInstall": removes all of it; exit code 0.
  int UnregisterServer();

  bool Install();
  bool Uninstall();

 private:
  // The message box of a step that failed; false then.
  bool Report(ServiceSetupStep step);

  ServiceControl& m_manager;
  Registry& m_registry;
  const CStringTable& m_strings;
  EventLog& m_log;
  std::ostream& m_errors;
  std::string m_sImagePath;
  std::string m_sName;
};

}  // namespace kv
