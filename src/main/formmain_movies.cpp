// The main window as the owner of the movie list: the commands and refreshes
// that list changes ask for.
#include "main/formmain.h"

#include "app/appforms.h"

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
    (void)reload;
}
