/*
 * Sends desktop notifications over the session bus and opens a folder when one is clicked. Notify
 * calls the service without waiting; its reply brings the id under which FFolders keeps the
 * folder. ActionInvoked looks the folder up by that id, and NotificationClosed drops it.
 */
#include "window/Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace {

const QString Service = "org.freedesktop.Notifications";
const QString Path = "/org/freedesktop/Notifications";
const QString Interface = "org.freedesktop.Notifications";
const QString OpenAction = "open-folder";

} // namespace

TNotifier::TNotifier(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(Service, Path, Interface, "ActionInvoked", this,
                SLOT(ActionInvoked(uint, QString)));
    bus.connect(Service, Path, Interface, "NotificationClosed", this,
                SLOT(NotificationClosed(uint, uint)));
}

void TNotifier::Notify(const QString& summary, const QString& folder) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The service expects these arguments in this order and of these types, hence uint(0), which
    // replaces no earlier notification; -1 leaves the time on screen to the service.
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, "Notify");
    // "default" is what a click on the notification itself gives.
    call << QString("Quarlin") << uint(0) << QString("quarlin") << summary << QString()
         << QStringList{"default", tr("Obre la carpeta"), OpenAction, tr("Obre la carpeta")}
         << QVariantMap{} << -1;
    // The watcher is this object's child, so a reply still pending when the notifier is destroyed
    // reaches no dead object.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, folder](QDBusPendingCallWatcher* finished) {
                // Without a service the call fails, and nothing more is to be done.
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError())
                    FFolders[reply.value()] = folder;
                finished->deleteLater();
            });
}

// The signal may also tell of other programs' notifications, so an id not in FFolders is ignored.
void TNotifier::ActionInvoked(uint id, const QString& action) {
    const auto known = FFolders.find(id);
    if (known == FFolders.end() || (action != OpenAction && action != "default"))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(known->second));
}

// Erasing an id that was not kept does nothing.
void TNotifier::NotificationClosed(uint id, uint) {
    FFolders.erase(id);
}
