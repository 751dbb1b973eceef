// Where the picture goes. For now the video always fills the Movie page;
// scaling and full screen take these places over.
#include "main/formmain.h"

#include "platform/mci/videosurface.h"
#include "platform/widgets/alignlayout.h"

void TFormMain::CreateMovieSurface()
{
    MovieSurface = new VideoSurface(TabSheetMovie);
    MovieSurface->setObjectName(QStringLiteral("MovieSurface"));
    alignLayout(TabSheetMovie)->add(MovieSurface, Align::Client);
}

void TFormMain::FormResize()
{
    if (DeviceID == 0)
        return;
    MCI_DGV_PUT_PARMS put;
    put.rc = MciRect{0, 0, TabSheetMovie->width(), TabSheetMovie->height()};
    LastMCIError = mciSendCommandA(DeviceID, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
    ReportMCIError();
}

void TFormMain::CheckBoxFullScreenClick()
{
    if (DeviceID == 0)
        return;
    MCI_DGV_WINDOW_PARMS window;
    window.hWnd = MovieSurface;
    mciSendCommandA(DeviceID, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window);
    MCI_DGV_PUT_PARMS put;
    put.rc = MciRect{0, 0, TabSheetMovie->width(), TabSheetMovie->height()};
    mciSendCommandA(DeviceID, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
}
