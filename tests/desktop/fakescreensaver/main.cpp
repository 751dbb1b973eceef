// merlo-fake-screensaver: the freedesktop ScreenSaver service on the session
// bus, printing each Inhibit and UnInhibit it gets. For the desktop checks.
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>

#include <cstdio>

namespace {

class ScreenSaver : public QObject {
public:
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
        std::printf("inhibit %u %s: %s\n", cookie, qPrintable(application), qPrintable(reason));
        std::fflush(stdout);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        std::printf("uninhibit %u\n", cookie);
        std::fflush(stdout);
    }

private:
    ScreenSaver* s_;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScreenSaver service;
    new ScreenSaverAdaptor(&service);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &service, QDBusConnection::ExportAdaptors)
        || !bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "main.moc"
