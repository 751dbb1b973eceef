// merlo-busflood WINDOW CALL COUNT [FILE...]: floods the player with COUNT
// calls of one kind over the session bus, all sent before any answer is
// awaited, while pinging its main window WINDOW (an X window id) the way a
// window manager does (_NET_WM_PING), and prints the slowest answer of the
// window, from before the flood until the player has done what it asked.
//
// CALL: SetPosition (seeks in the playing movie, the last to a known
// place), Volume (writes of the property, the last a known value), OpenUri
// (of the FILEs in turn, the last one last), Next (until the first FILE
// plays), Launch (one forwarded launch naming the first FILE COUNT times,
// until it plays, or a track of it when it is a disc image). Prints
// "worst N ms, P pings, R answered, E errors[: first error]". WINDOW 0: the
// calls alone, answered, nothing pinged or waited for.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

constexpr char Service[] = "org.mpris.MediaPlayer2.merlodisc";
constexpr char Path[] = "/org/mpris/MediaPlayer2";
constexpr char Player[] = "org.mpris.MediaPlayer2.Player";
// A window that does not answer this long counts as this long: the check
// has its answer, and the run does not wait for a frozen player for good.
constexpr int givingUpMs = 20000;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name),
                                                       nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Pings the window one ping at a time, on a connection of its own.
class Pinger {
public:
    explicit Pinger(xcb_window_t window) : window_(window) {}
    bool start()
    {
        c_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c_))
            return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        protocols_ = atom(c_, "WM_PROTOCOLS");
        ping_ = atom(c_, "_NET_WM_PING");
        // The answer goes to the root window, to whoever listens there (Qt
        // sends it for the structure of the root, others for its children).
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
        thread_ = std::thread([this] { run(); });
        server_ = xcb_connect(nullptr, nullptr);
        serverThread_ = std::thread([this] {
            while (!stop_ && !xcb_connection_has_error(server_)) {
                const Clock::time_point sent = Clock::now();
                std::free(xcb_get_input_focus_reply(server_, xcb_get_input_focus(server_), nullptr));
                const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
                serverWorstMs_ = std::max<long>(serverWorstMs_, ms);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        return true;
    }
    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (serverThread_.joinable())
            serverThread_.join();
        xcb_disconnect(c_);
        xcb_disconnect(server_);
    }
    int pings() const { return pings_; }
    long worstMs() const { return worstMs_; }
    // The X server's own slowest answer meanwhile, asked on another
    // connection: the window cannot answer faster than the server.
    long serverWorstMs() const { return serverWorstMs_; }

private:
    bool answered(std::uint32_t stamp)
    {
        const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(givingUpMs);
        for (;;) {
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const bool pong = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE
                    && reinterpret_cast<xcb_client_message_event_t*>(e)->type == protocols_
                    && reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[0] == ping_
                    && reinterpret_cast<xcb_client_message_event_t*>(e)->data.data32[1] == stamp;
                std::free(e);
                if (pong)
                    return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(giveUp - Clock::now()).count();
            if (left <= 0 || xcb_connection_has_error(c_))
                return false;
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, int(std::min<long long>(left, 100)));
        }
    }
    void run()
    {
        // Stamps of our own, far from the server times a window manager sends.
        std::uint32_t stamp = 0x70000000u;
        while (!stop_) {
            xcb_client_message_event_t ping{};
            ping.response_type = XCB_CLIENT_MESSAGE;
            ping.format = 32;
            ping.window = window_;
            ping.type = protocols_;
            ping.data.data32[0] = ping_;
            ping.data.data32[1] = ++stamp;
            ping.data.data32[2] = window_;
            const Clock::time_point sent = Clock::now();
            xcb_send_event(c_, 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ping));
            xcb_flush(c_);
            const bool ok = answered(stamp);
            const long ms = ok ? long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count())
                               : long(givingUpMs);
            worstMs_ = std::max<long>(worstMs_, ms);
            ++pings_;
            if (!ok)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    xcb_window_t window_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t protocols_ = 0, ping_ = 0;
    std::thread thread_;
    xcb_connection_t* server_ = nullptr;
    std::thread serverThread_;
    std::atomic<long> serverWorstMs_{0};
    std::atomic<bool> stop_{false};
    std::atomic<int> pings_{0};
    std::atomic<long> worstMs_{0};
};

QDBusMessage call(const char* interface, const char* method)
{
    return QDBusMessage::createMethodCall(QLatin1String(Service), QLatin1String(Path), QLatin1String(interface),
                                          QLatin1String(method));
}

QVariant property(const char* name)
{
    QDBusMessage get = call("org.freedesktop.DBus.Properties", "Get");
    get << QLatin1String(Player) << QLatin1String(name);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, givingUpMs);
    return reply.type() == QDBusMessage::ReplyMessage
        ? qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant()
        : QVariant();
}

QString fileUrl(const QByteArray& path)
{
    return QString::fromLatin1("file://" + path.toPercentEncoding("/"));
}

QString launchService()
{
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    for (const QString& n : names)
        if (n.startsWith(QLatin1String("org.merlodisc.Launch.i")))
            return n;
    return QString();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: merlo-busflood WINDOW SetPosition|Volume|OpenUri|Next|Launch COUNT [FILE...]\n");
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const QByteArray kind = argv[2];
    const int count = std::atoi(argv[3]);
    QList<QByteArray> files;
    for (int i = 4; i < argc; ++i)
        files.append(argv[i]);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || count <= 0)
        return 2;

    QList<QDBusMessage> calls;
    // What shows that the player has done what the flood asked.
    std::function<bool()> done;
    if (kind == "SetPosition") {
        const QDBusObjectPath track = qdbus_cast<QVariantMap>(property("Metadata")).value(QStringLiteral("mpris:trackid"))
                                          .value<QDBusObjectPath>();
        // Back and forth over the first ten seconds, the last at 4.5 s.
        for (int i = 0; i < count; ++i) {
            QDBusMessage m = call(Player, "SetPosition");
            const qlonglong us = i == count - 1 ? 4500000 : qlonglong(i % 100) * 100000;
            m << QVariant::fromValue(track) << us;
            calls.append(m);
        }
        done = [] {
            const qlonglong at = property("Position").toLongLong();
            return at >= 4500000 && at < 6000000;
        };
    } else if (kind == "Volume") {
        for (int i = 0; i < count; ++i) {
            QDBusMessage m = call("org.freedesktop.DBus.Properties", "Set");
            const double volume = i == count - 1 ? 0.37 : (i % 100) / 100.0;
            m << QLatin1String(Player) << QStringLiteral("Volume") << QVariant::fromValue(QDBusVariant(volume));
            calls.append(m);
        }
        done = [] { return property("Volume").toDouble() == 0.37; };
    } else if (kind == "OpenUri" && !files.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            QDBusMessage m = call(Player, "OpenUri");
            m << fileUrl(files[(count - 1 - i) % files.size()]);
            calls.append(m);
        }
        const QString last = fileUrl(files.first());
        done = [last] {
            return qdbus_cast<QVariantMap>(property("Metadata")).value(QStringLiteral("xesam:url")).toString() == last;
        };
    } else if (kind == "Next" && !files.isEmpty()) {
        for (int i = 0; i < count; ++i)
            calls.append(call(Player, "Next"));
        const QString url = fileUrl(files.first());
        done = [url] {
            return qdbus_cast<QVariantMap>(property("Metadata")).value(QStringLiteral("xesam:url")).toString() == url
                && property("PlaybackStatus").toString() == QLatin1String("Playing");
        };
    } else if (kind == "Launch" && !files.isEmpty()) {
        qDBusRegisterMetaType<QList<QByteArray>>();
        const QString service = launchService();
        if (service.isEmpty())
            return 2;
        QDBusMessage m = QDBusMessage::createMethodCall(service, QStringLiteral("/org/merlodisc/Launch"),
                                                        QStringLiteral("org.merlodisc.Launch"), QStringLiteral("Open"));
        m << QVariant::fromValue(QList<QByteArray>(count, files.first())) << QByteArray("/") << qint64(0) << qint64(0);
        calls.append(m);
        const QString url = fileUrl(files.first());
        done = [url] {
            // A disc image plays as its tracks, addressed under it.
            const QString now = qdbus_cast<QVariantMap>(property("Metadata")).value(QStringLiteral("xesam:url")).toString();
            return (now == url || now.startsWith(url + QLatin1Char('/')))
                && property("PlaybackStatus").toString() == QLatin1String("Playing");
        };
    } else {
        return 2;
    }

    if (window == 0) {
        int errors = 0;
        QString firstError;
        for (const QDBusMessage& m : calls) {
            const QDBusMessage reply = bus.call(m, QDBus::Block, givingUpMs);
            if (reply.type() == QDBusMessage::ErrorMessage && errors++ == 0)
                firstError = reply.errorName() + QLatin1String(": ") + reply.errorMessage();
        }
        std::printf("%d answered, %d errors%s%s\n", int(calls.size()), errors, errors ? ": " : "", qPrintable(firstError));
        return 0;
    }
    Pinger pinger(window);
    if (!pinger.start())
        return 2;
    // The window's own pace first, then the flood.
    while (pinger.pings() < 5 && pinger.worstMs() < givingUpMs)
        QThread::msleep(5);
    if (pinger.worstMs() >= givingUpMs) {
        pinger.stop();
        std::fprintf(stderr, "the window does not answer pings\n");
        return 2;
    }
    QList<QDBusPendingCall> answers;
    for (const QDBusMessage& m : calls)
        answers.append(bus.asyncCall(m, 120000));
    int answered = 0, errors = 0;
    QString firstError;
    const QDeadlineTimer giveUp(180000);
    for (QDBusPendingCall& a : answers) {
        while (!a.isFinished() && !giveUp.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!a.isFinished())
            break;
        ++answered;
        if (a.isError()) {
            if (firstError.isEmpty())
                firstError = a.error().name() + QLatin1String(": ") + a.error().message();
            ++errors;
        }
    }
    // Until the player has done it, and for a few pings more.
    while (!done() && !giveUp.hasExpired())
        QThread::msleep(20);
    const bool finished = !giveUp.hasExpired();
    const int after = pinger.pings() + 10;
    while (pinger.pings() < after && pinger.worstMs() < givingUpMs)
        QThread::msleep(5);
    pinger.stop();
    std::printf("worst %ld ms, %d pings, %d answered, %d errors%s%s%s (the X server: worst %ld ms)\n", pinger.worstMs(),
                pinger.pings(), answered, errors, firstError.isEmpty() ? "" : ": ", qPrintable(firstError),
                finished ? "" : ", never done", pinger.serverWorstMs());
    return 0;
}
