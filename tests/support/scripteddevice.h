#pragma once
// A device type whose answers a test sets and whose received commands a test
// reads back. It takes the commands as the engine device does, after the
// command layer has checked them, and answers as it does (tests/mci holds
// the contract both keep); its clock moves only when the test calls advance().
#include "playback/mci/mci.h"

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>

struct MciCommandRecord {
    MCIDEVICEID deviceId = 0; // known after the open succeeded; 0 for a failed open
    std::uint32_t message = 0;
    std::uint32_t flags = 0;
    // The record's values that the command reads (the others stay zero).
    QByteArray deviceType;
    QByteArray element;
    bool hasElement = false;
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::uint32_t item = 0;
    std::uint32_t timeFormat = 0;
    MciRect rect;
    VideoSurface* window = nullptr;
    std::uint32_t value = 0;   // MCI_SETAUDIO's
};

class ScriptedMci {
public:
    // Registers the type; the destructor takes it off the listing again.
    explicit ScriptedMci(const QByteArray& typeName = "Scripted");
    ~ScriptedMci();
    ScriptedMci(const ScriptedMci&) = delete;
    ScriptedMci& operator=(const ScriptedMci&) = delete;

    QByteArray typeName() const;

    // Answers. Opens of files not named succeed unless setDefaultOpenResult says otherwise.
    void setOpenResult(const QByteArray& element, MCIERROR result);
    void setDefaultOpenResult(MCIERROR result);
    void setTypeOpenResult(MCIERROR result); // opens without a file
    void setMovie(const QByteArray& element, std::uint32_t lengthMs, QSize naturalSize);
    void setLength(std::uint32_t ms);         // for files without setMovie
    // For files without setMovie: the length answered is 0, as for a movie
    // whose length the device cannot tell, and playing to the end stops
    // at fileEndMs.
    void setUnknownLength(std::uint32_t fileEndMs);
    void setNaturalSize(QSize size);          // for files without setMovie
    // The sound streams of a file, each as MCI_INFO describes it ("2",
    // "2 eng"); files not named have one stereo stream.
    void setAudioStreams(const QByteArray& element, const QList<QByteArray>& streams);
    void setCapabilities(bool hasVideo, bool usesFiles);
    void setProduct(const QByteArray& product);
    // The next `times` commands of this kind fail with error.
    void failNext(std::uint32_t message, MCIERROR error, int times = 1);
    // Every command of this kind fails with error (0: no longer).
    void failAlways(std::uint32_t message, MCIERROR error);
    // Opens of files sent with MCI_NOTIFY end once `until` holds, at the
    // latest after holdLimitMs, and tell their result only then (null: at
    // once, failures before the open returns).
    void setOpenHold(std::function<bool()> until);
    static constexpr int holdLimitMs = 3000;
    // Playing stops moving at this position (a device that stalls short of the end).
    void setStallAt(std::optional<std::uint32_t> ms);
    // The next position queries answer these values, in order.
    void queuePositions(const QList<std::uint32_t>& positions);
    // Playing devices move on by ms, up to the end of their range, where they stop.
    void advance(std::uint32_t ms);

    // Read back.
    QList<MciCommandRecord> commands() const;
    QList<MciCommandRecord> commands(std::uint32_t message) const;
    void clearCommands();
    int openDevices() const;
    // The files of the devices open now, in the order they were opened.
    QList<QByteArray> openElements() const;
    int configureCount() const;
    std::uint32_t position(MCIDEVICEID id) const;
    std::uint32_t mode(MCIDEVICEID id) const; // an MCI_MODE_ value; 0 when not open
    VideoSurface* window(MCIDEVICEID id) const;
    QRect destination(MCIDEVICEID id) const;
    // The sound of a device (an MCI_DGV_SETAUDIO_SOURCE_ value, the stream
    // from 1), and the type's volume and mute.
    std::uint32_t audioSource(MCIDEVICEID id) const;
    std::uint32_t audioStream(MCIDEVICEID id) const;
    int volume() const;
    bool mute() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
