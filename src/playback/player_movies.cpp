// The player as the owner of the movie list: the adds, with the large lists
// read in the background, the drops, the command line and the Video CD.
#include "playback/player.h"

#include "disc/videocddisc.h"
#include "disc/videocdsearch.h"
#include "model/moviepaths.h"
#include "playback/movielistloader.h"
#include "platform/application.h"
#include "widgets/filedrop.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <unistd.h>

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

// A folder that cannot be entered leaves the current one, as adding does.
void enterFolder(const QByteArray& folder)
{
    if (::chdir(folder.constData()) != 0)
        return;
}

// Longest wait for a search; a drive that takes longer counts as empty.
constexpr int searchTimeoutMs = 20000;

// Adds read on a thread of their own while the windows go on answering:
// large lists, many names (a launch can name a million), and disc images,
// whose reading waits for the disc reader.
bool readInBackground(const QList<QByteArray>& names, const QByteArray& folder)
{
    return names.size() >= Player::LargeNameCount
        || std::any_of(names.cbegin(), names.cend(), [](const QByteArray& name) { return IsDiscImageName(name); })
        || ReadsInBackground(names, folder);
}
} // namespace

void Player::ClearMovies()
{
    pendingAdds_.clear();
    if (listLoader_)
        listLoader_->cancel();
    model_.ClearMovies();
}

void Player::AddMoviesThen(const QList<QByteArray>& names, bool changeDir, std::function<void()> then,
                           bool keepFolder)
{
    // A small list, with nothing read before it, is added at once, as ever.
    if (pendingAdds_.empty() && !readInBackground(names, CurrentDirectory())) {
        {
            FolderKeeper keeper(keepFolder);
            model_.AddMovies(names, changeDir);
        }
        if (then)
            then();
        return;
    }
    pendingAdds_.push_back({names, changeDir, keepFolder, suppressCover_, std::move(then)});
    if (pendingAdds_.size() == 1)
        StartPendingAdds();
}

void Player::StartPendingAdds()
{
    if (listLoader_ && listLoader_->busy())
        return;
    while (!pendingAdds_.empty()) {
        PendingAdd& add = pendingAdds_.front();
        const QByteArray startDir = CurrentDirectory();
        if (readInBackground(add.names, startDir)) {
            FolderKeeper keeper(add.keepFolder);
            // The folder changes now, as a synchronous add would change it,
            // and the entries of other lists resolve against the new one.
            if (add.changeDir && !add.names.isEmpty())
                ChangeToFolderOf(add.names.constFirst());
            if (!listLoader_)
                listLoader_ = std::make_unique<MovieListLoader>();
            // Meanwhile the windows show the list as it stands.
            UpdateControls();
            // The names are the reader's now, to be let go of on its thread.
            listLoader_->read(std::exchange(add.names, {}), add.changeDir, startDir, CurrentDirectory(),
                              guarded([this](MovieBatch batch) { FinishPendingAdd(std::move(batch)); }));
            return;
        }
        PendingAdd small = std::move(add);
        pendingAdds_.pop_front();
        {
            QScopedValueRollback<bool> suppress(suppressCover_, small.suppressCover);
            FolderKeeper keeper(small.keepFolder);
            model_.AddMovies(small.names, small.changeDir);
        }
        if (small.then)
            small.then();
    }
}

void Player::FinishPendingAdd(MovieBatch batch)
{
    PendingAdd add = std::move(pendingAdds_.front());
    pendingAdds_.pop_front();
    // What waits goes on after this add, also when it fails.
    const auto next = qScopeGuard([this] {
        if (!pendingAdds_.empty())
            QMetaObject::invokeMethod(this, guarded([this] { StartPendingAdds(); }), Qt::QueuedConnection);
    });
    {
        QScopedValueRollback<bool> suppress(suppressCover_, add.suppressCover);
        model_.AddMovies(std::move(batch));
    }
    if (add.then)
        add.then();
}

void Player::AddDroppedFiles(const QMimeData* drop)
{
    AddFiles(PlayableDroppedFiles(drop));
}

void Player::AddFiles(const QList<QByteArray>& names)
{
    // A dropped list's relative entries belong to its own folder, as on the
    // command line; the current folder moves only onto an empty list.
    if (!names.isEmpty())
        AddMoviesThen(names, true, {}, model_.MovieCount() > 0);
}

void Player::PlayDroppedFiles(const QMimeData* drop)
{
    PlayFiles(PlayableDroppedFiles(drop));
}

void Player::PlayFiles(const QList<QByteArray>& names)
{
    // A drop with nothing to play leaves the list and the player alone; so
    // does one whose names a list cannot keep, which is told.
    if (names.isEmpty())
        return;
    if (std::none_of(names.cbegin(), names.cend(), CanStoreMovieField)) {
        RefuseNames(names);
        return;
    }
    ClearMovies();
    QScopedValueRollback<bool> suppress(suppressCover_, true);
    AddMoviesThen(names, true, [this] {
        suppressCover_ = false;
        emit RaiseWanted();
        Play();
    }, model_.MovieCount() > 0);
}

void Player::StartOpenTimer()
{
    commandLinePending_ = true;
    timerOpen_->start();
}

void Player::TimerOpenTimer()
{
    timerOpen_->stop();
    commandLinePending_ = false;
    OpenCommandLine();
    // A large list still being read is no empty start.
    if (model_.MovieCount() == 0 && !LoadingMovies() && VideoCDAutoEnabled())
        VideoCD();
}

void Player::OpenCommandLine()
{
    QScopedValueRollback<bool> suppress(suppressCover_, true);
    QList<QByteArray> list;
    const QList<QByteArray> args = Application::arguments();
    for (int i = 1; i < args.size(); ++i)
        list.append(args[i]);
    auto isPlay = [](const QByteArray& a) { return a.compare("/play", Qt::CaseInsensitive) == 0; };
    SetCloseAtEnd(std::any_of(list.cbegin(), list.cend(), isPlay));
    if (closeAtEnd_)
        list.removeAt(std::find_if(list.cbegin(), list.cend(), isPlay) - list.cbegin());
    // Names are made absolute against the folder the program was started in:
    // adding them moves the current folder to the first one's folder, which
    // would otherwise send relative names to the wrong place.
    const QByteArray startFolder = CurrentDirectory();
    for (QByteArray& name : list)
        name = AbsolutePath(name, startFolder);
    // Played once the names are in: a large list is read meanwhile.
    AddMoviesThen(list, true, [this] {
        if (shuffle_) {
            const int r = model_.RandomUnplayedIndex();
            if (r >= 0) {
                QScopedValueRollback<bool> suppressMove(suppressCover_, true);
                SelectMovie(r);
            }
        }
        suppressCover_ = false;
        Play();
    });
}

void Player::VideoCD()
{
    SetCloseAtEnd(false);
    // The drives are read off the window's thread; a second press while
    // they are being read adds nothing.
    if (videoCDSearching_)
        return;
    videoCDSearching_ = true;
    FindVideoCDInBackground(this, searchTimeoutMs, guarded([this](std::optional<VideoCDFound> found) {
        videoCDSearching_ = false;
        // Finding nothing is silent and leaves list and playback alone.
        if (found)
            PlayVideoCD(found->names, found->folder);
    }));
}

void Player::PlayVideoCD(const QList<QByteArray>& names, const QByteArray& folder)
{
    ClearMovies();
    // The disc's own list names its movies relative to the disc's root.
    if (!folder.isEmpty())
        enterFolder(folder);
    QScopedValueRollback<bool> suppress(suppressCover_, true);
    AddMoviesThen(names, false, [this] {
        suppressCover_ = false;
        Play();
    });
}
