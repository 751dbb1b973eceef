#pragma once
// The player: the movie list and its current entry, the movie that plays on
// its device, the player state, the opening and the walk over missing files,
// seeking, the moves to other movies, the entry points, the choice of device
// and the adds still in flight. It knows no window: the windows give it the
// user's commands and show what its signals tell. Its concerns are split
// over player_*.cpp files.
#include "model/endofselection.h"
#include "model/moviememory.h"
#include "model/movielisthost.h"
#include "model/movielistmodel.h"
#include "playback/discnavigator.h"
#include "playback/moviedevice.h"
#include "playback/playercontrol.h"
#include "widgets/usercommand.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BackgroundJob;
class EntryPointLookup;
class MovieListLoader;
class QTimer;
class QWidget;
class VideoSurface;

// The page of the main window that the player wants shown.
enum class PlayerPage { Preview, Movie };

// The track bar as the player keeps it: whole seconds from the start of the
// selection, with the slider's own rules (the range never inverted, the
// position inside it).
struct TrackBarState {
    int minimum = 0;
    int maximum = 0;
    int position = 0;
    int pageStep = 1000;
    // Off while a still picture shows: there is nothing to move through.
    bool enabled = true;
};

// What the window's buttons and information panel show, as the last refresh
// of the controls left them. The Pause button shows where Play does not.
struct ShownControls {
    bool playShown = true;
    bool playEnabled = false;
    bool pauseEnabled = false;
    bool stopEnabled = false;
    bool priorEnabled = false;
    bool nextEnabled = false;
    QString title;       // the current entry's title
    QString positions;   // "3/12", empty for an empty list
};

// One sound stream of the open movie, as its Audio menu lists it.
struct ListedAudioStream {
    int number = 0;      // from 1
    int channels = 0;    // 0: not told
    QByteArray language; // empty: not told
};

// A device type that shows video from files, as Update Devices listed it.
struct ListedDevice {
    QByteArray name;
    QByteArray product;
};

class Player final : public PlayerControl, private MovieListHost, private DiscNavigator::Host {
    Q_OBJECT
public:
    explicit Player(QObject* parent = nullptr);
    ~Player() override;

    // The window that the player's message boxes belong to, and whether it
    // takes commands now: a modal window disables it, and with it the keys.
    void SetDialogParent(QWidget* window);
    void SetCommandGate(std::function<bool()> open);
    // The translatable texts the player formats: the box for a missing file
    // and the one for a name a list cannot keep ("%s" takes the name).
    void SetMessageTexts(const QString& missingFile, const QString& refusedName);
    // "BreakOnError" of the options file: a missing file stops the walk with a box.
    void SetBreakOnError(bool on) { breakOnError_ = on; }
    bool BreakOnError() const { return breakOnError_; }

    // ---- PlayerControl
    MovieListModel& Movies() override { return model_; }
    const MovieListModel& Movies() const { return model_; }
    int CurrentEntry() const override { return model_.CurrentIndex(); }
    void SelectEntry(int index) override;
    void AddMovies(const QList<QByteArray>& names) override { AddMoviesThen(names, false); }
    void AddDroppedFiles(const QMimeData* drop) override;
    void PlayDroppedFiles(const QMimeData* drop) override;
    void AddFiles(const QList<QByteArray>& files) override;
    void PlayFiles(const QList<QByteArray>& files) override;
    void ClearMovies() override;
    bool CommandLineOpened() const override { return !commandLinePending_; }
    bool CanPress(PlayerButton button) const override;
    void Press(PlayerButton button) override;
    void PressPlayPause() override;
    void Pause() override;
    TPlayerState State() const override { return state_; }
    bool Opening() const override { return movie_.opening(); }
    PlaySpan Selection() const override;
    std::uint32_t PositionMs() override { return DevicePlaceMs(); }
    int PositionSec() const override { return positionSec_; }
    void SeekTo(std::uint32_t placeMs) override;
    QList<std::uint32_t> EntryPoints() const override;
    void NextEntryPoint() override;
    void PriorEntryPoint() override;
    bool FullScreen() const override { return fullScreen_; }
    void SetFullScreen(bool on) override;
    bool Loop() const override { return loop_; }
    void SetLoop(bool on) override;
    bool Shuffle() const override { return shuffle_; }
    void SetShuffle(bool on) override;
    QByteArray DeviceType() const override { return deviceName_; }
    quint32 PlayingDevice() const override { return movie_.id(); }

    // A command given while a movie opens waits for the open, then acts on
    // the movie as an open that took no time would have left it; commands
    // wait in the order given. One given otherwise runs at once. An open
    // that is given up drops what waited for it.
    void WhenOpen(std::function<void()> command);

    // ---- The commands, as the buttons give them: each runs in full,
    // whatever the buttons show.
    void Play();
    void Stop();
    // Prior (-1) and Next (+1); the automatic move at the end of a movie is
    // AutoNext, which keeps the close-at-end mode of "/play".
    void Skip(int step);
    void AutoNext();
    void VideoCD();
    bool VideoCDSearching() const { return videoCDSearching_; }
    void SelectMovie(int index);
    // The state switch, with the device commands it takes.
    void SetPlayerState(TPlayerState state);
    // "/play": a looped list ends the program after its last movie. Only the
    // user's commands clear it.
    void SetCloseAtEnd(bool flag);
    bool CloseAtEnd() const { return closeAtEnd_; }
    // The status tick: the position, the track bar and the end of the selection.
    void ActiveMovieTimer();
    // The start-up timer: half a second after it is started, the command
    // line goes into the list and plays.
    void StartOpenTimer();
    void TimerOpenTimer();
    void OpenCommandLine();
    // Tests drive the ticks themselves.
    QTimer* StatusTimer() const { return timer_; }
    void StopTimers();

    // ---- The list's own adds: large lists are read in the background; an
    // add waits for the ones asked for before it. `then` runs once the
    // names are in.
    void AddMoviesThen(const QList<QByteArray>& names, bool changeDir, std::function<void()> then = {},
                       bool keepFolder = false);
    static constexpr qint64 LargeListBytes = LargeMovieListBytes;
    // As many names at once (a launch can name a million) are read there too.
    static constexpr qsizetype LargeNameCount = 10000;
    // Disc images are read in the background too: the disc reader may take seconds.
    bool LoadingMovies() const { return !pendingAdds_.empty(); }

    // ---- The track bar: the user's moves, begun and ended by mouse or key.
    TrackBarState TrackBar() const { return track_; }
    void TrackBarChange(int position);
    void TrackBarMouseDown();
    void TrackBarMouseUp();
    void TrackBarKeyDown(int key);
    void TrackBarKeyUp(int key);
    void TrackBarFocusOut();
    bool TrackDragging() const { return trackDragging_; }
    // The state a track bar move began in (closed: no move is pending).
    TPlayerState StateBeforeSeek() const { return stateBeforeSeek_; }
    // The movie's place in ms that the track bar's position stands for.
    std::uint32_t TrackBarPlaceMs() const;
    // The movie's place in ms as the device tells it, finer than the track
    // bar's seconds; the track bar's place when it cannot tell. Shows no box.
    std::uint32_t DevicePlaceMs();
    // The time labels' texts: the selection's length and the track bar's
    // place; empty while no movie is open.
    QString DurationText() const;
    QString CurrentText() const;

    // ---- What the last refresh showed.
    const ShownControls& Shown() const { return shown_; }

    // ---- The picture: the movie's own size, drawn into a surface.
    QSize VideoSize() const { return videoSize_; }
    // The picture drawn into surface over area; a playing movie pauses
    // meanwhile. Nothing without an open movie.
    void ShowVideoIn(VideoSurface* surface, const QRect& area);
    // The picture over place on the surface it is drawn into.
    void FitVideo(const QRect& place);

    // ---- Devices.
    void SetDeviceType(const QByteArray& name) { deviceName_ = name; }
    const QList<ListedDevice>& Devices() const { return devices_; }
    bool DevicesListed() const { return devicesListed_; }
    // The listed device the player uses (-1: none is checked).
    int CheckedDevice() const { return checkedDevice_; }
    static constexpr int MostListedDevices = 10;
    void UpdateDevices();
    void ChooseDevice(int index);
    void Configure();

    // ---- A Video CD's menus (player_discmenus.cpp). A disc with playback
    // control that went into the list as a disc (its image named, or found
    // by the Video CD search) opens on its menus when the player comes to
    // its first track, while the setting says so; its lists then play in
    // place of its tracks, until they end or the user stops or leaves it.
    bool FollowsDiscMenus() const { return discMenus_; }
    // Stores the setting, and switches the disc that plays: a disc whose
    // menus are followed goes on with its tracks, a disc's track that plays
    // goes to the disc's menus.
    void SetFollowDiscMenus(bool on);
    // The setting as stored, applied as SetFollowDiscMenus does.
    void ReadFollowDiscMenus();
    bool DiscMenusShown() const { return discNav_->Active(); }
    // The choices of the menu that shows, by their numbers.
    QList<int> DiscChoices() const { return discNav_->ChoiceNumbers(); }
    void ChooseDiscChoice(int number);
    void DiscDigit(int digit);
    void DiscReturn();
    // The texts of the title for a disc's lists ("%d" takes the list's number).
    void SetDiscListTexts(const QString& menu, const QString& playList);

    // The cover preview is held back: the next movie opens at once.
    bool SuppressCover() const { return suppressCover_; }

    // ---- How the walk over missing files and the last device command went.
    bool Walking() const { return playWalking_; }
    int MissingCount() const { return missingCount_; }
    MCIERROR LastMCIError() const { return lastMCIError_; }
    // Every error of the device is told here: kept, and shown when not 0.
    void ReportMCIError(MCIERROR error);
    // The ms after which a status tick reads the movie as ended.
    void ResetEndDetection() { endDetection_.Reset(); }

    // ---- The sound (player_sound.cpp). Channels and stream belong to the
    // open movie, and are remembered with it; the volume and mute are the
    // device type's, as its settings dialog keeps them.
    AudioChannels Channels() const { return channels_; }
    void SetChannels(AudioChannels channels);
    void CycleChannels() override;
    // The open movie's sound streams; none while no movie is open.
    QList<ListedAudioStream> AudioStreams();
    int AudioStream();
    void ChooseAudioStream(int number);
    void NextAudioStream() override;
    // 0 to 100; asked of the device type once, then kept as set here.
    int Volume();
    bool Muted();
    void SetVolume(int percent);
    void ChangeVolume(int by) override;
    void ToggleMute() override { SetMuted(!Muted()); }
    void SetMuted(bool on);
    // The device type's volume and mute asked anew.
    void RefreshVolume();
    // As last asked or told, without asking (100 and off before).
    int KnownVolume() const { return volume_.value_or(100); }
    bool KnownMuted() const { return muted_; }
    // The keys' jumps: by ms from where the movie is, within its selection.
    void SeekBy(int ms) override;

    // ---- What the player remembers of each movie (player_memory.cpp). Off
    // until given a store's file: then channels, stream and, while the
    // settings say so, the place each movie was left are kept there.
    void RememberMovies(const QByteArray& file);
    bool RemembersMovies() const { return !memoryFile_.isEmpty(); }
    // Written now, and waited for a while: the program ends.
    void SaveMemoryNow();
    // Right after a movie went on from where it was left, for a few
    // seconds: the selection's start is offered, and StartOver goes there.
    bool StartOverOffered() const { return startOverOffered_; }
    void StartOver() override;
    static constexpr int StartOverOfferMs = 5000;
    // How near its selection's ends a remembered place may lie and still be
    // gone on from; how often a playing movie's place is written.
    static constexpr std::uint32_t ResumeMarginMs = 10000;
    static constexpr int MemoryWriteMs = 2000;
    // Tests wait for the store's own reads and writes.
    bool MemoryBusy() const;

signals:
    // The channels, the stream, the volume or mute changed, or the open
    // movie's streams may be others now.
    void SoundChanged();
    // The channels were chosen: the information panel tells them for a moment.
    void ChannelsTold(AudioChannels channels);
    void StartOverOfferChanged();
    // The controls are to show the player's state (ShownControls, the time
    // labels, the track bar); the list, the current entry or the state may
    // have changed.
    void ControlsUpdated();
    // Only the time labels.
    void TimeLabelsChanged();
    // The track bar's range or position, set by the player.
    void TrackBarChanged();
    // Loop, Shuffle or Full.
    void OptionsChanged();
    void PageWanted(PlayerPage page);
    // The cover preview shows file, or is emptied when file is empty.
    void CoverWanted(const QByteArray& file);
    // The cover preview loses its picture, without a repaint.
    void CoverCleared();
    // The picture goes where Full and the state say: full screen or the page.
    void VideoPlacementWanted();
    // The movie's size is known: the picture goes to its place on the page.
    void VideoSized();
    // The device list, or the device checked in it.
    void DevicesChanged();
    void EntryPointsChanged();
    // The window the player's list belongs to is raised and given the
    // keyboard: a drop was taken.
    void RaiseWanted();
    // The end of a "/play" list: the program ends.
    void CloseWanted();
    // The Play and Pause commands as they begin and end, for the focus of
    // the buttons that carry them.
    void PlayCommandBegins();
    void PlayCommandEnds();
    void PauseCommandBegins();
    // A disc's menus begin, end, show another list, or the setting changed.
    void DiscMenusChanged();

private:
    // The entry a step lands on: past either end of the list, round to the
    // other when looping.
    int LoopedTarget(int target) const;

    // MovieListHost
    void StopCommand() override { Stop(); }
    void PauseCommand() override { Pause(); }
    void UpdateControls() override;
    void UpdateList(bool reload) override { emit ListChanged(reload); }
    void ShowCoverPreview() override;
    void ClearPreviewPicture() override { emit CoverCleared(); }
    void RefuseNames(const QList<QByteArray>& names) override;
    void ReportListNotices(const QList<ListNotice>& notices) override { emit ListNoticesFound(notices); }

    // DiscNavigator::Host
    void PlayDiscItem(const QByteArray& name, std::uint32_t startMs, bool still) override;
    void DiscMenusEnded() override;
    void DiscListChanged() override;

    bool commandsOpen() const { return !commandGate_ || commandGate_(); }
    // Work the player starts from its own events (timers, the device's
    // answers, reads finished in the background): an error meant for the
    // user is told there, in a box over the player's window.
    template <class F>
    auto guarded(F work)
    {
        return [this, work = std::move(work)](auto&&... args) mutable {
            RunUserCommand(dialogParent_, [&] { CallWithArguments(work, std::forward<decltype(args)>(args)...); });
        };
    }
    // True when command waits for the movie being opened.
    bool waitsForOpen(std::function<void()> command);
    void runWaitingCommands();
    std::vector<std::function<void()>> afterOpen_;
    void showError(const QString& text);
    ShownControls controlsNow() const;

    // The opening and the walk (player.cpp). The walk goes over the list
    // from the current entry: missing files are passed over, the first one
    // there is opened. Between slices of it the event loop runs; a command
    // of the user's ends it.
    void StartWalk();
    void WalkSlice();
    void EndWalk();
    void OpenCurrentMovie();
    void OpenMovieFile(const QByteArray& file);
    void MovieOpened();
    void MovieOpenFailed(MCIERROR error);
    void OpenMissingMovie(const QByteArray& file);
    // The second half of opening, once the device has opened the movie.
    void ActiveMovieOpenComplete();
    QList<QByteArray> ListedDeviceTypes();
    void StopPlaying();   // the Stop command less its clearing of CloseAtEnd
    void EndOfSelectionReached();
    // Plays from `from` to the selection's stop, or to the movie's end when
    // that is the stop and the device could not tell where it lies.
    MCIERROR PlaySelectionFrom(std::uint32_t from);
    bool NextWouldBeEnabled() const;
    bool PlayWouldBeEnabled() const;
    // Full as the box's own change sets it: the picture moves only when it changes.
    void SetFullScreenChecked(bool on);
    // The walk holds back the refreshes and lets the event loop run between slices.
    void RefreshControls();
    void RefreshCover();
    void RefreshListView();
    void FlushRefreshes(bool walkEnded);
    int holdRefresh_ = 0;
    bool controlsPending_ = false;
    bool listPending_ = false;
    bool coverPending_ = false;
    bool coverSuppressed_ = false;   // suppressCover_ as the held cover request had it
    quint64 userCommands_ = 0;       // the user's commands so far: each clears CloseAtEnd
    bool playWalking_ = false;
    bool playAgain_ = false;         // a Play asked for during the walk
    quint64 walkCommands_ = 0;       // the user's commands when the walk began
    bool opening_ = false;           // the opening step runs (it may wait on a box)
    bool ticking_ = false;           // a status tick runs (it may wait on a box)

    // The track bar and seeking (player_position.cpp).
    void SetTrackBarByProgram(int minimum, int maximum, int position);
    void SetTrackBarPageStep(int step);
    // Every seek, the track bar's and SeekTo's, is made here.
    void SeekMovie(std::uint32_t placeMs, TPlayerState before);
    // Where a positioned movie plays from: the track bar's place, or within
    // its second the place the last seek went to.
    std::uint32_t PositionedPlaceMs() const;
    void UpdateTimeLabels() { emit TimeLabelsChanged(); }
    TrackBarState track_;
    bool trackDragging_ = false;
    bool trackKeyDown_ = false;
    bool timerUpdating_ = false;
    TPlayerState stateBeforeSeek_ = psClosed;
    std::uint32_t positionedMs_ = 0;

    // The adds (player_movies.cpp).
    struct PendingAdd {
        QList<QByteArray> names;
        bool changeDir = false;
        bool keepFolder = false;   // the current folder is put back after the add
        bool suppressCover = false;
        std::function<void()> then;
    };
    void StartPendingAdds();
    void FinishPendingAdd(MovieBatch batch);
    void PlayVideoCD(const QList<QByteArray>& names, const QByteArray& folder);
    std::deque<PendingAdd> pendingAdds_;
    std::unique_ptr<MovieListLoader> listLoader_;
    bool videoCDSearching_ = false;
    bool commandLinePending_ = false;

    // A disc's menus (player_discmenus.cpp).
    // True when the disc whose first track file is takes that entry's place.
    bool BeginDiscMenus(const QByteArray& file);
    void EndDiscMenus();
    void ApplyFollowDiscMenus(bool on);
    QString DiscListTitle() const;
    // The entries of the list that hold the disc's tracks, from the first.
    int FirstEntryOfDisc(int index) const;
    int LastEntryOfDisc(int first, const DiscMenus& menus) const;
    DiscNavigator* discNav_ = nullptr;
    bool discMenus_ = true;
    bool skipDiscMenusOnce_ = false;  // the disc's tracks play this once
    struct DiscItem {
        std::uint32_t startMs = 0;
        bool still = false;
    } discItem_;
    QString discMenuText_ = QStringLiteral("Menu %d");
    QString discPlayListText_ = QStringLiteral("Play list %d");

    // Entry points (player_entrypoints.cpp).
    void CreateEntryPoints();
    void FollowOpenMovie();
    void EntryPointsFound(const QByteArray& path, const QList<std::uint32_t>& entries);
    EntryPointLookup* entryLookup_ = nullptr;
    QList<std::uint32_t> trackEntries_;   // the open track's, all of them
    QByteArray entriesPath_;              // the movie they are read for
    QByteArray openFile_;                 // the file opened last
    MCIDEVICEID entriesDevice_ = 0;       // the open they are read for

    // The sound (player_sound.cpp).
    void ApplySound(AudioChannels channels, std::uint32_t stream);
    void LoadVolume();
    void TypeAudioTold(const QByteArray& type, std::uint32_t volume, bool mute);
    int typeAudioListener_ = 0;
    AudioChannels channels_ = AudioChannels::Stereo;
    std::optional<int> volume_;
    bool muted_ = false;
    QByteArray volumeType_;   // the type the volume was asked of

    // The memory (player_memory.cpp), told by the opening, the tick, the
    // seeks, the end of a selection and the close.
    void MemoryOpening(const QByteArray& file);
    void MemoryOpened();
    void MemoryTick(std::uint32_t positionMs);
    void MemoryPlaced(std::uint32_t positionMs);
    void MemoryClosing();
    void MemoryIdentified(const MovieIdentity& identity);
    void MemoryLoaded(MovieMemory memory);
    void ApplyRemembered();
    void Remember(bool writeNow);
    void WriteMemory();
    void OfferStartOver(bool on);
    QByteArray memoryFile_;
    MovieMemory memory_;
    QList<RememberedMovie> putBeforeLoad_;
    bool memoryLoaded_ = false;
    std::unique_ptr<BackgroundJob> memoryLoad_;
    std::unique_ptr<BackgroundJob> identification_;
    std::unique_ptr<BackgroundJob> memoryWrite_;
    std::optional<MovieIdentity> identity_;   // the open movie's, once known
    QByteArray identifying_;                  // the file whose identity is asked
    bool rememberedApplied_ = false;          // for the open movie
    bool movieMoved_ = false;                 // the user moved it since it opened
    std::uint32_t knownPositionMs_ = 0;
    std::uint32_t audioStream_ = 0;           // the open movie's, from 1 (0: its own)
    QElapsedTimer sinceWrite_;
    bool memoryDirty_ = false;
    bool startOverOffered_ = false;
    QTimer* startOverTimer_ = nullptr;

    MovieListModel model_;
    MovieDevice movie_;
    TPlayerState state_ = psClosed;
    bool closeAtEnd_ = false;
    bool suppressCover_ = false;
    bool breakOnError_ = false;
    bool loop_ = false;
    bool shuffle_ = false;
    bool fullScreen_ = false;
    QByteArray deviceName_;               // the device type tried first when opening
    QList<ListedDevice> devices_;         // those Update Devices found
    bool devicesListed_ = false;
    int checkedDevice_ = -1;
    MCIERROR lastMCIError_ = 0;
    QSize videoSize_{0, 0};
    // The selection of the open movie: its start in whole seconds, its stop
    // in ms and in whole seconds. The device could not tell the movie's
    // length: the device's own stop at the end of the file ends the
    // selection, and a selection to the end reaches as far as the movie
    // has played.
    qint32 selStartSec_ = 0;
    qint32 selStopSec_ = 0;
    qint32 selStopMs_ = 0;
    bool selLengthUnknown_ = false;
    bool selToEnd_ = false;
    qint32 positionSec_ = 0;
    EndOfSelection endDetection_;
    qint32 missingCount_ = 0;
    ShownControls shown_;

    QTimer* timer_ = nullptr;
    QTimer* timerOpen_ = nullptr;
    QPointer<QWidget> dialogParent_;
    std::function<bool()> commandGate_;
    QString missingFileText_ = QStringLiteral("Can not find/play file \"%s\"");
    QString refusedNameText_ =
        QStringLiteral("Can not add \"%s\": a movie list cannot keep a name that holds a line break");
};
