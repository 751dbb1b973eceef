/*
 * Runs ReadMovieBatch on a background job and hands the batch to the caller, with a flag shared
 * between loader and job to stop a read early.
 */
#include "playback/movielistloader.h"

MovieListLoader::MovieListLoader(QObject* parent) : QObject(parent), job_(this) {}

MovieListLoader::~MovieListLoader()
{
    cancel();
}

void MovieListLoader::read(const QList<QByteArray>& names, bool changeDir, const QByteArray& startDir,
                           const QByteArray& cwd, Done done)
{
    cancel();
    // Each read gets a new flag and holds its own share of it, so an abandoned read stays
    // cancelled when the next begins.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    cancelled_ = cancelled;
    job_.start(
        [cancelled, names = QList<QByteArray>(names), changeDir, startDir, cwd]() mutable {
            MovieBatch batch = ReadMovieBatch(names, changeDir, startDir, cwd, cancelled.get());
            // Let go of here, not on the window's thread: a million names
            // take a while to free.
            names = QList<QByteArray>();
            return batch;
        },
        [done = std::move(done)](MovieBatch batch) { done(std::move(batch)); });
}

void MovieListLoader::cancel()
{
    if (cancelled_)
        *cancelled_ = true;
    cancelled_.reset();
    job_.cancel();
}
