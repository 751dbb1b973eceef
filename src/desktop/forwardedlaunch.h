#pragma once
#include <QByteArray>
#include <QList>

#include <cstdint>

// A start of the program while a copy of the same executable runs hands its
// command line to that copy over the session bus, and ends.

// What a second start hands over: its arguments as they came (movies, lists,
// "/play"), and the folder it was started in, for the relative names.
struct ForwardedLaunch {
    QList<QByteArray> arguments;
    QByteArray folder;
    // The start gives up waiting then (MonotonicMs; 0: never): a copy that
    // was too busy to answer must not take the launch afterwards.
    std::int64_t deadlineMs = 0;
    // When the start was made (ProcessStartMs; 0: not known): what places
    // it in a series, however long it took to arrive.
    std::int64_t startedMs = 0;
};

// The system's monotonic clock, the same for every process, in milliseconds.
std::int64_t MonotonicMs();

// Where the copy that runs takes them: one name per executable.
constexpr char LaunchObjectPath[] = "/org/merlodisc/Launch";
constexpr char LaunchInterface[] = "org.merlodisc.Launch";

// The files of a launch, in their order, as absolute paths: relative names
// against the launch's folder (dropped when that is not absolute), "/play"
// and names that no path can have left out.
QList<QByteArray> LaunchedFiles(const ForwardedLaunch& launch);

// Launches that a file manager makes one after another, one per file or per
// type: a launch started within a second of the one before it belongs to
// the same opening and adds to the list, where any other starts a new list.
// The starts count, not the arrivals: on a busy machine a start may take
// seconds to reach the running copy.
class LaunchSeries {
public:
    static constexpr std::int64_t SameSeriesMs = 1000;
    // True when a launch started at `startedMs` continues the series; the
    // series then reaches to the latest start either way.
    bool Continues(std::int64_t startedMs);

private:
    std::int64_t lastMs_ = 0;
    bool any_ = false;
};
