// The sound as the main window shows it: the volume and mute beside the
// track bar, the Audio and Channels menus of the picture, the word of the
// channels and the offer to start over in the information panel; and the
// keys other players' users reach for. A key that the focused control uses
// (Space on a button, the arrows on the track bar) stays that control's:
// only what no control took reaches the window.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/alignlayout.h"
#include "widgets/menukeys.h"
#include "widgets/usercommand.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <functional>

namespace {
// How much a key or a wheel step changes the volume, how far the keys jump.
constexpr int VolumeStep = 5;
constexpr int ShortJumpMs = 5000;
constexpr int LongJumpMs = 60000;
// How long the information panel tells the channels.
constexpr int NoticeMs = 2000;

QString withoutAccelerator(QString caption)
{
    caption.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return caption.replace(QLatin1String("&&"), QLatin1String("&"));
}

// Runs an action for the events of one kind that a widget gets; true from
// the action keeps the event from the widget.
class SoundHook : public QObject {
public:
    SoundHook(QObject* watched, std::function<bool(QEvent*)> action)
        : QObject(watched), m_action(std::move(action))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_action(event); }

private:
    std::function<bool(QEvent*)> m_action;
};
} // namespace

void TFormMain::CreateSoundControls()
{
    // Beside the track bar, on its right: the designed controls keep their
    // places, and the window starts wider by as much as these take.
    PanelVolume = new TPanel(PanelControls, "PanelVolume");
    PanelVolume->resize(76, 30);
    static_cast<AlignLayout*>(PanelControls->layout())->add(PanelVolume, Align::Right);
    BitBtnMute = new QPushButton(PanelVolume);
    BitBtnMute->setObjectName(QStringLiteral("BitBtnMute"));
    BitBtnMute->setGeometry(2, 4, 22, 22);
    BitBtnMute->setCheckable(true);
    BitBtnMute->setToolTip(QStringLiteral("Mute (M)"));
    BitBtnMute->setIconSize(QSize(16, 15));
    BitBtnMute->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    TrackBarVolume = new QSlider(Qt::Horizontal, PanelVolume);
    TrackBarVolume->setObjectName(QStringLiteral("TrackBarVolume"));
    TrackBarVolume->setGeometry(26, 1, 48, 24);
    TrackBarVolume->setRange(0, 100);
    TrackBarVolume->setSingleStep(VolumeStep);
    TrackBarVolume->setPageStep(VolumeStep * 4);
    TrackBarVolume->setValue(100);
    TrackBarVolume->setToolTip(QStringLiteral("Volume (Up, Down)"));
    resize(width() + PanelVolume->width(), height());

    // The information panel's word: over the title, for a moment.
    LabelNotice = new QLabel(PanelShow);
    LabelNotice->setObjectName(QStringLiteral("LabelNotice"));
    LabelNotice->setAlignment(Qt::AlignCenter);
    LabelNotice->setTextFormat(Qt::PlainText);
    LabelNotice->setAutoFillBackground(true);
    LabelNotice->setFont(LabelTitle->font());
    QPalette notice = LabelNotice->palette();
    notice.setColor(QPalette::Window, Qt::black);
    notice.setColor(QPalette::WindowText, Qt::yellow);
    LabelNotice->setPalette(notice);
    LabelNotice->hide();
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    connect(noticeTimer_, &QTimer::timeout, this, [this] { ShowStartOverOffer(); });
    // A text the code shows, kept as a property so that the strings file translates it.
    setProperty("StartOverText", QStringLiteral("Start over"));
}

void TFormMain::CreateSoundMenus()
{
    QAction* separator = PopupMenu->addSeparator();
    separator->setObjectName(QStringLiteral("MenuItemSeparator3"));
    MenuItemAudio = new QMenu(QStringLiteral("&Audio"), PopupMenu);
    MenuItemAudio->setObjectName(QStringLiteral("MenuItemAudio"));
    MenuItemAudio->setMinimumSize(16, 8);
    PopupMenu->addMenu(MenuItemAudio);
    KeepKeysInMenu(MenuItemAudio);
    MenuItemAudioStream = new QAction(QStringLiteral("Stream %d"), MenuItemAudio);
    MenuItemAudioStream->setObjectName(QStringLiteral("MenuItemAudioStream"));
    MenuItemAudioChannels = new QAction(QStringLiteral("%d channels"), MenuItemAudio);
    MenuItemAudioChannels->setObjectName(QStringLiteral("MenuItemAudioChannels"));

    MenuItemChannels = new QMenu(QStringLiteral("C&hannels"), PopupMenu);
    MenuItemChannels->setObjectName(QStringLiteral("MenuItemChannels"));
    PopupMenu->addMenu(MenuItemChannels);
    KeepKeysInMenu(MenuItemChannels);
    auto* group = new QActionGroup(MenuItemChannels);
    const struct {
        const char* name;
        const char* caption;
    } channels[] = {{"MenuItemChannelStereo", "&Stereo"},
                    {"MenuItemChannelLeft", "&Left"},
                    {"MenuItemChannelRight", "&Right"},
                    {"MenuItemChannelMono", "&Mono"}};
    for (const auto& c : channels) {
        QAction* a = MenuItemChannels->addAction(QString::fromLatin1(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        a->setCheckable(true);
        group->addAction(a);
        MenuItemChannel.append(a);
    }
    MenuItemChannel.first()->setChecked(true);
}

void TFormMain::BindSoundEvents()
{
    connect(&player_, &Player::SoundChanged, this, [this] { ShowSound(); });
    connect(&player_, &Player::ChannelsTold, this, [this](AudioChannels c) { TellChannels(c); });
    connect(&player_, &Player::StartOverOfferChanged, this, [this] { ShowStartOverOffer(); });
    connect(&player_, &Player::ControlsUpdated, this, [this] { ShowSound(); });
    // Asked of the device only as the submenu opens.
    connect(MenuItemAudio, &QMenu::aboutToShow, this, [this] { ShowAudioStreams(); });
    for (qsizetype i = 0; i < MenuItemChannel.size(); ++i)
        connect(MenuItemChannel[i], &QAction::triggered, this, UserCommand(this, [this, i] {
            if (isEnabled())
                player_.SetChannels(AudioChannels(i));
        }));
    connect(MenuItemAudio, &QMenu::triggered, this, UserCommand(this, [this](QAction* item) {
        if (item->data().isValid() && isEnabled())
            player_.ChooseAudioStream(item->data().toInt());
    }));
    connect(BitBtnMute, &QPushButton::clicked, this, UserCommand(this, [this](bool on) { player_.SetMuted(on); }));
    connect(TrackBarVolume, &QSlider::valueChanged, this, UserCommand(this, [this](int value) {
        if (!volumeByProgram_)
            player_.SetVolume(value);
    }));
    // The wheel over the picture, the cover's page too, is the volume.
    for (QWidget* page : {TabSheetMovie, TabSheetPreview}) {
        // A click on the picture gives it the keys, away from the track bar.
        page->setFocusPolicy(Qt::ClickFocus);
        new SoundHook(page, [this](QEvent* event) {
            if (event->type() != QEvent::Wheel || !isEnabled())
                return false;
            const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
            if (steps != 0)
                RunUserCommand(this, [&] { player_.ChangeVolume(steps * VolumeStep); });
            return true;
        });
    }
    new SoundHook(LabelNotice, [this](QEvent* event) {
        if (event->type() != QEvent::MouseButtonPress || !player_.StartOverOffered() || !isEnabled())
            return false;
        RunUserCommand(this, [this] { player_.StartOver(); });
        return true;
    });
}

void TFormMain::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier;
    const bool shifted = mods == Qt::ShiftModifier;
    bool taken = true;
    RunUserCommand(this, [&] {
        switch (event->key()) {
        case Qt::Key_Space:
            if (plain)
                player_.PressPlayPause();
            else
                taken = false;
            break;
        case Qt::Key_F:
        case Qt::Key_F11:
            if (plain)
                WhenOpen([this] { CheckBoxFullScreen->setChecked(!CheckBoxFullScreen->isChecked()); });
            else
                taken = false;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (plain || shifted)
                player_.SeekBy((event->key() == Qt::Key_Left ? -1 : 1) * (shifted ? LongJumpMs : ShortJumpMs));
            else
                taken = false;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (plain)
                player_.ChangeVolume(event->key() == Qt::Key_Up ? VolumeStep : -VolumeStep);
            else
                taken = false;
            break;
        case Qt::Key_M:
            if (plain)
                player_.ToggleMute();
            else
                taken = false;
            break;
        case Qt::Key_B:
            if (plain)
                player_.CycleChannels();
            else
                taken = false;
            break;
        case Qt::Key_NumberSign:
            player_.NextAudioStream();
            break;
        case Qt::Key_Home:
            if (plain && player_.StartOverOffered())
                player_.StartOver();
            else
                taken = false;
            break;
        default:
            taken = false;
            break;
        }
    });
    if (taken)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TFormMain::ShowSound()
{
    const int checked = int(player_.Channels());
    if (checked >= 0 && checked < MenuItemChannel.size() && !MenuItemChannel[checked]->isChecked())
        MenuItemChannel[checked]->setChecked(true);
    MenuItemChannels->menuAction()->setEnabled(player_.State() != psClosed);
    MenuItemAudio->menuAction()->setEnabled(player_.State() != psClosed);
    // As the player last heard: the device is asked once, as the window shows.
    const bool muted = player_.KnownMuted();
    const int volume = player_.KnownVolume();
    QScopedValueRollback<bool> byProgram(volumeByProgram_, true);
    if (TrackBarVolume->value() != volume)
        TrackBarVolume->setValue(volume);
    if (BitBtnMute->isChecked() != muted) {
        BitBtnMute->setChecked(muted);
        BitBtnMute->setIcon(style()->standardIcon(muted ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
    }
}

void TFormMain::ShowAudioStreams()
{
    // Asked of the device as the menu opens: the streams of the movie open now.
    MenuItemAudio->clear();
    const QList<ListedAudioStream> streams = player_.AudioStreams();
    if (streams.isEmpty())
        return;
    const int current = player_.AudioStream();
    auto* group = new QActionGroup(MenuItemAudio);
    for (const ListedAudioStream& s : streams) {
        QString text = MenuItemAudioStream->text();
        text.replace(QLatin1String("%d"), QString::number(s.number));
        QStringList about;
        if (!s.language.isEmpty())
            about << QString::fromLatin1(s.language);
        if (s.channels > 0)
            about << QString(MenuItemAudioChannels->text()).replace(QLatin1String("%d"), QString::number(s.channels));
        if (!about.isEmpty())
            text += QStringLiteral(" (%1)").arg(about.join(QStringLiteral(", ")));
        QAction* item = MenuItemAudio->addAction(text);
        item->setCheckable(true);
        item->setChecked(s.number == current);
        item->setData(s.number);
        // One stream: shown, with nothing to choose.
        item->setEnabled(streams.size() > 1);
        group->addAction(item);
    }
}

void TFormMain::TellChannels(AudioChannels channels)
{
    const int i = int(channels);
    if (i < 0 || i >= MenuItemChannel.size())
        return;
    ShowNotice(withoutAccelerator(MenuItemChannel[i]->text()), false);
    noticeTimer_->start(NoticeMs);
}

void TFormMain::ShowStartOverOffer()
{
    if (noticeTimer_->isActive())
        return;
    if (player_.StartOverOffered())
        ShowNotice(property("StartOverText").toString(), true);
    else
        HideNotice();
}

void TFormMain::ShowNotice(const QString& text, bool clickable)
{
    LabelNotice->setText(text);
    LabelNotice->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QFont font = LabelNotice->font();
    font.setUnderline(clickable);
    LabelNotice->setFont(font);
    LabelNotice->setGeometry(LabelTitle->geometry());
    LabelNotice->show();
    LabelNotice->raise();
}

void TFormMain::HideNotice()
{
    LabelNotice->hide();
    LabelNotice->clear();
}
