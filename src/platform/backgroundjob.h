#pragma once
// Work that may wait (a disc, a slow drive, a large file) done off the thread
// of the object that wants its result. One job is wanted at a time, the
// newest: starting another, or cancelling, supersedes the one in flight.
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <utility>

class BackgroundJob {
public:
    // Where the work runs: a thread of its own, which a hung drive keeps
    // without holding anything else up, or the shared pool, for short work
    // on the processor.
    enum class Runs { OnItsOwnThread, InThePool };

    // Results go to receiver, on its thread. The job is used from that
    // thread only; it may live shorter or longer than the receiver.
    explicit BackgroundJob(QObject* receiver, Runs runs = Runs::OnItsOwnThread);
    // Gives up the job in flight: nothing of it reaches the receiver, and its
    // work is asked to stop. Waits for nothing.
    ~BackgroundJob();
    BackgroundJob(const BackgroundJob&) = delete;
    BackgroundJob& operator=(const BackgroundJob&) = delete;

    // Runs work() on another thread, then done(result) on the receiver's
    // thread, unless by then the receiver is gone or the job is superseded.
    // Waits for nothing. A job superseded before its work began never runs
    // it. work may take a std::stop_token, which asks it to stop once the
    // job is superseded or given up. An exception out of work is told on
    // standard error, and nothing is delivered. Returns the job's generation.
    template <typename Work, typename Done>
    quint64 start(Work work, Done done);
    // Supersedes the job in flight.
    void cancel();
    // A job was started and has been neither delivered nor superseded.
    bool busy() const;
    // The newest job's: each start counts one more.
    quint64 generation() const { return generation_; }

    // The stop token of the job whose work runs on this thread, none
    // elsewhere: what the work calls deep down (a disc reader that waits on
    // a drive) may give up once no one wants its answer.
    static std::stop_token currentStop();

private:
    struct Channel;
    struct Ticket {
        quint64 generation;
        std::stop_token stop;
    };
    Ticket begin();
    void run(std::function<void()> task);
    static bool wanted(Channel& channel, quint64 generation);
    static void post(const std::shared_ptr<Channel>& channel, quint64 generation, std::function<void()> deliver);
    static void warnOfFailedWork() noexcept;
    // currentStop() for as long as it lives.
    class WorkScope {
    public:
        explicit WorkScope(std::stop_token stop);
        ~WorkScope();
        WorkScope(const WorkScope&) = delete;
        WorkScope& operator=(const WorkScope&) = delete;

    private:
        std::stop_token previous_;
    };

    template <typename Work>
    static auto invoke(Work& work, const std::stop_token& stop)
    {
        if constexpr (std::is_invocable_v<Work&, std::stop_token>)
            return work(stop);
        else
            return work();
    }

    std::shared_ptr<Channel> channel_;
    QMetaObject::Connection receiverGone_;
    Runs runs_;
    quint64 generation_ = 0;
};

template <typename Work, typename Done>
quint64 BackgroundJob::start(Work work, Done done)
{
    const Ticket ticket = begin();
    run([channel = channel_, ticket, work = std::move(work), done = std::move(done)]() mutable {
        if (!wanted(*channel, ticket.generation))
            return;
        using Result = std::decay_t<decltype(invoke(work, ticket.stop))>;
        // Shared, so that a result that can only be moved still crosses threads.
        std::shared_ptr<Result> result;
        try {
            const WorkScope scope(ticket.stop);
            result = std::make_shared<Result>(invoke(work, ticket.stop));
        } catch (...) {
            warnOfFailedWork();
            return;
        }
        post(channel, ticket.generation, [done = std::move(done), result]() mutable { done(std::move(*result)); });
    });
    return ticket.generation;
}
