// A Video CD's menus in the player: the disc's lists played in place of its
// tracks, the title of the list that shows, the choices, the setting that
// turns them off and on, and the disc's end.
#include "playback/player.h"

#include "disc/discmenus.h"
#include "disc/videocddisc.h"
#include "model/moviepaths.h"
#include "platform/discmenusetting.h"

#include <QScopedValueRollback>

namespace {
QString withNumber(QString format, int number)
{
    const qsizetype at = format.indexOf(QLatin1String("%d"));
    if (at >= 0)
        format.replace(at, 2, QString::number(number));
    return format;
}
} // namespace

void Player::SetDiscListTexts(const QString& menu, const QString& playList)
{
    discMenuText_ = menu;
    discPlayListText_ = playList;
    if (discNav_->Active())
        RefreshControls();
}

QString Player::DiscListTitle() const
{
    const DiscList* list = discNav_->CurrentList();
    if (!list)
        return QString();
    return withNumber(list->kind == DiscList::Selection ? discMenuText_ : discPlayListText_, list->id);
}

bool Player::BeginDiscMenus(const QByteArray& file)
{
    if (std::exchange(skipDiscMenusOnce_, false) || !discMenus_ || discNav_->Active() || file.isEmpty())
        return false;
    const std::optional<DiscMenus> menus = DiscMenusStartingAt(file);
    if (!menus)
        return false;
    FlushRefreshes(true);
    if (movie_.isOpen() || movie_.opening())
        Stop();
    if (!discNav_->Begin(*menus))
        return false;
    emit DiscMenusChanged();
    RefreshControls();
    return true;
}

void Player::EndDiscMenus()
{
    if (!discNav_->Active())
        return;
    discNav_->End();
    emit DiscMenusChanged();
}

void Player::PlayDiscItem(const QByteArray& name, std::uint32_t startMs, bool still)
{
    // What is not there leaves the picture that shows.
    if (!MovieFileExists(name)) {
        discNav_->ItemMissing();
        return;
    }
    // The list goes on: the device closes without the cover coming back.
    if (movie_.isOpen() || movie_.opening())
        SetPlayerState(psClosed);
    discItem_ = {startMs, still};
    OpenMovieFile(name);
}

void Player::DiscListChanged()
{
    emit DiscMenusChanged();
    RefreshControls();
}

void Player::DiscMenusEnded()
{
    emit DiscMenusChanged();
    const int first = model_.CurrentIndex();
    const QByteArray file = first >= 0 ? ResolveMovieFile(model_.GetMovieField(first, mfFile)) : QByteArray();
    const std::optional<DiscMenus> menus = DiscMenusStartingAt(file);
    if (!discNav_->PlayedAnything()) {
        // Menus that show nothing are no menus: the disc plays its tracks.
        skipDiscMenusOnce_ = true;
        SetPlayerState(psClosed);
        Play();
        return;
    }
    // As at the end of the disc's last track.
    if (menus) {
        const int last = LastEntryOfDisc(first, *menus);
        if (last != first) {
            model_.SetCurrentIndex(last);
            RefreshListView();
        }
    }
    RefreshControls();
    if (NextWouldBeEnabled()) {
        AutoNext();
    } else {
        SetFullScreenChecked(false);
        Stop();
    }
}

int Player::LastEntryOfDisc(int first, const DiscMenus& menus) const
{
    int last = first;
    while (last + 1 < model_.MovieCount()
           && menus.tracks.contains(ResolveMovieFile(model_.GetMovieField(last + 1, mfFile))))
        ++last;
    return last;
}

int Player::FirstEntryOfDisc(int index) const
{
    if (index < 0)
        return -1;
    const QByteArray file = ResolveMovieFile(model_.GetMovieField(index, mfFile));
    // A disc has 98 tracks at the most.
    for (int first = index; first >= 0 && first > index - 99; --first) {
        const std::optional<DiscMenus> menus
            = DiscMenusStartingAt(ResolveMovieFile(model_.GetMovieField(first, mfFile)));
        if (menus && menus->tracks.contains(file) && LastEntryOfDisc(first, *menus) >= index)
            return first;
    }
    return -1;
}

void Player::SetFollowDiscMenus(bool on)
{
    StoreDiscMenusSetting(on);
    ApplyFollowDiscMenus(on);
}

void Player::ReadFollowDiscMenus()
{
    ApplyFollowDiscMenus(ReadDiscMenusSetting());
}

void Player::ApplyFollowDiscMenus(bool on)
{
    if (discMenus_ == on)
        return;
    discMenus_ = on;
    const bool playing = state_ == psPlaying || movie_.opening();
    if (!on && discNav_->Active()) {
        // A track of the disc that plays goes on as its entry, and the
        // entries after it follow; anything else gives way to the disc's
        // first track.
        const int first = model_.CurrentIndex();
        int entry = -1;
        if (const std::optional<DiscMenus> menus
            = DiscMenusStartingAt(ResolveMovieFile(model_.GetMovieField(first, mfFile)))) {
            const int last = LastEntryOfDisc(first, *menus);
            for (int i = first; i <= last && entry < 0; ++i)
                if (ResolveMovieFile(model_.GetMovieField(i, mfFile)) == openFile_)
                    entry = i;
        }
        const bool track = entry >= 0 && state_ != psClosed && !discItem_.still && !discNav_->ShowsStill();
        EndDiscMenus();
        if (track) {
            model_.SetCurrentIndex(entry);
            RefreshListView();
            RefreshControls();
        } else {
            SetPlayerState(psClosed);
            if (playing)
                Play();
            else
                StopPlaying();
        }
    } else if (on && !discNav_->Active() && playing) {
        // A track of a disc with menus: the disc begins on them.
        const int first = FirstEntryOfDisc(model_.CurrentIndex());
        if (first >= 0) {
            StopPlaying();
            model_.SetCurrentIndex(first);
            RefreshListView();
            RefreshControls();
            Play();
        }
    }
    emit DiscMenusChanged();
    RefreshControls();
}

void Player::ChooseDiscChoice(int number)
{
    if (!commandsOpen())
        return;
    SetCloseAtEnd(false);
    discNav_->Choose(number);
}

void Player::DiscDigit(int digit)
{
    if (!commandsOpen())
        return;
    SetCloseAtEnd(false);
    discNav_->Digit(digit);
}

void Player::DiscReturn()
{
    if (!commandsOpen())
        return;
    SetCloseAtEnd(false);
    discNav_->Follow(DiscNavigator::Target::Return);
}
