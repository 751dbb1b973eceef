#pragma once
#include "model/moviebatch.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// Reads a batch of names for a movie list on a thread of its own
// (ReadMovieBatch) and hands the result to its done function on the thread
// that owns the loader. One batch at a time. Cancelling, or the loader
// going away, stops the reading: done is then never called.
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
    bool busy() const { return static_cast<bool>(running_); }

private:
    struct Run;
    std::shared_ptr<Run> running_;
    std::thread thread_;
};
