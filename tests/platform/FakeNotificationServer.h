#pragma once
// A desktop notification service (org.freedesktop.Notifications) on a given bus, run in
// this process on a thread of its own, so that a caller that blocks on its answer in
// this process, or another program, is answered; it records every Notify.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kv::test {

class CFakeNotificationServer final : public QDBusVirtualObject {
 public:
  ~CFakeNotificationServer() override { Stop(); }

  bool Start(const std::string& busAddress) {
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), "notifications"));
    if (!m_bus->isConnected()) return false;
    moveToThread(&m_thread);
    m_thread.start();
    return m_bus->registerVirtualObject("/org/freedesktop/Notifications", this) &&
           m_bus->registerService("org.freedesktop.Notifications");
  }
  void Stop() {
    if (!m_bus) return;
    m_bus->unregisterObject("/org/freedesktop/Notifications");
    m_thread.quit();
    m_thread.wait();
    m_bus.reset();
    QDBusConnection::disconnectFromBus("notifications");
  }

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify")) return false;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_calls.push_back(message.arguments());
    }
    connection.send(message.createReply(QVariant::fromValue(uint32_t{7})));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }
  // The arguments of every Notify so far, in order.
  std::vector<QList<QVariant>> Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }

 private:
  QThread m_thread;
  std::unique_ptr<QDBusConnection> m_bus;
  std::mutex m_mutex;
  std::vector<QList<QVariant>> m_calls;
};

}  // namespace kv::test
