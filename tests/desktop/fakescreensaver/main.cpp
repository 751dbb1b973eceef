// merlo-fake-screensaver: the desktop's idle holds on the session bus, printing
// each call it gets. For the desktop checks.
//   (no option)   the freedesktop ScreenSaver service: Inhibit, UnInhibit
//   --portal      the desktop portal's Inhibit instead, whose request is
//                 ended by its Close
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <cstdio>

namespace {

// Puts one of two D-Bus objects on the session bus and prints a line for the calls its slots take.
// main picks the object by the --portal option, exports it through an adaptor, and then runs the
// event loop, which brings the calls to the slots. The plain mode only numbers its holds; the
// portal mode also makes and exports a Request for each Inhibit, which lives until its Close. The
// counters sit in the exported objects, and the output goes through say.
void say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    // Output to a pipe is held in a buffer, so without the flush a waiting reader would not see
    // the line while the process runs.
    std::fflush(stdout);
}

class ScreenSaver : public QObject {
public:
    // Raised before use, so the first cookie is 42.
    uint next = 41;
};

class ScreenSaverAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit ScreenSaverAdaptor(ScreenSaver* parent) : QDBusAbstractAdaptor(parent), s_(parent) {}
public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        const uint cookie = ++s_->next;
        say("inhibit " + QByteArray::number(cookie) + ' ' + application.toUtf8() + ": " + reason.toUtf8());
        return cookie;
    }
    void UnInhibit(uint cookie) { say("uninhibit " + QByteArray::number(cookie)); }

private:
    ScreenSaver* s_;
};

// One inhibit of the portal, alive until closed.
class Request : public QObject {
public:
    explicit Request(int number) : number(number) {}
    int number;
};

class RequestAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    explicit RequestAdaptor(Request* parent) : QDBusAbstractAdaptor(parent), r_(parent) {}
public slots:
    void Close()
    {
        say("portal-close " + QByteArray::number(r_->number));
        // The path leaves the bus at once, but the request is deleted later: it owns this adaptor,
        // whose slot is still running.
        QDBusConnection::sessionBus().unregisterObject(path(r_->number));
        r_->deleteLater();
    }

public:
    // Shared by Inhibit and Close so that both name the same object; request 1 ends in "t1".
    static QString path(int number)
    {
        return QStringLiteral("/org/freedesktop/portal/desktop/request/1_1/t%1").arg(number);
    }

private:
    Request* r_;
};

class Portal : public QObject {
public:
    int next = 0;
};

class PortalInhibitAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit PortalInhibitAdaptor(Portal* parent) : QDBusAbstractAdaptor(parent), p_(parent) {}
public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options)
    {
        auto* request = new Request(++p_->next);
        new RequestAdaptor(request);
        const QString path = RequestAdaptor::path(request->number);
        // Exported before the path is returned, so that a Close sent right after the reply finds
        // its object.
        QDBusConnection::sessionBus().registerObject(path, request, QDBusConnection::ExportAdaptors);
        say("portal-inhibit " + QByteArray::number(request->number) + " flags " + QByteArray::number(flags) + " window '"
            + window.toUtf8() + "': " + options.value(QStringLiteral("reason")).toString().toUtf8());
        return QDBusObjectPath(path);
    }

private:
    Portal* p_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool portal = app.arguments().contains(QStringLiteral("--portal"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    ScreenSaver screenSaver;
    Portal desktop;
    if (portal) {
        new PortalInhibitAdaptor(&desktop);
        // The object comes before the name: whoever sees the name appear may call at once.
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &desktop,
                                QDBusConnection::ExportAdaptors)
            || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
            return 1;
    } else {
        new ScreenSaverAdaptor(&screenSaver);
        if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver,
                                QDBusConnection::ExportAdaptors)
            || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
            return 1;
    }
    // Reached only when both registrations worked; a name that is already taken ends the program
    // with 1 and no "ready".
    say("ready");
    return app.exec();
}

#include "main.moc"
