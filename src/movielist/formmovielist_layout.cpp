// The editor's controls, with their designed names, texts and places.
#include "movielist/formmovielist.h"

#include "movielist/designfont.h"
#include "movielist/savelistdialog.h"
#include "widgets/alignlayout.h"
#include "widgets/buttonwidth.h"
#include "widgets/filedialogs.h"
#include "widgets/formstorage.h"
#include "widgets/panel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace {
// The designed column of buttons: their width, the panel's, the window's
// client width and least width.
constexpr int designedButton = 75;
// The panel's 7 extra pixels are the margins beside a button, 4 on the left and 3 on the right;
// fitControlsToTexts keeps them when the column widens.
constexpr int designedPanel = 82;
constexpr int designedWidth = 344;
constexpr int designedMinimumWidth = 172;

// The parent owns the button, and place is in the parent's coordinates.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, QRect place)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(place);
    return b;
}
} // namespace

// The order matters: a widget must exist before another takes it as parent, model, buddy or
// shortcut target. So Titles comes before the list box, and the list box before its label and the
// shortcut actions. fitControlsToTexts needs the buttons, the check box and the layout made here.
void TFormMovieList::createControls()
{
    setObjectName(QStringLiteral("FormMovieList"));
    setProperty("Caption", QStringLiteral("Movie List Editor"));
    setWindowTitle(QStringLiteral("Movie List Editor"));
    setWindowFlags(Qt::Tool);
    // Set before any child exists, so that the label width measured below from its sizeHint
    // already follows this font.
    setFont(DesignFont(11));
    // The designed outer size 352 x 313 and minimum 180 x 132, less the
    // frame of a sizeable tool window.
    resize(344, 286);
    move(225, 100);
    // The frame counts for 8 x 27: 352 - 8 = 344 and 313 - 27 = 286 above, 180 - 8 = 172 and 132 -
    // 27 = 105 here.
    setMinimumSize(172, 105);

    AlignLayout* form = alignLayout(this);
    PanelControls = new TPanel(this, "PanelControls");
    PanelControls->resize(82, 286);
    PanelList = new TPanel(this, "PanelList");
    PanelList->setBorderWidth(3);
    form->add(PanelControls, Align::Right);
    form->add(PanelList, Align::Client);

    AlignLayout* list = alignLayout(PanelList);
    PanelCaption = new TPanel(PanelList, "PanelCaption");
    PanelCaption->resize(10, 16);
    // Owned by the form, not by the list box, which takes it as its model on construction.
    Titles = new TMovieTitles(this);
    ListBoxMovies = new TMovieListBox(PanelList, Titles);
    list->add(PanelCaption, Align::Top);
    list->add(ListBoxMovies, Align::Client);

    AlignLayout* caption = alignLayout(PanelCaption);
    LabelMovies = new QLabel(QStringLiteral("&Movies"), PanelCaption);
    LabelMovies->setObjectName(QStringLiteral("LabelMovies"));
    LabelMovies->setBuddy(ListBoxMovies);
    LabelMovies->resize(LabelMovies->sizeHint().width(), 16);
    // Filling the rest and drawn from the right: the designed right-hand,
    // self-sizing label without a new layout for each text.
    LabelPositions = new QLabel(QStringLiteral("Positions"), PanelCaption);
    LabelPositions->setObjectName(QStringLiteral("LabelPositions"));
    // Plain, so that a text with angle brackets is shown as it is and not read as markup.
    LabelPositions->setTextFormat(Qt::PlainText);
    LabelPositions->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption->add(LabelMovies, Align::Left);
    caption->add(LabelPositions, Align::Client);

    // Buttons of one group lie 24 pixels apart, 21 for the button and 3 for the gap; a step of 32
    // starts a new group, as from 4 to 36 and from 84 to 116.
    ButtonClose = button(PanelControls, "ButtonClose", QStringLiteral("Close"), {4, 4, 75, 21});
    ButtonAdd = button(PanelControls, "ButtonAdd", QStringLiteral("&Add from..."), {4, 36, 75, 21});
    ButtonSaveAs = button(PanelControls, "ButtonSaveAs", QStringLiteral("&Save as..."), {4, 60, 75, 21});
    ButtonClear = button(PanelControls, "ButtonClear", QStringLiteral("&Clear all"), {4, 84, 75, 21});
    ButtonEdit = button(PanelControls, "ButtonEdit", QStringLiteral("&Edit..."), {4, 116, 75, 21});
    ButtonEdit->setDefault(true);
    ButtonCopy = button(PanelControls, "ButtonCopy", QStringLiteral("C&opy"), {3, 140, 75, 21});
    ButtonSkip = button(PanelControls, "ButtonSkip", QStringLiteral("S&kip to"), {4, 164, 75, 21});
    ButtonDelete = button(PanelControls, "ButtonDelete", QStringLiteral("&Delete"), {4, 188, 75, 21});
    ButtonUp = button(PanelControls, "ButtonUp", QStringLiteral("Move &Up"), {4, 212, 75, 21});
    ButtonDown = button(PanelControls, "ButtonDown", QStringLiteral("Move Do&wn"), {4, 236, 75, 21});
    CheckBoxLink = new QCheckBox(QStringLiteral("Linked"), PanelControls);
    CheckBoxLink->setObjectName(QStringLiteral("CheckBoxLink"));
    // Ends at 4 + 77 = 81, one pixel inside the panel's 82; fitControlsToTexts keeps that pixel.
    CheckBoxLink->setGeometry(4, 264, 77, 17);

    OpenDialog = new TFileDialog(this, "OpenDialog", TFileDialog::Open, TFileDialog::AllowMultiSelect);
    OpenDialog->setTitle(QStringLiteral("Open Movies"));
    // Descriptions and patterns alternate between the bars. "All movies" repeats the patterns of
    // the four entries before it, so a new file type has to be added in both places.
    OpenDialog->setFilter(QStringLiteral("Movie lists (*.mls)|*.mls|"
                                         "Playlists (*.m3u;*.m3u8;*.pls;*.xspf)|*.m3u;*.m3u8;*.pls;*.xspf|"
                                         "Movie files (*.mpg;*.mpeg;*.dat)|*.mpg;*.mpeg;*.dat|"
                                         "Video CD images (*.cue;*.nrg)|*.cue;*.nrg|"
                                         "All movies|*.mls;*.m3u;*.m3u8;*.pls;*.xspf;*.mpg;*.mpeg;*.dat;*.cue;*.nrg|"
                                         "All files (*.*)|*.*"));
    SaveDialog = new TSaveListDialog(this, "SaveDialog");
    SaveDialog->setTitle(QStringLiteral("Save Movie List as"));
    SaveDialog->setFilter(QStringLiteral("Movie lists (*.mls)|*.mls|XSPF playlists (*.xspf)|*.xspf|"
                                         "M3U8 playlists (*.m3u8)|*.m3u8|All files (*.*)|*.*"));
    SaveDialog->setDefaultExt(QStringLiteral("mls"));
    SaveDialog->setPathMissingMessage(QStringLiteral("The folder \"%s\" does not exist."));

    // Never shown: its items carry the keys that act while the list has
    // the focus, whether or not their buttons are enabled.
    PopupMenuShortcuts = new QMenu(this);
    PopupMenuShortcuts->setObjectName(QStringLiteral("PopupMenuShortcuts"));
    // slot is the address of the form's member that receives the action, so that one loop can
    // create them all and fill the members.
    struct Item {
        QAction** slot;
        const char* name;
        const char* caption;
        QKeySequence key;
    };
    const Item items[] = {
        {&ShortcutDelete, "ShortcutDelete", "&Delete", QKeySequence(Qt::Key_Delete)},
        {&ShortcutInsert, "ShortcutInsert", "&Insert", QKeySequence(Qt::Key_Insert)},
        {&ShortcutSave, "ShortcutSave", "&Save", QKeySequence(Qt::Key_F2)},
        {&ShortcutSkip, "ShortcutSkip", "S&kip/Play", QKeySequence(Qt::Key_Space)},
        {&ShortcutMoveUp, "ShortcutMoveUp", "Move &up", QKeySequence(Qt::CTRL | Qt::Key_Up)},
        {&ShortcutMoveDown, "ShortcutMoveDown", "Move do&wn", QKeySequence(Qt::CTRL | Qt::Key_Down)},
    };
    for (const Item& i : items) {
        auto* a = new QAction(QString::fromLatin1(i.caption), PopupMenuShortcuts);
        a->setObjectName(QString::fromLatin1(i.name));
        a->setShortcut(i.key);
        // With this context a key acts only while a widget holding the action has the focus. That
        // is why each action is also added to the list box: a wider context would take Space and
        // Delete from the other controls. The menu stays the owner.
        a->setShortcutContext(Qt::WidgetShortcut);
        PopupMenuShortcuts->addAction(a);
        ListBoxMovies->addAction(a);
        *i.slot = a;
    }

    // Messages the code formats, kept as properties so that the strings file
    // translates them.
    setProperty("LeftOutText", QStringLiteral("Entries left out of \"%s\": %d (each names a network address, a "
                                              "folder, another list or nothing that can be played here)"));
    setProperty("BrokenListText", QStringLiteral("\"%s\" could not be read to its end: it is damaged, it is no "
                                                 "playlist, or it declares a document type, which a playlist has no "
                                                 "need of. The entries before that point were added."));

    // The stored settings begin with the object names given to the check box and the save dialog
    // above, so a changed name must be changed here too.
    formStorage = new FormStorage(this, QStringLiteral("Playlist"),
                                  {QStringLiteral("CheckBoxLink.Checked"), QStringLiteral("SaveDialog.RelativePaths")});
    formStorage->setObjectName(QStringLiteral("FormStorage"));
}

// Measures first, then resizes: the buttons give the column, the column and the check box give the
// panel, and the panel's growth is passed on to the window. All widths start from the design and
// not from the present sizes, so repeated calls do not add up.
void TFormMovieList::fitControlsToTexts()
{
    // A translated caption wider than the design widens the whole column,
    // and the window with it, so that the list keeps its room.
    QPushButton* const buttons[] = {ButtonClose, ButtonAdd,  ButtonSaveAs, ButtonClear, ButtonEdit,
                                    ButtonCopy,  ButtonSkip, ButtonDelete, ButtonUp,    ButtonDown};
    int column = designedButton;
    // The width found so far goes in with each button, so the last result serves them all.
    for (const QPushButton* b : buttons)
        column = FittedButtonWidth(b, column);
    for (QPushButton* b : buttons)
        b->resize(column, b->height());
    CheckBoxLink->resize(std::max(77, CheckBoxLink->sizeHint().width()), CheckBoxLink->height());
    // A column of 95 gives 82 - 75 + 95 = 102, so extra is 20, the least width 192 and the client
    // width at least 364. At the design the check box also asks for just 4 + 77 + 1 = 82. The
    // panel never falls below its designed width, so extra is never negative.
    const int panel = std::max({designedPanel, designedPanel - designedButton + column,
                                CheckBoxLink->x() + CheckBoxLink->width() + 1});
    const int extra = panel - designedPanel;
    PanelControls->resize(panel, PanelControls->height());
    setMinimumWidth(designedMinimumWidth + extra);
    // Only a window that is too narrow grows; one that the user made wider keeps its width.
    if (width() < designedWidth + extra)
        resize(designedWidth + extra, height());
    // The panel was resized by hand, so what the layout remembers of the old width no longer
    // holds.
    layout()->invalidate();
}
