#pragma once
#include <QByteArray>
#include <QList>

#include <cstdint>

// Starts of one executable made one after another (a file manager opening
// several files, one start per file) keep the order they were started in:
// the first becomes the running copy, and each of the others hands its files
// over after those started before it.
//
// A start learns of the earlier ones from one look at the process table at
// its beginning, which also shows those still loading their libraries. From
// then on it waits on a handle to each of those processes, which a process
// started later under a reused number cannot pass for, and on the note each
// start leaves in a private folder once it knows its part.

// When this process was made, in milliseconds on the boot clock
// (CLOCK_BOOTTIME), the clock of every process's start time: the moment of
// the launch itself, before the libraries load and however busy the machine.
std::int64_t ProcessStartMs();
// The boot clock now, in milliseconds.
std::int64_t BootClockMs();

class LaunchOrder {
public:
    enum Part {
        Runs,        // this start is the running copy
        HandsOver,   // this start hands its files to the running copy
    };

    LaunchOrder() = default;
    LaunchOrder(const LaunchOrder&) = delete;
    LaunchOrder& operator=(const LaunchOrder&) = delete;
    ~LaunchOrder();

    // Finds the starts of this executable on this session bus made before
    // this process and still running. `notes` is a private folder of the
    // user where the starts of this executable leave their notes; it is made
    // when missing. False, and nothing waited for later, when it cannot be.
    bool Begin(const QByteArray& notes);
    // Until `deadlineMs` (MonotonicMs): every earlier start has ended or told
    // its part. True when they all have.
    bool WaitForEarlierParts(std::int64_t deadlineMs);
    // Leaves the note that tells this start's part to later starts.
    void Tell(Part part);
    // Until `deadlineMs`: every earlier start but the running copy has ended,
    // that is, handed its files over or given up. True when they all have.
    bool WaitForEarlierHandOvers(std::int64_t deadlineMs);
    // Removes this start's note and lets go of the handles.
    void End();

private:
    struct Earlier {
        int pidfd = -1;
        QByteArray note;   // the note's name without its part
    };
    bool ended(const Earlier& e) const;
    bool told(const Earlier& e, const char* part) const;
    bool wait(std::int64_t deadlineMs, bool untilRunning);
    void forget();

    QByteArray folder_;
    QByteArray mine_;
    QByteArray told_;   // the path of this start's note, once left
    QList<Earlier> earlier_;
    int watch_ = -1;    // inotify on the folder of notes
};
