/*
 * Looks up the lists, segments and entry points of a playback control and checks that the whole of
 * it holds together. IsSoundControl goes through the sizes and the two tables first, then each
 * list against them, resolving items with the same lookups that other code calls. A lookup answers
 * nullptr for what is not there; otherwise its pointer leads into the control's own tables and
 * lasts only while those stay unchanged.
 */
#include "disc/disccontrol.h"

#include <algorithm>

namespace {
// Besides a real place, the two markers pass: with 3 lists, -1 to 3 are taken, while -2 and 4 are
// refused.
bool soundRef(const DiscListRef& ref, qsizetype lists)
{
    return ref.list == DiscListRef::none || ref.list == DiscListRef::invalid || (ref.list >= 1 && ref.list <= lists);
}

bool soundItem(const DiscItemRef& item, const DiscControl& control, qsizetype trackCount)
{
    switch (item.kind) {
    // A list that plays nothing has no items, so an item of kind None is refused.
    case DiscItemRef::None:
        return false;
    // What the disc lacks has no number to keep.
    case DiscItemRef::Invalid:
        return item.number == 0;
    case DiscItemRef::Track:
        return item.number >= 1 && item.number <= trackCount;
    case DiscItemRef::Entry:
        return control.entry(item.number) != nullptr;
    case DiscItemRef::Segment:
        return control.segment(item.number) != nullptr;
    }
    // Reached only by a value that is no named kind.
    return false;
}

bool soundWait(int seconds)
{
    return seconds == waitForever || (seconds >= 0 && seconds <= maxWaitSeconds);
}
} // namespace

const DiscList* DiscControl::list(int place) const
{
    // Places count from 1, the QList from 0.
    return place >= 1 && place <= lists.size() ? &lists[place - 1] : nullptr;
}

const DiscSegment* DiscControl::segment(int number) const
{
    for (const DiscSegment& s : segments)
        if (s.number == number)
            return &s;
    return nullptr;
}

const DiscEntryPlace* DiscControl::entry(int number) const
{
    for (const DiscEntryPlace& e : entries)
        if (e.number == number)
            return &e;
    return nullptr;
}

bool IsSoundControl(const DiscControl& control, qsizetype trackCount)
{
    const qsizetype n = control.lists.size();
    // At least one list is needed, as start must name one.
    if (n < 1 || n > maxDiscLists || control.start < 1 || control.start > n
        || control.segments.size() > maxDiscSegments)
        return false;
    // Each number once, ascending: the tables are looked up by them.
    for (qsizetype i = 0; i < control.segments.size(); ++i) {
        const DiscSegment& s = control.segments[i];
        // Gaps are fine: 3 then 7 passes, 3 then 3 or 2 does not.
        if (s.number < 1 || s.number > maxDiscSegments || s.path.isEmpty() || !s.path.startsWith('/')
            || (i > 0 && s.number <= control.segments[i - 1].number))
            return false;
    }
    for (qsizetype i = 0; i < control.entries.size(); ++i) {
        const DiscEntryPlace& e = control.entries[i];
        if (e.number < 1 || e.track < 1 || e.track > trackCount
            || (i > 0 && e.number <= control.entries[i - 1].number))
            return false;
    }
    for (const DiscList& l : control.lists) {
        // Checked for every kind, so even an End list may not point outside the table.
        if (!soundRef(l.previous, n) || !soundRef(l.next, n) || !soundRef(l.back, n) || !soundRef(l.timeout, n))
            return false;
        if (!soundWait(l.waitSeconds) || !soundWait(l.timeoutSeconds) || l.loops < 0 || l.loops > 127)
            return false;
        if (l.items.size() > maxListItems
            || !std::all_of(l.items.cbegin(), l.items.cend(),
                            [&](const DiscItemRef& item) { return soundItem(item, control, trackCount); }))
            return false;
        if (!std::all_of(l.choices.cbegin(), l.choices.cend(), [n](const DiscListRef& r) { return soundRef(r, n); }))
            return false;
        switch (l.kind) {
        case DiscList::Play:
            if (!l.choices.isEmpty() || l.timeout.list != DiscListRef::none)
                return false;
            break;
        case DiscList::Selection:
            // The last choice has the number base + size - 1: from base 98 two choices end at 99
            // and pass, a third would be 100.
            if (l.items.size() > 1 || l.base < 0 || l.base > maxChoiceNumber
                || l.base + l.choices.size() - 1 > maxChoiceNumber)
                return false;
            break;
        case DiscList::End:
            if (!l.items.isEmpty() || !l.choices.isEmpty())
                return false;
            break;
        }
    }
    return true;
}
