#pragma once
// The entry points of the movie that opens, read off the window's thread:
// reading them runs the disc reader, which a slow drive keeps for seconds.
#include "platform/backgroundjob.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

// One movie wanted at a time: a new request makes every earlier one stale,
// and only the wanted movie's answer is reported, on the lookup's thread.
// Answers are kept per path while the file that holds the disc stays the
// same one; a disc in a drive is read each time, as it may have been
// changed for another.
class EntryPointLookup : public QObject {
    Q_OBJECT
public:
    using Reader = std::function<QList<std::uint32_t>(const QByteArray& path)>;
    // reader: TrackEntryPoints unless a test stands in for it.
    explicit EntryPointLookup(QObject* parent = nullptr, Reader reader = {});
    ~EntryPointLookup() override;

    void request(const QByteArray& path);
    void cancel();

signals:
    void found(const QByteArray& path, const QList<std::uint32_t>& entries);

private:
    struct Known;

    // Shared with the reading threads, which may outlive the lookup.
    std::shared_ptr<Known> known_;
    Reader reader_;
    // Not waited for: a drive that hangs keeps only its own thread, until
    // the disc reader's own time limit ends it.
    BackgroundJob job_{this};
};
