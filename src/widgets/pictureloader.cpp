#include "widgets/pictureloader.h"

#include <QMutex>
#include <QThreadPool>

// What the decoding tasks share with the loader: the request that is
// wanted, and the loader for as long as it lives.
struct PictureLoader::Channel {
    QMutex mutex;
    PictureLoader* target = nullptr;
    quint64 wanted = 0;

    bool wants(quint64 generation)
    {
        QMutexLocker lock(&mutex);
        return target && wanted == generation;
    }
    void want(quint64 generation)
    {
        QMutexLocker lock(&mutex);
        wanted = generation;
    }
};

PictureLoader::PictureLoader(QObject* parent) : QObject(parent), channel_(std::make_shared<Channel>())
{
    channel_->target = this;
}

PictureLoader::~PictureLoader()
{
    QMutexLocker lock(&channel_->mutex);
    channel_->target = nullptr;
}

void PictureLoader::request(const QByteArray& fileName, QSize bound)
{
    const quint64 generation = ++generation_;
    channel_->want(generation);
    busy_ = true;
    QThreadPool::globalInstance()->start([channel = channel_, generation, fileName, bound] {
        if (!channel->wants(generation))
            return;
        const DecodedPicture picture = DecodePicture(fileName, bound);
        // Posted under the lock: the loader cannot go away meanwhile, and
        // what is posted to it goes with it.
        QMutexLocker lock(&channel->mutex);
        if (!channel->target || channel->wanted != generation)
            return;
        PictureLoader* target = channel->target;
        QMetaObject::invokeMethod(
            target, [target, generation, picture] { target->deliver(generation, picture); }, Qt::QueuedConnection);
    });
}

void PictureLoader::cancel()
{
    channel_->want(++generation_);
    busy_ = false;
}

void PictureLoader::deliver(quint64 generation, const DecodedPicture& picture)
{
    if (generation != generation_)
        return;
    busy_ = false;
    emit finished(picture);
}
