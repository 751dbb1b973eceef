#pragma once
#include "model/moviebatch.h"
#include "platform/backgroundjob.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

// Reads a batch of names for a movie list on a thread of its own
// (ReadMovieBatch) and hands the result to its done function on the thread
// that owns the loader. One batch at a time. Cancelling, or the loader
// going away, stops the reading and waits for nothing: done is then never
// called, and a disc reader the read waits for is given up.
class MovieListLoader : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(MovieBatch)>;

    explicit MovieListLoader(QObject* parent = nullptr);
    ~MovieListLoader() override;

    // Arguments as ReadMovieBatch takes them; a batch already being read
    // is cancelled first.
    void read(const QList<QByteArray>& names, bool changeDir, const QByteArray& startDir, const QByteArray& cwd,
              Done done);
    void cancel();
    bool busy() const { return job_.busy(); }

private:
    // Set when the read is given up: the reading stops between lines.
    std::shared_ptr<std::atomic<bool>> cancelled_;
    BackgroundJob job_;
};
