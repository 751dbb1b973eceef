#pragma once
// A process-wide byte string, such as a path that tests put in place of the
// system's own, that any thread may read while another sets it. It cannot
// be destroyed, so it is made with new and kept to the end of the process:
//     static SharedBytes& path = *new SharedBytes;
// The Video CD search runs on a thread nobody waits for, and may read it
// while the program ends and its static objects are destroyed.
#include <QByteArray>

#include <mutex>

class SharedBytes {
public:
    SharedBytes() = default;
    ~SharedBytes() = delete;
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    QByteArray get() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    void set(const QByteArray& bytes)
    {
        std::lock_guard lock(m_mutex);
        m_bytes = bytes;
    }

private:
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
};
