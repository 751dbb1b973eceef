#pragma once
#include <QByteArray>

// A lock named by an instance name, held for the life of the process: a lock
// file in $XDG_RUNTIME_DIR (or, when that is unset or not the user's own, a
// private folder of the user under $TMPDIR or /tmp) held with flock, so that
// a lock whose holder died is free again.
class InstanceLock {
public:
    enum Result {
        Acquired,        // this process holds the lock now
        HeldByAnother,   // a running process holds it
        Unavailable,     // the lock could not be made; problem() says why
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    Result acquire(const QByteArray& name);
    void release();
    QByteArray problem() const { return problem_; }

    // Empty when there is none; `why` then says what is wrong.
    static QByteArray lockFolder(QByteArray* why = nullptr);
    static QByteArray lockPath(const QByteArray& name, QByteArray* why = nullptr);

private:
    int fd_ = -1;
    QByteArray problem_;
};
