#pragma once
// The playback control in the disc reader's answer: lines after the track
// lines, in this order, keys in any order, each once:
//
//   control start=1
//   segment number=1 path=/SEGMENT/ITEM0001.DAT picture=still
//   entry number=2 track=1 ms=2000
//   list kind=select id=1 previous=- next=2 return=! item=s1 base=1 choices=2,3 loops=1 delayed=0 timeout=- wait=forever
//   list kind=play id=2 previous=- next=1 return=1 items=t1,e2 wait=5
//   list kind=end id=3
//
// Lists are numbered by their line, from 1; a reference is such a number,
// "-" for none or "!" for one the disc has not. Items are t (a track of the
// answer, from 1), e (an entry), s (a segment) with a number, or "!". Waits
// are seconds, or "forever". A path is the plain characters of a name on a
// disc. Numbers are decimal, as written (no sign, no leading zero).
#include "disc/disccontrol.h"

#include <QByteArray>
#include <QList>

#include <optional>

QByteArray WriteControlLines(const DiscControl& control);

// True for a line that belongs to the playback control.
bool IsControlLine(const QByteArray& line);

// The control of these lines, every reference inside them and the tracks
// counted by trackCount; nullopt for lines not of this form or order.
std::optional<DiscControl> ParseControlLines(const QList<QByteArray>& lines, qsizetype trackCount);
