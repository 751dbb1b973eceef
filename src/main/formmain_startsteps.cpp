// Start-up steps of the main window that belong to other concerns.
#include "main/formmain.h"

#include "desktop/desktopfiles.h"
#include "platform/application.h"
#include "strings/stringcontainer.h"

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
    BindSoundEvents();
}

void TFormMain::RegisterFileType()
{
    if (Application::desktopIntegration())
        RegisterMovieListType(".mls");
}
