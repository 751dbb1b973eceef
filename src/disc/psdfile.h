#pragma once
// The descriptors of the playback control, VCD/PSD.VCD (SVCD/PSD.SVD): the
// lists one after another, each at an offset that counts in the unit INFO
// names (8 bytes), numbers big-endian:
//
//   play list 0x10        type, item count, list number (2), previous,
//                         next and return offsets (2 each), playing time
//                         (2), wait (1), auto-pause wait (1), then the
//                         items' play numbers (2 each)
//   selection list 0x18   type, flags, selection count, base number, list
//   (extended 0x1A)       number (2), previous, next, return, default and
//                         time-out offsets (2 each), time-out wait (1), loop
//                         (1: count in bits 0-6, bit 7 a delayed choice),
//                         item (2), the selections' offsets (2 each); an
//                         extended one has 16 bytes and 4 a selection more
//   end list 0x1F         type and 7 bytes
//
// An offset of 0xFFFF is none. A wait of 1-60 is seconds, 61-254 is 60 and
// ten seconds for each above 60, 255 forever. Play numbers: 0 nothing,
// 2-99 a CD track, 100-599 an entry point, 1000-2979 a segment unit.
//
// Lists are reached from the LOT file and from each other's offsets;
// whatever a reference finds that is no sound descriptor inside the file,
// and whatever lies beyond the most lists handed over, is a reference to
// nothing the disc has.
#include "disc/disccontrol.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

// The offset unit a disc must use.
constexpr std::uint8_t psdOffsetUnit = 8;

// What a play number names on this disc.
using PlayItemResolver = std::function<DiscItemRef(std::uint16_t playNumber)>;

// The lists of the file, in the order they are reached, with the one the
// disc opens on: list number `startList` of the LOT, else list 1. nullopt
// when the offset unit is not the one a disc uses or the disc opens on no
// sound list. Segments and entries are left to the caller.
std::optional<DiscControl> DecodePsd(const QByteArray& psd, const QList<std::uint16_t>& lot, int startList,
                                     std::uint8_t offsetUnit, const PlayItemResolver& item);

// A wait as the descriptors write it, in seconds (waitForever for 255).
int PsdWaitSeconds(std::uint8_t wait);
