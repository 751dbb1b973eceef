// The entry points of the playing track: read when a movie opens, and
// stepped through with Page Down and Page Up. The windows mark and list them.
#include "playback/player.h"

#include "disc/entrypointlookup.h"
#include "model/entrypointplaces.h"
#include "model/moviepaths.h"

#include <algorithm>

namespace {
EntrySpan spanOf(const PlaySpan& span)
{
    return {span.startMs, span.stopMs};
}
} // namespace

void Player::CreateEntryPoints()
{
    entryLookup_ = new EntryPointLookup(this);
    connect(entryLookup_, &EntryPointLookup::found, this,
            [this](const QByteArray& path, const QList<std::uint32_t>& entries) { EntryPointsFound(path, entries); });
}

void Player::FollowOpenMovie()
{
    const MCIDEVICEID device = state_ == psClosed ? 0 : movie_.id();
    if (device != entriesDevice_) {
        // Another movie, or none: what was read belongs to the one before.
        entriesDevice_ = device;
        trackEntries_.clear();
        entriesPath_.clear();
        entryLookup_->cancel();
        if (device != 0 && model_.CurrentIndex() >= 0) {
            // The file opened: a disc's menus open other files than the entry's.
            entriesPath_ = openFile_;
            entryLookup_->request(entriesPath_);
        }
    }
    emit EntryPointsChanged();
}

void Player::EntryPointsFound(const QByteArray& path, const QList<std::uint32_t>& entries)
{
    if (entriesDevice_ == 0 || path != entriesPath_)
        return;
    trackEntries_ = entries;
    emit EntryPointsChanged();
}

QList<std::uint32_t> Player::EntryPoints() const
{
    if (entriesDevice_ == 0 || state_ == psClosed)
        return {};
    return EntryPointsWithin(trackEntries_, spanOf(Selection()));
}

void Player::NextEntryPoint()
{
    if (!commandsOpen())
        return;
    const QList<std::uint32_t> entries = EntryPoints();
    if (entries.isEmpty())
        return;
    const EntryJump jump = NextEntryJumpWithin(entries, spanOf(Selection()), DevicePlaceMs());
    if (jump.kind == EntryJump::Seek)
        SeekTo(jump.ms);
    else if (jump.kind == EntryJump::NextMovie)
        Press(PlayerButton::Next);
}

void Player::PriorEntryPoint()
{
    if (!commandsOpen())
        return;
    const QList<std::uint32_t> entries = EntryPoints();
    const EntryJump jump = PreviousEntryJumpWithin(entries, spanOf(Selection()), DevicePlaceMs());
    if (jump.kind == EntryJump::Seek)
        SeekTo(jump.ms);
}
