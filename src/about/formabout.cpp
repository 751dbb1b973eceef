/*
 * Builds the window once and then fills it in two stages. The constructor lays out the controls
 * with their designed texts, and FormCreate translates them and writes what stays the same for the
 * whole run: title, version, legal line and link. The memory figures are read afresh in FormShow
 * each time the program shows the window. The credits run only after a double click on the picture
 * and stop when the window is hidden. Clicks on the two labels arrive through eventFilter, and
 * numbers and the version pass through formatted, which falls back on the designed texts.
 */
#include "about/formabout.h"

#include "about/fileversioninfo.h"
#include "about/programpicture.h"
#include "platform/application.h"
#include "platform/memorystatus.h"
#include "widgets/alignlayout.h"
#include "widgets/panel.h"
#include "widgets/secretpanel.h"
#include "widgets/strholder.h"
#include "strings/stringcontainer.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

namespace {

// The position of a text is its index in StrHolder and in formatted: 0 and 1 belong to the
// physical memory, 2 and 3 to the resources, 4 and 5 to the memory in use, 6 to the version. A new
// text goes at the end, or the indices in FormCreate and FormShow must change with it.
const QStringList DesignedTexts = {
    QStringLiteral("Physical Memory Available:"),
    QStringLiteral("%.0n KB"),
    QStringLiteral("System Resources:"),
    QStringLiteral("%d%% Free"),
    QStringLiteral("Memory in Use"),
    QStringLiteral("%d%%"),
    QStringLiteral("version %s"),
};

const QStringList CreditLines = {
    QString(), QString(), QString(), QString(), QString(), QString(),
    QStringLiteral("Programmed && designed by"),
    QStringLiteral("~~~~~~~~~~~~~~~~~~~"),
    QStringLiteral("Vantrel"),
    QStringLiteral("MerloDisc for Linux:"),
    QStringLiteral("the MerloDisc developers"),
    QStringLiteral("Playback by libmpv"),
    QStringLiteral("Windows by Qt"),
    QString(),
};

// Where the home-page label points until a translation says otherwise.
// Set at build time; none when the project names no home page.
const QString HomePage = QStringLiteral(MERLO_HOMEPAGE);

// The size is in pixels, not points, because the controls stand at fixed pixel positions and would
// not grow with a larger desktop font.
QFont sansFont(int pixels, bool bold = false)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Hands back the same pointer with its own type, so that a control can be made, named and assigned
// in one expression. The object name is what a lookup by designed name finds.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Plain text keeps markup in a translation or in the version data from being interpreted. No
// layout manages these labels, so whoever changes the text or font later must call adjustSize
// again, or the text is cut off at the old size.
QLabel* label(QWidget* parent, const char* name, int x, int y, const QString& text = QString())
{
    auto* l = named(new QLabel(text, parent), name);
    l->setTextFormat(Qt::PlainText);
    l->move(x, y);
    l->adjustSize();
    return l;
}

void setColor(QWidget* w, const QColor& color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    // The order matters: FormCreate uses the labels and StrHolder, whose pointers are unset until
    // createControls has run.
    createControls();
    FormCreate();
}

void TFormAbout::createControls()
{
    setObjectName(QStringLiteral("FormAbout"));
    setProperty("Caption", QStringLiteral("About this program"));
    setWindowTitle(QStringLiteral("About this program"));
    setFont(sansFont(11));
    setFixedSize(355, 320);

    AlignLayout* form = alignLayout(this);
    PanelIcon = new TPanel(this, "PanelIcon");
    PanelIcon->resize(74, 320);
    PanelIcon->setBorderWidth(5);
    PanelMain = new TPanel(this, "PanelMain");
    PanelMain->setBorderWidth(5);
    form->add(PanelIcon, Align::Left);
    form->add(PanelMain, Align::Client);

    ImageIcon = named(new QLabel(PanelIcon), "ImageIcon");
    ImageIcon->setGeometry(5, 12, 64, 64);
    ImageIcon->setAlignment(Qt::AlignCenter);
    ImageIcon->setPixmap(ProgramPicture(64, devicePixelRatioF()));
    // QLabel has no signal for a double click, so the picture's mouse events are watched in
    // eventFilter; URLName is handled the same way.
    ImageIcon->installEventFilter(this);

    LabelPrgName = label(PanelMain, "LabelPrgName", 8, 7);
    LabelPrgName->setFont(sansFont(12, true));
    LabelPrgVersion = label(PanelMain, "LabelPrgVersion", 8, 23);
    LabelCopyright = label(PanelMain, "LabelCopyright", 8, 39);
    ReklamaName = label(PanelMain, "ReklamaName", 9, 60, QStringLiteral("Home Page"));
    ReklamaName->setFont(sansFont(12, true));
    setColor(ReklamaName, Qt::red);
    // The caption is also the address: URLNameClick opens whatever text stands here, including a
    // translated one.
    URLName = label(PanelMain, "URLName", 9, 76, HomePage);
    QFont link = sansFont(11);
    link.setUnderline(true);
    URLName->setFont(link);
    // label() measured the text in the inherited font, so it is measured again in the link's own.
    URLName->adjustSize();
    setColor(URLName, Qt::blue);
    URLName->setCursor(Qt::PointingHandCursor);
    URLName->installEventFilter(this);

    SecretPanel = named(new TSecretPanel(PanelMain), "SecretPanel");
    SecretPanel->setGeometry(4, 100, 265, 105);
    SecretPanel->SetInterval(50);
    SecretPanel->SetLines(CreditLines);
    setColor(SecretPanel, Qt::blue);

    Bevel = named(new QFrame(PanelMain), "Bevel");
    Bevel->setGeometry(4, 220, 265, 3);
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);

    LabelMemory = label(PanelMain, "LabelMemory", 4, 231);
    LabelResources = label(PanelMain, "LabelResources", 4, 251);
    PanelValues = new TPanel(PanelMain, "PanelValues");
    PanelValues->setGeometry(171, 233, 91, 49);
    LabelMemFree = label(PanelValues, "LabelMemFree", 4, -1);
    LabelResFree = label(PanelValues, "LabelResFree", 4, 20);

    ButtonOK = named(new QPushButton(QStringLiteral("OK"), PanelMain), "ButtonOK");
    ButtonOK->setGeometry(181, 283, 75, 23);
    ButtonOK->setDefault(true);
    ButtonOK->setAutoDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    StrHolder = new TStrHolder(this, "StrHolder", DesignedTexts);
}

// Translation comes first, so that the version is formatted with the translated text and the
// values written below are not replaced by stored captions.
void TFormAbout::FormCreate()
{
    TranslateWindow(this);
    LabelPrgName->setText(Application::title());
    const TFileVersionInfo info(Application::exeName());
    LabelPrgVersion->setText(info.Valid ? formatted(6, QString::fromUtf8(info.GetValue("FileVersion"))) : QString());
    LabelCopyright->setText(QStringLiteral("%1 %2").arg(QString::fromUtf8(info.GetValue("LegalCopyright")),
                                                        QString::fromUtf8(info.GetValue("CompanyName"))));
    for (QLabel* l : {LabelPrgName, LabelPrgVersion, LabelCopyright, URLName, ReklamaName})
        l->adjustSize();
    // No address that cannot work is offered: without a home page (built in
    // or given by the strings file) there is no link.
    const bool linked = !URLName->text().trimmed().isEmpty();
    ReklamaName->setVisible(linked);
    URLName->setVisible(linked);
}

// FreeResourcesPercent returns nothing, so the second pair of labels shows the memory load
// instead: a load of 37 gives "37%" beside "Memory in Use". Caption and figure are chosen together
// in each branch to keep them matching.
void TFormAbout::FormShow()
{
    LabelMemory->setText(StrHolder->text(0));
    LabelMemFree->setText(formatted(1, TotalPhysicalKB()));
    if (const std::optional<int> resources = FreeResourcesPercent()) {
        LabelResFree->setText(formatted(3, qint64(*resources)));
        LabelResources->setText(StrHolder->text(2));
    } else {
        LabelResFree->setText(formatted(5, qint64(MemoryLoadPercent())));
        LabelResources->setText(StrHolder->text(4));
    }
    for (QLabel* l : {LabelMemory, LabelMemFree, LabelResources, LabelResFree})
        l->adjustSize();
}

// The window object outlives its closing, so the credits are stopped here; the next show starts
// without them until the picture is double-clicked again.
void TFormAbout::FormHide()
{
    SecretPanel->SetActive(false);
}

void TFormAbout::ImageIconDblClick()
{
    SecretPanel->SetActive(true);
}

bool TFormAbout::URLNameClick()
{
    // The caption is translatable: only a web address is handed to the
    // browser, never a local file or a program.
    const QUrl url(URLName->text().trimmed(), QUrl::StrictMode);
    // A bare host name without "http:" in front has an empty scheme and is refused as well, and
    // the host test below refuses a scheme with nothing behind it.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return false;
    return QDesktopServices::openUrl(url);
}

// Bytes to KB: 8589934592 bytes give 8388608. The value stays a double for the "%.0n" in text 1.
double TFormAbout::TotalPhysicalKB() const
{
    return double(GlobalMemoryStatus().totalPhys) / 1024.0;
}

// A reported load of 0 comes out as 100; other values pass unchanged.
int TFormAbout::MemoryLoadPercent() const
{
    const std::uint32_t load = GlobalMemoryStatus().memoryLoad;
    return load == 0 ? 100 : int(load);
}

std::optional<int> TFormAbout::FreeResourcesPercent() const
{
    return std::nullopt;
}

// A translated text that cannot take the argument makes FormatText return nothing, and the
// designed text of the same index is tried. An index outside the list yields an empty string
// there, not a failed access.
QString TFormAbout::formatted(int index, const FormatArgument& argument) const
{
    if (const std::optional<QString> text = FormatText(StrHolder->text(index), {argument}))
        return *text;
    return FormatText(DesignedTexts.value(index), {argument}).value_or(QString());
}

void TFormAbout::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a minimized window is restored; the
    // window then keeps its place and figures. Otherwise it is centred: with 1920x1040 available
    // from 0,0 the centres are 959,519 and 177,159, so it moves to 782,360.
    if (!event->spontaneous()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFormAbout::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimizing is a spontaneous hide and leaves the credits as they are.
    if (!event->spontaneous())
        FormHide();
}

// Returning true ends the event here, so the label does not see it. Only the left button opens the
// link, on release, and a caption that is no web address makes the click do nothing.
bool TFormAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ImageIcon && event->type() == QEvent::MouseButtonDblClick) {
        ImageIconDblClick();
        return true;
    }
    if (watched == URLName && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        URLNameClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
