// Files dropped on the player's windows.
#include "main/formmain.h"

#include <QFile>
#include <QMimeData>
#include <QUrl>

void TFormMain::AddDroppedFiles(const QMimeData* drop)
{
    QList<QByteArray> names;
    if (drop)
        for (const QUrl& url : drop->urls())
            if (url.isLocalFile())
                names.append(QFile::encodeName(url.toLocalFile()));
    if (!names.isEmpty())
        AddMovies(names, MovieCount() <= 0);
}
