#pragma once
#include <QByteArray>

// A lock named by an instance name, held for the life of the process: a lock
// file in $XDG_RUNTIME_DIR (or a private folder of the user) held with
// flock, so that a lock whose holder died is free again.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // True when this process now holds the lock; false when another holds it
    // or the lock could not be made.
    bool acquire(const QByteArray& name);
    void release();

    static QByteArray lockFolder();
    static QByteArray lockPath(const QByteArray& name);

private:
    int fd_ = -1;
};
