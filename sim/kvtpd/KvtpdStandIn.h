#pragma once
// The driver stand-in as both of its programs run it (kvtpd/KvtpdMain.cpp on posix,
// win32/KvtpdWinMain.cpp): the state model, its device endpoint and its control language,
// with plugging wired through. Each program adds the OS's control channel and stop.
#include <string>
#include <string_view>

#include "platform/Paths.h"
#include "sim/kvtpd/KvtpdControl.h"
#include "sim/kvtpd/KvtpdEndpoint.h"
#include "sim/kvtpd/KvtpdModel.h"
#include "sim/kvtpd/KvtpdOptions.h"

namespace kv::sim {

class CKvtpdStandIn {
 public:
  // The program's arguments; false after the usage went to stderr (exit code 2 then).
  static bool ParseArguments(int argc, char** argv, KvtpdOptions* options);

  CKvtpdStandIn(const CPaths& paths, const KvtpdOptions& options);
  CKvtpdStandIn(const CKvtpdStandIn&) = delete;
  CKvtpdStandIn& operator=(const CKvtpdStandIn&) = delete;

  // One line of the control channel; its answer.
  std::string Execute(std::string_view line) { return m_control.Execute(line); }
  CKvtpdEndpoint& Endpoint() { return m_endpoint; }

 private:
  CKvtpdModel m_model;
  CKvtpdEndpoint m_endpoint;
  CKvtpdControl m_control;
};

}  // namespace kv::sim
