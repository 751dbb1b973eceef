// The Video CD command and the automatic start from a CD-ROM drive.
#include "main/formmain.h"

#include "disc/videocdsearch.h"

#include <unistd.h>

namespace {
// A folder that cannot be entered leaves the current one, as adding does.
void enterFolder(const QByteArray& folder)
{
    if (::chdir(folder.constData()) != 0)
        return;
}

// Longest wait for a search; a drive that takes longer counts as empty.
constexpr int searchTimeoutMs = 20000;
} // namespace

bool TFormMain::VideoCDAutoStart()
{
    return VideoCDAutoEnabled();
}

void TFormMain::BitBtnVideoCDClick()
{
    SetCloseAtEnd(false);
    // The drives are read off the window's thread; a second press while
    // they are being read adds nothing.
    if (videoCDSearching_)
        return;
    videoCDSearching_ = true;
    FindVideoCDInBackground(this, searchTimeoutMs, [this](std::optional<VideoCDFound> found) {
        videoCDSearching_ = false;
        // Finding nothing is silent and leaves list and playback alone.
        if (found)
            PlayVideoCD(found->names, found->folder);
    });
}

void TFormMain::PlayVideoCD(const QList<QByteArray>& names, const QByteArray& folder)
{
    ClearMovies();
    // The disc's own list names its movies relative to the disc's root.
    if (!folder.isEmpty())
        enterFolder(folder);
    SuppressCover = true;
    try {
        AddMoviesThen(names, false, [this] {
            SuppressCover = false;
            BitBtnPlayClick();
        });
    } catch (...) {
        SuppressCover = false;
        throw;
    }
    SuppressCover = false;
}
