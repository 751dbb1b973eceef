#pragma once
// The disc reader: a small program of ours, installed beside the player,
// that reads a disc's structure in a process of its own. The disc libraries
// believe whatever a disc says, and a damaged or crafted one makes them
// crash, loop or allocate without end; in their own short-lived process
// that costs the player nothing but the disc.
//
// Running it blocks the calling thread, at most for the given time, or until
// the background job it runs for is given up (platform/backgroundjob.h);
// any thread may call it.
#include "disc/discanswer.h"

#include <QByteArray>
#include <QList>

#include <optional>

// The reader's answer to arguments, its descriptor 3 a copy of dataFd when
// that is not -1; nullopt when it could not be started, crashed, broke a
// rule of its confinement, ran out of time or memory, or gave no answer of
// the right form. The reader runs in a session of its own, and whatever of
// it still runs at the end (a process it started, say) is ended with it.
// waitStatus: how it ended, as waitpid tells it (-1: it did not start).
std::optional<DiscAnswer> RunDiscReader(const QList<QByteArray>& arguments, int dataFd, int timeoutMs,
                                        int* waitStatus = nullptr);

// The reader beside the running program, or the one tests put in its place.
QByteArray DiscReaderPath();
void SetDiscReaderPath(const QByteArray& path); // empty: beside the program again
