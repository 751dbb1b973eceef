// Files dropped on the player's windows.
#include "main/formmain.h"

#include "platform/widgets/filedrop.h"

#include <QMimeData>

#include <utility>

void TFormMain::AcceptDroppedFiles()
{
    new FileDropTarget(this, [this](const QMimeData* drop) { WMDropFiles(drop); });
}

void TFormMain::AddDroppedFiles(const QMimeData* drop, std::function<void()> then)
{
    const QList<QByteArray> names = UsableDroppedFiles(drop);
    if (!names.isEmpty())
        AddMoviesThen(names, MovieCount() <= 0, std::move(then));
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
