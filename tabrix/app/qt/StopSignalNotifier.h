#pragma once
// The program's stop signals (platform/StopSignals.h: SIGTERM and SIGINT, from logout,
// `systemctl --user stop`, Ctrl+C) turned into a call on the user-interface thread, where
// they end the program as WM_CLOSE does. The flag is raised at once, for start-up's long
// waits that run before the event loop.
#include <QObject>

#include <atomic>
#include <functional>

#include "platform/StopSignals.h"

namespace kv {

class CStopSignalNotifier : public QObject {
  Q_OBJECT
 public:
  CStopSignalNotifier(std::atomic<bool>& requested, std::function<void()> onStop);
  ~CStopSignalNotifier() override;

 private:
  std::function<void()> m_onStop;
  // Made late, after the toolkit's threads, and this program launches others: no signal
  // is blocked.
  CStopSignals m_signals{CStopSignals::Scope::HANDLER_ONLY};
};

}  // namespace kv
