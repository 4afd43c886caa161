#include "tvcapture/ScreenSaverInhibitor.h"

#include "core/Logger.h"

#include <dbus/dbus.h>

#include <cstdlib>

namespace {

constexpr const char* kScreenSaverService = "org.freedesktop.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr int kScreenSaverTimeoutMs = 5000;

// The reply of a call to the service, null (traced) when it failed.
DBusMessage* CallScreenSaver(DBusConnection* connection, DBusMessage* call)
{
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection, call, kScreenSaverTimeoutMs, &error);
    if (dbus_error_is_set(&error)) {
        TracePrintf("screen saver: %s failed: %s\n", dbus_message_get_member(call), error.message);
        dbus_error_free(&error);
    }
    dbus_message_unref(call);
    return reply;
}

} // namespace

CScreenSaverInhibitor::~CScreenSaverInhibitor() { UnInhibit(); }

void CScreenSaverInhibitor::Disconnect()
{
    if (!m_connection)
        return;
    dbus_connection_close(m_connection);
    dbus_connection_unref(m_connection);
    m_connection = nullptr;
}

bool CScreenSaverInhibitor::Inhibit(const char* reason)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_inhibited)
        return true;
    // No session bus: no desktop to ask (and no bus is started for it).
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address)
        return false;
    DBusError error;
    dbus_error_init(&error);
    // The bus of the address as it stands now: the library's own session
    // lookup keeps the first address it ever read for the whole process.
    m_connection = dbus_connection_open_private(address, &error);
    if (m_connection && !dbus_bus_register(m_connection, &error))
        Disconnect();
    if (!m_connection) {
        TracePrintf("screen saver: no session bus (%s)\n", error.message);
        dbus_error_free(&error);
        return false;
    }
    dbus_connection_set_exit_on_disconnect(m_connection, FALSE);
    DBusMessage* call = dbus_message_new_method_call(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                     "Inhibit");
    const char* application = "tev4";
    const char* why = reason ? reason : "";
    if (!call ||
        !dbus_message_append_args(call, DBUS_TYPE_STRING, &application, DBUS_TYPE_STRING, &why, DBUS_TYPE_INVALID)) {
        if (call)
            dbus_message_unref(call);
        Disconnect();
        return false;
    }
    if (DBusMessage* reply = CallScreenSaver(m_connection, call)) {
        dbus_uint32_t cookie = 0;
        m_inhibited = dbus_message_get_args(reply, &error, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID);
        dbus_error_free(&error);
        m_cookie = cookie;
        dbus_message_unref(reply);
    }
    // The service drops an inhibition whose connection goes, so the
    // connection stays while the request is held.
    if (!m_inhibited)
        Disconnect();
    return m_inhibited;
}

void CScreenSaverInhibitor::UnInhibit()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_inhibited)
        return;
    m_inhibited = false;
    DBusMessage* call = dbus_message_new_method_call(kScreenSaverService, kScreenSaverPath, kScreenSaverService,
                                                     "UnInhibit");
    dbus_uint32_t cookie = m_cookie;
    if (call && dbus_message_append_args(call, DBUS_TYPE_UINT32, &cookie, DBUS_TYPE_INVALID)) {
        if (DBusMessage* reply = CallScreenSaver(m_connection, call))
            dbus_message_unref(reply);
    } else if (call) {
        dbus_message_unref(call);
    }
    Disconnect();
}

bool CScreenSaverInhibitor::IsInhibited() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_inhibited;
}

CScreenSaverInhibitor& GetScreenSaverInhibitor()
{
    static CScreenSaverInhibitor inhibitor;
    return inhibitor;
}
