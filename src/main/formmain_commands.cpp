// The player's buttons: each gives the player its command.
#include "main/formmain.h"

#include "playback/player.h"
#include "widgets/imageex.h"

#include <QPushButton>
#include <QStackedWidget>

void TFormMain::BitBtnPlayClick()
{
    // A click while the movie opens lands where the open leaves the button
    // that takes Play's place.
    if (player_.Opening())
        player_.PressPlayPause();
    else
        player_.Play();
}

void TFormMain::BitBtnPauseClick()
{
    player_.Pause();
}

void TFormMain::BitBtnStopClick()
{
    player_.Stop();
}

void TFormMain::BitBtnSkipClick(QPushButton* sender)
{
    if (sender)
        player_.Skip(sender->property("Tag").toInt());
    else
        player_.AutoNext();
}

void TFormMain::BitBtnVideoCDClick()
{
    player_.VideoCD();
}

void TFormMain::ShowPage(PlayerPage page)
{
    PageControl->setCurrentWidget(page == PlayerPage::Movie ? TabSheetMovie : TabSheetPreview);
}
