#pragma once
// The menus of the discs whose tracks went into a movie list: each disc's
// playback control with the names under which the player opens its tracks
// and segment items. They are kept when a disc is read for its tracks (a
// disc image named to the list, a disc found by the Video CD search), under
// the name of the disc's first track as the list gets it, and asked for when
// the player comes to that entry. Any thread may keep and ask.
#include "disc/disccontrol.h"
#include "disc/videocddisc.h"

#include <QByteArray>
#include <QList>
#include <QMap>

#include <functional>
#include <optional>

struct DiscMenus {
    DiscControl control;
    // The tracks' names, in the order the control counts them.
    QList<QByteArray> tracks;
    // The names of the segment items the control shows, by their numbers.
    QMap<int, QByteArray> segments;

    // The name of what an item plays; empty for none or an invalid one.
    QByteArray nameOf(const DiscItemRef& item) const;
    // Where an item starts in it, in ms: an entry point's time, else 0.
    std::uint32_t startOf(const DiscItemRef& item) const;
    bool operator==(const DiscMenus&) const = default;
};

// The menus of the disc as it was read, its files named by nameOf from
// their paths on the disc (the image or the drive followed by the path; a
// mounted disc's file); none for a disc without playback control.
std::optional<DiscMenus> MenusOfDisc(const VideoCdDisc& disc,
                                     const std::function<QByteArray(const QByteArray& path)>& nameOf);

// Keeps, or with none forgets, the menus of the disc whose first track the
// list names firstName.
void KeepDiscMenus(const QByteArray& firstName, const std::optional<DiscMenus>& menus);
std::optional<DiscMenus> DiscMenusStartingAt(const QByteArray& firstName);
