#pragma once
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>

class PlayerControl;
class QWidget;

// A call refused, as the bus tells its caller why: an error name of
// org.freedesktop.DBus.Error and a text.
struct BusRefusal {
    QString name;
    QString message;
};

// The player on the session bus as org.mpris.MediaPlayer2.merlodisc, for
// media keys and desktop controls. Every command goes to the player as its
// key gives it, so it obeys the same enabled states as the buttons.
// A command is answered at once and run from the event loop: it may end in a
// message box, which waits for the user, not for the caller's time limit.
// Changes are announced once per turn of the event loop, as they stand then.
//
// Callers send as fast as they like (a desktop's slider sends a call per
// movement), and the window must go on answering its user: commands run
// one per turn of the event loop; of seeks waiting in a row only where they
// lead is made (the last position; offsets add up), of OpenUri in a row
// only the last is opened, and a written volume is kept at once and saved
// once when the writes stop. Every message is read as it came: a property
// written with a value of another type is refused (InvalidArgs) and changes
// nothing, and a caller of another user is refused (buscaller.h).
class MprisService : public QDBusVirtualObject {
    Q_OBJECT
public:
    // window: the player's main window, raised and closed from the bus.
    MprisService(PlayerControl* player, QWidget* window);
    ~MprisService() override;

    // Registers the service on the session bus; false, and nothing else, when
    // there is no bus or the name is taken.
    bool Register();

    // org.mpris.MediaPlayer2
    void Raise();
    void Quit();
    // The Full box: set as the box is, from the event loop.
    bool Fullscreen() const;
    void SetFullscreen(bool on);
    QStringList SupportedMimeTypes() const;
    // org.mpris.MediaPlayer2.Player
    void Play();
    void Pause();
    void PlayPause();
    void Stop();
    void Next();
    void Previous();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath& trackId, qlonglong position);
    // A local file played in place of the list; anything else is refused,
    // and the refusal says why (an address of another kind, a file that is
    // missing or is no plain file, a name a list cannot keep).
    std::optional<BusRefusal> OpenUri(const QString& uri);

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
    // Commands taken wait for their turn, or one runs.
    bool CommandsWaiting() const;

    // The bus's messages to the object.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

signals:
    void Seeked(qlonglong position);

private:
    // A command waiting for its turn. Seeks and opens in a row are merged.
    struct Command {
        enum Kind { Other, SeekTo, SeekBy, Open } kind = Other;
        std::function<void()> run;
        QDBusObjectPath track;   // of SeekTo
        qlonglong value = 0;     // the position of SeekTo, the offset of SeekBy
        QString uri;             // of Open
    };
    bool usable() const;   // no modal window keeps the keys away
    void later(std::function<void()> command);
    void queue(Command command);
    void runNextCommand();
    void seekTo(const QDBusObjectPath& trackId, qlonglong position);
    void seekBy(qlonglong offset);
    void saveVolume();
    qlonglong lengthUs() const;
    std::uint32_t placeMs(qlonglong position) const;
    void changed();
    void announce();
    QVariantMap playerProperties() const;
    QVariantMap rootProperties() const;
    QVariant propertyValue(const QString& name) const;
    QVariantMap allProperties(const QString& interface) const;
    void announceChanges(const char* interface, const QVariantMap& now, QVariantMap& sent);
    std::optional<BusRefusal> setProperty(const QString& interface, const QString& name, const QVariant& value);
    std::optional<BusRefusal> call(const QDBusMessage& message, QVariantList& results);

    PlayerControl* player_;
    QWidget* window_;
    QList<Command> commands_;
    // A command is run from the event loop, never in the caller's call.
    QTimer commandTimer_;
    QTimer announceTimer_;
    // A volume written and not yet saved, and the device it is for; saved
    // once the writes pause.
    std::optional<int> pendingVolume_;
    QByteArray pendingDevice_;
    QTimer volumeTimer_;
    QVariantMap sent_;       // the properties last announced
    QVariantMap sentRoot_;   // those of org.mpris.MediaPlayer2
    QString sentTrack_;      // the track id last announced
    quint32 sentDevice_ = 0; // the device open when last announced
    bool jumped_ = false;    // a seek since the last announcement
    bool running_ = false;   // a command runs (it may wait on a box)
    bool registered_ = false;
};
