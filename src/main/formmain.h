#pragma once
#include "model/movielisthost.h"
#include "model/movielistmodel.h"
#include "model/endofselection.h"
#include "model/videoscale.h"
#include "playback/moviedevice.h"
#include "playback/playercontrol.h"
#include "playback/mci/mci.h"
#include "widgets/panel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTimer;
class EntryMarks;
class EntryPointLookup;
class FormStorage;
class MovieListLoader;
class QSettings;
class SystemMenu;
class TImageEx;
class TPicture;
class VideoSurface;

// The shortcut keys' commands, by the Tag of their menu items.
enum ShortcutTag { tagPlayPause = 1, tagStop = 2, tagPrior = 3, tagNext = 4 };
// The popup menu's Full item, by its Tag; the scale items' Tags are their percentages.
constexpr int tagFullScreen = -1;

// The main window: the hub that owns the movie list, the player state and the
// timers. Its concerns are split over formmain_*.cpp files. The other windows
// reach it through Player() only.
class TFormMain : public QWidget, private MovieListHost {
    Q_OBJECT
public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    PlayerControl* Player() const { return player_.get(); }
    // The window that shows the picture full screen, and its surface; set
    // once, where the windows are put together.
    void SetFullScreenWindow(QWidget* window, VideoSurface* surface);

    // Controls, named as designed.
    QStackedWidget* PageControl;
    QWidget* TabSheetPreview;
    TPanel* PanelImage;
    TImageEx* ImagePreview;
    QWidget* TabSheetMovie;
    TPanel* PanelBottom;
    TPanel* PanelShow;
    QLabel* LabelOffset;
    QLabel* LabelTitle;
    TPanel* PanelInfoBottom;
    QLabel* LabelDuration;
    QLabel* LabelCurrent;
    QLabel* LabelPositions;
    TPanel* PanelControls;
    TPanel* PanelButtons;
    QPushButton* BitBtnPlay;
    QPushButton* BitBtnPause;
    QPushButton* BitBtnStop;
    QPushButton* BitBtnPrior;
    QPushButton* BitBtnNext;
    QPushButton* BitBtnOpen;
    QPushButton* BitBtnVideoCD;
    TPanel* PanelTracker;
    QSlider* TrackBar;
    TPanel* PanelChecks;
    QCheckBox* CheckBoxFullScreen;
    QCheckBox* CheckBoxLoop;
    QCheckBox* CheckBoxOnTop;
    QCheckBox* CheckBoxShuffle;

    QMenu* MainMenu;
    QMenu* ItemShortcuts;
    QAction* ItemMovieList;
    QAction* ItemVideoCD;
    QAction* ItemPlayPause;
    QAction* ItemStop;
    QAction* ItemPrior;
    QAction* ItemNext;
    QAction* ItemAbout;

    QMenu* PopupMenu;
    QAction* MenuItemScale50;
    QAction* MenuItemScale75;
    QAction* MenuItemScale100;
    QAction* MenuItemScale150;
    QAction* MenuItemScale200;
    QAction* MenuItemScale1;
    QMenu* MenuItemDevice;
    QList<QAction*> MenuItemDevices;   // MenuItemDevice0 ... MenuItemDevice9
    QAction* MenuItemConfigure;
    QAction* MenuItemUpdateDevice;

    QTimer* Timer;
    QTimer* TimerOpen;
    FormStorage* formStorage;
    SystemMenu* systemMenu;

    // State.
    MovieListModel model;
    TPlayerState PlayerState = psClosed;
    bool CloseAtEnd = false;
    bool SuppressCover = false;
    bool BreakOnError = false;
    quint8 PendingFocus = 0;
    float CheckSpacingRatio = 1.0f;
    // The device the movie plays on (0: none).
    MCIDEVICEID DeviceID() const { return movie_.id(); }
    // A movie is being opened; it plays once open.
    bool Opening() const { return movie_.opening(); }
    // The walk over missing files goes on between turns of the event loop.
    bool Walking() const { return playWalking_; }

    // Start-up, show, close (formmain_startup.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();
    void TimerOpenTimer();
    void OpenCommandLine();
    void SetCloseAtEnd(bool flag);

    // Controls and commands (formmain_controls.cpp).
    void UpdateControls() override;
    void ItemButtonsClick(QAction* sender);
    void BitBtnOpenClick();
    void ItemAboutClick();
    void CheckBoxLoopClick();
    void CheckBoxOnTopClick();
    void PanelTrackerResize();
    void PanelChecksResize();
    void SystemCommand(int id);

    // The movie list (formmain_movies.cpp).
    int MovieCount() const { return model.MovieCount(); }
    QByteArray GetMovieField(int index, MovieField field) { return model.GetMovieField(index, field); }
    void SetMovieField(int index, MovieField field, const QByteArray& value) { model.SetMovieField(index, field, value); }
    // Also drops the adds still waiting: the list they were for is gone.
    void ClearMovies();
    // Adds names to the list at once, whatever their size.
    void AddMovies(const QList<QByteArray>& names, bool changeDir) { model.AddMovies(names, changeDir); }
    // The window's own adds: names go into the list, then `then` runs.
    // Movie lists too large to read at once (LargeListBytes) are read on a
    // thread of their own while the window goes on answering; an add waits
    // for the ones asked for before it.
    void AddMoviesThen(const QList<QByteArray>& names, bool changeDir, std::function<void()> then = {},
                       bool keepFolder = false);
    static constexpr qint64 LargeListBytes = 256 * 1024;
    // As many names at once (a launch can name a million) are read there too.
    static constexpr qsizetype LargeNameCount = 10000;
    bool LoadingMovies() const { return !pendingAdds_.empty(); }
    void SaveMovies(const QByteArray& fileName) { model.SaveMovies(fileName); }
    void DeleteMovie(int index) { model.DeleteMovie(index); }
    int MoveMovie(int from, int to) { return model.MoveMovie(from, to); }
    int CopyMovie(int index) { return model.CopyMovie(index); }
    int CurrentIndex() const { return model.CurrentIndex(); }
    void SelectMovie(int index);
    int RandomUnplayedIndex() { return model.RandomUnplayedIndex(); }
    // Adds the local files of a drop to the list (formmain_drop.cpp).
    void AddDroppedFiles(const QMimeData* drop, std::function<void()> then = {});
    // The same for names already found to be plain files.
    void AddFiles(const QList<QByteArray>& names, std::function<void()> then = {});
    void PlayFiles(const QList<QByteArray>& names);
    // A drop on this window: replaces the list and plays it.
    void WMDropFiles(const QMimeData* drop);

    // Player commands (formmain_player.cpp).
    void BitBtnPlayClick();
    void BitBtnPauseClick();
    void BitBtnStopClick();
    void BitBtnSkipClick(QPushButton* sender);
    void BitBtnVideoCDClick();
    bool VideoCDSearching() const { return videoCDSearching_; }
    void UpdateTimeLabels();

    // ---- Player controller, position and seeking, navigation, devices
    // (formmain_player.cpp, formmain_position.cpp, formmain_navigation.cpp,
    // formmain_devices.cpp; placement stand-ins in formmain_display.cpp).
    QByteArray DeviceName;             // device type tried first when opening
    QList<QByteArray> Devices;         // type names found by Update Devices
    bool DevicesListed = false;
    MCIERROR LastMCIError = 0;
    qint32 VideoWidth = 0;
    qint32 VideoHeight = 0;
    qint32 SelStartSec = 0;
    qint32 SelStopSec = 0;
    qint32 SelStopMs = 0;
    // The device could not tell the movie's length: the device's own stop at
    // the end of the file ends the selection, and a selection to the end
    // (SelToEnd) reaches as far as the movie has played.
    bool SelLengthUnknown = false;
    bool SelToEnd = false;
    qint32 PositionSec = 0;
    bool TimerUpdating = false;
    EndOfSelection EndDetection;
    qint32 MissingCount = 0;
    TPlayerState StateBeforeSeek = psClosed;
    bool TrackDragging = false;
    VideoSurface* MovieSurface = nullptr;   // the Movie page's drawing surface

    void SetPlayerState(TPlayerState state);
    // The second half of opening, once the device has opened the movie.
    void ActiveMovieOpenComplete();
    void ActiveMovieTimer();
    // Every error of the device is told here: kept as LastMCIError, shown when not 0.
    void ReportMCIError(MCIERROR error);
    void ReportMCIError();
    void ResetEndDetection() { EndDetection.Reset(); }
    // Plays from `from` to the selection's stop, or to the movie's end
    // when that is the stop and the device could not tell where it lies.
    MCIERROR PlaySelectionFrom(std::uint32_t from);

    void TrackBarChange();
    void TrackBarMouseDown();
    void TrackBarMouseUp();
    void TrackBarKeyDown(int key);
    void TrackBarKeyUp(int key);
    static QString FormatMovieTime(double time);
    // The movie's place in ms that the track bar's position stands for.
    std::uint32_t TrackBarPlaceMs() const;
    // The movie's place in ms as the device tells it, finer than the track
    // bar's seconds; the track bar's place when the device cannot tell.
    // Shows no box: it is asked from outside the window.
    std::uint32_t DevicePlaceMs();
    // A jump of the playing or paused movie to placeMs that comes from
    // outside the window (the media interface), made as the track bar's are.
    void SeekTo(std::uint32_t placeMs);

    void MenuItemUpdateDeviceClick();
    void MenuItemDeviceClick(QAction* item);
    void ConfigureClick();
    void FormStorageRestorePlacement(QSettings& storage);
    void FormStorageSavePlacement(QSettings& storage);
    void FormResize();
    void CheckBoxFullScreenClick();
    // ---- end of the player block

    // ---- Video placement, scaling and full screen (formmain_display.cpp)
    void MenuItemScale100Click(QAction* sender);
    void MenuItemScale1Click();
    void TabSheetMovieDblClick();
    void BindDisplayEvents();
    // The narrowest the window may be with every control readable, kept as
    // its minimum width (formmain_minimumwidth.cpp).
    int ControlsMinimumWidth() const;
    void KeepControlsReadable();
    // ---- end of the display block

    // ---- The playing track's entry points (formmain_entrypoints.cpp)
    QMenu* MenuItemEntryPoints;
    // Its caption is the format of the entry points' items: "%d" takes the number.
    QAction* MenuItemEntryPoint;
    // Those inside the selection, in ms from the track's start; none while
    // they are being read or when the movie has none.
    QList<std::uint32_t> EntryPoints() const;
    // Page Down: on to the next entry point, past the last to the next movie.
    void NextEntryPoint();
    // Page Up: back to the start of this entry point, or within its first
    // two seconds to the one before.
    void PriorEntryPoint();
    EntryMarks* TrackBarMarks() const { return entryMarks_; }
    // ---- end of the entry points block

    // The designed caption; the title bar shows the application title.
    QString Caption() const;
    QString ApplicationTitle() const { return windowTitle(); }

    // The Edit Movie Link dialog's picture for the current entry: shown at
    // once, and decoded again from file for the preview's own size when the
    // dialog's is smaller or still on its way.
    void ShowEditedCover(const TPicture* picture, const QByteArray& file, bool decodeAgain);

signals:
    // After every refresh of the controls: the list, the current entry or
    // the player state may have changed.
    void ControlsUpdated();
    // The movie's position jumped other than by playing: a seek was made.
    void PositionJumped();
    // The list or the current entry changed; reload: its entries did.
    void ListChanged(bool reload);
    // The user asked for the Movie List Editor (shown or hidden), or About.
    void MovieListWanted();
    void AboutWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MovieListHost
    void StopCommand() override;
    void PauseCommand() override;
    void UpdateList(bool reload) override;
    void ShowCoverPreview() override;
    void ClearPreviewPicture() override;
    void RefuseNames(const QList<QByteArray>& names) override;

    void createControls();
    void createMenus();
    // About in the window menu: its place among the standard entries, its command.
    static constexpr int SystemAboutPlace = 5;
    static constexpr int SystemAboutCommand = 1;
    // Start-up steps that other concerns of the window supply.
    void TranslateOwnTexts();
    void BindRuntimeEvents();
    bool ReadOptionBreakOnError();
    void AcceptDroppedFiles();
    void RegisterFileType();
    bool VideoCDAutoStart();
    bool shownOnce_ = false;

    // Devices and Video CDs (formmain_devices.cpp, formmain_videocd.cpp).
    void BindDeviceEvents();
    // The types that open a movie after the first ones: listed once.
    QList<QByteArray> ListedDeviceTypes();
    void PlayVideoCD(const QList<QByteArray>& names, const QByteArray& folder);
    bool videoCDSearching_ = false;

    // Player internals (formmain_player.cpp, formmain_position.cpp).
    // The walk over the list from the current entry: missing files are
    // passed over, the first one there is opened. Between slices of it the
    // event loop runs; a command of the user's ends it.
    void StartWalk();
    void WalkSlice();
    void EndWalk();
    void OpenCurrentMovie();
    void MovieOpened();
    void MovieOpenFailed(MCIERROR error);
    void OpenMissingMovie(const QByteArray& file);
    void StopPlaying();          // the Stop command less its clearing of CloseAtEnd
    void EndOfSelectionReached();
    void SetTrackBarByProgram(int minimum, int maximum, int position);
    // Every seek, the track bar's and SeekTo's, is made here.
    void SeekMovie(std::uint32_t placeMs, TPlayerState before);
    // Where a positioned movie plays from: the track bar's place, or within
    // its second the place the last seek went to.
    std::uint32_t PositionedPlaceMs() const;
    std::uint32_t positionedMs_ = 0;
    void CreateMovieSurface();
    void BindTrackBarEvents();
    // The walk over missing files holds back the window's refreshes and
    // lets the event loop run between slices (formmain_player.cpp).
    void RefreshControls();
    void RefreshCover();
    void RefreshListView();
    void FlushRefreshes(bool walkEnded);
    bool NextWouldBeEnabled() const;
    bool PlayWouldBeEnabled() const;
    int holdRefresh_ = 0;
    bool controlsPending_ = false;
    bool listPending_ = false;
    bool coverPending_ = false;
    bool coverSuppressed_ = false;   // SuppressCover as the held cover request had it
    quint64 userCommands_ = 0;   // the user's commands so far: each clears CloseAtEnd
    bool playWalking_ = false;   // the missing-file walk is running
    bool playAgain_ = false;     // a Play asked for during the walk
    quint64 walkCommands_ = 0;   // the user's commands when the walk began
    bool walkSlicePosted_ = false;
    bool opening_ = false;       // the opening step runs (it may wait on a box)
    bool ticking_ = false;       // a status tick runs (it may wait on a box)
    bool trackBarByProgram_ = false;
    bool trackKeyDown_ = false;
    // Adds of movies waiting for the large list read before them, the
    // first of them being read (formmain_movies.cpp).
    struct PendingAdd {
        QList<QByteArray> names;
        bool changeDir = false;
        bool keepFolder = false;   // the current folder is put back after the add
        bool suppressCover = false;
        std::function<void()> then;
    };
    std::deque<PendingAdd> pendingAdds_;
    std::unique_ptr<MovieListLoader> listLoader_;
    void StartPendingAdds();
    void FinishPendingAdd(MovieBatch batch);
    // Gone before the widget's own teardown, whose focus changes would
    // otherwise reach the handlers of a half-destroyed window.
    std::unique_ptr<QObject> trackBarEvents_;

    MovieDevice movie_;
    // Gone before this window when the program ends.
    QPointer<QWidget> fullScreenWindow_;
    QPointer<VideoSurface> fullScreenSurface_;
    bool FullScreenShown() const;
    // The page and the picture's place on it that the last scale command made.
    ZoomedPage zoom_;
    QSize zoomedVideo_;   // the size of the movie it was made for
    QRect PicturePlace() const;

    void CreateEntryPoints();
    void FollowOpenMovie();
    void EntryPointsFound(const QByteArray& path, const QList<std::uint32_t>& entries);
    void ShowEntryPoints();
    EntryPointLookup* entryLookup_ = nullptr;
    EntryMarks* entryMarks_ = nullptr;
    QList<std::uint32_t> trackEntries_;     // the open track's, all of them
    QList<std::uint32_t> listedEntries_;    // those the menu lists
    QByteArray entriesPath_;                // the movie they are read for
    MCIDEVICEID entriesDevice_ = 0;         // the open they are read for

    class Control;
    void CreatePlayerControl();
    std::unique_ptr<PlayerControl> player_;
};

extern TFormMain* FormMain;
