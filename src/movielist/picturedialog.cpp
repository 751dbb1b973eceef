#include "movielist/picturedialog.h"

#include "widgets/imageex.h"
#include "widgets/alignlayout.h"
#include "widgets/panel.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TOpenPictureDialog::TOpenPictureDialog(QObject* parent, const char* name)
    : TFileDialog(parent, name, Open, NoChangeDir)
{
}

void TOpenPictureDialog::customize(QFileDialog& dialog)
{
    // Qt's own dialog: a desktop's dialog has no room for the preview.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;

    auto* pane = new QWidget(&dialog);
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* frame = new TPanel(pane, "PanelPreview");
    frame->setSingleBorder(true);
    frame->setFixedSize(150, 150);
    auto* preview = new TImageEx(frame);
    preview->setObjectName(QStringLiteral("ImagePreview"));
    preview->setCenter(true);
    preview->setStretch(true);
    preview->setMaintainAspect(true);
    preview->setAspectColor(dialog.palette().color(QPalette::Button));
    alignLayout(frame)->add(preview, Align::Client);
    auto* size = new QLabel(pane);
    size->setObjectName(QStringLiteral("LabelPreviewSize"));
    size->setAlignment(Qt::AlignCenter);
    column->addWidget(frame);
    column->addWidget(size);
    column->addStretch();
    grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);

    auto show = [preview, size](const QString& path) {
        preview->Picture()->clear();
        size->clear();
        // What cannot be shown is simply not previewed.
        if (!path.isEmpty() && QFileInfo(path).isFile())
            preview->LoadFromFile(QFile::encodeName(path));
    };
    // The picture's own size, not the one it was reduced to for the preview.
    QObject::connect(preview, &TImageEx::loaded, size, [preview, size](bool shown) {
        const QSize own = preview->PictureOwnSize();
        size->setText(shown ? QStringLiteral("%1 x %2").arg(own.width()).arg(own.height()) : QString());
    });
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, show);
    // A name typed in full selects no item of the list, so follow the box too.
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        QObject::connect(name, &QLineEdit::textChanged, preview, [&dialog, show](const QString& text) {
            if (!text.isEmpty())
                show(dialog.directory().absoluteFilePath(text));
        });
    if (!FileName.isEmpty())
        show(QFile::decodeName(FileName));
}
