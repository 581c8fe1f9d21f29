#pragma once
// Desktop notifications over the session bus (org.freedesktop.Notifications). The call
// waits for the server's answer, at most the time given, so that "no server" and "server
// refused" are told apart from "shown".
#include "platform/DesktopNotifier.h"

namespace kv {

class CDBusNotifier final : public DesktopNotifier {
 public:
  explicit CDBusNotifier(int timeoutMs = 2000) : m_iTimeoutMs(timeoutMs) {}
  bool Notify(const std::string& appName, const std::string& summary,
              const std::string& body) override;

 private:
  int m_iTimeoutMs;
};

}  // namespace kv
