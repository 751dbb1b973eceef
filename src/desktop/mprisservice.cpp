/*
 * Answers MPRIS calls on the session bus for the player and tells the bus when the player's state
 * changes. A call comes in at handleMessage, is checked for its caller and goes through call to a
 * method or a property. Button presses, seeks, opens, the full-screen switch and quitting join
 * commands_, from which runNextCommand takes one per turn of the event loop. The other way,
 * PlayerControl's signals lead through changed to announce, which sends what differs from the last
 * values sent. Nothing is announced until Register has succeeded. Times on the bus are
 * microseconds from the selection's start.
 */
#include "desktop/mprisservice.h"

#include "disc/videocddisc.h"

#include "model/displaytext.h"
#include "model/fileuri.h"

#include "playback/playercontrol.h"
#include "desktop/buscaller.h"
#include "desktop/desktopfiles.h"
#include "playback/mpv/mpvsettings.h"
#include "widgets/filedrop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QHash>
#include <QMimeData>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char ObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char RootInterface[] = "org.mpris.MediaPlayer2";
constexpr char PlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char PropertiesInterface[] = "org.freedesktop.DBus.Properties";
// The path MPRIS sets aside for "no track"; TrackId gives it when the current entry has no id.
constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// A written volume is saved when no write came for this long.
constexpr int VolumeSaveMs = 300;

// A file:// address for path bytes, whatever their encoding.
QString fileUrl(const QByteArray& path)
{
    return QString::fromLatin1(FileUri(path));
}

// An error under the D-Bus name that belongs to `type`. It travels back as a return value up to
// handleMessage, which makes the error reply of it; an empty optional in its place leads to a
// normal reply.
BusRefusal refusal(QDBusError::ErrorType type, const QString& message)
{
    return {QDBusError::errorString(type), message};
}

// The properties a caller may write, and the one type each takes.
struct Writable {
    const char* interface;
    const char* name;
    // Compared exactly with the type that arrives: a whole number sent for a double is refused.
    QMetaType type;
    // Goes into the text of a refusal and is checked nowhere, so it has to be kept in step with
    // `type` by hand.
    const char* signature;
};
// A row added here needs a branch in setProperty too: without one a write gets a normal reply and
// changes nothing, which is what Rate relies on. The "readwrite" marks in Introspection are a
// separate text and must name the same properties.
const Writable writable[] = {
    {RootInterface, "Fullscreen", QMetaType::fromType<bool>(), "b"},
    {PlayerInterface, "LoopStatus", QMetaType::fromType<QString>(), "s"},
    {PlayerInterface, "Rate", QMetaType::fromType<double>(), "d"},
    {PlayerInterface, "Shuffle", QMetaType::fromType<bool>(), "b"},
    {PlayerInterface, "Volume", QMetaType::fromType<double>(), "d"},
};

// The properties of each interface, by name.
const QStringList rootPropertyNames = {
    QStringLiteral("CanQuit"), QStringLiteral("CanRaise"), QStringLiteral("HasTrackList"),
    QStringLiteral("Identity"), QStringLiteral("DesktopEntry"), QStringLiteral("SupportedUriSchemes"),
    QStringLiteral("SupportedMimeTypes"), QStringLiteral("Fullscreen"), QStringLiteral("CanSetFullscreen")};
// Both lists decide which names exist and what GetAll returns. A name added to one needs a reader
// in propertyValue, or its value is an invalid QVariant, and a line in Introspection.
const QStringList playerPropertyNames = {
    QStringLiteral("PlaybackStatus"), QStringLiteral("LoopStatus"), QStringLiteral("Rate"), QStringLiteral("Shuffle"),
    QStringLiteral("Metadata"), QStringLiteral("Volume"), QStringLiteral("Position"), QStringLiteral("MinimumRate"),
    QStringLiteral("MaximumRate"), QStringLiteral("CanGoNext"), QStringLiteral("CanGoPrevious"),
    QStringLiteral("CanPlay"), QStringLiteral("CanPause"), QStringLiteral("CanSeek"), QStringLiteral("CanControl")};

// The names of an interface's properties; none for an interface it does not have.
const QStringList* propertiesOf(const QString& interface)
{
    if (interface == QLatin1String(RootInterface))
        return &rootPropertyNames;
    if (interface == QLatin1String(PlayerInterface))
        return &playerPropertyNames;
    return nullptr;
}

// The interfaces as the bus describes them to those who ask.
constexpr char Introspection[] = R"(<interface name="org.mpris.MediaPlayer2">
  <method name="Raise"/>
  <method name="Quit"/>
  <property name="CanQuit" type="b" access="read"/>
  <property name="CanRaise" type="b" access="read"/>
  <property name="HasTrackList" type="b" access="read"/>
  <property name="Identity" type="s" access="read"/>
  <property name="DesktopEntry" type="s" access="read"/>
  <property name="SupportedUriSchemes" type="as" access="read"/>
  <property name="SupportedMimeTypes" type="as" access="read"/>
  <property name="Fullscreen" type="b" access="readwrite"/>
  <property name="CanSetFullscreen" type="b" access="read"/>
</interface>
<interface name="org.mpris.MediaPlayer2.Player">
  <method name="Next"/>
  <method name="Previous"/>
  <method name="Pause"/>
  <method name="PlayPause"/>
  <method name="Stop"/>
  <method name="Play"/>
  <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
  <method name="SetPosition"><arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/></method>
  <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
  <signal name="Seeked"><arg name="Position" type="x"/></signal>
  <property name="PlaybackStatus" type="s" access="read"/>
  <property name="LoopStatus" type="s" access="readwrite"/>
  <property name="Rate" type="d" access="readwrite"/>
  <property name="Shuffle" type="b" access="readwrite"/>
  <property name="Metadata" type="a{sv}" access="read"/>
  <property name="Volume" type="d" access="readwrite"/>
  <property name="Position" type="x" access="read"/>
  <property name="MinimumRate" type="d" access="read"/>
  <property name="MaximumRate" type="d" access="read"/>
  <property name="CanGoNext" type="b" access="read"/>
  <property name="CanGoPrevious" type="b" access="read"/>
  <property name="CanPlay" type="b" access="read"/>
  <property name="CanPause" type="b" access="read"/>
  <property name="CanSeek" type="b" access="read"/>
  <property name="CanControl" type="b" access="read"/>
</interface>
)";

} // namespace

// The window is the parent and so deletes the service with itself. The two timers of interval 0
// fire once control is back in the event loop: a command runs after the call that queued it has
// returned, and several changes in one turn make one announcement.
MprisService::MprisService(PlayerControl* player, QWidget* window)
    : QDBusVirtualObject(window), player_(player), window_(window)
{
    commandTimer_.setSingleShot(true);
    commandTimer_.setInterval(0);
    connect(&commandTimer_, &QTimer::timeout, this, [this] { runNextCommand(); });
    announceTimer_.setSingleShot(true);
    announceTimer_.setInterval(0);
    connect(&announceTimer_, &QTimer::timeout, this, [this] { announce(); });
    volumeTimer_.setSingleShot(true);
    volumeTimer_.setInterval(VolumeSaveMs);
    connect(&volumeTimer_, &QTimer::timeout, this, [this] { saveVolume(); });
    connect(player_, &PlayerControl::Changed, this, [this] { changed(); });
    connect(player_, &PlayerControl::PositionJumped, this, [this] {
        // Set before changed(), for announce to read: a jump alone alters none of the properties
        // compared there, so without the flag no Seeked would go out.
        jumped_ = true;
        changed();
    });
}

MprisService::~MprisService()
{
    // A volume written just before the end is kept all the same (the player
    // may be gone by now: the device was noted with the volume).
    saveVolume();
}

bool MprisService::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The object is there before the name is taken, so a client that reacts to the new name finds
    // something to call. SingleNode claims this one path and none below it.
    if (!bus.registerVirtualObject(QLatin1String(ObjectPath), this, QDBusConnection::SingleNode))
        return false;
    // A second player (another copy of the program elsewhere) takes a name of its own.
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.merlodisc");
    // The second name is tried only when the first cannot be had: process 4321 then becomes
    // org.mpris.MediaPlayer2.merlodisc.instance4321.
    registered_ = bus.registerService(name)
                  || bus.registerService(name + QStringLiteral(".instance") + QString::number(getpid()));
    if (!registered_)
        bus.unregisterObject(QLatin1String(ObjectPath));
    // The state at registration is the base for later comparisons. Clients read it with GetAll;
    // the first announcement then carries just what has changed since.
    sent_ = playerProperties();
    sentRoot_ = rootProperties();
    sentTrack_ = TrackId().path();
    sentDevice_ = player_->PlayingDevice();
    return registered_;
}

// False while the window is disabled or a modal window is open. It is asked when a command is
// queued and again when its turn comes, since a box may open in between.
bool MprisService::usable() const
{
    return window_->isEnabled() && !QApplication::activeModalWidget();
}

// Queues a command of the kind that is never merged with its neighbour, so two presses of Next
// stay two presses.
void MprisService::later(std::function<void()> command)
{
    queue(Command{Command::Other, std::move(command), {}, 0, {}});
}

void MprisService::queue(Command command)
{
    // Refused while a modal window is open, as keys are, and again if one
    // opened before the command's turn came.
    if (!usable())
        return;
    // Only the last waiting command is a candidate for merging: a press of Play between two seeks
    // keeps them apart, and the order of different commands holds.
    if (!commands_.isEmpty()) {
        Command& last = commands_.last();
        // Of two places to seek to, or two addresses to open, in a row, the later one wins and the
        // earlier is never carried out.
        if (command.kind == last.kind && (command.kind == Command::SeekTo || command.kind == Command::Open)) {
            last = std::move(command);
            return;
        }
        if (command.kind == Command::SeekBy && last.kind == Command::SeekBy) {
            // Relative seeks add up: 5000000 and then -2000000 leave one seek of 3000000. Each
            // term is held to half the range first, so that the sum cannot overflow whatever
            // offsets a caller sends.
            const qlonglong limit = std::numeric_limits<qlonglong>::max() / 2;
            last.value = std::clamp(last.value, -limit, limit) + std::clamp(command.value, -limit, limit);
            return;
        }
    }
    commands_.append(std::move(command));
    // While a command runs the timer stays off; runNextCommand starts it again at its end if
    // anything is left. The merges above need no start, as a waiting command already has one of
    // the two coming.
    if (!running_)
        commandTimer_.start();
}

void MprisService::runNextCommand()
{
    // One a turn: the window's own events come between any two. One that
    // waits on a box holds those behind it until the box is answered.
    if (running_ || commands_.isEmpty())
        return;
    // Taken off the list and kept as a copy before it runs: a command that opens a box lets events
    // in, and the list may be touched meanwhile.
    const Command command = commands_.takeFirst();
    // Guards against a second entry from an event loop nested in the command, which would run the
    // next command in the middle of this one.
    running_ = true;
    // A command whose turn comes while a modal window is open is dropped, not put off; those
    // behind it still get their own turns.
    if (usable()) {
        switch (command.kind) {
        case Command::SeekTo:
            seekTo(command.track, command.value);
            break;
        case Command::SeekBy:
            seekBy(command.value);
            break;
        case Command::Open:
        case Command::Other:
            command.run();
            break;
        }
    }
    // Cleared before the timer is started, since a turn that found it set would return without
    // doing anything.
    running_ = false;
    if (!commands_.isEmpty())
        commandTimer_.start();
}

// Also true while the last command is still running, when the list itself is already empty.
bool MprisService::CommandsWaiting() const
{
    return running_ || !commands_.isEmpty();
}

// Carried out at once and not queued, so it works while a modal window is open or a box holds the
// queue.
void MprisService::Raise()
{
    if (window_->isMinimized())
        window_->showNormal();
    window_->raise();
    window_->activateWindow();
}

// Queued, so the caller's reply is sent before the window starts to close, and refused like the
// other commands while a modal window is open.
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

QStringList MprisService::SupportedMimeTypes() const
{
    QStringList types;
    for (const QByteArray& type : PlayerMimeTypes())
        types << QString::fromLatin1(type);
    return types;
}

// This and the button methods below reach the player as presses of its own buttons, so what a
// press does in a given state is decided in PlayerControl and not here.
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

// `offset` is in microseconds, negative for backwards. It is not checked against the length here,
// because the position it counts from is known only when the command runs.
void MprisService::Seek(qlonglong offset)
{
    queue(Command{Command::SeekBy, {}, {}, offset, {}});
}

// With a selection of 60 s and the position at 50 s, an offset of 15 s is more than the 10 s left
// and presses Next; 10 s exactly seeks to the end. From 10 s, an offset of -20 s goes to the
// start. The test subtracts from the length, as adding a huge offset to the position could
// overflow.
void MprisService::seekBy(qlonglong offset)
{
    if (!CanSeek())
        return;
    const qlonglong position = Position();
    // Past the end, as the end of the selection would.
    if (offset > lengthUs() - position) {
        player_->Press(PlayerButton::Next);
        return;
    }
    player_->SeekTo(placeMs(std::max<qlonglong>(0, position + offset)));
}

void MprisService::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    queue(Command{Command::SeekTo, {}, trackId, position, {}});
}

// A place outside the selection is ignored, not moved to its nearest end: in a selection of 60 s,
// 61000000 does nothing.
void MprisService::seekTo(const QDBusObjectPath& trackId, qlonglong position)
{
    // The track named must still be the current one when the seek is made.
    if (CanSeek() && trackId == TrackId() && position >= 0 && position <= lengthUs())
        player_->SeekTo(placeMs(position));
}

// Refuses at once what cannot be played, so the caller gets a reason, and queues the rest. A
// normal reply means that the address passed these checks, not that the movie has opened: that
// comes in a later turn.
std::optional<BusRefusal> MprisService::OpenUri(const QString& uri)
{
    if (uri.contains(QLatin1Char('\n')) || uri.contains(QLatin1Char('\r')))
        return refusal(QDBusError::InvalidArgs, QStringLiteral("the address holds a line break, which a list cannot keep"));
    const qsizetype colon = uri.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? uri.left(colon).toLower() : QString();
    if (scheme != QLatin1String("file"))
        return refusal(QDBusError::NotSupported,
                       scheme.isEmpty() ? QStringLiteral("not an address: only file: addresses are played")
                                        : QStringLiteral("only file: addresses are played, not %1:").arg(scheme));
    // The address is put in the form of a drop on the window, so it goes through the same reading
    // and checks as dropped files. It is shared because the queued command needs it after this
    // method has returned.
    auto drop = std::make_shared<QMimeData>();
    drop->setData(QStringLiteral("text/uri-list"), uri.toUtf8());
    const QList<QByteArray> names = DroppedFileNames(drop.get());
    if (names.size() != 1)
        return refusal(QDBusError::InvalidArgs, QStringLiteral("not the address of a file on this computer"));
    // What the player plays (a file, or a track of a disc as the player
    // names it and publishes it), and else why not.
    if (PlayableDroppedFiles(drop.get()).size() != 1) {
        struct stat st;
        // Decoded for the messages only; the look at the file uses the raw bytes. It is done
        // before stat, so that nothing comes between stat and the reading of errno.
        const QString name = QFile::decodeName(names.first());
        if (::stat(names.first().constData(), &st) != 0)
            return errno == ENOENT || errno == ENOTDIR
                ? BusRefusal{QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), QStringLiteral("there is no file %1").arg(name)}
                : refusal(QDBusError::AccessDenied, QStringLiteral("%1 cannot be read: %2").arg(name, qt_error_string(errno)));
        return refusal(QDBusError::InvalidArgs,
                       QStringLiteral("%1 is no plain file (a folder, a pipe or a device is no movie)").arg(name));
    }
    // Looked at again when its turn comes: the file may have gone while the command waited, and
    // then nothing is opened.
    queue(Command{Command::Open, [this, drop] {
                      if (PlayableDroppedFiles(drop.get()).size() == 1)
                          player_->PlayDroppedFiles(drop.get());
                  },
                  {}, 0, uri});
    return std::nullopt;
}

// The length of the selection: from 10000 ms to 70000 ms it is 60000000. Both ends are widened
// before the subtraction, so a stop before the start gives a negative number, which becomes 0.
qlonglong MprisService::lengthUs() const
{
    const PlaySpan selection = player_->Selection();
    return std::max<qlonglong>(0, qlonglong(selection.stopMs) - qlonglong(selection.startMs)) * 1000;
}

// Turns a place on the bus into the player's own: with a selection that starts at 10000 ms,
// 15000000 becomes 25000. Parts of a millisecond are cut off. The caller must have kept `position`
// between 0 and lengthUs(), as the narrowing to 32 bits checks nothing.
std::uint32_t MprisService::placeMs(qlonglong position) const
{
    return std::uint32_t(qlonglong(player_->Selection().startMs) + position / 1000);
}

// MPRIS knows three states: a movie that is positioned counts as paused, and any state not named
// here, psClosed among them, as stopped.
QString MprisService::PlaybackStatus() const
{
    switch (player_->State()) {
    case psPlaying: return QStringLiteral("Playing");
    case psPaused:
    case psPositioned: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

// Made from the entry's id and not from its row: id 7 gives /org/merlodisc/track/7. The same path
// goes out in the metadata, is compared in seekTo and tells announce whether the track has
// changed.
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
    // Without a current entry the map still holds the track id, which is then all it has.
    if (i < 0 || i >= movies.MovieCount())
        return m;
    m.insert(QStringLiteral("xesam:title"), ShownTitle(movies.GetMovieField(i, mfTitle)));
    const QByteArray file = movies.GetMovieField(i, mfFile);
    if (!file.isEmpty())
        m.insert(QStringLiteral("xesam:url"), fileUrl(file));
    const QByteArray cover = movies.GetMovieField(i, mfCover);
    if (!cover.isEmpty())
        m.insert(QStringLiteral("mpris:artUrl"), fileUrl(cover));
    // The length comes from the selection, which is taken as a length only while a movie is open.
    if (player_->State() != psClosed)
        m.insert(QStringLiteral("mpris:length"), lengthUs());
    return m;
}

// The inverse of placeMs: at 25000 ms in a selection that starts at 10000 ms it is 15000000. A
// position before or after the selection is given as its nearer end, so seekBy can count on a
// value within the length.
qlonglong MprisService::Position() const
{
    if (player_->State() == psClosed)
        return 0;
    const qlonglong fromStart = qlonglong(player_->PositionMs()) - qlonglong(player_->Selection().startMs);
    return std::clamp<qlonglong>(fromStart * 1000, 0, lengthUs());
}

// A volume written but not yet saved counts before the stored one, so a client reads back what it
// has just set. It counts for its own device type only.
double MprisService::Volume() const
{
    const QByteArray device = player_->DeviceType();
    return (pendingVolume_ && pendingDevice_ == device ? *pendingVolume_ : MpvSettings::load(device).volume) / 100.0;
}

// Whole percents are kept: 0.456 becomes 46 and is read back as 0.46. Values outside 0 to 1 are
// brought to the nearer end. NaN is refused first, as it has no place in a range and no rounded
// value.
void MprisService::SetVolume(double volume)
{
    if (!usable() || std::isnan(volume))
        return;
    // Kept with the device's settings; the engine takes it at the next open.
    if (pendingVolume_ && pendingDevice_ != player_->DeviceType())
        saveVolume();
    // One volume can wait at a time. One written for another device type was saved just above, or
    // this line would overwrite it.
    pendingVolume_ = int(std::lround(qBound(0.0, volume, 1.0) * 100));
    pendingDevice_ = player_->DeviceType();
    // Starts the wait anew at each write, so dragging a slider ends in one save.
    volumeTimer_.start();
    // Announced right away, from the pending value, without waiting for the save.
    changed();
}

// Loads the device's settings afresh and replaces the volume alone, so other settings stored
// during the wait are kept. The exchange leaves nothing pending: a second call, from the timer or
// the destructor, does nothing.
void MprisService::saveVolume()
{
    if (!pendingVolume_)
        return;
    MpvSettings settings = MpvSettings::load(pendingDevice_);
    settings.volume = *std::exchange(pendingVolume_, std::nullopt);
    settings.save(pendingDevice_);
}

QString MprisService::LoopStatus() const
{
    return player_->Loop() ? QStringLiteral("Playlist") : QStringLiteral("None");
}

// A status other than these two, "Track" for one, is passed over without an error, and the loop
// stays as it was.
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

// The properties whose changes are announced. Those with a fixed value are left out, and so is
// Position, which would differ at each look; jumps are told by Seeked instead.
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

// One table serves both interfaces, which works because they share no property name. It is built
// at the first call and kept, so its readers take the service as an argument and capture nothing.
// A name it does not hold gives an invalid QVariant; callers check the name first.
QVariant MprisService::propertyValue(const QString& name) const
{
    // Only what is asked: some values cost a look at a file or the device.
    static const QHash<QString, std::function<QVariant(const MprisService*)>> readers = {
        {QStringLiteral("CanQuit"), [](const MprisService*) { return QVariant(true); }},
        {QStringLiteral("CanRaise"), [](const MprisService*) { return QVariant(true); }},
        {QStringLiteral("HasTrackList"), [](const MprisService*) { return QVariant(false); }},
        {QStringLiteral("Identity"), [](const MprisService*) { return QVariant(QStringLiteral("MerloDisc")); }},
        {QStringLiteral("DesktopEntry"), [](const MprisService*) { return QVariant(QStringLiteral("merlodisc")); }},
        {QStringLiteral("SupportedUriSchemes"),
         [](const MprisService*) { return QVariant(QStringList{QStringLiteral("file")}); }},
        {QStringLiteral("SupportedMimeTypes"), [](const MprisService* s) { return QVariant(s->SupportedMimeTypes()); }},
        {QStringLiteral("Fullscreen"), [](const MprisService* s) { return QVariant(s->Fullscreen()); }},
        {QStringLiteral("CanSetFullscreen"), [](const MprisService*) { return QVariant(true); }},
        {QStringLiteral("PlaybackStatus"), [](const MprisService* s) { return QVariant(s->PlaybackStatus()); }},
        {QStringLiteral("LoopStatus"), [](const MprisService* s) { return QVariant(s->LoopStatus()); }},
        {QStringLiteral("Rate"), [](const MprisService*) { return QVariant(1.0); }},
        {QStringLiteral("Shuffle"), [](const MprisService* s) { return QVariant(s->Shuffle()); }},
        {QStringLiteral("Metadata"), [](const MprisService* s) { return QVariant(s->Metadata()); }},
        {QStringLiteral("Volume"), [](const MprisService* s) { return QVariant(s->Volume()); }},
        {QStringLiteral("Position"), [](const MprisService* s) { return QVariant(s->Position()); }},
        {QStringLiteral("MinimumRate"), [](const MprisService*) { return QVariant(1.0); }},
        {QStringLiteral("MaximumRate"), [](const MprisService*) { return QVariant(1.0); }},
        {QStringLiteral("CanGoNext"), [](const MprisService* s) { return QVariant(s->CanGoNext()); }},
        {QStringLiteral("CanGoPrevious"), [](const MprisService* s) { return QVariant(s->CanGoPrevious()); }},
        {QStringLiteral("CanPlay"), [](const MprisService* s) { return QVariant(s->CanPlay()); }},
        {QStringLiteral("CanPause"), [](const MprisService* s) { return QVariant(s->CanPause()); }},
        {QStringLiteral("CanSeek"), [](const MprisService* s) { return QVariant(s->CanSeek()); }},
        {QStringLiteral("CanControl"), [](const MprisService*) { return QVariant(true); }},
    };
    const auto reader = readers.constFind(name);
    return reader == readers.constEnd() ? QVariant() : (*reader)(this);
}

QVariantMap MprisService::allProperties(const QString& interface) const
{
    QVariantMap all;
    if (const QStringList* names = propertiesOf(interface))
        for (const QString& name : *names)
            all.insert(name, propertyValue(name));
    return all;
}

// The checks go from the interface to the name, then to whether it can be written, then to the
// type, so the caller hears the first thing that is wrong. An empty result means that the write
// was well formed: a setter may still have ignored it, because a modal window is open for
// instance.
std::optional<BusRefusal> MprisService::setProperty(const QString& interface, const QString& name,
                                                    const QVariant& value)
{
    const QStringList* names = propertiesOf(interface);
    if (!names)
        return refusal(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(interface));
    if (!names->contains(name))
        return refusal(QDBusError::UnknownProperty, QStringLiteral("no property %1 in %2").arg(name, interface));
    for (const Writable& w : writable) {
        if (interface != QLatin1String(w.interface) || name != QLatin1String(w.name))
            continue;
        // The type the property has, never one converted to it: "no" is no false.
        if (value.metaType() != w.type)
            return refusal(QDBusError::InvalidArgs, QStringLiteral("%1 takes a value of type %2, not %3")
                                                        .arg(name, QLatin1String(w.signature),
                                                             QLatin1String(value.metaType().name())));
        if (name == QLatin1String("Fullscreen"))
            SetFullscreen(value.toBool());
        else if (name == QLatin1String("LoopStatus"))
            SetLoopStatus(value.toString());
        else if (name == QLatin1String("Shuffle"))
            SetShuffle(value.toBool());
        else if (name == QLatin1String("Volume"))
            SetVolume(value.toDouble());
        // The rate is always 1: a write of it changes nothing.
        return std::nullopt;
    }
    return refusal(QDBusError::PropertyReadOnly, QStringLiteral("%1 can only be read").arg(name));
}

// Finds what the message asks for by interface, member and signature. Results go into `results`,
// for the reply; a refusal is returned instead. Arguments are taken by index only after the
// signature has matched, which guarantees their number and types.
std::optional<BusRefusal> MprisService::call(const QDBusMessage& message, QVariantList& results)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList args = message.arguments();
    const auto takes = [&](const char* wanted) { return signature == QLatin1String(wanted); };
    const auto wrongArguments = [&](const char* wanted) {
        return refusal(QDBusError::InvalidArgs,
                       QStringLiteral("%1 takes (%2), not (%3)").arg(member, QLatin1String(wanted), signature));
    };
    if (interface == QLatin1String(PropertiesInterface)) {
        // Looked up before the signature is known, hence the test for an empty list. A null here
        // becomes an error only inside Get and GetAll, where the first argument is known to be a
        // string.
        const QStringList* names = args.isEmpty() ? nullptr : propertiesOf(args[0].toString());
        if (member == QLatin1String("Get") && takes("ss")) {
            if (!names)
                return refusal(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(args[0].toString()));
            if (!names->contains(args[1].toString()))
                return refusal(QDBusError::UnknownProperty, QStringLiteral("no property %1").arg(args[1].toString()));
            // Wrapped in a QDBusVariant because Get answers with a variant; the bare value would
            // go out with its own type in the reply's signature.
            results << QVariant::fromValue(QDBusVariant(propertyValue(args[1].toString())));
            return std::nullopt;
        }
        if (member == QLatin1String("GetAll") && takes("s")) {
            if (!names)
                return refusal(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(args[0].toString()));
            results << allProperties(args[0].toString());
            return std::nullopt;
        }
        // The value arrives wrapped in a variant and is unwrapped here: setProperty compares types
        // exactly and would refuse the wrapper.
        if (member == QLatin1String("Set") && takes("ssv"))
            return setProperty(args[0].toString(), args[1].toString(), qvariant_cast<QDBusVariant>(args[2]).variant());
        return refusal(QDBusError::UnknownMethod, QStringLiteral("no method %1 with (%2)").arg(member, signature));
    }
    using Plain = void (MprisService::*)();
    // The methods without arguments. Those with arguments are handled one by one below, as each
    // checks a signature of its own.
    const struct {
        const char* interface;
        const char* member;
        Plain run;
    } plain[] = {
        {RootInterface, "Raise", &MprisService::Raise},       {RootInterface, "Quit", &MprisService::Quit},
        {PlayerInterface, "Next", &MprisService::Next},       {PlayerInterface, "Previous", &MprisService::Previous},
        {PlayerInterface, "Pause", &MprisService::Pause},     {PlayerInterface, "PlayPause", &MprisService::PlayPause},
        {PlayerInterface, "Stop", &MprisService::Stop},       {PlayerInterface, "Play", &MprisService::Play},
    };
    for (const auto& p : plain) {
        if (interface != QLatin1String(p.interface) || member != QLatin1String(p.member))
            continue;
        if (!takes(""))
            return wrongArguments("");
        (this->*p.run)();
        return std::nullopt;
    }
    if (interface == QLatin1String(PlayerInterface)) {
        if (member == QLatin1String("Seek")) {
            if (!takes("x"))
                return wrongArguments("x");
            Seek(args[0].toLongLong());
            return std::nullopt;
        }
        if (member == QLatin1String("SetPosition")) {
            if (!takes("ox"))
                return wrongArguments("ox");
            SetPosition(qvariant_cast<QDBusObjectPath>(args[0]), args[1].toLongLong());
            return std::nullopt;
        }
        if (member == QLatin1String("OpenUri")) {
            if (!takes("s"))
                return wrongArguments("s");
            return OpenUri(args[0].toString());
        }
    }
    // Reached when nothing above matched: what remains is to tell a wrong interface from a wrong
    // member of a right one.
    if (interface != QLatin1String(RootInterface) && interface != QLatin1String(PlayerInterface))
        return refusal(QDBusError::UnknownInterface, QStringLiteral("no interface %1").arg(interface));
    return refusal(QDBusError::UnknownMethod, QStringLiteral("no method %1 in %2").arg(member, interface));
}

// Returns true for each call it answers, refused ones included, which tells the bus library that
// the message is dealt with. The reply does not wait for queued commands, so a box opened by one
// of them never holds up the caller.
bool MprisService::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // The bus library describes the object from introspect().
    if (message.type() != QDBusMessage::MethodCallMessage
        || message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
        return false;
    QDBusMessage reply;
    // Asked before anything of the message is looked up or carried out, so another user's process
    // can neither read a property nor give a command.
    if (!CallerIsThisUser(connection, message)) {
        reply = message.createErrorReply(QDBusError::AccessDenied, QLatin1String(CallerRefusal));
    } else {
        QVariantList results;
        const std::optional<BusRefusal> refused = call(message, results);
        reply = refused ? message.createErrorReply(refused->name, refused->message) : message.createReply(results);
    }
    // A caller can mark its message as wanting no reply; the call is carried out all the same.
    if (message.isReplyRequired())
        connection.send(reply);
    return true;
}

QString MprisService::introspect(const QString&) const
{
    return QLatin1String(Introspection);
}

// Called for any change, however small; the timer gathers those of one turn, and announce finds
// out what really differs.
void MprisService::changed()
{
    if (registered_ && !announceTimer_.isActive())
        announceTimer_.start();
}

// Sends the entries of `now` that differ from `sent`, then takes `now` as sent. A key missing from
// `sent` reads as an invalid value and so counts as changed. When nothing differs no signal goes
// out.
void MprisService::announceChanges(const char* interface, const QVariantMap& now, QVariantMap& sent)
{
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (sent.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    sent = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(ObjectPath), QLatin1String(PropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    // The last argument lists properties that changed without their new value being given; it is
    // empty because the values are all sent along.
    signal << QLatin1String(interface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}

// Properties go out before Seeked, so a client has the new state when the new position arrives.
void MprisService::announce()
{
    announceChanges(RootInterface, rootProperties(), sentRoot_);
    announceChanges(PlayerInterface, playerProperties(), sent_);
    // A jump within the same track: a seek, or the track started again on
    // a device of its own (a one-movie loop). A new track says so itself.
    const QString track = TrackId().path();
    const quint32 device = player_->PlayingDevice();
    // A device of 0 on either side is no restart: there is then no pair of devices to compare.
    const bool restarted = sentDevice_ != 0 && device != 0 && device != sentDevice_;
    // The exchange stands first so that the flag is cleared in any case. Were it skipped when the
    // track has changed, an old jump would send a false Seeked at some later announcement.
    if ((std::exchange(jumped_, false) || restarted) && track == sentTrack_ && player_->State() != psClosed) {
        const qlonglong position = Position();
        emit Seeked(position);
        if (registered_) {
            QDBusMessage seeked = QDBusMessage::createSignal(QLatin1String(ObjectPath), QLatin1String(PlayerInterface),
                                                         QStringLiteral("Seeked"));
            seeked << position;
            QDBusConnection::sessionBus().send(seeked);
        }
    }
    // Noted only now, since the test above needs the values of the announcement before.
    sentTrack_ = track;
    sentDevice_ = device;
}
