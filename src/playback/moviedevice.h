#pragma once
// The device the player plays its movie on: the one owner of that device and
// of every command the player sends to a device. Results come back as
// values; telling the user is the caller's business.
#include "playback/mci/mci.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class VideoSurface;

// The answer of a command that answers with a value, and its result.
template <typename T>
struct MciAnswer {
    T value{};
    MCIERROR error = 0;
};

class MovieDevice : public QObject {
    Q_OBJECT
public:
    explicit MovieDevice(QObject* parent = nullptr);
    ~MovieDevice() override;   // closes the device, an opening one too

    // Opens file on the first device type that takes it: types in order,
    // then, once all of them refused, those that moreTypes gives (asked at
    // most once). Returns at once, having closed the device open before;
    // opened() or openFailed() follows from the event loop, once, unless
    // the device is closed first.
    void open(const QByteArray& file, const QList<QByteArray>& types, std::function<QList<QByteArray>()> moreTypes);
    bool opening() const { return opening_; }
    bool isOpen() const { return id_ != 0; }
    MCIDEVICEID id() const { return id_; }
    // The type tried last: the one that took the movie, or refused it last.
    const QByteArray& typeName() const { return type_; }
    MCIERROR close();

    // The movie's own size, in pixels.
    MciAnswer<QSize> sourceSize();
    // Places and lengths in milliseconds from here on.
    MCIERROR useMilliseconds();
    // 0: the device cannot tell.
    MciAnswer<std::uint32_t> length();
    MciAnswer<std::uint32_t> position();
    // The device stopped without being told to: the end of a movie whose
    // length it could not tell.
    bool stoppedByItself();
    // From `from` to `to`, or to the movie's end.
    MCIERROR play(std::uint32_t from, std::optional<std::uint32_t> to);
    MCIERROR pause();
    MCIERROR resume();
    // Stands at `to`, not playing.
    MCIERROR seek(std::uint32_t to);
    // The picture drawn into surface, filling area. Its results are not
    // looked at: a device that cannot place its picture still plays.
    void showIn(VideoSurface* surface, QSize area);
    void showIn(VideoSurface* surface, const QRect& place);
    // The picture filling area of the surface it is drawn into.
    MCIERROR fill(QSize area);
    // The picture over place, the rest of the surface black.
    MCIERROR fill(const QRect& place);

    // The sound: how its two sides reach the speakers (an
    // MCI_DGV_SETAUDIO_SOURCE_ value), and its streams, numbered from 1.
    MCIERROR setAudioSource(std::uint32_t source);
    MciAnswer<std::uint32_t> audioSource();
    MciAnswer<std::uint32_t> audioStreamCount();
    MciAnswer<std::uint32_t> audioStream();
    MCIERROR setAudioStream(std::uint32_t number);
    // The stream's channels, and its language when the movie names one.
    struct AudioStream {
        int channels = 0;
        QByteArray language;
    };
    MciAnswer<AudioStream> describeAudioStream(std::uint32_t number);
    // The type's volume (0 to 100) and mute, as its settings keep them:
    // asked of the open device, or of a device of the type opened for it.
    static MciAnswer<std::uint32_t> typeAudio(const QByteArray& type, std::uint32_t statusItem, MCIDEVICEID open = 0);
    static MCIERROR setTypeAudio(const QByteArray& type, std::uint32_t item, std::uint32_t value, MCIDEVICEID open = 0);

    // The device types that show video from files, in the listing's order,
    // at most `most` of them; each with its product name, or the error of
    // asking for it.
    struct VideoType {
        QByteArray name;
        QByteArray product;
        MCIERROR productError = 0;
    };
    static QList<VideoType> videoTypes(int most);
    // The settings dialog of a device type, shown by a device of its own.
    static MCIERROR configure(const QByteArray& type);
    // What an error tells the user: its text without the prefix all share.
    static QString errorText(MCIERROR error);

signals:
    void opened();
    void openFailed(MCIERROR error);

protected:
    bool event(QEvent* event) override;

private:
    void tryNextType();
    void fail();

    QByteArray file_;
    QList<QByteArray> types_;
    std::function<QList<QByteArray>()> moreTypes_;
    MCIDEVICEID id_ = 0;
    MCIDEVICEID pending_ = 0;   // a device that has not finished opening
    QByteArray type_;
    MCIERROR lastError_ = 0;
    bool opening_ = false;
    quint64 openRun_ = 0;       // counts opens, so that a late answer knows its own
};
