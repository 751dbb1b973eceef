#include "platform/backgroundjob.h"
#include "platform/warnings.h"

#include <QThreadPool>

#include <mutex>
#include <thread>

// What the workers share with the job and its receiver. It outlives both
// for as long as a worker holds it; a worker that never ends keeps only this.
struct BackgroundJob::Channel {
    std::mutex mutex;
    QObject* receiver = nullptr;   // null once the job or the receiver is gone
    quint64 wanted = 0;
    std::stop_source stop;
    // The receiver's thread only.
    bool busy = false;
};

namespace {
thread_local std::stop_token workStop;
} // namespace

std::stop_token BackgroundJob::currentStop()
{
    return workStop;
}

BackgroundJob::WorkScope::WorkScope(std::stop_token stop) : previous_(std::exchange(workStop, std::move(stop))) {}

BackgroundJob::WorkScope::~WorkScope()
{
    workStop = std::move(previous_);
}

BackgroundJob::BackgroundJob(QObject* receiver, Runs runs)
    : channel_(std::make_shared<Channel>())
    , runs_(runs)
{
    channel_->receiver = receiver;
    if (!receiver)
        return;
    // Told on the receiver's thread before its posted events go with it:
    // nothing is posted to it afterwards.
    receiverGone_ = QObject::connect(receiver, &QObject::destroyed, [channel = channel_] {
        std::lock_guard lock(channel->mutex);
        channel->receiver = nullptr;
        channel->stop.request_stop();
    });
}

BackgroundJob::~BackgroundJob()
{
    QObject::disconnect(receiverGone_);
    std::lock_guard lock(channel_->mutex);
    channel_->receiver = nullptr;
    channel_->stop.request_stop();
}

BackgroundJob::Ticket BackgroundJob::begin()
{
    const quint64 generation = ++generation_;
    std::lock_guard lock(channel_->mutex);
    channel_->wanted = generation;
    channel_->stop.request_stop();
    channel_->stop = std::stop_source();
    channel_->busy = channel_->receiver != nullptr;
    return {generation, channel_->stop.get_token()};
}

void BackgroundJob::cancel()
{
    ++generation_;
    std::lock_guard lock(channel_->mutex);
    channel_->wanted = generation_;
    channel_->stop.request_stop();
    channel_->busy = false;
}

bool BackgroundJob::busy() const
{
    return channel_->busy;
}

void BackgroundJob::run(std::function<void()> task)
{
    if (runs_ == Runs::InThePool)
        QThreadPool::globalInstance()->start(std::move(task));
    else
        std::thread(std::move(task)).detach();
}

bool BackgroundJob::wanted(Channel& channel, quint64 generation)
{
    std::lock_guard lock(channel.mutex);
    return channel.receiver && channel.wanted == generation;
}

void BackgroundJob::post(const std::shared_ptr<Channel>& channel, quint64 generation, std::function<void()> deliver)
{
    // Posted under the lock: the receiver cannot go away meanwhile, and what
    // is posted to it goes with it.
    std::lock_guard lock(channel->mutex);
    if (!channel->receiver || channel->wanted != generation)
        return;
    QMetaObject::invokeMethod(
        channel->receiver,
        [channel, generation, deliver = std::move(deliver)] {
            // A job superseded after it was posted is dropped here.
            {
                std::lock_guard lock(channel->mutex);
                if (!channel->receiver || channel->wanted != generation)
                    return;
            }
            channel->busy = false;
            deliver();
        },
        Qt::QueuedConnection);
}

void BackgroundJob::warnOfFailedWork() noexcept
{
    WarnOfCaughtException("A background job gave up");
}
