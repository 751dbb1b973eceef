/*
 * Shows the settings of one device type as a dialog and stores them when the user accepts. The
 * constructor builds the fields and fills them from the stored settings; configure() runs the
 * dialog and writes back only after Accepted. The fields of MpvSettings travel through
 * setSettings() and settings(), while the remembered places and the disc menus belong to the whole
 * player, so the constructor reads them and configure() stores them separately. The Forget button
 * takes part in neither path: it acts when clicked, and Cancel does not undo it.
 */
#include "playback/mpv/mpvconfigdialog.h"
#include "platform/discmenusetting.h"

#include "model/moviememory.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

// Empty unless set, in which case configure() runs the real modal dialog.
std::function<int(MpvConfigDialog&)> MpvConfigDialog::execHook;

MpvConfigDialog::MpvConfigDialog(const QByteArray& deviceType, const QString& product,
                                 const QList<MpvAudioDevice>& audioDevices, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MpvConfigDialog"));
    setWindowTitle(QStringLiteral("%1 Settings").arg(product));

    m_volume = new QSpinBox(this);
    m_volume->setObjectName(QStringLiteral("Volume"));
    // The spin box clamps what it is given: a stored volume of 130 would show as 100, and be saved
    // as 100 on OK.
    m_volume->setRange(0, 100);
    m_volume->setSuffix(QStringLiteral(" %"));
    m_mute = new QCheckBox(QStringLiteral("&Mute"), this);
    m_audio = new QComboBox(this);
    m_audio->setObjectName(QStringLiteral("AudioOutput"));
    for (const MpvAudioDevice& d : audioDevices) {
        // Each entry carries the engine's device name as its data; the text is only for display,
        // and settings() stores the data.
        if (d.name == QLatin1String("auto"))
            m_audio->addItem(QStringLiteral("Desktop default"), d.name);
        else
            m_audio->addItem(d.description.isEmpty() ? d.name : d.description, d.name);
    }
    // The list passed in may lack "auto", or be empty; the default is then put first, so the box
    // reads "Desktop default", "No sound".
    if (m_audio->findData(QStringLiteral("auto")) < 0)
        m_audio->insertItem(0, QStringLiteral("Desktop default"), QStringLiteral("auto"));
    m_audio->addItem(QStringLiteral("No sound"), QStringLiteral("none"));
    m_hwdec = new QCheckBox(QStringLiteral("Use &hardware decoding when available"), this);
    m_deinterlace = new QCheckBox(QStringLiteral("&Deinterlace"), this);
    m_keepAspect = new QCheckBox(QStringLiteral("&Keep the picture's proportions (black bars instead of stretching)"), this);
    m_discMenus = new QCheckBox(DiscMenusSettingText(), this);
    m_discMenus->setObjectName(QStringLiteral("DiscMenus"));
    m_discMenus->setChecked(ReadDiscMenusSetting());

    m_remember = new QCheckBox(QStringLiteral("&Remember where each movie was left"), this);
    m_remember->setObjectName(QStringLiteral("RememberPositions"));
    m_remember->setChecked(RememberPositions());
    m_forget = new QPushButton(QStringLiteral("&Forget"), this);
    m_forget->setObjectName(QStringLiteral("Forget"));
    m_forget->setToolTip(QStringLiteral("Forget every movie's place, sound channels and sound stream"));
    // At once, whatever the dialog's answer: what is forgotten is gone.
    connect(m_forget, &QPushButton::clicked, this, [this] {
        MovieMemoryNews::instance().forget();
        m_forget->setEnabled(false);
    });

    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(m_volume);
    volumeRow->addWidget(m_mute);
    volumeRow->addStretch();
    auto* form = new QFormLayout;
    // A row of two fields has no buddy of its own: the label names the volume.
    auto* volumeLabel = new QLabel(QStringLiteral("&Volume:"), this);
    volumeLabel->setBuddy(m_volume);
    form->addRow(volumeLabel, volumeRow);
    form->addRow(QStringLiteral("&Sound output:"), m_audio);
    form->addRow(QString(), m_hwdec);
    form->addRow(QString(), m_deinterlace);
    form->addRow(QString(), m_keepAspect);
    auto* memoryRow = new QHBoxLayout;
    memoryRow->addWidget(m_remember);
    memoryRow->addWidget(m_forget);
    memoryRow->addStretch();
    form->addRow(QString(), memoryRow);
    form->addRow(QString(), m_discMenus);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Must come last: it writes to the widgets made above and looks the stored sound output up in
    // the finished list.
    setSettings(MpvSettings::load(deviceType));
}

void MpvConfigDialog::setSettings(const MpvSettings& s)
{
    m_volume->setValue(s.volume);
    m_mute->setChecked(s.mute);
    // Searches the data, not the shown text, so a device is found whatever its description says.
    int i = m_audio->findData(s.audioOutput);
    if (i < 0) {
        // A device that is not there now stays chosen until the user picks another.
        m_audio->addItem(s.audioOutput, s.audioOutput);
        // The new entry is the last one: with "auto", one device and "none" listed, it becomes the
        // fourth, index 3.
        i = m_audio->count() - 1;
    }
    m_audio->setCurrentIndex(i);
    m_hwdec->setChecked(s.hardwareDecoding);
    m_deinterlace->setChecked(s.deinterlace);
    m_keepAspect->setChecked(s.keepAspect);
}

MpvSettings MpvConfigDialog::settings() const
{
    MpvSettings s;
    s.volume = m_volume->value();
    s.mute = m_mute->isChecked();
    // The list holds at least "auto" and "none", so there is an entry to read.
    s.audioOutput = m_audio->currentData().toString();
    s.hardwareDecoding = m_hwdec->isChecked();
    s.deinterlace = m_deinterlace->isChecked();
    s.keepAspect = m_keepAspect->isChecked();
    return s;
}

void MpvConfigDialog::configure(const QByteArray& deviceType, const QString& product,
                                const QList<MpvAudioDevice>& audioDevices)
{
    MpvConfigDialog dialog(deviceType, product, audioDevices, QApplication::activeWindow());
    const int result = execHook ? execHook(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // Stored before the device's settings and not taken back if saving those fails.
    SetRememberPositions(dialog.rememberPositions()->isChecked());
    // The player's setting is the player's, whatever the device's do.
    const bool discMenusKept = StoreDiscMenusSetting(dialog.discMenus()->isChecked());
    // save() stands first in the condition so that it runs even when the disc menu setting could
    // not be stored, and under a test hook too; the hook only suppresses the message box, which
    // would block a test.
    if ((!dialog.settings().save(deviceType) || !discMenusKept) && !execHook)
        QMessageBox::critical(dialog.parentWidget(), dialog.windowTitle(),
                              QStringLiteral("The settings could not be saved."));
}
