#pragma once
#include "model/moviememory.h"
#include "model/videoscale.h"
#include "widgets/panel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QTimer;
class QCheckBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QSettings;
class QSlider;
class QStackedWidget;
class EntryMarks;
class FormStorage;
class Player;
class SystemMenu;
class TImageEx;
class TPicture;
class VideoSurface;
enum class PlayerPage;

// The shortcut keys' commands, by the Tag of their menu items.
enum ShortcutTag { tagPlayPause = 1, tagStop = 2, tagPrior = 3, tagNext = 4 };
// The popup menu's Full item, by its Tag; the scale items' Tags are their percentages.
constexpr int tagFullScreen = -1;

// What the window shows: the information panel's texts, the buttons and the
// track bar, as a person sees them.
struct MainWindowShown {
    QString title;
    QString positions;
    QString duration;
    QString current;
    bool playVisible = false;
    bool playEnabled = false;
    bool pauseVisible = false;
    bool pauseEnabled = false;
    bool stopEnabled = false;
    bool priorEnabled = false;
    bool nextEnabled = false;
    int trackMinimum = 0;
    int trackMaximum = 0;
    int trackPosition = 0;
    bool moviePage = false;
};

// The main window: the player's buttons, track bar, information panel, the
// cover preview and the Movie page that shows the picture. It gives the
// player the user's commands and shows what the player tells; the designed
// handlers are here by their names, short, over the player. Its concerns are
// split over formmain_*.cpp files.
class TFormMain : public QWidget {
    Q_OBJECT
public:
    explicit TFormMain(Player& player, QWidget* parent = nullptr);
    ~TFormMain() override;

    // The window that shows the picture full screen, and its surface; set
    // once, where the windows are put together.
    void SetFullScreenWindow(QWidget* window, VideoSurface* surface);
    // The picture's pop-up menu, which the full-screen window shows too.
    QMenu* PictureMenu() const { return PopupMenu; }
    // What the window shows now.
    MainWindowShown Shown() const;
    // The window on the screen, minimized or not before, raised and given
    // the keyboard: the user started the player again.
    void BringToFront();
    // The designed caption; the title bar shows the application title.
    QString Caption() const;
    QString ApplicationTitle() const { return windowTitle(); }

    // Start-up, show, close (formmain_startup.cpp).
    void FormCreate();
    void FormShow();
    void FormClose();
    void FormDestroy();

    // Controls and commands (formmain_controls.cpp, formmain_commands.cpp).
    void UpdateControls();
    void ItemButtonsClick(QAction* sender);
    void BitBtnPlayClick();
    void BitBtnPauseClick();
    void BitBtnStopClick();
    // Prior and Next by their Tags (-1, +1); none: the automatic move on.
    void BitBtnSkipClick(QPushButton* sender);
    void BitBtnOpenClick();
    void BitBtnVideoCDClick();
    void ItemAboutClick();
    void CheckBoxLoopClick();
    void CheckBoxOnTopClick();
    void PanelTrackerResize();
    void PanelChecksResize();
    void SystemCommand(int id);
    // A drop on this window: replaces the list and plays it (formmain_drop.cpp).
    void WMDropFiles(const QMimeData* drop);

    // The track bar and the time labels (formmain_position.cpp).
    void TrackBarChange();
    void TrackBarMouseDown();
    void TrackBarMouseUp();
    void TrackBarKeyDown(int key);
    void TrackBarKeyUp(int key);
    void UpdateTimeLabels();

    // Devices (formmain_devices.cpp).
    void MenuItemUpdateDeviceClick();
    void MenuItemDeviceClick(QAction* item);
    void ConfigureClick();
    void FormStorageRestorePlacement(QSettings& storage);
    void FormStorageSavePlacement(QSettings& storage);

    // Video placement, scaling and full screen (formmain_display.cpp).
    void FormResize();
    void CheckBoxFullScreenClick();
    void MenuItemScale100Click(QAction* sender);
    void MenuItemScale1Click();
    void TabSheetMovieDblClick();
    // The narrowest the window may be with every control readable, kept as
    // its minimum width (formmain_minimumwidth.cpp).
    int ControlsMinimumWidth() const;
    void KeepControlsReadable();
    // Every label of the information panel shows its whole text.
    void KeepLabelsWhole();
    // The spread of the check boxes over their panel, as the design gives it.
    float CheckSpacing() const { return CheckSpacingRatio; }

    // The Edit Movie Link dialog's picture for the current entry: shown at
    // once, and decoded again from file for the preview's own size when the
    // dialog's is smaller or still on its way (formmain_cover.cpp).
    void ShowEditedCover(const TPicture* picture, const QByteArray& file, bool decodeAgain);

signals:
    // The user asked for the Movie List Editor (shown or hidden), or About.
    void MovieListWanted();
    void AboutWanted();

protected:
    // The keys other players' users reach for, where no focused control
    // takes them (formmain_sound.cpp).
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void BindPlayer();
    // About in the window menu: its place among the standard entries, its command.
    static constexpr int SystemAboutPlace = 5;
    static constexpr int SystemAboutCommand = 1;
    // Start-up steps that other concerns of the window supply (formmain_startsteps.cpp).
    void TranslateOwnTexts();
    void BindRuntimeEvents();
    void AcceptDroppedFiles();
    void RegisterFileType();
    bool shownOnce_ = false;

    // What the player tells.
    void ShowPage(PlayerPage page);
    void ShowCover(const QByteArray& file);
    void ClearCover();
    void ShowTrackBar();
    void ShowOptions();
    void ShowDevices();
    void ShowEntryPoints();
    // The sound: the volume and mute beside the track bar, the Audio and
    // Channels menus, the information panel's word of the channels and its
    // offer to start over (formmain_sound.cpp).
    void CreateSoundControls();
    void CreateSoundMenus();
    void BindSoundEvents();
    void ShowSound();
    void ShowAudioStreams();
    void TellChannels(AudioChannels channels);
    void ShowStartOverOffer();
    void ShowNotice(const QString& text, bool clickable);
    void HideNotice();
    void CreateEntryPoints();
    // A Video CD's menus (formmain_discmenus.cpp).
    void CreateDiscMenus();
    void ApplyDiscMenuTexts();
    void AddDiscMenuKeysTo(QWidget* window);
    void ShowDiscMenus();
    void CreateMovieSurface();
    void BindTrackBarEvents();
    // The track bar's mouse, key and focus events; true: the slider does not see it.
    bool TrackBarEvent(QEvent* event);
    void BindDisplayEvents();
    void BindDeviceEvents();
    bool FullScreenShown() const;
    // A command of the picture's: given while a movie opens, it waits for it.
    void WhenOpen(std::function<void()> command);
    // The page and the picture's place on it that the last scale command made.
    QRect PicturePlace() const;

    Player& player_;

    // Controls, named as designed.
    QStackedWidget* PageControl = nullptr;
    QWidget* TabSheetPreview = nullptr;
    TPanel* PanelImage = nullptr;
    TImageEx* ImagePreview = nullptr;
    QWidget* TabSheetMovie = nullptr;
    TPanel* PanelBottom = nullptr;
    TPanel* PanelShow = nullptr;
    QLabel* LabelOffset = nullptr;
    QLabel* LabelTitle = nullptr;
    TPanel* PanelInfoBottom = nullptr;
    QLabel* LabelDuration = nullptr;
    QLabel* LabelCurrent = nullptr;
    QLabel* LabelPositions = nullptr;
    TPanel* PanelControls = nullptr;
    TPanel* PanelButtons = nullptr;
    QPushButton* BitBtnPlay = nullptr;
    QPushButton* BitBtnPause = nullptr;
    QPushButton* BitBtnStop = nullptr;
    QPushButton* BitBtnPrior = nullptr;
    QPushButton* BitBtnNext = nullptr;
    QPushButton* BitBtnOpen = nullptr;
    QPushButton* BitBtnVideoCD = nullptr;
    TPanel* PanelTracker = nullptr;
    QSlider* TrackBar = nullptr;
    TPanel* PanelVolume = nullptr;
    QPushButton* BitBtnMute = nullptr;
    QSlider* TrackBarVolume = nullptr;
    QLabel* LabelNotice = nullptr;
    TPanel* PanelChecks = nullptr;
    QCheckBox* CheckBoxFullScreen = nullptr;
    QCheckBox* CheckBoxLoop = nullptr;
    QCheckBox* CheckBoxOnTop = nullptr;
    QCheckBox* CheckBoxShuffle = nullptr;

    QMenu* MainMenu = nullptr;
    QMenu* ItemShortcuts = nullptr;
    QAction* ItemMovieList = nullptr;
    QAction* ItemVideoCD = nullptr;
    QAction* ItemPlayPause = nullptr;
    QAction* ItemStop = nullptr;
    QAction* ItemPrior = nullptr;
    QAction* ItemNext = nullptr;
    QAction* ItemAbout = nullptr;

    QMenu* PopupMenu = nullptr;
    QAction* MenuItemScale50 = nullptr;
    QAction* MenuItemScale75 = nullptr;
    QAction* MenuItemScale100 = nullptr;
    QAction* MenuItemScale150 = nullptr;
    QAction* MenuItemScale200 = nullptr;
    QAction* MenuItemScale1 = nullptr;
    QMenu* MenuItemDevice = nullptr;
    QList<QAction*> MenuItemDevices;   // MenuItemDevice0 ... MenuItemDevice9
    QAction* MenuItemConfigure = nullptr;
    QAction* MenuItemUpdateDevice = nullptr;
    // Its caption is the format of the entry points' items: "%d" takes the number.
    QMenu* MenuItemEntryPoints = nullptr;
    QAction* MenuItemEntryPoint = nullptr;
    // The choices of a disc's menu; the caption of MenuItemChoice is the
    // format of their items.
    QMenu* MenuItemChoices = nullptr;
    QAction* MenuItemChoice = nullptr;
    QAction* ItemDiscMenus = nullptr;
    QList<QAction*> discKeys_;              // the digits and Return
    QAction* discReturnKey_ = nullptr;
    QList<int> listedChoices_;

    QMenu* MenuItemAudio = nullptr;
    // Its caption is the format of the streams' items: "%d" takes the number.
    QAction* MenuItemAudioStream = nullptr;
    QAction* MenuItemAudioChannels = nullptr;   // "%d" channels
    QMenu* MenuItemChannels = nullptr;
    QList<QAction*> MenuItemChannel;            // Stereo, Left, Right, Mono
    QTimer* noticeTimer_ = nullptr;
    bool volumeByProgram_ = false;

    FormStorage* formStorage = nullptr;
    SystemMenu* systemMenu = nullptr;
    VideoSurface* MovieSurface = nullptr;   // the Movie page's drawing surface
    EntryMarks* entryMarks_ = nullptr;
    QList<std::uint32_t> listedEntries_;    // those the entry points' menu lists

    // Which of Play and Pause takes the keyboard focus at the next refresh.
    quint8 PendingFocus = 0;
    float CheckSpacingRatio = 1.0f;
    bool trackBarByProgram_ = false;
    // Gone before the widget's own teardown, whose focus changes would
    // otherwise reach the handlers of a half-destroyed window.
    std::unique_ptr<QObject> trackBarEvents_;
    // Gone before this window when the program ends.
    QPointer<QWidget> fullScreenWindow_;
    QPointer<VideoSurface> fullScreenSurface_;
    ZoomedPage zoom_;
    QSize zoomedVideo_;   // the size of the movie it was made for
};

extern TFormMain* FormMain;
