#include "movielist/formedit.h"

TFormEdit::TFormEdit(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormEdit"));
    setProperty("Caption", QStringLiteral("Edit Movie Link"));
    setWindowTitle(QStringLiteral("Edit Movie Link"));
    setFixedSize(386, 194);
}
