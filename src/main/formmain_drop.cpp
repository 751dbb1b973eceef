// Files dropped on the player's windows.
#include "main/formmain.h"

#include "platform/widgets/filedrop.h"

#include <QMimeData>

void TFormMain::AcceptDroppedFiles()
{
    new FileDropTarget(this, [this](const QMimeData* drop) { WMDropFiles(drop); });
}

void TFormMain::AddDroppedFiles(const QMimeData* drop)
{
    const QList<QByteArray> names = UsableDroppedFiles(drop);
    if (!names.isEmpty())
        AddMovies(names, MovieCount() <= 0);
}

void TFormMain::WMDropFiles(const QMimeData* drop)
{
    // A drop with nothing to play leaves the list and the player alone.
    if (UsableDroppedFiles(drop).isEmpty())
        return;
    ClearMovies();
    {
        SuppressCover = true;
        struct Restore {
            bool& flag;
            ~Restore() { flag = false; }
        } restore{SuppressCover};
        AddDroppedFiles(drop);
    }
    raise();
    activateWindow();
    BitBtnPlayClick();
}
