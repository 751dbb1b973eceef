#pragma once
// A disc's playback control as plain data: the lists that its menus are
// made of, the segment items they show and the entry points they start at.
// The disc reader decodes it from the disc and hands it over in its answer;
// the player follows it. Nothing here is the disc's own encoding: every
// offset is a list's place in `lists`, every item a place in the tables.
#include <QByteArray>
#include <QList>

#include <cstdint>

// What a list plays: nothing, a movie track (its place, from 1, among the
// tracks the reader listed), an entry point (its number in `entries`), a
// segment item (its number in `segments`), or what the disc names but does
// not have.
struct DiscItemRef {
    enum Kind : std::uint8_t { None, Track, Entry, Segment, Invalid };
    Kind kind = None;
    std::uint16_t number = 0;
    bool operator==(const DiscItemRef&) const = default;
};

// Another list: its place in `lists`, from 1; none, or one that the disc
// names but does not have.
struct DiscListRef {
    static constexpr int none = 0;
    static constexpr int invalid = -1;
    int list = none;
    bool operator==(const DiscListRef&) const = default;
};

// Seconds of a wait or a time-out; forever where the disc says so.
constexpr int waitForever = -1;

struct DiscList {
    enum Kind : std::uint8_t { Play, Selection, End };
    Kind kind = End;
    // The number the disc gives the list, as its author counts them.
    std::uint16_t id = 0;
    DiscListRef previous, next, back;
    // A play list: its items in order, and the wait on the last picture
    // before Next is followed.
    QList<DiscItemRef> items;
    int waitSeconds = 0;
    // A selection list: the picture it shows (one item), its choices
    // numbered from `base`, how often its item plays (0: over and over),
    // whether a choice waits for the end of the item, and the time-out on
    // its last picture with the list that follows it.
    int base = 1;
    QList<DiscListRef> choices;
    int loops = 1;
    bool delayed = false;
    DiscListRef timeout;
    int timeoutSeconds = waitForever;
    bool operator==(const DiscList&) const = default;
};

// A segment item: the file that holds it and whether it is a still picture.
struct DiscSegment {
    std::uint16_t number = 0;   // 1 for SEGMENT/ITEM0001
    QByteArray path;            // on the disc, from its root
    bool still = false;
    bool operator==(const DiscSegment&) const = default;
};

// An entry point: the track it lies in and its time there.
struct DiscEntryPlace {
    std::uint16_t number = 0;   // from 1, as the entries file lists them
    std::uint16_t track = 0;    // the track's place, from 1
    std::uint32_t ms = 0;
    bool operator==(const DiscEntryPlace&) const = default;
};

struct DiscControl {
    int start = 1;              // the list the disc opens on
    QList<DiscList> lists;
    QList<DiscSegment> segments;
    QList<DiscEntryPlace> entries;

    const DiscList* list(int place) const;
    const DiscSegment* segment(int number) const;
    const DiscEntryPlace* entry(int number) const;
    bool operator==(const DiscControl&) const = default;
};

// The most the disc reader hands over; a disc that claims more has what
// lies beyond left out.
constexpr qsizetype maxDiscLists = 2000;
constexpr qsizetype maxListItems = 255;
// Choices are numbered up to 99: two digits on the keys.
constexpr int maxChoiceNumber = 99;
constexpr qsizetype maxDiscSegments = 1980;
constexpr int maxWaitSeconds = 2000;

// Every reference within the tables, every number within its range: what
// the reader may give and what the player takes.
bool IsSoundControl(const DiscControl& control, qsizetype trackCount);
