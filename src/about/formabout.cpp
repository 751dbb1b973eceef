#include "about/formabout.h"

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setProperty("Caption", QStringLiteral("About this program"));
    setWindowTitle(QStringLiteral("About this program"));
    setFixedSize(355, 320);
}
