/*
 * Puts the main window on the session bus as an MPRIS media player. Playback commands go through
 * the form's own menu, button and track bar handlers, and the state is read back from its
 * controls, so the service holds no playback state itself. Once Register() has succeeded,
 * controlsUpdated() compares the current properties with those last sent and announces the
 * differences.
 */
#include "main/mprisservice.h"

#include "main/model/displaytext.h"

#include "main/formmain.h"
#include "platform/desktopfiles.h"
#include "platform/mci/mpvsettings.h"
#include "platform/widgets/filedrop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>

#include <cmath>
#include <unistd.h>

namespace {

constexpr char ObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char PlayerInterface[] = "org.mpris.MediaPlayer2.Player";
constexpr char NoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr qlonglong Second = 1000000;   // MPRIS counts microseconds

// A file:// address for path bytes, whatever their encoding.
QString fileUrl(const QByteArray& path)
{
    return QString::fromLatin1("file://" + path.toPercentEncoding("/"));
}

} // namespace

QStringList MprisRootAdaptor::SupportedMimeTypes() const
{
    return {QLatin1String(MovieListMimeType), QStringLiteral("video/mpeg")};
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service) : QDBusAbstractAdaptor(service), s_(service)
{
    // Passes the service's signal on through the adaptor, whose signals are the ones exported to
    // the bus.
    connect(service, &MprisService::Seeked, this, &MprisPlayerAdaptor::Seeked);
}

MprisService::MprisService(TFormMain* form) : QObject(form), form_(form)
{
    // The adaptors attach themselves to the service as their parent, which also deletes them. They
    // must exist before Register() exports the object.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(form_, &TFormMain::ControlsUpdated, this, [this] { controlsUpdated(); });
    connect(form_->CheckBoxShuffle, &QCheckBox::toggled, this, [this] { controlsUpdated(); });
}

// The object is exported before the name is taken, so a client that sees the name finds the player
// behind it. If neither name can be had, the object is withdrawn again.
bool MprisService::Register()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    if (!bus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportAdaptors))
        return false;
    // A second player (another copy of the program elsewhere) takes a name of its own.
    const QString name = QStringLiteral("org.mpris.MediaPlayer2.merlodisc");
    // The fallback appends the process id, as in ".instance4321"; the word in front is needed
    // because a part of a bus name cannot begin with a digit.
    registered_ = bus.registerService(name)
                  || bus.registerService(name + QStringLiteral(".instance") + QString::number(getpid()));
    if (!registered_)
        bus.unregisterObject(QLatin1String(ObjectPath));
    // The baseline for controlsUpdated(): the first change signal carries what differs from this
    // moment.
    sent_ = playerProperties();
    return registered_;
}

// Guards the commands that act on the form: while the window is disabled or a modal dialog is
// open, they are dropped without an error. Raise() and the property getters work regardless.
bool MprisService::usable() const
{
    return form_->isEnabled() && !QApplication::activeModalWidget();
}

void MprisService::Raise()
{
    if (form_->isMinimized())
        form_->showNormal();
    form_->raise();
    form_->activateWindow();
}

void MprisService::Quit()
{
    if (usable())
        form_->close();
}

void MprisService::Play()
{
    // Play and Pause share one menu item, so the button on show decides whether the request
    // applies. isVisibleTo() asks about the button within its panel and still answers true when
    // the window itself is hidden.
    if (usable() && form_->BitBtnPlay->isVisibleTo(form_->PanelButtons) && form_->BitBtnPlay->isEnabled())
        form_->ItemButtonsClick(form_->ItemPlayPause);
}

void MprisService::Pause()
{
    if (usable() && form_->BitBtnPause->isVisibleTo(form_->PanelButtons) && form_->BitBtnPause->isEnabled())
        form_->ItemButtonsClick(form_->ItemPlayPause);
}

void MprisService::PlayPause()
{
    if (usable())
        form_->ItemButtonsClick(form_->ItemPlayPause);
}

void MprisService::Stop()
{
    if (usable())
        form_->ItemButtonsClick(form_->ItemStop);
}

void MprisService::Next()
{
    if (usable())
        form_->ItemButtonsClick(form_->ItemNext);
}

void MprisService::Previous()
{
    if (usable())
        form_->ItemButtonsClick(form_->ItemPrior);
}

void MprisService::Seek(qlonglong offset)
{
    if (!usable() || !CanSeek())
        return;
    // The track bar counts whole seconds, so the offset is rounded, halves away from zero: at 10,
    // an offset of -2500000 leads to 7. A target before the start becomes 0 below.
    const qlonglong target = form_->TrackBar->value() + qlonglong(std::llround(double(offset) / double(Second)));
    if (target > form_->TrackBar->maximum()) {
        Next();   // past the end, as the end of the selection would
        return;
    }
    seekTo(qMax<qlonglong>(0, target));
}

void MprisService::SetPosition(const QDBusObjectPath& trackId, qlonglong position)
{
    // A request that names another track is ignored, so a late one cannot move the current movie.
    // Positions out of range are dropped, not clamped; fractions are cut off, so 7900000 goes to
    // second 7.
    if (!usable() || !CanSeek() || trackId != TrackId() || position < 0
        || position / Second > form_->TrackBar->maximum())
        return;
    seekTo(position / Second);
}

void MprisService::seekTo(qlonglong seconds)
{
    // A move of the track bar, as the user makes it.
    form_->TrackBarMouseDown();
    // Both callers keep seconds between 0 and the bar's maximum, so the cast to int loses nothing.
    form_->TrackBar->setValue(int(seconds));
    form_->TrackBarMouseUp();
    emit Seeked(Position());
}

void MprisService::OpenUri(const QString& uri)
{
    // The address becomes a text/uri-list, which holds one entry per line; a line break would
    // smuggle in further entries. From there it takes the same path as a file dropped on the
    // window.
    if (!usable() || uri.contains(QLatin1Char('\n')) || uri.contains(QLatin1Char('\r')))
        return;
    QMimeData drop;
    drop.setData(QStringLiteral("text/uri-list"), uri.toUtf8());
    if (UsableDroppedFiles(&drop).size() == 1)
        form_->WMDropFiles(&drop);
}

QString MprisService::PlaybackStatus() const
{
    switch (form_->PlayerState) {
    case psPlaying: return QStringLiteral("Playing");
    case psPaused:
    case psPositioned: return QStringLiteral("Paused");
    default: return QStringLiteral("Stopped");
    }
}

QDBusObjectPath MprisService::TrackId() const
{
    const int i = form_->CurrentIndex();
    if (i < 0 || i >= form_->MovieCount())
        return QDBusObjectPath(QLatin1String(NoTrack));
    // The id names a place in the list, not a movie: index 3 ends in "track/3" whichever movie
    // stands there.
    return QDBusObjectPath(QStringLiteral("/org/merlodisc/track/%1").arg(i));
}

QVariantMap MprisService::Metadata() const
{
    QVariantMap m;
    const int i = form_->CurrentIndex();
    m.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
    // Without a current movie the map holds just the NoTrack id.
    if (i < 0 || i >= form_->MovieCount())
        return m;
    m.insert(QStringLiteral("xesam:title"), DisplayText(form_->GetMovieField(i, 1)));
    const QByteArray file = form_->GetMovieField(i, 0);
    if (!file.isEmpty())
        m.insert(QStringLiteral("xesam:url"), fileUrl(file));
    const QByteArray cover = form_->GetMovieField(i, 2);
    if (!cover.isEmpty())
        m.insert(QStringLiteral("mpris:artUrl"), fileUrl(cover));
    // The length is that of the selection, in microseconds: a stop of 90500 ms and a start of 30 s
    // give 60500000. Widening first keeps the products in 64 bits.
    if (form_->PlayerState != psClosed)
        m.insert(QStringLiteral("mpris:length"),
                 qlonglong(form_->SelStopMs - qlonglong(form_->SelStartSec) * 1000) * 1000);
    return m;
}

qlonglong MprisService::Position() const
{
    return form_->PlayerState == psClosed ? 0 : qlonglong(form_->TrackBar->value()) * Second;
}

double MprisService::Volume() const
{
    // Loaded from the saved settings on each call, including every comparison in
    // controlsUpdated(). The stored percent becomes a fraction: 46 reads as 0.46.
    return MpvSettings::load(form_->DeviceName).volume / 100.0;
}

void MprisService::SetVolume(double volume)
{
    // NaN has no place in the range and no defined rounding, so it is refused before the bounds
    // are applied.
    if (!usable() || std::isnan(volume))
        return;
    // Kept with the device's settings; the engine takes it at the next open.
    MpvSettings settings = MpvSettings::load(form_->DeviceName);
    settings.volume = int(std::lround(qBound(0.0, volume, 1.0) * 100));
    settings.save(form_->DeviceName);
    controlsUpdated();
}

QString MprisService::LoopStatus() const
{
    return form_->CheckBoxLoop->isChecked() ? QStringLiteral("Playlist") : QStringLiteral("None");
}

void MprisService::SetLoopStatus(const QString& status)
{
    if (!usable())
        return;
    // Any other value, such as MPRIS's "Track", leaves the box as it is.
    if (status == QLatin1String("None"))
        form_->CheckBoxLoop->setChecked(false);
    else if (status == QLatin1String("Playlist"))
        form_->CheckBoxLoop->setChecked(true);
}

bool MprisService::Shuffle() const
{
    return form_->CheckBoxShuffle->isChecked();
}

void MprisService::SetShuffle(bool on)
{
    if (usable())
        form_->CheckBoxShuffle->setChecked(on);
}

bool MprisService::CanGoNext() const
{
    return form_->BitBtnNext->isEnabled();
}

bool MprisService::CanGoPrevious() const
{
    return form_->BitBtnPrior->isEnabled();
}

bool MprisService::CanPlay() const
{
    // Depends on the list alone, not on the player's state, so it stays true during playback.
    return form_->MovieCount() > 0;
}

bool MprisService::CanPause() const
{
    return form_->MovieCount() > 0;
}

bool MprisService::CanSeek() const
{
    return form_->PlayerState != psClosed;
}

QVariantMap MprisService::playerProperties() const
{
    // The keys must match the property names on the bus, since they are sent as they stand.
    // Position is left out: MPRIS clients ask for it and learn of jumps through Seeked.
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

void MprisService::controlsUpdated()
{
    if (!registered_)
        return;
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    // A key missing from sent_ yields an invalid value, which differs from any real one and so
    // counts as changed.
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (sent_.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    sent_ = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(ObjectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The empty last argument is the list of properties named without a value; here the changed
    // ones carry theirs.
    signal << QLatin1String(PlayerInterface) << changed << QStringList();
    QDBusConnection::sessionBus().send(signal);
}
