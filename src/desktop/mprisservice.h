#pragma once
#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>

class PlayerControl;
class QWidget;

// The player on the session bus as org.mpris.MediaPlayer2.merlodisc, for
// media keys and desktop controls. Every command goes to the player as its
// key gives it, so it obeys the same enabled states as the buttons.
// A command is answered at once and run from the event loop: it may end in a
// message box, which waits for the user, not for the caller's time limit.
// Changes are announced once per turn of the event loop, as they stand then.
class MprisService : public QObject {
    Q_OBJECT
public:
    // window: the player's main window, raised and closed from the bus.
    MprisService(PlayerControl* player, QWidget* window);

    // Registers the service on the session bus; false, and nothing else, when
    // there is no bus or the name is taken.
    bool Register();

    // org.mpris.MediaPlayer2
    void Raise();
    void Quit();
    // The Full box: set as the box is, from the event loop.
    bool Fullscreen() const;
    void SetFullscreen(bool on);
    // org.mpris.MediaPlayer2.Player
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    void OpenUri(const QString& uri);

    QString PlaybackStatus() const;
    QVariantMap Metadata() const;
    qlonglong Position() const;   // microseconds from the start of the selection
    double Volume() const;
    void SetVolume(double volume);
    QString LoopStatus() const;
    void SetLoopStatus(const QString& status);
    bool Shuffle() const;
    void SetShuffle(bool on);
    bool CanGoNext() const;
    bool CanGoPrevious() const;
    bool CanPlay() const;
    bool CanPause() const;
    bool CanSeek() const;
    // Names the current list entry for as long as it is in the list.
    QDBusObjectPath TrackId() const;

signals:
    void Seeked(qlonglong position);

private:
    bool usable() const;   // no modal window keeps the keys away
    void later(std::function<void()> command);
    void runCommands();
    qlonglong lengthUs() const;
    std::uint32_t placeMs(qlonglong position) const;
    void changed();
    void announce();
    QVariantMap playerProperties() const;
    QVariantMap rootProperties() const;
    void announceChanges(const char* interface, const QVariantMap& now, QVariantMap& sent);
    PlayerControl* player_;
    QWidget* window_;
    QList<std::function<void()>> commands_;
    // A command is run from the event loop, never in the caller's call.
    QTimer commandTimer_;
    QTimer announceTimer_;
    QVariantMap sent_;       // the properties last announced
    QVariantMap sentRoot_;   // those of org.mpris.MediaPlayer2
    QString sentTrack_;      // the track id last announced
    quint32 sentDevice_ = 0; // the device open when last announced
    bool jumped_ = false;    // a seek since the last announcement
    bool registered_ = false;
};

class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
    Q_PROPERTY(bool Fullscreen READ Fullscreen WRITE SetFullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
public:
    explicit MprisRootAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), s_(service) {}
    bool CanQuit() const { return true; }
    bool CanRaise() const { return true; }
    bool HasTrackList() const { return false; }
    QString Identity() const { return QStringLiteral("MerloDisc"); }
    QString DesktopEntry() const { return QStringLiteral("merlodisc"); }
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const;
    bool Fullscreen() const { return s_->Fullscreen(); }
    void SetFullscreen(bool v) { s_->SetFullscreen(v); }
    bool CanSetFullscreen() const { return true; }
public slots:
    void Raise() { s_->Raise(); }
    void Quit() { s_->Quit(); }

private:
    MprisService* s_;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QString LoopStatus READ LoopStatus WRITE SetLoopStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(bool Shuffle READ Shuffle WRITE SetShuffle)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
    Q_PROPERTY(bool CanPlay READ CanPlay)
    Q_PROPERTY(bool CanPause READ CanPause)
    Q_PROPERTY(bool CanSeek READ CanSeek)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit MprisPlayerAdaptor(MprisService* service);
    QString PlaybackStatus() const { return s_->PlaybackStatus(); }
    QString LoopStatus() const { return s_->LoopStatus(); }
    void SetLoopStatus(const QString& v) { s_->SetLoopStatus(v); }
    double Rate() const { return 1.0; }
    void SetRate(double) {}
    bool Shuffle() const { return s_->Shuffle(); }
    void SetShuffle(bool v) { s_->SetShuffle(v); }
    QVariantMap Metadata() const { return s_->Metadata(); }
    double Volume() const { return s_->Volume(); }
    void SetVolume(double v) { s_->SetVolume(v); }
    qlonglong Position() const { return s_->Position(); }
    bool CanGoNext() const { return s_->CanGoNext(); }
    bool CanGoPrevious() const { return s_->CanGoPrevious(); }
    bool CanPlay() const { return s_->CanPlay(); }
    bool CanPause() const { return s_->CanPause(); }
    bool CanSeek() const { return s_->CanSeek(); }
    bool CanControl() const { return true; }
public slots:
    void Next() { s_->Next(); }
    void Previous() { s_->Previous(); }
    void Pause() { s_->Pause(); }
    void PlayPause() { s_->PlayPause(); }
    void Stop() { s_->Stop(); }
    void Play() { s_->Play(); }
    void Seek(qlonglong Offset) { s_->Seek(Offset); }
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position) { s_->SetPosition(TrackId, Position); }
    void OpenUri(const QString& Uri) { s_->OpenUri(Uri); }
signals:
    void Seeked(qlonglong Position);

private:
    MprisService* s_;
};
