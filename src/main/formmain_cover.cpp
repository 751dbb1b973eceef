// The cover picture of the current movie on the Preview page.
#include "main/formmain.h"

#include "widgets/imageex.h"
#include "model/moviepaths.h"
#include "widgets/waitcursor.h"

void TFormMain::ShowCoverPreview()
{
    WaitCursor wait;
    // The old cover goes at once; the new one is decoded off this thread and
    // shows when it is ready. One that cannot be shown leaves the preview
    // empty, silently.
    ImagePreview->Picture()->clear();
    ImagePreview->repaint();
    if (SuppressCover)
        return;
    const int index = model.CurrentIndex();
    if (index < 0)
        return;
    const QByteArray cover = ResolveMovieFile(model.GetMovieField(index, mfCover));
    if (!cover.isEmpty())
        ImagePreview->LoadFromFile(cover);
}

void TFormMain::ClearPreviewPicture()
{
    ImagePreview->Picture()->clear();
}

void TFormMain::ShowEditedCover(const TPicture* picture, const QByteArray& file, bool decodeAgain)
{
    ImagePreview->setPicture(picture);
    if (!file.isEmpty() && decodeAgain)
        ImagePreview->LoadFromFile(ResolveMovieFile(file), true);
}
