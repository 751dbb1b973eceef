// The main window's controls, with their designed names, texts and places.
#include "main/formmain.h"

#include "widgets/imageex.h"
#include "main/glyphs.h"
#include "widgets/alignlayout.h"
#include "widgets/formstorage.h"
#include "widgets/menukeys.h"
#include "widgets/panel.h"
#include "widgets/systemmenu.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QStackedWidget>

namespace {
// Takes the desktop's general font and changes only its size. The size is in pixels, so the
// designed heights of the controls do not depend on the point size the user has set.
QFont sansFont(int pixels)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(pixels);
    return f;
}

// The style hint lets Qt pick some serif face where no family of that name is installed.
QFont serifFont(int pixels)
{
    QFont f(QStringLiteral("serif"));
    f.setStyleHint(QFont::Serif);
    f.setPixelSize(pixels);
    return f;
}

// Hands back the pointer it was given, with its own type, so that a control can be created, named
// and stored in its member in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Plain text keeps a text with angle brackets or ampersand codes as it is written; by default
// QLabel would guess and might show it as rich text.
QLabel* centredLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setAlignment(Qt::AlignCenter);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// Buttons carry an icon and a hint but no caption, so the hint is where the user reads the key.
// Callers choose only the place; a different size has to be set after the call.
QPushButton* bitBtn(QWidget* parent, const char* name, QPoint at, const QString& hint, Glyph glyph)
{
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(at.x(), at.y(), 22, 22);
    b->setToolTip(hint);
    b->setIcon(glyphIcon(glyph));
    b->setIconSize(QSize(16, 15));
    return b;
}

// All boxes share one line, so only the left edge and the width vary. The width is a starting
// value: KeepControlsReadable later resizes each box to its caption.
QCheckBox* checkBox(QWidget* parent, const char* name, int left, int width, const QString& caption, const QString& hint)
{
    auto* c = named(new QCheckBox(caption, parent), name);
    c->setGeometry(left, 2, width, 17);
    c->setToolTip(hint);
    return c;
}

// The parent owns the action, but that does not put it in a menu: the caller still has to call
// addAction.
QAction* item(QObject* parent, const char* name, const QString& caption)
{
    auto* a = named(new QAction(caption, parent), name);
    return a;
}
}

// Has to run before createMenus, which hooks the context menu onto ImagePreview and TabSheetMovie.
void TFormMain::createControls()
{
    setObjectName(QStringLiteral("FormMain"));
    setProperty("Caption", QStringLiteral("Video CD Player"));
    setFont(sansFont(11));
    resize(364, 411);
    move(309, 105);

    AlignLayout* form = alignLayout(this);
    PanelBottom = new TPanel(this, "PanelBottom");
    PanelBottom->resize(364, 109);
    PanelBottom->setBevelInnerLowered(true);
    PanelBottom->setBorderWidth(2);
    PageControl = named(new QStackedWidget(this), "PageControl");
    form->add(PanelBottom, Align::Bottom);
    form->add(PageControl, Align::Client);

    TabSheetPreview = named(new QWidget(PageControl), "TabSheetPreview");
    // A plain QWidget has no such property, so Qt keeps it as a dynamic one; it shows nothing by
    // itself.
    TabSheetPreview->setProperty("Caption", QStringLiteral("Preview"));
    PanelImage = new TPanel(TabSheetPreview, "PanelImage");
    PanelImage->setSingleBorder(true);
    alignLayout(TabSheetPreview)->add(PanelImage, Align::Client);
    ImagePreview = named(new TImageEx(PanelImage), "ImagePreview");
    ImagePreview->setCenter(true);
    ImagePreview->setIncrementalDisplay(true);
    ImagePreview->setStretch(true);
    ImagePreview->setMaintainAspect(true);
    ImagePreview->setAspectColor(palette().color(QPalette::Button));
    alignLayout(PanelImage)->add(ImagePreview, Align::Client);

    TabSheetMovie = named(new QWidget(PageControl), "TabSheetMovie");
    TabSheetMovie->setProperty("Caption", QStringLiteral("Movie"));
    TabSheetMovie->setAutoFillBackground(true);
    // The first page added becomes the current one, so the window starts with the preview and not
    // with the movie page.
    PageControl->addWidget(TabSheetPreview);
    PageControl->addWidget(TabSheetMovie);

    // Bottom panel: the information panel fills what the two bars leave.
    AlignLayout* bottom = alignLayout(PanelBottom);
    PanelChecks = new TPanel(PanelBottom, "PanelChecks");
    PanelChecks->resize(358, 24);
    PanelControls = new TPanel(PanelBottom, "PanelControls");
    PanelControls->resize(358, 30);
    PanelShow = new TPanel(PanelBottom, "PanelShow");
    bottom->add(PanelChecks, Align::Bottom);
    bottom->add(PanelControls, Align::Bottom);
    bottom->add(PanelShow, Align::Client);

    // A changed copy of the palette is set back on the panel. The labels inside inherit the white
    // text; the black shows because the panel fills its own background.
    QPalette show = PanelShow->palette();
    show.setColor(QPalette::Window, Qt::black);          // clWindowText
    show.setColor(QPalette::WindowText, Qt::white);      // clWindow
    PanelShow->setPalette(show);
    PanelShow->setAutoFillBackground(true);
    AlignLayout* info = alignLayout(PanelShow);
    // An empty label 5 pixels high, there only to keep the title off the panel's top edge.
    LabelOffset = centredLabel(PanelShow, "LabelOffset", QString());
    LabelOffset->resize(10, 5);
    LabelTitle = centredLabel(PanelShow, "LabelTitle", QStringLiteral("Title"));
    // KeepControlsReadable raises this height when the title's font needs more than 17 pixels, and
    // never lowers it.
    LabelTitle->resize(10, 17);
    LabelTitle->setFont(serifFont(15));
    PanelInfoBottom = new TPanel(PanelShow, "PanelInfoBottom");
    PanelInfoBottom->resize(10, 22);
    PanelInfoBottom->setBorderWidth(2);
    // Only the text colour differs from the surrounding panel, so the three time labels turn
    // yellow while the title stays white.
    QPalette yellow = PanelInfoBottom->palette();
    yellow.setColor(QPalette::WindowText, Qt::yellow);
    PanelInfoBottom->setPalette(yellow);
    info->add(LabelOffset, Align::Top);
    info->add(LabelTitle, Align::Top);
    info->add(PanelInfoBottom, Align::Bottom);

    AlignLayout* infoBottom = alignLayout(PanelInfoBottom);
    LabelDuration = centredLabel(PanelInfoBottom, "LabelDuration", QStringLiteral("Duration"));
    // This 51, and the 80 of LabelPositions below, are repeated as the least widths in
    // KeepLabelsWhole; change them in both places.
    LabelDuration->resize(51, 18);
    LabelPositions = centredLabel(PanelInfoBottom, "LabelPositions", QStringLiteral("Positions"));
    LabelPositions->resize(80, 18);
    // Gets no size of its own: as the Client control it takes what the duration and the positions
    // leave.
    LabelCurrent = centredLabel(PanelInfoBottom, "LabelCurrent", QStringLiteral("Current time"));
    for (QLabel* l : {LabelDuration, LabelCurrent, LabelPositions})
        l->setFont(sansFont(13));
    infoBottom->add(LabelDuration, Align::Left);
    infoBottom->add(LabelPositions, Align::Right);
    infoBottom->add(LabelCurrent, Align::Client);

    // Transport buttons and track bar.
    AlignLayout* controls = alignLayout(PanelControls);
    PanelButtons = new TPanel(PanelControls, "PanelButtons");
    // 137 is the right edge of the last button: BitBtnVideoCD starts at 115 and is 22 wide. A
    // button added or moved further right needs a wider panel.
    PanelButtons->resize(137, 30);
    PanelTracker = new TPanel(PanelControls, "PanelTracker");
    controls->add(PanelButtons, Align::Left);
    controls->add(PanelTracker, Align::Client);

    BitBtnPlay = bitBtn(PanelButtons, "BitBtnPlay", {2, 4}, QStringLiteral("Start play Movie (Z)"), Glyph::Play);
    BitBtnPause = bitBtn(PanelButtons, "BitBtnPause", {17, 0}, QStringLiteral("Pause Movie (Z)"), Glyph::Pause);
    BitBtnPause->resize(22, 25);
    BitBtnStop = bitBtn(PanelButtons, "BitBtnStop", {24, 4}, QStringLiteral("Stop playing (X)"), Glyph::Stop);
    BitBtnPrior = bitBtn(PanelButtons, "BitBtnPrior", {46, 4}, QStringLiteral("Previous Movie (C)"), Glyph::Prior);
    // BitBtnSkipClick adds the tag to the current index: from entry 3, this button leads to 2 and
    // BitBtnNext, with its tag of 1, to 4.
    BitBtnPrior->setProperty("Tag", -1);
    BitBtnNext = bitBtn(PanelButtons, "BitBtnNext", {68, 4}, QStringLiteral("Next Movie (V)"), Glyph::Next);
    BitBtnNext->setProperty("Tag", 1);
    BitBtnOpen = bitBtn(PanelButtons, "BitBtnOpen", {93, 4}, QStringLiteral("Show/Hide Movie List Editor (Alt+E)"), Glyph::Open);
    BitBtnVideoCD = bitBtn(PanelButtons, "BitBtnVideoCD", {115, 4}, QStringLiteral("Start VideoCD (Alt+V)"), Glyph::Disc);

    TrackBar = named(new QSlider(Qt::Horizontal, PanelTracker), "TrackBar");
    TrackBar->setGeometry(0, 1, 145, 28);
    // Empty until a movie opens; ActiveMovieOpenComplete then sets the range to the length of the
    // selection in seconds.
    TrackBar->setRange(0, 0);
    TrackBar->setValue(0);
    // Holds only until the first movie: the page step is then worked out from the selection's
    // length.
    TrackBar->setPageStep(1000);
    TrackBar->setTickInterval(1000);
    TrackBar->setTickPosition(QSlider::NoTicks);

    // The left edge of this first box also counts as the left margin when ControlsMinimumWidth
    // works out the room the four boxes need.
    CheckBoxFullScreen = checkBox(PanelChecks, "CheckBoxFullScreen", 13, 64, QStringLiteral("&Full"), QStringLiteral("Turn on full screen mode"));
    CheckBoxLoop = checkBox(PanelChecks, "CheckBoxLoop", 162, 60, QStringLiteral("&Loop"), QStringLiteral("Loop Movie list"));
    CheckBoxOnTop = checkBox(PanelChecks, "CheckBoxOnTop", 223, 60, QStringLiteral("&On top"), QStringLiteral("Keep MerloPlayer on top"));
    CheckBoxShuffle = checkBox(PanelChecks, "CheckBoxShuffle", 288, 69, QStringLiteral("&Shuffle"), QStringLiteral("Play Movies in random order"));

    // The form's eventFilter sees the events of these five widgets before they do, so it can act
    // on them without a subclass for each.
    PanelTracker->installEventFilter(this);
    PanelChecks->installEventFilter(this);
    PanelShow->installEventFilter(this);
    PanelInfoBottom->installEventFilter(this);
    TabSheetMovie->installEventFilter(this);

    systemMenu = new SystemMenu(this);
    // Each string joins an object name given above to a property, so renaming a check box means
    // changing its string here too.
    formStorage = new FormStorage(this, QStringLiteral("Main"),
        {QStringLiteral("CheckBoxFullScreen.Checked"), QStringLiteral("CheckBoxLoop.Checked"),
         QStringLiteral("CheckBoxOnTop.Checked"), QStringLiteral("CheckBoxShuffle.Checked")});
    formStorage->setObjectName(QStringLiteral("FormStorage"));
    // Through these two the form reads and writes settings of its own beside the listed
    // properties.
    formStorage->onRestorePlacement = [this](QSettings& s) { FormStorageRestorePlacement(s); };
    formStorage->onSavePlacement = [this](QSettings& s) { FormStorageSavePlacement(s); };
}

// Has to run before CreateEntryPoints, which appends its submenu to PopupMenu.
void TFormMain::createMenus()
{
    MainMenu = named(new QMenu(this), "MainMenu");
    ItemShortcuts = named(MainMenu->addMenu(QStringLiteral("&Shortcuts")), "ItemShortcuts");
    // The submenu is never meant to be seen here; it only groups the actions that carry the keys.
    ItemShortcuts->menuAction()->setVisible(false);
    // The slot is the member that receives the action; a null slot makes the row a separator. A
    // tag of 0 means that no tag is set.
    struct Key { QAction** slot; const char* name; const char* caption; QKeySequence key; int tag; };
    const Key keys[] = {
        {&ItemMovieList, "ItemMovieList", "Toggle Movie List", QKeySequence(Qt::ALT | Qt::Key_E), 0},
        {&ItemVideoCD, "ItemVideoCD", "Load Video CD", QKeySequence(Qt::ALT | Qt::Key_V), 0},
        {nullptr, "N1", "", {}, 0},
        {&ItemPlayPause, "ItemPlayPause", "&Play/Pause", QKeySequence(Qt::Key_Z), 1},
        {&ItemStop, "ItemStop", "&Stop", QKeySequence(Qt::Key_X), 2},
        {&ItemPrior, "ItemPrior", "P&rior", QKeySequence(Qt::Key_C), 3},
        {&ItemNext, "ItemNext", "&Next", QKeySequence(Qt::Key_V), 4},
        {nullptr, "N2", "", {}, 0},
        {&ItemAbout, "ItemAbout", "&About...", QKeySequence(Qt::Key_F1), 0},
    };
    for (const Key& k : keys) {
        QAction* a = item(ItemShortcuts, k.name, QString::fromLatin1(k.caption));
        ItemShortcuts->addAction(a);
        // Leaves before the slot is written through, which would be a null pointer here.
        if (!k.slot) {
            a->setSeparator(true);
            continue;
        }
        *k.slot = a;
        a->setShortcut(k.key);
        // The keys act in every window of the program; a modal window blocks them.
        a->setShortcutContext(Qt::ApplicationShortcut);
        if (k.tag)
            a->setProperty("Tag", k.tag);
        // Qt does not fire the keys of actions that sit only in a hidden menu, so the window holds
        // each action as well.
        addAction(a);
    }
    // The message for a missing movie file is kept here so that it can be translated.
    ItemPlayPause->setStatusTip(QStringLiteral("Can not find/play file \"%s\""));

    PopupMenu = named(new QMenu(this), "PopupMenu");
    struct Scale { QAction** slot; const char* name; const char* caption; int tag; };
    // The tag is the percentage, except for Full, whose -1 cannot be mistaken for one. "15&0%"
    // underlines its 0 because "&100%" and "&50%" already use the 1 and the 5.
    const Scale scales[] = {
        {&MenuItemScale50, "MenuItemScale50", "&50%", 50},
        {&MenuItemScale75, "MenuItemScale75", "&75%", 75},
        {&MenuItemScale100, "MenuItemScale100", "&100%", 100},
        {&MenuItemScale150, "MenuItemScale150", "15&0%", 150},
        {&MenuItemScale200, "MenuItemScale200", "&200%", 200},
        {&MenuItemScale1, "MenuItemScale1", "&Full", -1},
    };
    for (const Scale& s : scales) {
        *s.slot = item(PopupMenu, s.name, QString::fromLatin1(s.caption));
        (*s.slot)->setProperty("Tag", s.tag);
        PopupMenu->addAction(*s.slot);
    }
    named(PopupMenu->addSeparator(), "MenuItemSeparator1");
    MenuItemDevice = named(PopupMenu->addMenu(QStringLiteral("&Device")), "MenuItemDevice");
    // Until Update Devices the submenu has no item; opened at no size, its
    // window would never show again, so it opens as a small empty box.
    MenuItemDevice->setMinimumSize(16, 8);
    // A QActionGroup is exclusive by default: checking one device unchecks the one before.
    // MovieOpened relies on this, as it only ever checks an item.
    auto* group = new QActionGroup(MenuItemDevice);
    // Ten hidden places are made in advance. MovieOpened stops at the end of this list, so an
    // eleventh device would get no check mark.
    for (int i = 0; i < 10; ++i) {
        QAction* a = item(MenuItemDevice, "", QStringLiteral("Device %1").arg(i));
        a->setObjectName(QStringLiteral("MenuItemDevice%1").arg(i));
        a->setCheckable(true);
        a->setVisible(false);
        a->setProperty("GroupIndex", 2);
        group->addAction(a);
        MenuItemDevice->addAction(a);
        // The order matters: item i stands for Devices[i] when MovieOpened looks for the item to
        // check.
        MenuItemDevices.append(a);
    }
    MenuItemConfigure = item(PopupMenu, "MenuItemConfigure", QStringLiteral("&Configure"));
    MenuItemUpdateDevice = item(PopupMenu, "MenuItemUpdateDevice", QStringLiteral("&Update Devices"));
    PopupMenu->addAction(MenuItemConfigure);
    PopupMenu->addAction(MenuItemUpdateDevice);
    KeepKeysInMenu(PopupMenu);

    // The cast gives both entries one type, without which the braced list would not compile.
    for (QWidget* w : {static_cast<QWidget*>(ImagePreview), TabSheetMovie}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the coordinates of the clicked widget, so the lambda keeps that
        // widget to turn it into a screen position.
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& pos) { PopupMenu->popup(w->mapToGlobal(pos)); });
    }
}
