#include "movielist/savelistdialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>

TSaveListDialog::TSaveListDialog(QObject* parent, const char* name)
    : TFileDialog(parent, name, Save, OverwritePrompt | PathMustExist)
{
}

void TSaveListDialog::customize(QFileDialog& dialog)
{
    // Qt's own dialog: a desktop's dialog has no room for the option.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid)
        return;
    auto* relative = new QCheckBox(relativeCaption_, &dialog);
    relative->setObjectName(QStringLiteral("CheckBoxRelative"));
    relative->setChecked(relativePaths_);
    grid->addWidget(relative, grid->rowCount(), 0, 1, grid->columnCount());
    // Taken when the user confirms; a cancelled dialog leaves the option.
    QObject::connect(&dialog, &QFileDialog::accepted, relative, [this, relative] { relativePaths_ = relative->isChecked(); });
}
