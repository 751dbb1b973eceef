// The player controller: the Play, Pause and Stop commands, the player state,
// the opening of a movie on a device, the walk over missing files, the status
// tick and the refresh of what the windows show.
#include "playback/player.h"

#include "disc/entrypointlookup.h"
#include "disc/videocddisc.h"
#include "disc/videocdsearch.h"
#include "model/displaytext.h"
#include "model/moviepaths.h"
#include "model/movietime.h"
#include "model/playselection.h"
#include "model/timetext.h"
#include "playback/mci/mcidevice.h"
#include "playback/movielistloader.h"
#include "platform/application.h"
#include "platform/discmenusetting.h"
#include "platform/options.h"
#include "platform/warnings.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"
#include "widgets/messagebox.h"
#include "widgets/usercommand.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {
// The walk over missing files gives the event loop a turn this often.
constexpr int WalkSliceMs = 20;

bool holdsName(const QList<ListedDevice>& devices, const QByteArray& name)
{
    return std::any_of(devices.cbegin(), devices.cend(),
                       [&](const ListedDevice& d) { return d.name.compare(name, Qt::CaseInsensitive) == 0; });
}

// A translatable text with one placeholder: the name goes in as it stands,
// never as part of the format.
QString withName(QString format, const QString& name)
{
    const qsizetype at = format.indexOf(QLatin1String("%s"));
    if (at >= 0)
        format.replace(at, 2, name);
    return format;
}
} // namespace

Player::Player(QObject* parent) : PlayerControl(parent), model_(static_cast<MovieListHost*>(this))
{
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer"));
    timer_->setInterval(500);
    timerOpen_ = new QTimer(this);
    timerOpen_->setObjectName(QStringLiteral("TimerOpen"));
    timerOpen_->setInterval(500);
    connect(timerOpen_, &QTimer::timeout, this, guarded([this] { TimerOpenTimer(); }));
    connect(&movie_, &MovieDevice::opened, this, guarded([this] { MovieOpened(); }));
    connect(&movie_, &MovieDevice::openFailed, this, guarded([this](MCIERROR error) { MovieOpenFailed(error); }));
    // Disc images named to the list stand for their tracks.
    SetMovieNameExpander(ExpandDiscImage);
    CreateEntryPoints();
    discNav_ = new DiscNavigator(static_cast<DiscNavigator::Host&>(*this), this);
    discMenus_ = ReadDiscMenusSetting();
    connect(this, &Player::ControlsUpdated, this, &PlayerControl::Changed);
    model_.SetCurrentIndex(-1);
    breakOnError_ = ReadBreakOnError();
    // The status tick runs for the whole life of the player; it acts only while playing.
    connect(timer_, &QTimer::timeout, this, guarded([this] { ActiveMovieTimer(); }));
    timer_->start();
    // The volume shown follows the type's settings, changed wherever.
    typeAudioListener_ = addMciTypeAudioListener(
        [this](const QByteArray& type, std::uint32_t volume, bool mute) { TypeAudioTold(type, volume, mute); });
}

Player::~Player()
{
    removeMciTypeAudioListener(typeAudioListener_);
    // What the movie's place was at the end is kept, waited for a while.
    if (RemembersMovies())
        SaveMemoryNow();
    // The adds still waiting are for a list that goes now.
    pendingAdds_.clear();
    listLoader_.reset();
}

void Player::SetDialogParent(QWidget* window)
{
    dialogParent_ = window;
}

void Player::SetCommandGate(std::function<bool()> open)
{
    commandGate_ = std::move(open);
}

void Player::SetMessageTexts(const QString& missingFile, const QString& refusedName)
{
    missingFileText_ = missingFile;
    refusedNameText_ = refusedName;
}

void Player::showError(const QString& text)
{
    MessageBox::error(dialogParent_, text);
}

void Player::StopTimers()
{
    timer_->stop();
    timerOpen_->stop();
    commandLinePending_ = false;
}

// ---- PlayerControl's commands

bool Player::CanPress(PlayerButton button) const
{
    switch (button) {
    case PlayerButton::Play: return shown_.playShown && shown_.playEnabled;
    case PlayerButton::Pause: return !shown_.playShown && shown_.pauseEnabled;
    case PlayerButton::Stop: return shown_.stopEnabled;
    case PlayerButton::Prior: return shown_.priorEnabled;
    case PlayerButton::Next: return shown_.nextEnabled;
    }
    return false;
}

bool Player::waitsForOpen(std::function<void()> command)
{
    if (!movie_.opening())
        return false;
    afterOpen_.push_back(std::move(command));
    return true;
}

void Player::WhenOpen(std::function<void()> command)
{
    if (!waitsForOpen(command))
        command();
}

void Player::runWaitingCommands()
{
    // A command may open another movie: what follows it waits for that one.
    // A movie that could not be shown after all takes none of them.
    std::vector<std::function<void()>> waiting = std::exchange(afterOpen_, {});
    for (qsizetype i = 0; i < qsizetype(waiting.size()); ++i) {
        if (!movie_.isOpen() && !movie_.opening())
            return;
        if (movie_.opening()) {
            afterOpen_.insert(afterOpen_.begin(), waiting.begin() + i, waiting.end());
            return;
        }
        waiting[size_t(i)]();
    }
}

void Player::Press(PlayerButton button)
{
    if (!commandsOpen())
        return;
    // Play and Pause act on the movie that opens; Stop, Prior and Next take
    // its place at once.
    if ((button == PlayerButton::Play || button == PlayerButton::Pause)
        && waitsForOpen([this, button] { Press(button); }))
        return;
    if (!CanPress(button))
        return;
    switch (button) {
    case PlayerButton::Play:
        Play();
        break;
    case PlayerButton::Pause:
        Pause();
        break;
    case PlayerButton::Stop:
        Stop();
        break;
    case PlayerButton::Prior:
        Skip(-1);
        break;
    case PlayerButton::Next:
        Skip(1);
        break;
    }
}

void Player::PressPlayPause()
{
    if (!commandsOpen() || waitsForOpen([this] { PressPlayPause(); }))
        return;
    if (CanPress(PlayerButton::Play))
        Play();
    else if (CanPress(PlayerButton::Pause))
        Pause();
}

void Player::SelectEntry(int index)
{
    SetCloseAtEnd(false);
    SelectMovie(index);
}

PlaySpan Player::Selection() const
{
    return {std::uint32_t(std::max(selStartSec_, 0)) * 1000u, std::uint32_t(std::max(selStopMs_, 0))};
}

void Player::SetFullScreen(bool on)
{
    // The picture goes where Full says, also when it said so before.
    if (fullScreen_ != on)
        SetFullScreenChecked(on);
    else
        emit VideoPlacementWanted();
}

void Player::SetFullScreenChecked(bool on)
{
    if (fullScreen_ == on)
        return;
    fullScreen_ = on;
    emit OptionsChanged();
    emit Changed();
    emit VideoPlacementWanted();
}

void Player::SetLoop(bool on)
{
    if (loop_ == on)
        return;
    loop_ = on;
    emit OptionsChanged();
    UpdateControls();
}

void Player::SetShuffle(bool on)
{
    if (shuffle_ == on)
        return;
    shuffle_ = on;
    emit OptionsChanged();
    emit Changed();
}

// ---- The state machine

void Player::SetPlayerState(TPlayerState state)
{
    // An open under way is given up: the state it would end in is no longer
    // wanted, nor what waited for it.
    if (state == psClosed && movie_.opening()) {
        movie_.close();
        afterOpen_.clear();
    }
    if (state != state_) {
        switch (state) {
        case psClosed:
            if (movie_.isOpen()) {
                MemoryClosing();
                const MCIERROR closed = movie_.close();
                track_.enabled = true;
                SetTrackBarByProgram(0, 0, 0);
                videoSize_ = QSize(0, 0);
                // A track bar move still pending belonged to the closed movie.
                stateBeforeSeek_ = psClosed;
                ReportMCIError(closed);
            }
            break;
        case psPaused:
            ReportMCIError(movie_.pause());
            break;
        case psPlaying:
            if (state_ == psPaused) {
                ReportMCIError(movie_.resume());
            } else if (state_ == psPositioned) {
                ResetEndDetection();
                ReportMCIError(PlaySelectionFrom(PositionedPlaceMs()));
            }
            break;
        case psPositioned:
            break;
        }
    }
    state_ = state;
    // A disc's waits stand still while its picture is paused.
    discNav_->SetHeld(state_ == psPaused || state_ == psPositioned);
    RefreshControls();
}

void Player::Play()
{
    emit PlayCommandBegins();
    if (state_ == psPaused || state_ == psPositioned) {
        SetPlayerState(psPlaying);
        emit VideoPlacementWanted();
    } else if (model_.CurrentIndex() >= 0 && !movie_.opening()) {
        // A movie being opened is the current one: it plays once open.
        if (playWalking_) {
            // Asked for by the walk over missing files: the walk's loop
            // tries the next movie, so a long list cannot exhaust the stack.
            playAgain_ = true;
        } else {
            StartWalk();
        }
    }
    emit PlayCommandEnds();
}

void Player::Pause()
{
    SetCloseAtEnd(false);
    if (waitsForOpen([this] { Pause(); }))
        return;
    if (state_ != psPlaying)
        return;
    emit PauseCommandBegins();
    SetPlayerState(psPaused);
}

void Player::Stop()
{
    SetCloseAtEnd(false);
    StopPlaying();
}

void Player::StopPlaying()
{
    EndDiscMenus();
    SetPlayerState(psClosed);
    emit PageWanted(PlayerPage::Preview);
    RefreshCover();
    model_.ClearPlayedMarks();
}

void Player::SetCloseAtEnd(bool flag)
{
    // Only the user's commands clear the flag; counting them tells a walk
    // over missing files that the user has taken over.
    if (!flag)
        ++userCommands_;
    closeAtEnd_ = flag;
}

// ---- The walk over missing files and the opening

void Player::StartWalk()
{
    playWalking_ = true;
    walkCommands_ = userCommands_;
    WalkSlice();
}

void Player::WalkSlice()
{
    QElapsedTimer slice;
    slice.start();
    for (;;) {
        playAgain_ = false;
        try {
            OpenCurrentMovie();
        } catch (...) {
            // A failed opening leaves the player as it stands.
            WarnOfCaughtException("Opening the current movie");
        }
        // A command of the user's (Stop, Next, close, ...) ends the walk.
        if (!playAgain_ || userCommands_ != walkCommands_ || model_.CurrentIndex() < 0)
            break;
        if (slice.elapsed() >= WalkSliceMs) {
            // The windows answer between slices.
            FlushRefreshes(false);
            QTimer::singleShot(0, this, guarded([this] {
                if (!playWalking_)
                    return;
                if (userCommands_ != walkCommands_ || model_.CurrentIndex() < 0)
                    EndWalk();
                else
                    WalkSlice();
            }));
            return;
        }
    }
    EndWalk();
}

void Player::EndWalk()
{
    playWalking_ = false;
    playAgain_ = false;
    FlushRefreshes(true);
}

void Player::OpenCurrentMovie()
{
    // The entry as written, or as a list written on Windows meant it.
    const QByteArray file = ResolveMovieFile(model_.GetMovieField(model_.CurrentIndex(), mfFile));
    // Play begins a disc's menus anew. A disc's first track: its menus,
    // when it has them, play in its place.
    EndDiscMenus();
    if (BeginDiscMenus(file))
        return;
    // A folder or a special file is no movie file either; a track on a disc is.
    if (file.isEmpty() || !MovieFileExists(file)) {
        OpenMissingMovie(file);
        return;
    }
    // What the walk held back comes first, as it would have.
    FlushRefreshes(true);
    if (movie_.isOpen() || movie_.opening())
        Stop();
    MemoryOpening(file);
    OpenMovieFile(file);
}

void Player::OpenMovieFile(const QByteArray& file)
{
    openFile_ = file;
    // The type tried first, the two the system names, then every listed
    // one; the answer comes from the event loop.
    movie_.open(file, {deviceName_, "ActiveMovie", "MPEGVideo"}, [this] { return ListedDeviceTypes(); });
    deviceName_ = movie_.typeName();
    // Stop can give the open up.
    RefreshControls();
}

QList<QByteArray> Player::ListedDeviceTypes()
{
    deviceName_ = movie_.typeName();
    if (!devicesListed_)
        UpdateDevices();
    QList<QByteArray> names;
    for (const ListedDevice& d : devices_)
        names.append(d.name);
    return names;
}

void Player::MovieOpenFailed(MCIERROR error)
{
    afterOpen_.clear();
    deviceName_ = movie_.typeName();
    RefreshControls();
    // Only the last failure is told, once.
    ReportMCIError(error);
    if (!holdsName(devices_, "ActiveMovie") && !holdsName(devices_, "MPEGVideo")) {
        if (MessageBox::askYesNo(dialogParent_, QString::fromLocal8Bit(StringContainer.GetString(fmDriverMissing)))) {
            if (!RunDriverInstaller())
                showError(QString::fromLocal8Bit(StringContainer.GetString(fmInstallerFailed)));
        }
        Application::terminate();
        return;
    }
    // A disc's list goes on past an item that cannot be played.
    if (discNav_->Active())
        discNav_->ItemMissing();
}

void Player::MovieOpened()
{
    deviceName_ = movie_.typeName();
    SetPlayerState(psPlaying);
    ActiveMovieOpenComplete();
    UpdateControls();
    MemoryOpened();
    missingCount_ = 0;
    for (int i = 0; i < devices_.size() && i < MostListedDevices; ++i) {
        if (devices_[i].name.compare(deviceName_, Qt::CaseInsensitive) == 0) {
            if (checkedDevice_ != i) {
                checkedDevice_ = i;
                emit DevicesChanged();
            }
            break;
        }
    }
    runWaitingCommands();
}

void Player::OpenMissingMovie(const QByteArray& file)
{
    ++missingCount_;
    emit PageWanted(PlayerPage::Preview);
    if (breakOnError_) {
        ShowCoverPreview();
        showError(withName(missingFileText_, DisplayText(file)));
        return;
    }
    // Passing over a missing entry must cost next to nothing: the windows'
    // refreshes wait for the walk's next pause.
    QScopedValueRollback<int> hold(holdRefresh_, holdRefresh_ + 1);
    RefreshCover();
    if (!NextWouldBeEnabled())
        return;
    if (model_.MovieCount() > missingCount_) {
        const quint64 commands = userCommands_;
        // The automatic move on, as at the end of a movie: it keeps the
        // close-at-end mode of "/play", and acts on it past the last entry.
        AutoNext();
        if (userCommands_ == commands && PlayWouldBeEnabled())
            Play();
    } else {
        missingCount_ = 0;
    }
}

bool Player::NextWouldBeEnabled() const
{
    const int n = model_.MovieCount();
    return n > 0 && (model_.CurrentIndex() < n - 1 || loop_);
}

bool Player::PlayWouldBeEnabled() const
{
    return model_.MovieCount() > 0 && state_ != psPlaying;
}

void Player::ActiveMovieOpenComplete()
{
    // A status tick waits while the opening may wait on an error box: the
    // selection it would test against is not known yet.
    QScopedValueRollback<bool> opening(opening_, true);
    const MCIDEVICEID device = movie_.id();
    emit PageWanted(PlayerPage::Movie);

    const MciAnswer<QSize> source = movie_.sourceSize();
    if (source.error != 0) {
        SetPlayerState(psClosed);
        ReportMCIError(source.error);
        UpdateControls();
        return;
    }
    videoSize_ = source.value;
    emit VideoSized();

    // A disc's item plays from its start, an entry point's from its time,
    // to its end; an entry of the list as its link says.
    const bool discItem = discNav_->Active();
    const double start = discItem ? SecondsToTime(discItem_.startMs / 1000.0)
                                  : StrToTimeDef(model_.GetMovieField(model_.CurrentIndex(), mfStart), 0.0);
    const double stop = discItem ? 0.0 : StrToTimeDef(model_.GetMovieField(model_.CurrentIndex(), mfStop), 0.0);

    ReportMCIError(movie_.useMilliseconds());
    const MciAnswer<std::uint32_t> length = movie_.length();
    ReportMCIError(length.error);
    // Something run while an error box was open may have closed the movie.
    if (movie_.id() != device)
        return;

    // A length the device cannot tell reads as 0, also after a failed query.
    const std::uint32_t lengthMs = length.error == 0 ? length.value : 0;
    const PlaySelection selection = PlaySelectionOf(start, stop, lengthMs);
    selStartSec_ = selection.startSec;
    selStopMs_ = selection.stopMs;
    selStopSec_ = selection.stopSec;
    selLengthUnknown_ = lengthMs == 0;
    selToEnd_ = selection.toEnd;

    emit VideoPlacementWanted();
    ResetEndDetection();

    ReportMCIError(movie_.play(std::uint32_t(selection.startMs),
                               selToEnd_ ? std::nullopt : std::optional(std::uint32_t(selection.stopMs))));
    if (movie_.id() != device)
        return;
    state_ = psPlaying;

    const int maximum = selStopSec_ - selStartSec_;
    track_.enabled = !(discItem && discItem_.still);
    SetTrackBarByProgram(0, std::max(0, maximum), track_.position);
    SetTrackBarPageStep(TrackBarPageSize(maximum));
    UpdateControls();
    UpdateList(false);
}

// ---- The status tick and the end of the selection

void Player::ActiveMovieTimer()
{
    // A tick that comes while an earlier one waits on an error box, or while
    // a movie is being opened, leaves the work to them.
    if (state_ != psPlaying || !movie_.isOpen() || ticking_ || opening_)
        return;
    QScopedValueRollback<bool> ticking(ticking_, true);

    const MciAnswer<std::uint32_t> position = movie_.position();
    ReportMCIError(position.error);
    // Without a position there is nothing to show or to test.
    if (position.error != 0 || state_ != psPlaying || !movie_.isOpen())
        return;
    const std::uint32_t pos = position.value;
    positionSec_ = qint32(pos / 1000) + 1;
    MemoryTick(pos);

    int maximum = track_.maximum;
    if (selToEnd_ && positionSec_ > selStopSec_) {
        // Without a length the selection reaches as far as the movie has
        // played: the track bar's range grows with it.
        const std::uint32_t reached = std::max(pos, std::uint32_t(selStopMs_));
        selStopMs_ = qint32(std::min<std::uint32_t>(reached, 0x7FFFFFFF));
        selStopSec_ = positionSec_;
        maximum = selStopSec_ - selStartSec_;
        SetTrackBarPageStep(TrackBarPageSize(maximum));
    }
    {
        QScopedValueRollback<bool> updating(timerUpdating_, true);
        if (!trackDragging_)
            SetTrackBarByProgram(track_.minimum, maximum, positionSec_ - selStartSec_);
        else if (maximum != track_.maximum)
            SetTrackBarByProgram(track_.minimum, maximum, track_.position);
    }
    UpdateTimeLabels();

    // The stop that grows with the position is always reached: such a
    // selection ends only where the device stops.
    const bool sampled = endDetection_.Sample(pos, selStopMs_);
    // Only a movie whose length the device could not tell is asked: the
    // end of its file shows as the device stopping while we play.
    if ((sampled && !selToEnd_) || (selLengthUnknown_ && movie_.stoppedByItself()))
        EndOfSelectionReached();
}

MCIERROR Player::PlaySelectionFrom(std::uint32_t from)
{
    return movie_.play(from, selToEnd_ ? std::nullopt : std::optional(std::uint32_t(selStopMs_)));
}

void Player::EndOfSelectionReached()
{
    // A disc's menus go where its list says.
    if (discNav_->Active()) {
        discNav_->ItemEnded();
        return;
    }
    // Played to its end: next time it starts from its selection's start.
    MemoryPlaced(std::uint32_t(std::max(selStopMs_, 0)));
    if (shown_.nextEnabled) {
        AutoNext();
    } else {
        SetFullScreenChecked(false);
        Stop();
    }
}

void Player::ReportMCIError(MCIERROR error)
{
    lastMCIError_ = error;
    if (lastMCIError_ != 0)
        showError(MovieDevice::errorText(lastMCIError_));
}

// ---- What the windows show

ShownControls Player::controlsNow() const
{
    const int n = model_.MovieCount();
    const int i = model_.CurrentIndex();
    const TPlayerState s = state_;
    ShownControls c;
    c.playShown = s != psPlaying;
    c.playEnabled = n > 0 && s != psPlaying;
    c.pauseEnabled = n > 0 && s == psPlaying;
    c.stopEnabled = n > 0 && (s != psClosed || movie_.opening());
    c.priorEnabled = n > 0 && (i > 0 || loop_);
    c.nextEnabled = n > 0 && (i < n - 1 || loop_);
    c.title = ShownTitle(model_.GetMovieField(i, mfTitle));
    if (discNav_->Active()) {
        // The disc's lists, not the list's entries: Previous and Next go
        // where the list that shows says.
        c.title = DiscListTitle();
        c.priorEnabled = c.nextEnabled = n > 0;
    }
    c.positions = n < 1 ? QString() : QString::asprintf("%d/%d", i + 1, n);
    return c;
}

void Player::UpdateControls()
{
    shown_ = controlsNow();
    emit ControlsUpdated();
    FollowOpenMovie();
}

void Player::ShowCoverPreview()
{
    // The old cover goes at once; a new one shows when it is decoded.
    QByteArray cover;
    const int index = model_.CurrentIndex();
    if (!suppressCover_ && index >= 0)
        cover = ResolveMovieFile(model_.GetMovieField(index, mfCover));
    emit CoverWanted(cover);
}

void Player::RefuseNames(const QList<QByteArray>& names)
{
    QStringList lines;
    for (const QByteArray& name : names) {
        // The breaks are shown where they are, not acted on.
        QString shown = DisplayText(name);
        shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        lines.append(withName(refusedNameText_, shown));
    }
    showError(lines.join(QLatin1Char('\n')));
}

void Player::RefreshControls()
{
    if (holdRefresh_ > 0)
        controlsPending_ = true;
    else
        UpdateControls();
}

void Player::RefreshCover()
{
    if (holdRefresh_ > 0) {
        coverPending_ = true;
        coverSuppressed_ = suppressCover_;
    } else {
        ShowCoverPreview();
    }
}

void Player::RefreshListView()
{
    if (holdRefresh_ > 0)
        listPending_ = true;
    else
        UpdateList(false);
}

void Player::FlushRefreshes(bool walkEnded)
{
    if (std::exchange(controlsPending_, false))
        UpdateControls();
    if (std::exchange(listPending_, false))
        UpdateList(false);
    if (!coverPending_)
        return;
    if (!walkEnded) {
        // Covers of entries passed over are not worth reading; the old one
        // goes, as it would have.
        ClearPreviewPicture();
        return;
    }
    coverPending_ = false;
    QScopedValueRollback<bool> suppress(suppressCover_, coverSuppressed_);
    ShowCoverPreview();
}

QString Player::DurationText() const
{
    if (state_ == psClosed)
        return {};
    return FormatMovieTime(SecondsToTime(selStopSec_ - selStartSec_));
}

QString Player::CurrentText() const
{
    if (state_ == psClosed)
        return {};
    return FormatMovieTime(SecondsToTime(track_.position));
}

// ---- The picture

void Player::ShowVideoIn(VideoSurface* surface, const QRect& area)
{
    if (!movie_.isOpen())
        return;
    // The device draws into a surface; the placement's results are not looked at.
    const TPlayerState s = state_;
    if (s == psPlaying)
        SetPlayerState(psPaused);
    movie_.showIn(surface, area);
    SetPlayerState(s);
}

void Player::FitVideo(const QRect& place)
{
    if (!movie_.isOpen())
        return;
    ReportMCIError(movie_.fill(place));
}
