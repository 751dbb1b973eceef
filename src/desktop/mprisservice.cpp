#include "desktop/mprisservice.h"

#include "model/displaytext.h"
#include "model/fileuri.h"

#include "playback/playercontrol.h"
#include "desktop/desktopfiles.h"
#include "playback/mpv/mpvsettings.h"
#include "widgets/filedrop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

#include <unistd.h>

namespace {

constexpr char ObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char RootInterface[] = "org.mpris.MediaPlayer2";
constexpr char PlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// A file:// address for path bytes, whatever their encoding.
QString fileUrl(const QByteArray& path)
{
    return QString::fromLatin1(FileUri(path));
}

} // namespace

QStringList MprisRootAdaptor::SupportedMimeTypes() const
{
    QStringList types;
    for (const QByteArray& type : PlayerMimeTypes())
        types << QString::fromLatin1(type);
    return types;
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), s_(service)
{
    connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
}

MprisService::MprisService(PlayerControl* player, QWidget* window) : QObject(window), player_(player), window_(window)
{
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    commandTimer_.setSingleShot(true);
    commandTimer_.setInterval(0);
    connect(&commandTimer_, &QTimer::timeout, this, [this] { runCommands(); });
    announceTimer_.setSingleShot(true);
    announceTimer_.setInterval(0);
    connect(&announceTimer_, &QTimer::timeout, this, [this] { announce(); });
    connect(player_, &PlayerControl::Changed, this, [this] { changed(); });
    connect(player_, &PlayerControl::PositionJumped, this, [this] {
        jumped_ = true;
        changed();
    });
}

bool MprisService::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    // A second player (another copy of the program elsewhere) takes a name of its own.
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.merlodisc");
    registered_ = bus.registerService(name)
                  || bus.registerService(name + QStringLiteral(".instance") + QString::number(getpid()));
    if (!registered_)
        bus.unregisterObject(QLatin1String(ObjectPath));
    sent_ = playerProperties();
    sentRoot_ = rootProperties();
    sentTrack_ = TrackId().path();
    sentDevice_ = player_->PlayingDevice();
    return registered_;
}

bool MprisService::usable() const
{
    return window_->isEnabled() && !QApplication::activeModalWidget();
}

void MprisService::later(std::function<void()> command)
{
    // Refused while a modal window is open, as keys are, and again if one
    // opened before the command's turn came.
    if (!usable())
        return;
    commands_.append(std::move(command));
    commandTimer_.start();
}

void MprisService::runCommands()
{
    // Taken one at a time: those behind a command that waits on a box run
    // once it is answered.
    while (!commands_.isEmpty()) {
        const std::function<void()> command = commands_.takeFirst();
        if (usable())
            command();
    }
}

void MprisService::Raise()
{
    if (window_->isMinimized())
        window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

void MprisService::Quit()
{
    later([this] { window_->close(); });
}

bool MprisService::Fullscreen() const
{
    return player_->FullScreen();
}

void MprisService::SetFullscreen(bool on)
{
    // Pausing and resuming around the switch may end in a box.
    later([this, on] { player_->SetFullScreen(on); });
}

void MprisService::Play()
{
    later([this] { player_->Press(PlayerButton::Play); });
}

void MprisService::Pause()
{
    later([this] { player_->Press(PlayerButton::Pause); });
}

void MprisService::PlayPause()
{
    later([this] { player_->PressPlayPause(); });
}

void MprisService::Stop()
{
    later([this] { player_->Press(PlayerButton::Stop); });
}

void MprisService::Next()
{
    later([this] { player_->Press(PlayerButton::Next); });
}

void MprisService::Previous()
{
    later([this] { player_->Press(PlayerButton::Prior); });
}

void MprisService::Seek(qlonglong offset)
{
    later([this, offset] {
        if (!CanSeek())
            return;
        const qlonglong position = Position();
        // Past the end, as the end of the selection would.
        if (offset > lengthUs() - position) {
            player_->Press(PlayerButton::Next);
            return;
        }
        player_->SeekTo(placeMs(std::max<qlonglong>(0, position + offset)));
    });
}

void MprisService::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    // The track named must still be the current one when the seek is made.
    later([this, trackId, position] {
        if (CanSeek() && trackId == TrackId() && position >= 0 && position <= lengthUs())
            player_->SeekTo(placeMs(position));
    });
}

void MprisService::OpenUri(const QString& uri)
{
    if (uri.contains(QLatin1Char('\n')) || uri.contains(QLatin1Char('\r')))
        return;
    later([this, uri] {
        QMimeData drop;
        drop.setData(QStringLiteral("text/uri-list"), uri.toUtf8());
        if (UsableDroppedFiles(&drop).size() == 1)
            player_->PlayDroppedFiles(&drop);
    });
}

qlonglong MprisService::lengthUs() const
{
    const PlaySpan selection = player_->Selection();
    return std::max<qlonglong>(0, qlonglong(selection.stopMs) - qlonglong(selection.startMs)) * 1000;
}

std::uint32_t MprisService::placeMs(qlonglong position) const
{
    return std::uint32_t(qlonglong(player_->Selection().startMs) + position / 1000);
}

QString MprisService::PlaybackStatus() const
{
    switch (player_->State()) {
    case psPlaying: return QStringLiteral("Playing");
    case psPaused:
    case psPositioned: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

QDBusObjectPath MprisService::TrackId() const
{
    const quint64 id = player_->Movies().EntryId(player_->CurrentEntry());
    if (id == 0)
        return QDBusObjectPath(QLatin1String(NoTrack));
    return QDBusObjectPath(QStringLiteral("/org/merlodisc/track/%1").arg(id));
}

QVariantMap MprisService::Metadata() const
{
    QVariantMap m;
    const MovieListModel& movies = player_->Movies();
    const int i = player_->CurrentEntry();
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
    if (i < 0 || i >= movies.MovieCount())
        return m;
    m.insert(QStringLiteral("xesam:title"), DisplayText(movies.GetMovieField(i, mfTitle)));
    const QByteArray file = movies.GetMovieField(i, mfFile);
    if (!file.isEmpty())
        m.insert(QStringLiteral("xesam:url"), fileUrl(file));
    const QByteArray cover = movies.GetMovieField(i, mfCover);
    if (!cover.isEmpty())
        m.insert(QStringLiteral("mpris:artUrl"), fileUrl(cover));
    if (player_->State() != psClosed)
        m.insert(QStringLiteral("mpris:length"), lengthUs());
    return m;
}

qlonglong MprisService::Position() const
{
    if (player_->State() == psClosed)
        return 0;
    const qlonglong fromStart = qlonglong(player_->PositionMs()) - qlonglong(player_->Selection().startMs);
    return std::clamp<qlonglong>(fromStart * 1000, 0, lengthUs());
}

double MprisService::Volume() const
{
    return MpvSettings::load(player_->DeviceType()).volume / 100.0;
}

void MprisService::SetVolume(double volume)
{
    if (!usable() || std::isnan(volume))
        return;
    // Kept with the device's settings; the engine takes it at the next open.
    MpvSettings settings = MpvSettings::load(player_->DeviceType());
    settings.volume = int(std::lround(qBound(0.0, volume, 1.0) * 100));
    settings.save(player_->DeviceType());
    changed();
}

QString MprisService::LoopStatus() const
{
    return player_->Loop() ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisService::SetLoopStatus(const QString& status)
{
    if (!usable())
        return;
    if (status == QLatin1String("None"))
        player_->SetLoop(false);
    else if (status == QLatin1String("Playlist"))
        player_->SetLoop(true);
}

bool MprisService::Shuffle() const
{
    return player_->Shuffle();
}

void MprisService::SetShuffle(bool on)
{
    if (usable())
        player_->SetShuffle(on);
}

bool MprisService::CanGoNext() const
{
    return player_->CanPress(PlayerButton::Next);
}

bool MprisService::CanGoPrevious() const
{
    return player_->CanPress(PlayerButton::Prior);
}

bool MprisService::CanPlay() const
{
    return player_->Movies().MovieCount() > 0;
}

bool MprisService::CanPause() const
{
    return player_->Movies().MovieCount() > 0;
}

bool MprisService::CanSeek() const
{
    return player_->State() != psClosed;
}

QVariantMap MprisService::playerProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), PlaybackStatus()},
        {QStringLiteral("Metadata"), Metadata()},
        {QStringLiteral("LoopStatus"), LoopStatus()},
        {QStringLiteral("Shuffle"), Shuffle()},
        {QStringLiteral("Volume"), Volume()},
        {QStringLiteral("CanGoNext"), CanGoNext()},
        {QStringLiteral("CanGoPrevious"), CanGoPrevious()},
        {QStringLiteral("CanPlay"), CanPlay()},
        {QStringLiteral("CanPause"), CanPause()},
        {QStringLiteral("CanSeek"), CanSeek()},
    };
}

QVariantMap MprisService::rootProperties() const
{
    return {{QStringLiteral("Fullscreen"), Fullscreen()}};
}

void MprisService::changed()
{
    if (registered_ && !announceTimer_.isActive())
        announceTimer_.start();
}

void MprisService::announceChanges(const char* interface, const QVariantMap& now, QVariantMap& sent)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (sent.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    sent = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QLatin1String(interface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

void MprisService::announce()
{
    announceChanges(RootInterface, rootProperties(), sentRoot_);
    announceChanges(PlayerInterface, playerProperties(), sent_);
    // A jump within the same track: a seek, or the track started again on
    // a device of its own (a one-movie loop). A new track says so itself.
    const QString track = TrackId().path();
    const quint32 device = player_->PlayingDevice();
    const bool restarted = sentDevice_ != 0 && device != 0 && device != sentDevice_;
    if ((std::exchange(jumped_, false) || restarted) && track == sentTrack_ && player_->State() != psClosed)
        emit Seeked(Position());
    sentTrack_ = track;
    sentDevice_ = device;
}
