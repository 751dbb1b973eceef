// The desktop's holds over the session bus: the screensaver service's
// Inhibit and UnInhibit by cookie, and the portal's Inhibit, ended by
// closing the request it returns.
#include "desktop/idleinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace {

// A slow service never holds play up; a hold that comes later than this is
// none.
constexpr int AnswerMs = 2000;
// Goes out with both bus requests as the reason for the hold, so it has to read as text for a
// user.
const char Reason[] = "Playing a movie";

// One hold made by a bus call, whichever service answers it. The first value of the reply becomes
// token_, and letGo_ turns that token into the call that ends the hold. token_ is valid exactly
// while a hold stands that has not been let go, holding_ only while a request is unanswered.
class BusIdleHold : public IdleHoldWay {
public:
    using LetGoCall = QDBusMessage (*)(const QVariant& token);
    BusIdleHold(QDBusMessage hold, LetGoCall letGo) : hold_(std::move(hold)), letGo_(letGo) {}
    ~BusIdleHold() override
    {
        // The program may be ending: the answers are waited for, so that the
        // let-go leaves before the connection does.
        delete watcher_;
        // Deleting the watcher means its handler never runs, so done is not called during
        // destruction. A hold granted in the meantime would stay with the service, so its token is
        // taken from the reply here and LetGo can end it.
        if (holding_) {
            holding_->waitForFinished();
            if (const QDBusMessage reply = holding_->reply(); reply.type() == QDBusMessage::ReplyMessage)
                token_ = reply.arguments().value(0);
        }
        LetGo();
        for (QDBusPendingCall& call : lettingGo_)
            call.waitForFinished();
    }

    // Without a bus, done runs before Hold returns; otherwise it runs from the event loop, within
    // AnswerMs.
    void Hold(std::function<void(bool)> done) override
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(false);
            return;
        }
        holding_ = bus.asyncCall(hold_, AnswerMs);
        watcher_ = new QDBusPendingCallWatcher(*holding_);
        QObject::connect(watcher_, &QDBusPendingCallWatcher::finished, watcher_, [this, done](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            // deleteLater destroys the watcher after this handler. The pointer is cleared now so
            // that the destructor cannot delete it a second time.
            watcher_ = nullptr;
            const QDBusMessage reply = holding_->reply();
            holding_.reset();
            const QVariant token = reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
            // An error, a timeout and a reply without arguments all end here and count as no hold.
            if (!token.isValid()) {
                done(false);
                return;
            }
            // Stored before done runs, because done may call LetGo at once when play has stopped
            // meanwhile.
            token_ = token;
            done(true);
        });
    }

    // Sends the ending call without waiting for it. Clearing the token makes a second LetGo, or
    // the destructor's, do nothing.
    void LetGo() override
    {
        if (!token_.isValid())
            return;
        const QDBusMessage call = letGo_(token_);
        token_.clear();
        // Finished calls are dropped here, so the list does not grow with each pause and the
        // destructor waits only for recent ones.
        lettingGo_.removeIf([](const QDBusPendingCall& c) { return c.isFinished(); });
        lettingGo_.append(QDBusConnection::sessionBus().asyncCall(call, AnswerMs));
    }

private:
    QDBusMessage hold_;
    LetGoCall letGo_;
    std::optional<QDBusPendingCall> holding_;
    QDBusPendingCallWatcher* watcher_ = nullptr;
    QVariant token_;
    QList<QDBusPendingCall> lettingGo_;
};

QDBusMessage screenSaverCall(const char* method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                          QStringLiteral("/org/freedesktop/ScreenSaver"),
                                          QStringLiteral("org.freedesktop.ScreenSaver"), QLatin1String(method));
}

// The cookie is the number Inhibit returned; it goes back as an unsigned 32-bit value, the type
// the service's signature has.
QDBusMessage screenSaverUnInhibit(const QVariant& cookie)
{
    QDBusMessage m = screenSaverCall("UnInhibit");
    m << cookie.toUInt();
    return m;
}

// The portal's token is an object path: Close is called on that request object, not on the
// portal's own.
QDBusMessage portalClose(const QVariant& request)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.portal.Desktop"),
                                          request.value<QDBusObjectPath>().path(),
                                          QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Close"));
}

} // namespace

std::unique_ptr<IdleHoldWay> ScreenSaverServiceHold()
{
    QDBusMessage inhibit = screenSaverCall("Inhibit");
    inhibit << QStringLiteral("MerloDisc") << QString::fromLatin1(Reason);
    return std::make_unique<BusIdleHold>(inhibit, screenSaverUnInhibit);
}

std::unique_ptr<IdleHoldWay> PortalIdleHold()
{
    QDBusMessage inhibit = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
    // The flags are bits: 4 for suspend and 8 for idle, so 12 asks for both.
    const uint suspendAndIdle = 4 | 8;
    inhibit << QString() << suspendAndIdle << QVariantMap{{QStringLiteral("reason"), QString::fromLatin1(Reason)}};
    return std::make_unique<BusIdleHold>(inhibit, portalClose);
}

// IdleInhibitor tries these from the front and calls each without a null check, so the X11 way is
// added only when there is one.
std::vector<std::unique_ptr<IdleHoldWay>> DesktopIdleHoldWays()
{
    std::vector<std::unique_ptr<IdleHoldWay>> ways;
    ways.push_back(ScreenSaverServiceHold());
    ways.push_back(PortalIdleHold());
    if (auto x11 = X11ScreenSaverHold())
        ways.push_back(std::move(x11));
    return ways;
}
