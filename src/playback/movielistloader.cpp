#include "playback/movielistloader.h"

#include <QMetaObject>

struct MovieListLoader::Run {
    std::atomic<bool> cancelled{false};
    Done done;
};

MovieListLoader::MovieListLoader(QObject* parent) : QObject(parent) {}

MovieListLoader::~MovieListLoader()
{
    cancel();
}

void MovieListLoader::read(const QList<QByteArray>& names, bool changeDir, const QByteArray& startDir,
                           const QByteArray& cwd, Done done)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    running_ = run;
    thread_ = std::thread([this, run, names = QList<QByteArray>(names), changeDir, startDir, cwd]() mutable {
        MovieBatch batch = ReadMovieBatch(names, changeDir, startDir, cwd, &run->cancelled);
        // Let go of here, not on the window's thread: a million names take
        // a while to free.
        names = QList<QByteArray>();
        if (run->cancelled)
            return;
        // Handed over on the loader's thread; a loader that has gone by
        // then (it waits for this thread first) takes the call with it.
        QMetaObject::invokeMethod(
            this,
            [this, run, batch = std::move(batch)]() mutable {
                if (run->cancelled || running_ != run)
                    return;
                if (thread_.joinable())
                    thread_.join();
                running_.reset();
                Done done = std::move(run->done);
                done(std::move(batch));
            },
            Qt::QueuedConnection);
    });
}

void MovieListLoader::cancel()
{
    if (running_)
        running_->cancelled = true;
    running_.reset();
    if (thread_.joinable())
        thread_.join();
}
