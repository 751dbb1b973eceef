// The player controller: the Play, Pause and Stop commands, the player state,
// the opening of a movie on a device and the status tick.
#include "main/formmain.h"

#include "platform/application.h"
#include "platform/options.h"
#include "model/displaytext.h"
#include "model/moviepaths.h"
#include "model/playselection.h"
#include "model/timetext.h"
#include "disc/videocddisc.h"
#include "platform/warnings.h"
#include "widgets/messagebox.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {
// The walk over missing files gives the event loop a turn this often.
constexpr int WalkSliceMs = 20;

// Counts a nesting level for the life of a scope.
class HoldScope {
public:
    explicit HoldScope(int& level) : level_(level) { ++level_; }
    ~HoldScope() { --level_; }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    int& level_;
};

// Sets a flag for the life of a scope, also when the scope is left by an exception.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

bool holdsName(const QList<QByteArray>& names, const QByteArray& name)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QByteArray& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}
} // namespace

void TFormMain::SetPlayerState(TPlayerState state)
{
    // An open under way is given up: the state it would end in is no longer wanted.
    if (state == psClosed && movie_.opening())
        movie_.close();
    if (state != PlayerState) {
        switch (state) {
        case psClosed:
            if (movie_.isOpen()) {
                const MCIERROR closed = movie_.close();
                SetTrackBarByProgram(0, 0, 0);
                VideoWidth = 0;
                VideoHeight = 0;
                // A track bar move still pending belonged to the closed movie.
                StateBeforeSeek = psClosed;
                ReportMCIError(closed);
            }
            break;
        case psPaused:
            ReportMCIError(movie_.pause());
            break;
        case psPlaying:
            if (PlayerState == psPaused) {
                ReportMCIError(movie_.resume());
            } else if (PlayerState == psPositioned) {
                ResetEndDetection();
                ReportMCIError(PlaySelectionFrom(PositionedPlaceMs()));
            }
            break;
        case psPositioned:
            break;
        }
    }
    PlayerState = state;
    RefreshControls();
}

void TFormMain::BitBtnPlayClick()
{
    if (BitBtnPlay->hasFocus())
        PendingFocus = 1;
    if (PlayerState == psPaused || PlayerState == psPositioned) {
        SetPlayerState(psPlaying);
        CheckBoxFullScreenClick();
    } else if (model.CurrentIndex() >= 0 && !movie_.opening()) {
        // A movie being opened is the current one: it plays once open.
        if (playWalking_) {
            // Asked for by the walk over missing files: the walk's loop
            // tries the next movie, so a long list cannot exhaust the stack.
            playAgain_ = true;
        } else {
            StartWalk();
        }
    }
    if (!FullScreenShown())
        TrackBar->setFocus();
}

void TFormMain::StartWalk()
{
    playWalking_ = true;
    walkCommands_ = userCommands_;
    WalkSlice();
}

void TFormMain::WalkSlice()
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
        if (!playAgain_ || userCommands_ != walkCommands_ || model.CurrentIndex() < 0)
            break;
        if (slice.elapsed() >= WalkSliceMs) {
            // The window answers between slices.
            FlushRefreshes(false);
            QTimer::singleShot(0, this, [this] {
                if (!playWalking_)
                    return;
                if (userCommands_ != walkCommands_ || model.CurrentIndex() < 0)
                    EndWalk();
                else
                    WalkSlice();
            });
            return;
        }
    }
    EndWalk();
}

void TFormMain::EndWalk()
{
    playWalking_ = false;
    playAgain_ = false;
    FlushRefreshes(true);
}

void TFormMain::OpenCurrentMovie()
{
    // The entry as written, or as a list written on Windows meant it.
    const QByteArray file = ResolveMovieFile(model.GetMovieField(model.CurrentIndex(), mfFile));
    // A folder or a special file is no movie file either; a track on a disc is.
    if (file.isEmpty() || !MovieFileExists(file)) {
        OpenMissingMovie(file);
        return;
    }
    // What the walk held back comes first, as it would have.
    FlushRefreshes(true);
    if (movie_.isOpen() || movie_.opening())
        BitBtnStopClick();
    // The type tried first, the two the system names, then every listed
    // one; the answer comes from the event loop.
    movie_.open(file, {DeviceName, "ActiveMovie", "MPEGVideo"}, [this] { return ListedDeviceTypes(); });
    DeviceName = movie_.typeName();
    // Stop can give the open up.
    RefreshControls();
}

QList<QByteArray> TFormMain::ListedDeviceTypes()
{
    DeviceName = movie_.typeName();
    if (!DevicesListed)
        MenuItemUpdateDeviceClick();
    return Devices;
}

void TFormMain::MovieOpenFailed(MCIERROR error)
{
    DeviceName = movie_.typeName();
    RefreshControls();
    // Only the last failure is told, once.
    ReportMCIError(error);
    if (!holdsName(Devices, "ActiveMovie") && !holdsName(Devices, "MPEGVideo")) {
        if (MessageBox::askYesNo(this, QString::fromLocal8Bit(StringContainer.GetString(fmDriverMissing)))) {
            if (!RunDriverInstaller())
                MessageBox::error(this, QString::fromLocal8Bit(StringContainer.GetString(fmInstallerFailed)));
        }
        Application::terminate();
    }
}

void TFormMain::MovieOpened()
{
    DeviceName = movie_.typeName();
    SetPlayerState(psPlaying);
    ActiveMovieOpenComplete();
    UpdateControls();
    MissingCount = 0;
    for (int i = 0; i < Devices.size() && i < MenuItemDevices.size(); ++i) {
        if (Devices[i].compare(DeviceName, Qt::CaseInsensitive) == 0) {
            MenuItemDevices[i]->setChecked(true);
            break;
        }
    }
}

void TFormMain::OpenMissingMovie(const QByteArray& file)
{
    ++MissingCount;
    PageControl->setCurrentWidget(TabSheetPreview);
    if (BreakOnError) {
        ShowCoverPreview();
        // The message is a translatable text with one placeholder; the path
        // goes in as it stands, never as part of the format.
        QString text = ItemPlayPause->statusTip();
        const qsizetype at = text.indexOf(QLatin1String("%s"));
        if (at >= 0)
            text.replace(at, 2, DisplayText(file));
        MessageBox::error(this, text);
        return;
    }
    // Passing over a missing entry must cost next to nothing: the window's
    // refreshes wait for the walk's next pause.
    HoldScope hold(holdRefresh_);
    RefreshCover();
    if (!NextWouldBeEnabled())
        return;
    if (model.MovieCount() > MissingCount) {
        const quint64 commands = userCommands_;
        // The automatic move on, as at the end of a movie: it keeps the
        // close-at-end mode of "/play", and acts on it past the last entry.
        BitBtnSkipClick(nullptr);
        if (userCommands_ == commands && PlayWouldBeEnabled())
            BitBtnPlayClick();
    } else {
        MissingCount = 0;
    }
}

bool TFormMain::NextWouldBeEnabled() const
{
    const int n = model.MovieCount();
    return n > 0 && (model.CurrentIndex() < n - 1 || CheckBoxLoop->isChecked());
}

bool TFormMain::PlayWouldBeEnabled() const
{
    return model.MovieCount() > 0 && PlayerState != psPlaying;
}

void TFormMain::RefreshControls()
{
    if (holdRefresh_ > 0)
        controlsPending_ = true;
    else
        UpdateControls();
}

void TFormMain::RefreshCover()
{
    if (holdRefresh_ > 0) {
        coverPending_ = true;
        coverSuppressed_ = SuppressCover;
    } else {
        ShowCoverPreview();
    }
}

void TFormMain::RefreshListView()
{
    if (holdRefresh_ > 0)
        listPending_ = true;
    else
        UpdateList(false);
}

void TFormMain::FlushRefreshes(bool walkEnded)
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
    const bool suppress = SuppressCover;
    SuppressCover = coverSuppressed_;
    try {
        ShowCoverPreview();
    } catch (...) {
        SuppressCover = suppress;
        throw;
    }
    SuppressCover = suppress;
}

void TFormMain::RefuseNames(const QList<QByteArray>& names)
{
    const QString format = property("RefusedNameText").toString();
    QStringList lines;
    for (const QByteArray& name : names) {
        // The breaks are shown where they are, not acted on.
        QString shown = DisplayText(name);
        shown.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        QString line = format;
        const qsizetype at = line.indexOf(QLatin1String("%s"));
        if (at >= 0)
            line.replace(at, 2, shown);
        lines.append(line);
    }
    MessageBox::error(this, lines.join(QLatin1Char('\n')));
}

void TFormMain::ActiveMovieOpenComplete()
{
    // A status tick waits while the opening may wait on an error box: the
    // selection it would test against is not known yet.
    FlagScope opening(opening_);
    const MCIDEVICEID device = DeviceID();
    PageControl->setCurrentWidget(TabSheetMovie);

    const MciAnswer<QSize> source = movie_.sourceSize();
    if (source.error != 0) {
        SetPlayerState(psClosed);
        ReportMCIError(source.error);
        UpdateControls();
        return;
    }
    VideoWidth = source.value.width();
    VideoHeight = source.value.height();
    FormResize();

    const double start = StrToTimeDef(model.GetMovieField(model.CurrentIndex(), mfStart), 0.0);
    const double stop = StrToTimeDef(model.GetMovieField(model.CurrentIndex(), mfStop), 0.0);

    ReportMCIError(movie_.useMilliseconds());
    const MciAnswer<std::uint32_t> length = movie_.length();
    ReportMCIError(length.error);
    // Something run while an error box was open may have closed the movie.
    if (DeviceID() != device)
        return;

    // A length the device cannot tell reads as 0, also after a failed query.
    const std::uint32_t lengthMs = length.error == 0 ? length.value : 0;
    const PlaySelection selection = PlaySelectionOf(start, stop, lengthMs);
    SelStartSec = selection.startSec;
    SelStopMs = selection.stopMs;
    SelStopSec = selection.stopSec;
    SelLengthUnknown = lengthMs == 0;
    SelToEnd = selection.toEnd;

    CheckBoxFullScreenClick();
    ResetEndDetection();

    ReportMCIError(movie_.play(std::uint32_t(selection.startMs),
                               SelToEnd ? std::nullopt : std::optional(std::uint32_t(selection.stopMs))));
    if (DeviceID() != device)
        return;
    PlayerState = psPlaying;

    const int maximum = SelStopSec - SelStartSec;
    SetTrackBarByProgram(0, std::max(0, maximum), TrackBar->value());
    TrackBar->setPageStep(TrackBarPageSize(maximum));
    UpdateControls();
    UpdateList(false);
}

void TFormMain::BitBtnPauseClick()
{
    SetCloseAtEnd(false);
    if (PlayerState != psPlaying)
        return;
    if (BitBtnPause->hasFocus())
        PendingFocus = 2;
    SetPlayerState(psPaused);
}

void TFormMain::BitBtnStopClick()
{
    SetCloseAtEnd(false);
    StopPlaying();
}

void TFormMain::StopPlaying()
{
    SetPlayerState(psClosed);
    PageControl->setCurrentWidget(TabSheetPreview);
    RefreshCover();
    model.ClearPlayedMarks();
}

void TFormMain::ActiveMovieTimer()
{
    // A tick that comes while an earlier one waits on an error box, or while
    // a movie is being opened, leaves the work to them.
    if (PlayerState != psPlaying || !movie_.isOpen() || ticking_ || opening_)
        return;
    FlagScope ticking(ticking_);

    const MciAnswer<std::uint32_t> position = movie_.position();
    ReportMCIError(position.error);
    // Without a position there is nothing to show or to test.
    if (position.error != 0 || PlayerState != psPlaying || !movie_.isOpen())
        return;
    const std::uint32_t pos = position.value;
    PositionSec = qint32(pos / 1000) + 1;

    int maximum = TrackBar->maximum();
    if (SelToEnd && PositionSec > SelStopSec) {
        // Without a length the selection reaches as far as the movie has
        // played: the track bar's range grows with it.
        const std::uint32_t reached = std::max(pos, std::uint32_t(SelStopMs));
        SelStopMs = qint32(std::min<std::uint32_t>(reached, 0x7FFFFFFF));
        SelStopSec = PositionSec;
        maximum = SelStopSec - SelStartSec;
        TrackBar->setPageStep(TrackBarPageSize(maximum));
    }
    TimerUpdating = true;
    if (!TrackDragging)
        SetTrackBarByProgram(TrackBar->minimum(), maximum, PositionSec - SelStartSec);
    else if (maximum != TrackBar->maximum())
        SetTrackBarByProgram(TrackBar->minimum(), maximum, TrackBar->value());
    TimerUpdating = false;
    UpdateTimeLabels();

    // The stop that grows with the position is always reached: such a
    // selection ends only where the device stops.
    const bool sampled = EndDetection.Sample(pos, SelStopMs);
    // Only a movie whose length the device could not tell is asked: the
    // end of its file shows as the device stopping while we play.
    if ((sampled && !SelToEnd) || (SelLengthUnknown && movie_.stoppedByItself()))
        EndOfSelectionReached();
}

MCIERROR TFormMain::PlaySelectionFrom(std::uint32_t from)
{
    return movie_.play(from, SelToEnd ? std::nullopt : std::optional(std::uint32_t(SelStopMs)));
}

void TFormMain::EndOfSelectionReached()
{
    if (BitBtnNext->isEnabled()) {
        BitBtnSkipClick(nullptr);
    } else {
        CheckBoxFullScreen->setChecked(false);
        BitBtnStopClick();
    }
}

void TFormMain::ReportMCIError(MCIERROR error)
{
    LastMCIError = error;
    ReportMCIError();
}

void TFormMain::ReportMCIError()
{
    if (LastMCIError != 0)
        MessageBox::error(this, MovieDevice::errorText(LastMCIError));
}
