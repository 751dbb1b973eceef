// The cover picture of the current movie on the Preview page.
#include "main/formmain.h"

#include "display/imageex.h"
#include "main/model/moviepaths.h"
#include "platform/widgets/waitcursor.h"

#include <new>

void TFormMain::ShowCoverPreview()
{
    WaitCursor wait;
    // The old cover goes before the new one is read, which may take a while.
    ImagePreview->Picture()->clear();
    ImagePreview->repaint();
    if (SuppressCover)
        return;
    try {
        const int index = model.CurrentIndex();
        if (index < 0)
            return;
        const QByteArray cover = ResolveMovieFile(model.GetMovieField(index, 2));
        if (!cover.isEmpty())
            ImagePreview->Picture()->loadFromFile(cover);
    } catch (const std::exception&) {
        // A cover that cannot be shown leaves the preview empty, silently.
        ImagePreview->Picture()->clear();
    }
}

void TFormMain::ClearPreviewPicture()
{
    ImagePreview->Picture()->clear();
}
