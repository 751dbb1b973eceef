/*
 * Edits the MpvSettings of one device type in a modal dialog. The constructor builds the widgets
 * and fills them from the stored values, setSettings and settings translate between widgets and
 * struct, and configure runs the dialog and saves only on acceptance, so Cancel leaves the file as
 * it was.
 */
#include "platform/mci/mpvconfigdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

std::function<int(MpvConfigDialog&)> MpvConfigDialog::execHook;

MpvConfigDialog::MpvConfigDialog(const QByteArray& deviceType, const QString& product, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MpvConfigDialog"));
    setWindowTitle(QStringLiteral("%1 Settings").arg(product));
    m_hwdec = new QCheckBox(QStringLiteral("Use &hardware decoding when available"), this);
    m_audio = new QComboBox(this);
    // The item data, not the label, is what gets stored. It has to match
    // MpvSettings::audioOutputs(), or load drops the value and keeps its default.
    m_audio->addItem(QStringLiteral("Desktop default"), QStringLiteral("auto"));
    m_audio->addItem(QStringLiteral("PulseAudio"), QStringLiteral("pulse"));
    m_audio->addItem(QStringLiteral("PipeWire"), QStringLiteral("pipewire"));
    m_audio->addItem(QStringLiteral("ALSA"), QStringLiteral("alsa"));
    m_audio->addItem(QStringLiteral("No sound"), QStringLiteral("none"));
    m_deinterlace = new QCheckBox(QStringLiteral("&Deinterlace"), this);
    m_volume = new QSpinBox(this);
    m_volume->setRange(0, 100);
    m_volume->setSuffix(QStringLiteral(" %"));

    auto* form = new QFormLayout;
    form->addRow(QString(), m_hwdec);
    form->addRow(QStringLiteral("&Sound output:"), m_audio);
    form->addRow(QString(), m_deinterlace);
    form->addRow(QStringLiteral("&Volume:"), m_volume);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Comes last, since setSettings needs the widgets to exist.
    setSettings(MpvSettings::load(deviceType));
}

void MpvConfigDialog::setSettings(const MpvSettings& s)
{
    m_hwdec->setChecked(s.hardwareDecoding);
    // findData gives -1 for an output the list lacks; the first entry, "auto", is then shown, and
    // accepting the dialog stores it.
    const int i = m_audio->findData(s.audioOutput);
    m_audio->setCurrentIndex(i < 0 ? 0 : i);
    m_deinterlace->setChecked(s.deinterlace);
    m_volume->setValue(s.volume);
}

MpvSettings MpvConfigDialog::settings() const
{
    MpvSettings s;
    s.hardwareDecoding = m_hwdec->isChecked();
    s.audioOutput = m_audio->currentData().toString();
    s.deinterlace = m_deinterlace->isChecked();
    s.volume = m_volume->value();
    return s;
}

void MpvConfigDialog::configure(const QByteArray& deviceType, const QString& product)
{
    MpvConfigDialog dialog(deviceType, product, QApplication::activeWindow());
    // A hook's result is treated like that of a modal run, so an accepting hook also writes the
    // settings.
    const int result = execHook ? execHook(dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return;
    // save stands first in the condition so that it runs with a hook too; the hook only silences
    // the message box, which would block a test.
    if (!dialog.settings().save(deviceType) && !execHook)
        QMessageBox::critical(dialog.parentWidget(), dialog.windowTitle(),
                              QStringLiteral("The settings could not be saved."));
}
