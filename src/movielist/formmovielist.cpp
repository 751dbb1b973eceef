#include "movielist/formmovielist.h"

TFormMovieList::TFormMovieList(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormMovieList"));
    setProperty("Caption", QStringLiteral("Movie List Editor"));
    setWindowTitle(QStringLiteral("Movie List Editor"));
    setGeometry(225, 100, 352, 313);
    setMinimumSize(180, 132);
}
