// Files dropped on the main window.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/filedrop.h"
#include "widgets/usercommand.h"

void TFormMain::AcceptDroppedFiles()
{
    new FileDropTarget(this, UserCommand(this, [this](const QMimeData* drop) { WMDropFiles(drop); }));
}

void TFormMain::WMDropFiles(const QMimeData* drop)
{
    player_.PlayDroppedFiles(drop);
}
