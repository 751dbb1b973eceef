// The dialog's controls, with their designed names, texts and places.
#include "movielist/formedit.h"

#include "widgets/imageex.h"
#include "movielist/designfont.h"
#include "movielist/picturedialog.h"
#include "movielist/timeedit.h"
#include "widgets/alignlayout.h"
#include "widgets/buttonwidth.h"
#include "widgets/panel.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {
// The designed places that a wider caption moves.
constexpr int designedWidth = 386;
constexpr int designedHeight = 194;
constexpr int coverLeft = 5;
constexpr int coverWidth = 128;
// At the designed widths the two buttons span the frame exactly: 5 + 60 + 8 = 73 is where Browse
// starts, and 73 + 60 = 133 is the frame's right edge, 5 + 128.
constexpr int coverButton = 60;
constexpr int coverButtonGap = 8;
// createControls writes the same 139 as a literal, and fitControlsToTexts moves the column to this
// value plus the extra width, so the two must agree.
constexpr int rightColumn = 139;
constexpr int bottomButton = 75;
constexpr int bottomButtonGap = 5;

// Hands back the pointer in its own type, so a control can be created, named and assigned to its
// member in one expression.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The buddy must exist before its label. It gives the "&" letter in the caption its effect: Alt
// and that letter move the focus to the buddy.
QLabel* label(QWidget* parent, const char* name, const QString& caption, QPoint at, QWidget* buddy = nullptr)
{
    auto* l = named(new QLabel(caption, parent), name);
    l->move(at);
    l->adjustSize();
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

} // namespace

// The designed width, or what the desktop's font needs where it is wider.
void fitWidth(QWidget* w)
{
    // Only ever widens: a control 65 wide whose text needs 80 becomes 80, while one whose text
    // needs 50 stays at 65.
    w->resize(qMax(w->width(), w->sizeHint().width()), w->height());
}

namespace {
// A marker on a time line: "take the player's position here".
QIcon positionGlyph()
{
    QPixmap pm(16, 15);
    // A new pixmap's contents are undefined until filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // With no pen the bar covers just 14 by 2 pixels, rows 11 and 12, below the triangle whose tip
    // points down at row 9.
    p.drawRect(1, 11, 14, 2);
    p.drawPolygon(QPolygon{QPoint(4, 2), QPoint(12, 2), QPoint(8, 9)});
    return QIcon(pm);
}

QToolButton* speedButton(QWidget* parent, const char* name, QRect place)
{
    auto* b = named(new QToolButton(parent), name);
    b->setGeometry(place);
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, in a time edit for instance, and Tab passes
    // the button by.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(positionGlyph());
    b->setIconSize(QSize(16, 15));
    b->setToolTip(QStringLiteral("Set current position (Alt+Enter)"));
    return b;
}
} // namespace

// Sets the member pointers, which have no value before this runs. The order of creation matters:
// it gives the Tab order, and a later sibling lies over an earlier one.
void TFormEdit::createControls()
{
    setObjectName(QStringLiteral("FormEdit"));
    setProperty("Caption", QStringLiteral("Edit Movie Link"));
    setWindowTitle(QStringLiteral("Edit Movie Link"));
    // Set before the labels are made, because each takes its size from its text in the font of
    // that moment.
    setFont(DesignFont(11));
    setFixedSize(designedWidth, designedHeight);
    // Texts of the messages the dialog shows, here so that a strings file
    // can replace them.
    setProperty("InvalidInputMessage", QStringLiteral("Invalid input value.  Use escape key to abandon changes"));
    setProperty("InvalidTimeMessage", QStringLiteral("'%s' is not a valid time"));
    setProperty("InvalidPictureMessage", QStringLiteral("\"%s\" cannot be shown as a cover picture:"));
    setProperty("LineBreakMessage", QStringLiteral("A title or a file name in a movie list cannot hold a line break."));

    PanelImage = new TPanel(this, "PanelImage");
    PanelImage->setSingleBorder(true);
    PanelImage->setGeometry(5, 20, 128, 109);
    ImageLink = named(new TImageEx(PanelImage), "ImageLink");
    ImageLink->setCenter(true);
    ImageLink->setStretch(true);
    ImageLink->setMaintainAspect(true);
    ImageLink->setIncrementalDisplay(true);
    ImageLink->setAspectColor(palette().color(QPalette::Button));
    // The picture gets no geometry of its own; the layout places it, so it follows when
    // fitControlsToTexts widens the panel.
    alignLayout(PanelImage)->add(ImageLink, Align::Client);
    LabelImage = label(this, "LabelImage", QStringLiteral("Cover image"), {6, 4});
    ButtonClear = named(new QPushButton(QStringLiteral("&Clear"), this), "ButtonClear");
    ButtonClear->setGeometry(5, 136, 60, 21);
    ButtonImage = named(new QPushButton(QStringLiteral("&Browse..."), this), "ButtonImage");
    ButtonImage->setGeometry(73, 136, 60, 21);

    EditFileName = named(new QLineEdit(this), "EditFileName");
    EditFileName->setGeometry(139, 20, 242, 21);
    EditFileName->setReadOnly(true);
    // Painted in the button colour, the field looks uneditable, yet its text can still be selected
    // and copied.
    QPalette face = EditFileName->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    EditFileName->setPalette(face);
    LabelFileName = label(this, "LabelFileName", QStringLiteral("&File name"), {139, 4}, EditFileName);
    EditTitle = named(new QLineEdit(this), "EditTitle");
    EditTitle->setGeometry(139, 60, 242, 21);
    // A title is as long as its line allows: a cut one would be written back cut.
    EditTitle->setMaxLength(std::numeric_limits<int>::max());
    LabelTitle = label(this, "LabelTitle", QStringLiteral("&Title"), {139, 44}, EditTitle);

    CheckBoxSelection = named(new QCheckBox(QStringLiteral("&Selection"), this), "CheckBoxSelection");
    CheckBoxSelection->setGeometry(139, 86, 65, 17);
    fitWidth(CheckBoxSelection);
    CheckBoxSelection->setChecked(true);
    GroupBoxSelection = named(new QGroupBox(this), "GroupBoxSelection");
    // The untitled frame starts at 98, within the check box's rows 86 to 102, so the check box
    // sits where a group title would.
    GroupBoxSelection->setGeometry(139, 98, 242, 59);
    CheckBoxSelection->raise();   // over the group's frame

    EditStart = named(new TTimeEdit(GroupBoxSelection), "EditStart");
    // Places in here are relative to the group box, so these controls move with it. Each speed
    // button touches its edit: 8 + 89 = 97 and 124 + 89 = 213.
    EditStart->setGeometry(8, 30, 89, 21);
    LabelStart = label(GroupBoxSelection, "LabelStart", QStringLiteral("St&art"), {8, 14}, EditStart);
    SpeedButtonStart = speedButton(GroupBoxSelection, "SpeedButtonStart", {97, 31, 20, 20});
    EditStop = named(new TTimeEdit(GroupBoxSelection), "EditStop");
    EditStop->setGeometry(124, 30, 89, 21);
    LabelStop = label(GroupBoxSelection, "LabelStop", QStringLiteral("St&op"), {124, 14}, EditStop);
    SpeedButtonStop = speedButton(GroupBoxSelection, "SpeedButtonStop", {213, 31, 20, 20});

    PanelBottom = new TPanel(this, "PanelBottom");
    PanelBottom->setGeometry(0, 194 - 29, 386, 29);
    auto* bevel = new QFrame(PanelBottom);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setLineWidth(1);
    bevel->resize(386, 2);
    PanelButtons = new TPanel(PanelBottom, "PanelButtons");
    PanelButtons->resize(160, 27);
    AlignLayout* bottom = alignLayout(PanelBottom);
    // The bevel's 2 rows and the 27 of PanelButtons fill the panel's 29.
    bottom->add(bevel, Align::Top);
    bottom->add(PanelButtons, Align::Right);
    ButtonOK = named(new QPushButton(QStringLiteral("OK"), PanelButtons), "ButtonOK");
    ButtonOK->setGeometry(0, 4, 75, 21);
    ButtonOK->setDefault(true);
    ButtonCancel = named(new QPushButton(QStringLiteral("Cancel"), PanelButtons), "ButtonCancel");
    ButtonCancel->setGeometry(80, 4, 75, 21);

    OpenPictureDialog = new TOpenPictureDialog(this, "OpenPictureDialog");
    OpenPictureDialog->setTitle(QStringLiteral("Browse Cover Image"));
    // WebP only where its image plugin is installed.
    const bool webp = !pictureFormatFor("cover.webp").isEmpty();
    // Captions and patterns alternate, separated by "|". The WebP entry comes before the icons, so
    // Icons is the seventh filter with the plugin and the sixth without it.
    OpenPictureDialog->setFilter(
        QStringLiteral("All Images|*.dib;*.bmp;*.jpg;*.jpeg;*.gif;*.png;") + QLatin1String(webp ? "*.webp;" : "")
        + QStringLiteral("*.ico;*.emf;*.wmf|Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|"
                         "JPEG Compliant (*.jpg;*.jpeg)|*.jpg;*.jpeg|CompuServe GIF Image (*.gif)|*.gif|"
                         "Portable Network Graphics (*.png)|*.png|")
        + QLatin1String(webp ? "WebP Image (*.webp)|*.webp|" : "")
        + QStringLiteral("Icons (*.ico)|*.ico|Metafiles (*.wmf;*.emf)|*.wmf;*.emf|All Files (*.*)|*.*"));
}

// Works from the designed constants and not from the current places, so a second run does not add
// the extra width twice. The captions must be final by then, and LabelImage already sized to its
// text.
void TFormEdit::fitControlsToTexts()
{
    // Under the cover: Clear and Browse side by side, as wide as the frame
    // or wider; what they need beyond it widens the frame and moves the
    // right-hand column over.
    const int clear = FittedButtonWidth(ButtonClear, coverButton);
    const int browse = FittedButtonWidth(ButtonImage, coverButton);
    ButtonClear->setGeometry(coverLeft, ButtonClear->y(), clear, ButtonClear->height());
    ButtonImage->setGeometry(coverLeft + clear + coverButtonGap, ButtonImage->y(), browse, ButtonImage->height());
    // The widest of frame, button pair and label decides. With Clear at 60 and Browse at 90 the
    // pair needs 158, so extra is 30, the right column starts at 169 and the dialog is 416 wide.
    const int column = std::max({coverWidth, clear + coverButtonGap + browse, LabelImage->x() + LabelImage->width() - coverLeft});
    const int extra = column - coverWidth;
    PanelImage->resize(column, PanelImage->height());
    // Widths stay as they are: the dialog grows by the same extra, which keeps the margin of 5 at
    // the right.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelFileName, EditFileName, LabelTitle, EditTitle,
                                                      CheckBoxSelection, GroupBoxSelection})
        w->move(rightColumn + extra, w->y());
    // A plain resize would have no effect, since createControls fixed the size.
    setFixedSize(designedWidth + extra, designedHeight);
    PanelBottom->resize(designedWidth + extra, PanelBottom->height());

    // OK and Cancel at the right end of the bottom panel.
    const int ok = FittedButtonWidth(ButtonOK, bottomButton);
    const int cancel = FittedButtonWidth(ButtonCancel, bottomButton);
    ButtonOK->setGeometry(0, ButtonOK->y(), ok, ButtonOK->height());
    ButtonCancel->setGeometry(ok + bottomButtonGap, ButtonCancel->y(), cancel, ButtonCancel->height());
    // The second gap is the margin right of Cancel: 75 + 5 + 75 + 5 gives the designed 160.
    PanelButtons->resize(ok + bottomButtonGap + cancel + bottomButtonGap, PanelButtons->height());
    // PanelButtons may have grown while PanelBottom kept its size, so the layout is told to place
    // it at the right end again.
    PanelBottom->layout()->invalidate();
}
