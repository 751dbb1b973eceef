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
    AddFiles(UsableDroppedFiles(drop), std::move(then));
}

void TFormMain::AddFiles(const QList<QByteArray>& names, std::function<void()> then)
{
    // A dropped list's relative entries belong to its own folder, as on the
    // command line; the current folder moves only onto an empty list.
    if (!names.isEmpty())
        AddMoviesThen(names, true, std::move(then), MovieCount() > 0);
}

void TFormMain::WMDropFiles(const QMimeData* drop)
{
    PlayFiles(UsableDroppedFiles(drop));
}

void TFormMain::PlayFiles(const QList<QByteArray>& names)
{
    // A drop with nothing to play leaves the list and the player alone.
    if (names.isEmpty())
        return;
    ClearMovies();
    {
        SuppressCover = true;
        struct Restore {
            bool& flag;
            ~Restore() { flag = false; }
        } restore{SuppressCover};
        AddFiles(names, [this] {
            SuppressCover = false;
            raise();
            activateWindow();
            BitBtnPlayClick();
        });
    }
}
