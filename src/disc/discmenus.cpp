/*
 * Builds the menus of a disc under the player's own names and keeps those of the latest discs,
 * found again by the name of the first track. All threads share one store behind one mutex, and
 * callers get copies, never references into it.
 */
#include "disc/discmenus.h"

#include <QHash>

#include <mutex>

namespace {
// A handful of discs is all a run meets; the oldest go beyond that.
constexpr qsizetype mostKept = 16;

// Made once and never destroyed: a disc may be read on a thread that ends
// after the program did.
struct Kept {
    std::mutex mutex;
    // Oldest first, with exactly the keys of menus; both change under the mutex.
    QList<QByteArray> order;
    QHash<QByteArray, DiscMenus> menus;
};

Kept& kept()
{
    static Kept& k = *new Kept;
    return k;
}
} // namespace

QByteArray DiscMenus::nameOf(const DiscItemRef& item) const
{
    switch (item.kind) {
    case DiscItemRef::Track:
        return item.number >= 1 && item.number <= tracks.size() ? tracks[item.number - 1] : QByteArray();
    case DiscItemRef::Entry:
        // An entry point is named by the track it lies in; startOf gives the time within it.
        if (const DiscEntryPlace* e = control.entry(item.number))
            return e->track <= tracks.size() ? tracks[e->track - 1] : QByteArray();
        return QByteArray();
    case DiscItemRef::Segment:
        // A number without a segment yields an empty name.
        return segments.value(item.number);
    case DiscItemRef::None:
    case DiscItemRef::Invalid:
        break;
    }
    return QByteArray();
}

std::uint32_t DiscMenus::startOf(const DiscItemRef& item) const
{
    if (item.kind != DiscItemRef::Entry)
        return 0;
    const DiscEntryPlace* e = control.entry(item.number);
    return e ? e->ms : 0;
}

std::optional<DiscMenus> MenusOfDisc(const VideoCdDisc& disc,
                                     const std::function<QByteArray(const QByteArray& path)>& nameOf)
{
    if (!disc.control())
        return std::nullopt;
    DiscMenus menus;
    menus.control = *disc.control();
    // The order must stay that of the disc's tracks, since nameOf takes track n from place n - 1.
    for (const DiscFile& f : disc.tracks())
        menus.tracks.append(nameOf(f.path));
    for (const DiscSegment& s : menus.control.segments)
        menus.segments.insert(s.number, nameOf(s.path));
    return menus;
}

void KeepDiscMenus(const QByteArray& firstName, const std::optional<DiscMenus>& menus)
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    // Dropping the old place first keeps each name once in order and makes a disc kept again the
    // newest; this also does the forgetting when menus is empty.
    k.order.removeAll(firstName);
    k.menus.remove(firstName);
    if (!menus || firstName.isEmpty())
        return;
    k.order.append(firstName);
    k.menus.insert(firstName, *menus);
    // A seventeenth disc pushes out the first in order.
    while (k.order.size() > mostKept)
        k.menus.remove(k.order.takeFirst());
}

std::optional<DiscMenus> DiscMenusStartingAt(const QByteArray& firstName)
{
    Kept& k = kept();
    std::lock_guard lock(k.mutex);
    const auto found = k.menus.constFind(firstName);
    if (found == k.menus.cend())
        return std::nullopt;
    // Copied while the lock is still held.
    return *found;
}
