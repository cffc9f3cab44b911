// The screen saver's Inhibit / UnInhibit calls over Qt D-Bus, made at most
// once per job, with the fine timer period held alongside.

#include "platform/keepawake.h"

#include "platform/timerfunctions.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QMutex>
#include <QMutexLocker>
#include <QFileInfo>
#include <QVariant>
#include <QtGlobal>

namespace {

QMutex g_mutex;
bool g_held = false;
quint32 g_cookie = 0;
bool g_hasCookie = false;

const char *const kService = "org.freedesktop.ScreenSaver";
const char *const kPath = "/org/freedesktop/ScreenSaver";

// No address and no bus socket in the runtime folder: there is no session
// bus, and asking for one could start a bus daemon of its own.
bool sessionBusExpected()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// The bus is asked by name from whichever thread calls, so a stream thread
// never touches the GUI thread's default connection object.
bool sessionBusHasScreenSaver(QDBusConnection &bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QString::fromLatin1(kService));
    return reply.isValid() && reply.value();
}

} // namespace

void holdSystemAwake(bool release)
{
    QMutexLocker lock(&g_mutex);
    if (release == !g_held)
        return;
    if (!release) {
        g_held = true;
        useFineTimerResolution(true);
        if (!sessionBusExpected())
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (sessionBusHasScreenSaver(bus)) {
            QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                               QString::fromLatin1(kService), QStringLiteral("Inhibit"));
            call << QStringLiteral("Vantor") << QStringLiteral("A job is running");
            const QDBusReply<quint32> reply = bus.call(call, QDBus::Block, 2000);
            g_hasCookie = reply.isValid();
            g_cookie = g_hasCookie ? reply.value() : 0;
        }
        return;
    }
    g_held = false;
    useFineTimerResolution(false);
    if (g_hasCookie) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                           QString::fromLatin1(kService), QStringLiteral("UnInhibit"));
        call << g_cookie;
        bus.call(call, QDBus::Block, 2000);
    }
    g_hasCookie = false;
    g_cookie = 0;
}

bool systemAwakeHeld()
{
    QMutexLocker lock(&g_mutex);
    return g_held;
}
