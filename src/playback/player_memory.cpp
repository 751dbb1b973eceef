// What the player remembers of each movie: its channels, its sound stream
// and where it was left, found again when it is played anew. The store is
// read, the movies identified and the store written off the window's
// thread; a playing movie's place is written every few seconds, and at
// every stop and at the end of the program.
#include "playback/player.h"

#include "platform/backgroundjob.h"

#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
// Writes land in the order they were asked for: one that was asked for
// before another that has already landed is dropped.
struct WriteOrder {
    std::mutex mutex;
    std::atomic<quint64> asked{0};
    quint64 written = 0;
};

std::shared_ptr<WriteOrder> writeOrder()
{
    static auto order = std::make_shared<WriteOrder>();
    return order;
}

bool writeInOrder(const std::shared_ptr<WriteOrder>& order, quint64 serial, const QByteArray& file,
                  const QByteArray& content)
{
    std::lock_guard lock(order->mutex);
    if (serial <= order->written)
        return false;
    order->written = serial;
    return SaveMovieMemory(file, content);
}

// The longest wait for the last write when the program ends.
constexpr int FinalWriteMs = 2000;
} // namespace

void Player::RememberMovies(const QByteArray& file)
{
    memoryFile_ = file;
    memoryLoaded_ = false;
    memoryLoad_ = std::make_unique<BackgroundJob>(this);
    identification_ = std::make_unique<BackgroundJob>(this);
    memoryWrite_ = std::make_unique<BackgroundJob>(this);
    startOverTimer_ = new QTimer(this);
    startOverTimer_->setSingleShot(true);
    startOverTimer_->setInterval(StartOverOfferMs);
    connect(startOverTimer_, &QTimer::timeout, this, [this] { OfferStartOver(false); });
    connect(&MovieMemoryNews::instance(), &MovieMemoryNews::ForgetWanted, this, [this] {
        memory_.Clear();
        putBeforeLoad_.clear();
        // The open movie is remembered anew from now on.
        WriteMemory();
    });
    sinceWrite_.start();
    memoryLoad_->start([file] { return LoadMovieMemory(file); },
                       guarded([this](MovieMemory memory) { MemoryLoaded(std::move(memory)); }));
}

bool Player::MemoryBusy() const
{
    return (memoryLoad_ && memoryLoad_->busy()) || (identification_ && identification_->busy())
        || (memoryWrite_ && memoryWrite_->busy());
}

void Player::MemoryLoaded(MovieMemory memory)
{
    // What was remembered meanwhile is newer than what the file held.
    memory_ = std::move(memory);
    for (auto it = putBeforeLoad_.crbegin(); it != putBeforeLoad_.crend(); ++it)
        memory_.Put(*it);
    putBeforeLoad_.clear();
    memoryLoaded_ = true;
    ApplyRemembered();
}

void Player::MemoryOpening(const QByteArray& file)
{
    channels_ = AudioChannels::Stereo;
    audioStream_ = 0;
    knownPositionMs_ = 0;
    identity_.reset();
    rememberedApplied_ = false;
    movieMoved_ = false;
    OfferStartOver(false);
    if (!RemembersMovies())
        return;
    identifying_ = file;
    // The file's ends are read where a slow drive keeps no one waiting.
    identification_->start([file] { return IdentifyMovie(file); },
                           guarded([this](const MovieIdentity& identity) { MemoryIdentified(identity); }));
}

void Player::MemoryIdentified(const MovieIdentity& identity)
{
    if (identity.path != identifying_)
        return;
    identity_ = identity;
    ApplyRemembered();
}

void Player::MemoryOpened()
{
    if (!movie_.isOpen())
        return;
    knownPositionMs_ = Selection().startMs;
    emit SoundChanged();
    ApplyRemembered();
}

void Player::ApplyRemembered()
{
    // Once the store is read, the movie known and open, and only once.
    if (!RemembersMovies() || !memoryLoaded_ || !identity_ || !movie_.isOpen() || movie_.opening()
        || rememberedApplied_ || opening_)
        return;
    rememberedApplied_ = true;
    const std::optional<RememberedMovie> remembered = memory_.Find(*identity_);
    if (!remembered)
        return;
    ApplySound(remembered->channels, remembered->audioStream);
    // Left in the middle of this selection, and not moved since it opened:
    // it goes on from there.
    const PlaySpan span = Selection();
    const std::uint32_t at = remembered->positionMs;
    if (!RememberPositions() || movieMoved_ || selLengthUnknown_ || state_ == psClosed)
        return;
    if (qint64(at) > qint64(span.startMs) + ResumeMarginMs && qint64(at) + ResumeMarginMs < qint64(span.stopMs)) {
        const qint64 second = qint64(at) / 1000 - selStartSec_;
        SetTrackBarByProgram(track_.minimum, track_.maximum, int(std::clamp<qint64>(second, track_.minimum, track_.maximum)));
        // No command of the user's: "/play" and a walk go on as they were.
        const bool closeAtEnd = closeAtEnd_;
        const quint64 commands = userCommands_;
        SeekMovie(at, state_);
        closeAtEnd_ = closeAtEnd;
        userCommands_ = commands;
        UpdateControls();
        OfferStartOver(true);
    }
}

void Player::StartOver()
{
    if (!startOverOffered_)
        return;
    OfferStartOver(false);
    SeekTo(Selection().startMs);
}

void Player::OfferStartOver(bool on)
{
    if (startOverOffered_ == on)
        return;
    startOverOffered_ = on;
    if (startOverTimer_) {
        if (on)
            startOverTimer_->start();
        else
            startOverTimer_->stop();
    }
    emit StartOverOfferChanged();
}

void Player::MemoryTick(std::uint32_t positionMs)
{
    knownPositionMs_ = positionMs;
    if (RemembersMovies() && sinceWrite_.elapsed() >= MemoryWriteMs)
        Remember(true);
}

void Player::MemoryPlaced(std::uint32_t positionMs)
{
    knownPositionMs_ = positionMs;
    movieMoved_ = true;
    // Gone elsewhere by hand: the offer to start over is over, and the new
    // place is kept at once.
    if (rememberedApplied_)
        OfferStartOver(false);
    Remember(true);
}

void Player::MemoryClosing()
{
    OfferStartOver(false);
    Remember(true);
    identity_.reset();
    identifying_.clear();
}

void Player::Remember(bool writeNow)
{
    if (!RemembersMovies() || !identity_ || !movie_.isOpen())
        return;
    RememberedMovie movie;
    movie.identity = *identity_;
    movie.positionMs = RememberPositions() ? knownPositionMs_ : 0;
    movie.channels = channels_;
    movie.audioStream = audioStream_;
    if (!memoryLoaded_) {
        putBeforeLoad_.removeIf([&](const RememberedMovie& m) { return m.identity.path == movie.identity.path; });
        putBeforeLoad_.prepend(movie);
    }
    memory_.Put(movie);
    memoryDirty_ = true;
    if (writeNow)
        WriteMemory();
}

void Player::WriteMemory()
{
    // A store not read yet is not written over: what it holds would be lost.
    if (!RemembersMovies() || !memoryLoaded_)
        return;
    sinceWrite_.restart();
    memoryDirty_ = false;
    const quint64 serial = ++writeOrder()->asked;
    memoryWrite_->start([order = writeOrder(), serial, file = memoryFile_, content = memory_.Serialize()] {
        return writeInOrder(order, serial, file, content);
    }, [](bool) {});
}

void Player::SaveMemoryNow()
{
    if (!RemembersMovies())
        return;
    if (movie_.isOpen())
        Remember(false);
    if (!memoryLoaded_ || (!memoryDirty_ && !(memoryWrite_ && memoryWrite_->busy())))
        return;
    // On a thread of its own, waited for a while: a stalled disc does not
    // hold the end of the program.
    struct Done {
        std::mutex mutex;
        std::condition_variable cv;
        bool done = false;
    };
    auto done = std::make_shared<Done>();
    const quint64 serial = ++writeOrder()->asked;
    std::thread([done, order = writeOrder(), serial, file = memoryFile_, content = memory_.Serialize()] {
        writeInOrder(order, serial, file, content);
        std::lock_guard lock(done->mutex);
        done->done = true;
        done->cv.notify_all();
    }).detach();
    std::unique_lock lock(done->mutex);
    done->cv.wait_for(lock, std::chrono::milliseconds(FinalWriteMs), [&] { return done->done; });
    memoryDirty_ = false;
}
