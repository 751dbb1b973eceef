// Start-up steps of the main window that belong to other concerns.
#include "main/formmain.h"

#include "platform/application.h"
#include "platform/options.h"
#include "disc/videocdsearch.h"
#include "desktop/desktopfiles.h"
#include "strings/stringcontainer.h"

#include <QAction>
#include <QTimer>

void TFormMain::TranslateOwnTexts()
{
    TranslateWindow(this);
}

void TFormMain::BindRuntimeEvents()
{
    BindTrackBarEvents();
    CreateMovieSurface();
    BindDisplayEvents();
    BindDeviceEvents();
    // Disc images named to the list stand for their tracks.
    MovieListModel::SetNameExpander(ExpandDiscImage);
    // The status tick runs for the whole life of the window; it acts only while playing.
    connect(Timer, &QTimer::timeout, this, [this] { ActiveMovieTimer(); });
    Timer->start();
}

bool TFormMain::ReadOptionBreakOnError()
{
    return ReadBreakOnError();
}

void TFormMain::RegisterFileType()
{
    if (Application::desktopIntegration())
        RegisterMovieListType(".mls");
}
