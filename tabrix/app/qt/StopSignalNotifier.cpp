#include "tabrix/app/qt/StopSignalNotifier.h"

#include <QMetaObject>

namespace kv {

CStopSignalNotifier::CStopSignalNotifier(std::atomic<bool>& requested, std::function<void()> onStop)
    : m_onStop(std::move(onStop)) {
  m_signals.OnStop([this, &requested] {
    requested.store(true);
    // Queued to this object's thread; dropped with the object when it goes first.
    QMetaObject::invokeMethod(this, [this] { m_onStop(); }, Qt::QueuedConnection);
  });
}

// Waits for a delivery in progress, so that none touches this object afterwards.
CStopSignalNotifier::~CStopSignalNotifier() { m_signals.OnStop({}); }

}  // namespace kv
