// The main window as the owner of the movie list: the commands and refreshes
// that list changes ask for.
#include "main/formmain.h"

#include "model/moviepaths.h"
#include "playback/movielistloader.h"

#include <utility>

namespace {
// Puts the current folder back when a scope ends, also through an exception.
class FolderKeeper {
public:
    explicit FolderKeeper(bool keep) : folder_(keep ? CurrentDirectory() : QByteArray()) {}
    ~FolderKeeper()
    {
        if (!folder_.isEmpty())
            ChangeToFolderOf(folder_ + '/');
    }
    FolderKeeper(const FolderKeeper&) = delete;
    FolderKeeper& operator=(const FolderKeeper&) = delete;

private:
    QByteArray folder_;
};
} // namespace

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
    emit ListChanged(reload);
}

void TFormMain::ClearMovies()
{
    pendingAdds_.clear();
    if (listLoader_)
        listLoader_->cancel();
    model.ClearMovies();
}

void TFormMain::AddMoviesThen(const QList<QByteArray>& names, bool changeDir, std::function<void()> then,
                              bool keepFolder)
{
    // A small list, with nothing read before it, is added at once, as ever.
    if (pendingAdds_.empty() && names.size() < LargeNameCount
        && MovieListBytes(names, CurrentDirectory()) < LargeListBytes) {
        {
            FolderKeeper keeper(keepFolder);
            model.AddMovies(names, changeDir);
        }
        if (then)
            then();
        return;
    }
    pendingAdds_.push_back({names, changeDir, keepFolder, SuppressCover, std::move(then)});
    if (pendingAdds_.size() == 1)
        StartPendingAdds();
}

void TFormMain::StartPendingAdds()
{
    if (listLoader_ && listLoader_->busy())
        return;
    while (!pendingAdds_.empty()) {
        PendingAdd& add = pendingAdds_.front();
        const QByteArray startDir = CurrentDirectory();
        if (add.names.size() >= LargeNameCount || MovieListBytes(add.names, startDir) >= LargeListBytes) {
            FolderKeeper keeper(add.keepFolder);
            // The folder changes now, as a synchronous add would change it,
            // and the entries of other lists resolve against the new one.
            if (add.changeDir && !add.names.isEmpty())
                ChangeToFolderOf(add.names.constFirst());
            if (!listLoader_)
                listLoader_ = std::make_unique<MovieListLoader>();
            // Meanwhile the window shows the list as it stands.
            UpdateControls();
            // The names are the reader's now, to be let go of on its thread.
            listLoader_->read(std::exchange(add.names, {}), add.changeDir, startDir, CurrentDirectory(),
                              [this](MovieBatch batch) { FinishPendingAdd(std::move(batch)); });
            return;
        }
        PendingAdd small = std::move(add);
        pendingAdds_.pop_front();
        const bool suppress = std::exchange(SuppressCover, small.suppressCover);
        {
            FolderKeeper keeper(small.keepFolder);
            model.AddMovies(small.names, small.changeDir);
        }
        SuppressCover = suppress;
        if (small.then)
            small.then();
    }
}

void TFormMain::FinishPendingAdd(MovieBatch batch)
{
    PendingAdd add = std::move(pendingAdds_.front());
    pendingAdds_.pop_front();
    // What waits goes on after this add, also when it fails.
    struct Next {
        TFormMain* form;
        ~Next()
        {
            if (!form->pendingAdds_.empty())
                QMetaObject::invokeMethod(form, [form = form] { form->StartPendingAdds(); }, Qt::QueuedConnection);
        }
    } next{this};
    const bool suppress = std::exchange(SuppressCover, add.suppressCover);
    try {
        model.AddMovies(std::move(batch));
    } catch (...) {
        SuppressCover = suppress;
        throw;
    }
    SuppressCover = suppress;
    if (add.then)
        add.then();
}
