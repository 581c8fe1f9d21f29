#pragma once
// A passing message on the desktop (a notification bubble): what a program says when it
// has no window the user would look at. The desktop may have no notification service;
// then Notify says false and the caller decides how else to tell.
#include <string>

namespace kv {

class DesktopNotifier {
 public:
  virtual ~DesktopNotifier() = default;
  // True once the desktop took the message.
  virtual bool Notify(const std::string& appName, const std::string& summary,
                      const std::string& body) = 0;
};

}  // namespace kv
