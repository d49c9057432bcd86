#include "ScreenReaderProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dbus/dbus.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace qtui {

namespace {

// Screen readers for the graphical desktop, by program name.
const char *const kScreenReaders[] = {"orca"};

// Every call is short; start-up must not hang on a bus that does not answer.
constexpr int kCallTimeoutMs = 300;

bool IsScreenReaderName(const QByteArray &name)
{
    const QByteArray base = name.mid(name.lastIndexOf('/') + 1).trimmed();
    for (const char *reader : kScreenReaders)
        if (base == reader)
            return true;
    return false;
}

bool IsScreenReaderProcess(const QString &pidDir)
{
    QFile comm(pidDir + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return false;
    const QByteArray name = comm.readAll();
    if (IsScreenReaderName(name))
        return true;
    if (!name.startsWith("python"))
        return false;
    // Started through its interpreter ("python3 /usr/bin/orca"): the script is the next argument.
    QFile cmdline(pidDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> args = cmdline.read(4096).split('\0');
    if (args.size() < 2)
        return false;
    const QByteArray interpreter = args[0].mid(args[0].lastIndexOf('/') + 1);
    return interpreter.startsWith("python") && IsScreenReaderName(args[1]);
}

class Bus {
public:
    explicit Bus(const std::string &address)
    {
        DBusError error;
        dbus_error_init(&error);
        c_ = dbus_connection_open_private(address.c_str(), &error);
        if (c_) {
            dbus_connection_set_exit_on_disconnect(c_, false);
            if (!dbus_bus_register(c_, &error))
                Close();
        }
        dbus_error_free(&error);
    }
    ~Bus() { Close(); }
    Bus(const Bus &) = delete;
    Bus &operator=(const Bus &) = delete;

    bool Open() const { return c_ != nullptr; }

    // The reply, or nullptr; the caller unrefs it. A service that is not running is not started.
    DBusMessage *Call(const char *destination, const char *path, const char *interface, const char *method)
    {
        DBusMessage *message = dbus_message_new_method_call(destination, path, interface, method);
        if (!message)
            return nullptr;
        dbus_message_set_auto_start(message, false);
        DBusError error;
        dbus_error_init(&error);
        DBusMessage *reply = dbus_connection_send_with_reply_and_block(c_, message, kCallTimeoutMs, &error);
        dbus_message_unref(message);
        dbus_error_free(&error);
        return reply;
    }

private:
    void Close()
    {
        if (c_) {
            dbus_connection_close(c_);
            dbus_connection_unref(c_);
            c_ = nullptr;
        }
    }
    DBusConnection *c_ = nullptr;
};

std::string SessionBusAddress()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    // The per-user bus of systemd; without it there is no session bus to ask (and none is
    // started, unlike the library's own look-up).
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        const std::string socket = std::string(runtime) + "/bus";
        struct stat st {};
        if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
            return "unix:path=" + socket;
    }
    return {};
}

std::string AccessibilityBusAddress()
{
    if (const char *address = std::getenv("AT_SPI_BUS_ADDRESS"); address && *address)
        return address;
    const std::string session = SessionBusAddress();
    if (session.empty())
        return {};
    Bus bus(session);
    if (!bus.Open())
        return {};
    DBusMessage *reply = bus.Call("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress");
    if (!reply)
        return {};
    std::string result;
    const char *address = nullptr;
    DBusError error;
    dbus_error_init(&error);
    if (dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &address, DBUS_TYPE_INVALID) && address)
        result = address;
    dbus_error_free(&error);
    dbus_message_unref(reply);
    return result;
}

// The process's DISPLAY, or empty when it has none or its environment cannot be read.
QByteArray DisplayOf(const QString &pidDir)
{
    QFile environ(pidDir + QStringLiteral("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith("DISPLAY="))
            return entry.mid(8);
    return {};
}

} // namespace

bool ScreenReaderProcessRunning(const QString &procDir, const QByteArray &display)
{
    const uid_t me = getuid();
    const QStringList entries = QDir(procDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString dir = procDir + QLatin1Char('/') + entry;
        struct stat st {};
        if (stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me)
            continue;
        if (!IsScreenReaderProcess(dir))
            continue;
        const QByteArray itsDisplay = DisplayOf(dir);
        if (display.isEmpty() || itsDisplay.isEmpty() || itsDisplay == display)
            return true;
    }
    return false;
}

bool AtSpiListenersRegistered()
{
    const std::string address = AccessibilityBusAddress();
    if (address.empty())
        return false;
    Bus bus(address);
    if (!bus.Open())
        return false;
    DBusMessage *reply =
        bus.Call("org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry", "GetRegisteredEvents");
    if (!reply)
        return false;
    bool any = false;
    DBusMessageIter args;
    if (dbus_message_iter_init(reply, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
        DBusMessageIter events;
        dbus_message_iter_recurse(&args, &events);
        any = dbus_message_iter_get_arg_type(&events) != DBUS_TYPE_INVALID;
    }
    dbus_message_unref(reply);
    return any;
}

void KeepAccessibilityBridgeOff()
{
    // Qt 6 takes this variable as the accessibility bus and does not look further; /dev/null
    // is never a socket, so the bridge cannot connect. QT_ACCESSIBILITY=0 is not honoured.
    setenv("AT_SPI_BUS_ADDRESS", "unix:path=/dev/null", 1);
}

} // namespace qtui
