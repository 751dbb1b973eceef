// Files dropped on the player's windows.
#include "main/formmain.h"

#include "model/moviepaths.h"
#include "widgets/filedrop.h"

#include <QMimeData>

#include <utility>

void TFormMain::AcceptDroppedFiles()
{
    new FileDropTarget(this, [this](const QMimeData* drop) { WMDropFiles(drop); });
}

void TFormMain::AddDroppedFiles(const QMimeData* drop, std::function<void()> then)
{
    const QList<QByteArray> names = UsableDroppedFiles(drop);
    // A dropped list's relative entries belong to its own folder, as on the
    // command line; the current folder moves only onto an empty list.
    if (!names.isEmpty())
        AddMoviesThen(names, true, std::move(then), MovieCount() > 0);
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
        AddDroppedFiles(drop, [this] {
            SuppressCover = false;
            raise();
            activateWindow();
            BitBtnPlayClick();
        });
    }
}
