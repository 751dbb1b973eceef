// The cover picture of the current movie on the Preview page.
#include "main/formmain.h"

#include "model/moviepaths.h"
#include "widgets/imageex.h"
#include "widgets/waitcursor.h"

void TFormMain::ShowCover(const QByteArray& file)
{
    WaitCursor wait;
    // The old cover goes at once; the new one is decoded off this thread and
    // shows when it is ready. One that cannot be shown leaves the preview
    // empty, silently.
    ImagePreview->Picture()->clear();
    ImagePreview->repaint();
    if (!file.isEmpty())
        ImagePreview->LoadFromFile(file);
}

void TFormMain::ClearCover()
{
    ImagePreview->Picture()->clear();
}

void TFormMain::ShowEditedCover(const TPicture* picture, const QByteArray& file, bool decodeAgain)
{
    ImagePreview->setPicture(picture);
    if (!file.isEmpty() && decodeAgain)
        ImagePreview->LoadFromFile(ResolveMovieFile(file), true);
}
