// Files dropped on the player's windows.
#include "main/formmain.h"

#include "main/model/moviepaths.h"
#include "platform/widgets/filedrop.h"

#include <QMimeData>

void TFormMain::AcceptDroppedFiles()
{
    new FileDropTarget(this, [this](const QMimeData* drop) { WMDropFiles(drop); });
}

void TFormMain::AddDroppedFiles(const QMimeData* drop)
{
    const QList<QByteArray> names = UsableDroppedFiles(drop);
    if (names.isEmpty())
        return;
    // A dropped list's relative entries belong to its own folder, as on the
    // command line; the current folder moves only onto an empty list.
    const QByteArray folder = MovieCount() > 0 ? CurrentDirectory() : QByteArray();
    struct Restore {
        const QByteArray& folder;
        ~Restore()
        {
            if (!folder.isEmpty())
                ChangeToFolderOf(folder + '/');
        }
    } restore{folder};
    AddMovies(names, true);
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
