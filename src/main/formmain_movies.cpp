// The main window as the owner of the movie list: the commands and refreshes
// that list changes ask for.
#include "main/formmain.h"

#include "app/appforms.h"
#include "movielist/formmovielist.h"

void TFormMain::StopCommand()
{
    BitBtnStopClick();
}

void TFormMain::PauseCommand()
{
    BitBtnPauseClick();
}

void TFormMain::UpdateList(bool reload)
{
    // The editor is kept up to date while it is hidden too.
    if (FormMovieList)
        FormMovieList->UpdateList(reload);
}
