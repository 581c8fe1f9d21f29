/*
 * Sends one desktop notification over the session bus and reports whether the server accepted it.
 * Without a connected session bus, or with no owner of the notification service name, it returns
 * false and sends nothing. Otherwise it blocks for the reply, up to the object's timeout.
 */
#include "platform/qt/DBusNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace kv {

namespace {
const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
constexpr int kExpireDefault = -1;  // the server's own display time
}  // namespace

bool CDBusNotifier::Notify(const std::string& appName, const std::string& summary,
                           const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  // Asking first spares the bus from starting a server by activation that is not there.
  QDBusConnectionInterface* names = bus.interface();
  if (!names || !names->isServiceRegistered(QString::fromLatin1(kService)).value()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                     QString::fromLatin1(kPath),
                                                     QString::fromLatin1(kService),
                                                     QStringLiteral("Notify"));
  // Arguments in the order Notify takes: app name, replaces-id 0 for a new notification, no icon,
  // summary, body, no actions, no hints and the expire time.
  call << QString::fromStdString(appName) << uint32_t{0} << QString() << QString::fromStdString(summary)
       << QString::fromStdString(body) << QStringList() << QVariantMap() << int32_t{kExpireDefault};
  const QDBusMessage reply = bus.call(call, QDBus::Block, m_iTimeoutMs);
  // An error reply or a timeout both give false.
  return reply.type() == QDBusMessage::ReplyMessage;
}

}  // namespace kv
