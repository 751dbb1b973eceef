/*
 * Decodes the playback control into lists that refer to each other by number instead of file
 * offset. DecodePsd starts from the LOT's offsets and follows the references of sound descriptors,
 * so lists the LOT does not name are found too. descriptorAt parses one descriptor into a Raw and
 * leaves its offsets as they are, because a target's number is known only once the search is over
 * and unsound descriptors are dropped. A last pass turns offsets into numbers, then the start list
 * is picked.
 */
#include "disc/psdfile.h"

#include "disc/lotfile.h"

#include <QHash>

#include <optional>

namespace {
constexpr std::uint8_t playListType = 0x10;
constexpr std::uint8_t selectionListType = 0x18;
constexpr std::uint8_t extendedSelectionListType = 0x1A;
constexpr std::uint8_t endListType = 0x1F;
constexpr qsizetype playListBytes = 14;
constexpr qsizetype selectionListBytes = 20;
constexpr qsizetype endListBytes = 8;

std::uint16_t big16(const QByteArray& b, qsizetype at)
{
    return std::uint16_t(static_cast<unsigned char>(b[at]) << 8 | static_cast<unsigned char>(b[at + 1]));
}

std::uint8_t byteAt(const QByteArray& b, qsizetype at)
{
    return static_cast<std::uint8_t>(b[at]);
}

// A descriptor as the file has it, its references still offsets.
struct Raw {
    bool sound = false;   // a descriptor of a kind known, inside the file
    DiscList list;
    std::uint16_t previous = noListOffset, next = noListOffset, back = noListOffset, timeout = noListOffset;
    QList<std::uint16_t> choices;
};

// The descriptor at byte `at`: sound when it is of a known kind and ends
// inside the file.
Raw descriptorAt(const QByteArray& psd, qsizetype at, const PlayItemResolver& item)
{
    const qsizetype left = psd.size() - at;
    // The shortest descriptor is 8 bytes, so the type, count and base can be read before the full
    // length is known.
    if (left < endListBytes)
        return {};
    Raw raw;
    DiscList& l = raw.list;
    switch (byteAt(psd, at)) {
    case playListType: {
        const qsizetype count = byteAt(psd, at + 1);
        if (left < playListBytes + 2 * count)
            return {};
        l.kind = DiscList::Play;
        l.id = big16(psd, at + 2) & 0x7FFF;
        raw.previous = big16(psd, at + 4);
        raw.next = big16(psd, at + 6);
        raw.back = big16(psd, at + 8);
        l.waitSeconds = PsdWaitSeconds(byteAt(psd, at + 12));
        for (qsizetype i = 0; i < count; ++i) {
            // A play list that plays nothing at a place names what it has not.
            DiscItemRef r = item(big16(psd, at + playListBytes + 2 * i));
            if (r.kind == DiscItemRef::None)
                r = DiscItemRef{DiscItemRef::Invalid, 0};
            l.items.append(r);
        }
        raw.sound = true;
        return raw;
    }
    case selectionListType:
    case extendedSelectionListType: {
        const qsizetype count = byteAt(psd, at + 2);
        const int base = byteAt(psd, at + 3);
        const bool extended = byteAt(psd, at) == extendedSelectionListType;
        // Three choices need 20 + 6 = 26 bytes, or 26 + 16 + 12 = 54 in the extended form, whose
        // extra bytes must be present though they are not read.
        const qsizetype bytes = selectionListBytes + 2 * count + (extended ? 16 + 4 * count : 0);
        // Choices are numbered with two digits at the most.
        if (left < bytes || base > maxChoiceNumber || base + count - 1 > maxChoiceNumber)
            return {};
        l.kind = DiscList::Selection;
        l.base = base;
        l.id = big16(psd, at + 4) & 0x7FFF;
        raw.previous = big16(psd, at + 6);
        raw.next = big16(psd, at + 8);
        raw.back = big16(psd, at + 10);
        raw.timeout = big16(psd, at + 14);
        l.timeoutSeconds = PsdWaitSeconds(byteAt(psd, at + 16));
        const std::uint8_t loop = byteAt(psd, at + 17);
        l.loops = loop & 0x7F;
        l.delayed = (loop & 0x80) != 0;
        const DiscItemRef picture = item(big16(psd, at + 18));
        // Unlike in a play list, having no picture is valid here and leaves items empty.
        if (picture.kind != DiscItemRef::None)
            l.items.append(picture);
        for (qsizetype i = 0; i < count; ++i)
            raw.choices.append(big16(psd, at + selectionListBytes + 2 * i));
        raw.sound = true;
        return raw;
    }
    case endListType:
        l.kind = DiscList::End;
        raw.sound = true;
        return raw;
    default:
        return {};
    }
}
} // namespace

int PsdWaitSeconds(std::uint8_t wait)
{
    if (wait == 255)
        return waitForever;
    if (wait <= 60)
        return wait;
    // Above 60 a step is ten seconds: 61 gives 70 and 254 gives 2000.
    return 60 + (int(wait) - 60) * 10;
}

std::optional<DiscControl> DecodePsd(const QByteArray& psd, const QList<std::uint16_t>& lot, int startList,
                                     std::uint8_t offsetUnit, const PlayItemResolver& item)
{
    if (offsetUnit != psdOffsetUnit)
        return std::nullopt;
    // Every descriptor reached, by its byte in the file, in the order
    // reached; those that are none sound become references to nothing.
    QList<qsizetype> order;
    QHash<qsizetype, int> reached;        // byte -> place in order
    QList<Raw> found;
    // Returns the place of an offset's descriptor in order, adding it on first sight, or -1 when
    // it names none, lies past the end or would exceed maxDiscLists. A known byte gives its old
    // place, so lists that refer to each other in a circle are parsed once.
    const auto reach = [&](std::uint16_t offset) -> int {
        if (offset == noListOffset)
            return -1;
        const qsizetype at = qsizetype(offset) * offsetUnit;
        if (at >= psd.size())
            return -1;
        if (const auto known = reached.constFind(at); known != reached.cend())
            return *known;
        if (order.size() >= maxDiscLists)
            return -1;
        reached.insert(at, int(order.size()));
        order.append(at);
        // An empty entry keeps found in step with order until the loop below parses it.
        found.append(Raw{});
        return int(order.size() - 1);
    };
    // The LOT's number for a list, where the descriptor gives none (an end list).
    QHash<qsizetype, std::uint16_t> lotNumber;
    for (qsizetype n = 0; n < lot.size(); ++n) {
        const int place = reach(lot[n]);
        // Where several numbers share a descriptor, the lowest one is kept.
        if (place >= 0 && !lotNumber.contains(order[place]))
            lotNumber.insert(order[place], std::uint16_t(n + 1));
    }
    // order grows while this loop runs, so it goes by index and tests the size afresh; it ends
    // once no new descriptor turns up.
    for (qsizetype i = 0; i < order.size(); ++i) {
        found[i] = descriptorAt(psd, order[i], item);
        if (found[i].sound) {
            for (std::uint16_t offset : {found[i].previous, found[i].next, found[i].back, found[i].timeout})
                reach(offset);
            for (std::uint16_t offset : found[i].choices)
                reach(offset);
        }
    }

    // The sound descriptors in order, numbered from 1.
    QList<int> placeOf(order.size(), DiscListRef::invalid);
    // If the first and third of three descriptors are sound, placeOf is 1, invalid, 2, matching
    // the positions in control.lists counted from 1.
    int places = 0;
    for (qsizetype i = 0; i < found.size(); ++i)
        if (found[i].sound)
            placeOf[i] = ++places;
    // Works only after placeOf is filled. An offset that was not reached, or whose descriptor was
    // not sound, becomes invalid.
    const auto refOf = [&](std::uint16_t offset) {
        if (offset == noListOffset)
            return DiscListRef{};
        const qsizetype at = qsizetype(offset) * offsetUnit;
        const auto known = reached.constFind(at);
        return DiscListRef{known == reached.cend() ? DiscListRef::invalid : placeOf[*known]};
    };
    DiscControl control;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const Raw& raw = found[i];
        if (!raw.sound)
            continue;
        DiscList l = raw.list;
        // A list found only through another's reference is in no LOT entry and keeps id 0.
        if (l.id == 0)
            l.id = lotNumber.value(order[i], 0);
        l.previous = refOf(raw.previous);
        l.next = refOf(raw.next);
        l.back = refOf(raw.back);
        l.timeout = refOf(raw.timeout);
        for (std::uint16_t offset : raw.choices)
            l.choices.append(refOf(offset));
        control.lists.append(l);
    }
    const auto startOf = [&](int number) {
        return number >= 1 && number <= lot.size() ? refOf(lot[number - 1]).list : DiscListRef::invalid;
    };
    control.start = startOf(startList);
    // A start list that is out of range or has no sound descriptor falls back to list 1; if that
    // fails too, so does the whole decode, even when other lists were sound.
    if (control.start < 1)
        control.start = startOf(1);
    if (control.start < 1)
        return std::nullopt;
    return control;
}
