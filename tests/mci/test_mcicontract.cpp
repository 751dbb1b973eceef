// The contract every device keeps: one command script, run on the engine
// device and on the scripted device the player's tests use, gets the same
// answers and the same errors from both, the refusals of malformed records
// among them. What the scripted device lets through, the tests on it could
// never catch.
#include "mcitest.h"
#include "playback/mci/mcidevice.h"
#include "playback/video/videosurface.h"
#include "scripteddevice.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// Zero has no error text of its own here: it reads "done", so that a step that succeeds and one
// that fails can be set side by side in the same list.
QString said(MCIERROR err)
{
    return err ? mciErrorText(err) : QStringLiteral("done");
}

// Prints the four fields as they stand, without taking right and bottom for edges or extents. A
// rectangle of 10,20,200,100 that was put must come back as the same text.
QString rectText(const MciRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom);
}

// The answers of one device, and the steps whose answer was not the one
// the contract names.
struct Run {
    // One line for each step in script order, such as "volume set: done 40". Two runs can be
    // compared only because both go through the same steps in the same order.
    QStringList answers;
    // Stays empty when the device gave the named error and value at each step.
    QStringList faults;

    // Records the answer whether it is right or wrong, and the script goes on after a fault, so
    // one run reports more than the first departure. A caller that passes only the error leaves
    // value and expectedValue empty, and then the error alone is judged.
    void step(const QString& name, MCIERROR err, MCIERROR expected, const QString& value = {},
              const QString& expectedValue = {})
    {
        answers << name + QStringLiteral(": ") + said(err) + (value.isEmpty() ? QString() : QStringLiteral(" ") + value);
        // The error is judged first, and the value only when the error is the expected one: a
        // failed command has an empty value, which would otherwise add a second complaint about
        // the same step.
        if (err != expected)
            faults << QStringLiteral("%1: %2, not %3").arg(name, said(err), said(expected));
        else if (value != expectedValue)
            faults << QStringLiteral("%1: answered %2, not %3").arg(name, value, expectedValue);
    }
};

// What the script needs to know of the clip. The test measures it on the engine device and hands
// the same figures to the scripted device, so neither run relies on numbers written down by hand.
struct Movie {
    QByteArray path;
    std::uint32_t length = 0;
    QSize size;
    QByteArray stream;   // its one sound stream, as described
};

// The script. pass lets the device's time go on while a played range runs out.
Run runScript(const QByteArray& type, const Movie& movie, const std::function<void()>& pass)
{
    // The steps build on each other: position, mode, sound and volume carry over from one to the
    // next. A step put in between must leave the state that the later ones expect, or their
    // expected values must change with it.
    Run run;
    const std::uint32_t length = movie.length;
    // The whole picture at its own size. It is the expected answer for the source, for the
    // destination before any put, and again after the put without a rectangle.
    const QString natural = QStringLiteral("0,0,%1,%2").arg(movie.size.width()).arg(movie.size.height());
    // These helpers share a pattern: record = false sends a null pointer in place of the record,
    // to see the command refused or, where no flag needs the record, accepted. On an error the
    // value is an empty string, so that whatever is left in the record is never taken for an
    // answer.
    auto status = [](MCIDEVICEID id, std::uint32_t item, std::uint32_t flags = MCI_STATUS_ITEM, bool record = true) {
        MCI_STATUS_PARMS p;
        p.dwItem = item;
        const MCIERROR err = mciSendCommandA(id, MCI_STATUS, flags, record ? &p : nullptr);
        return std::pair{err, err ? QString() : QString::number(p.dwReturn)};
    };
    auto statusStep = [&](MCIDEVICEID id, const char* name, std::uint32_t item, MCIERROR expected, QString value) {
        const auto [err, got] = status(id, item);
        run.step(QLatin1String(name), err, expected, got, value);
    };
    // Polls the mode and lets time pass until the device stops. The ten seconds are real time and
    // only keep a device that never stops from hanging the test. Running out of them is no fault
    // in itself; the position step that follows is what shows it. A status that fails reads as an
    // empty string and so counts as not stopped.
    auto untilStopped = [&](MCIDEVICEID id) {
        const QDeadlineTimer deadline(10000);
        while (status(id, MCI_STATUS_MODE).second != QString::number(MCI_MODE_STOP) && !deadline.hasExpired())
            pass();
    };
    // Both ends are filled in whatever the flags say. Without MCI_FROM the device must disregard
    // dwFrom, which is what "play on from there" relies on when it passes 0.
    auto play = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t from, std::uint32_t to, bool record = true) {
        MCI_PLAY_PARMS p;
        p.dwFrom = from;
        p.dwTo = to;
        return mciSendCommandA(id, MCI_PLAY, flags, record ? &p : nullptr);
    };
    auto seek = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t to, bool record = true) {
        MCI_SEEK_PARMS p;
        p.dwTo = to;
        return mciSendCommandA(id, MCI_SEEK, flags, record ? &p : nullptr);
    };
    auto where = [&](MCIDEVICEID id, std::uint32_t flags, bool record = true) {
        MCI_DGV_RECT_PARMS p;
        const MCIERROR err = mciSendCommandA(id, MCI_WHERE, flags, record ? &p : nullptr);
        return std::pair{err, err ? QString() : rectText(p.rc)};
    };
    auto put = [&](MCIDEVICEID id, std::uint32_t flags, MciRect rect, bool record = true) {
        MCI_DGV_PUT_PARMS p;
        p.rc = rect;
        return mciSendCommandA(id, MCI_PUT, flags, record ? &p : nullptr);
    };
    auto set = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t format, bool record = true) {
        MCI_SET_PARMS p;
        p.dwTimeFormat = format;
        return mciSendCommandA(id, MCI_SET, flags, record ? &p : nullptr);
    };
    auto caps = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t item, bool record = true) {
        MCI_GETDEVCAPS_PARMS p;
        p.dwItem = item;
        const MCIERROR err = mciSendCommandA(id, MCI_GETDEVCAPS, flags, record ? &p : nullptr);
        return std::pair{err, err ? QString() : QString::number(p.dwReturn)};
    };
    // The size is what the device is told, not what the buffer holds. A smaller one provokes the
    // overflow error; one above 256 would let the device write past the buffer.
    auto info = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t size = 256) {
        char buffer[256] = {};
        MCI_INFO_PARMS p;
        p.lpstrReturn = buffer;
        p.dwRetSize = size;
        const MCIERROR err = mciSendCommandA(id, MCI_INFO, flags, &p);
        return std::pair{err, err ? QString() : QString::fromLocal8Bit(buffer)};
    };
    auto setAudio = [&](MCIDEVICEID id, std::uint32_t flags, std::uint32_t item, std::uint32_t value, bool record = true) {
        MCI_DGV_SETAUDIO_PARMS p;
        p.dwItem = item;
        p.dwValue = value;
        return mciSendCommandA(id, MCI_SETAUDIO, flags, record ? &p : nullptr);
    };
    // An audio setting needs both flags, one for the item and one for its value. The steps that
    // send only one of them expect MCIERR_MISSING_PARAMETER.
    const std::uint32_t audio = MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE;
    // Streams are counted from 1. With one stream in the clip, numbers 0 and 2 are the nearest
    // ones on either side that must be refused.
    auto streamInfo = [&](MCIDEVICEID id, std::uint32_t number) {
        char buffer[256] = {};
        MCI_DGV_INFO_PARMS p;
        p.lpstrReturn = buffer;
        p.dwRetSize = sizeof buffer;
        p.dwNumber = number;
        const MCIERROR err = mciSendCommandA(id, MCI_INFO, MCI_DGV_INFO_AUDIO_STREAM, &p);
        return std::pair{err, err ? QString() : QString::fromLatin1(buffer)};
    };
    const QString stop = QString::number(MCI_MODE_STOP);

    // Opens the layer refuses before any device sees them.
    MCI_OPEN_PARMS open;
    // The record holds bare pointers into type and movie.path, so both byte arrays have to stay
    // unchanged while it is in use. The two refused opens give no id, and there is nothing to
    // close after them.
    open.lpstrDeviceType = type.constData();
    open.lpstrElementName = movie.path.constData();
    run.step("open, notified to no one", mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_NOTIFY, &open),
             MCIERR_MISSING_PARAMETER);
    run.step("open, unknown flag", mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | 0x10000000, &open),
             MCIERR_UNRECOGNIZED_KEYWORD);
    MCIDEVICEID id = 0;
    // This id serves all steps down to the close with the unknown flag. If the open fails, id is 0
    // and the steps that follow record their own faults.
    run.step("open", mciOpen(type, movie.path, &id), 0);

    // The two names declared here are filled again through std::tie by later queries, so each
    // answer has to go into its step before the next query replaces it.
    auto [err, got] = where(id, MCI_DGV_WHERE_SOURCE);
    run.step("where source", err, 0, got, natural);
    std::tie(err, got) = where(id, MCI_DGV_WHERE_DESTINATION);
    run.step("where destination", err, 0, got, natural);
    // The two rectangles exclude each other and one must be named: no flag is a missing parameter,
    // both together are incompatible flags. Seek targets and the info items follow the same rule
    // below.
    run.step("where, neither", where(id, 0).first, MCIERR_MISSING_PARAMETER);
    run.step("where, both", where(id, MCI_DGV_WHERE_SOURCE | MCI_DGV_WHERE_DESTINATION).first, MCIERR_FLAGS_NOT_COMPATIBLE);
    run.step("where, no record", where(id, MCI_DGV_WHERE_SOURCE, false).first, MCIERR_MISSING_PARAMETER);

    run.step("set milliseconds", set(id, MCI_SET_TIME_FORMAT, MCI_FORMAT_MILLISECONDS), 0);
    // Milliseconds are the one format accepted in this script, and the refused change must leave
    // it in force: the time format is asked for a few steps on.
    run.step("set frames", set(id, MCI_SET_TIME_FORMAT, MCI_FORMAT_FRAMES), MCIERR_BAD_TIME_FORMAT);
    run.step("set, no record", set(id, MCI_SET_TIME_FORMAT, 0, false), MCIERR_MISSING_PARAMETER);
    // No flag asks for anything in the record, so a null one is accepted. The seek to the start,
    // the put of the whole picture and the window command without flags pass null for the same
    // reason.
    run.step("set nothing", set(id, 0, 0, false), 0);
    run.step("set, notified", set(id, MCI_SET_TIME_FORMAT | MCI_NOTIFY, MCI_FORMAT_MILLISECONDS),
             MCIERR_NOTIFY_NOT_SUPPORTED);

    statusStep(id, "length", MCI_STATUS_LENGTH, 0, QString::number(length));
    statusStep(id, "position at the start", MCI_STATUS_POSITION, 0, QStringLiteral("0"));
    statusStep(id, "mode when opened", MCI_STATUS_MODE, 0, stop);
    statusStep(id, "time format", MCI_STATUS_TIME_FORMAT, 0, QString::number(MCI_FORMAT_MILLISECONDS));
    statusStep(id, "ready", MCI_STATUS_READY, 0, QStringLiteral("1"));
    // An unknown value inside the record gives MCIERR_BAD_CONSTANT, whereas an unknown flag bit
    // gives MCIERR_UNRECOGNIZED_KEYWORD. Unknown capabilities and audio items are held to the same
    // distinction.
    statusStep(id, "status of an unknown item", 99, MCIERR_BAD_CONSTANT, {});
    run.step("status, no item flag", status(id, MCI_STATUS_LENGTH, 0).first, MCIERR_MISSING_PARAMETER);
    run.step("status, no record", status(id, MCI_STATUS_LENGTH, MCI_STATUS_ITEM, false).first, MCIERR_MISSING_PARAMETER);

    run.step("seek, no target", seek(id, 0, 1000), MCIERR_MISSING_PARAMETER);
    run.step("seek, two targets", seek(id, MCI_TO | MCI_SEEK_TO_START, 1000), MCIERR_FLAGS_NOT_COMPATIBLE);
    run.step("seek, no record", seek(id, MCI_TO, 1000, false), MCIERR_MISSING_PARAMETER);
    run.step("seek, unknown flag", seek(id, MCI_TO | MCI_FROM, 1000), MCIERR_UNRECOGNIZED_KEYWORD);
    // The first position beyond the movie. For a clip of 3000 ms this asks for 3001.
    run.step("seek past the end", seek(id, MCI_TO, length + 1), MCIERR_OUTOFRANGE);
    // MCI_WAIT makes the command return only when the seek is done; without it the position read
    // next could still be the old one.
    run.step("seek", seek(id, MCI_TO | MCI_WAIT, 1000), 0);
    statusStep(id, "position sought", MCI_STATUS_POSITION, 0, QStringLiteral("1000"));
    statusStep(id, "mode sought", MCI_STATUS_MODE, 0, stop);
    run.step("seek to the start", seek(id, MCI_SEEK_TO_START | MCI_WAIT, 0, false), 0);
    statusStep(id, "position at the start again", MCI_STATUS_POSITION, 0, QStringLiteral("0"));

    run.step("play, no record", play(id, MCI_FROM | MCI_TO, 0, 0, false), MCIERR_MISSING_PARAMETER);
    run.step("play, unknown flag", play(id, MCI_FROM | MCI_DGV_RECT, 0, 100), MCIERR_UNRECOGNIZED_KEYWORD);
    // A start beyond the end is refused, while an end beyond the end is not: "play beyond the end"
    // further down is accepted and stops at the movie's length.
    run.step("play past the end", play(id, MCI_FROM | MCI_TO, length + 1, length + 2), MCIERR_OUTOFRANGE);
    // Both positions lie inside the movie, so it is their order alone that is refused.
    run.step("play backwards", play(id, MCI_FROM | MCI_TO, 2000, 1000), MCIERR_OUTOFRANGE);
    // Sent without MCI_WAIT, so the call returns while the range plays and the next step can still
    // see the play mode. At the end the position has to be exactly 900, not merely near it.
    run.step("play a range", play(id, MCI_FROM | MCI_TO, 500, 900), 0);
    statusStep(id, "mode playing", MCI_STATUS_MODE, 0, QString::number(MCI_MODE_PLAY));
    untilStopped(id);
    statusStep(id, "position at the range's end", MCI_STATUS_POSITION, 0, QStringLiteral("900"));
    run.step("seek on", seek(id, MCI_TO | MCI_WAIT, 1200), 0);
    // Only MCI_TO is given, so playing starts at the 1200 just sought and runs to 1500. Were the 0
    // taken as the start, the final position would be the same; only the way there would be
    // longer.
    run.step("play on from there", play(id, MCI_TO, 0, 1500), 0);
    untilStopped(id);
    statusStep(id, "position after playing on", MCI_STATUS_POSITION, 0, QStringLiteral("1500"));
    // The range starts 300 ms before the end and asks for 5000 ms more than there is. Playing must
    // stop by itself with the position at length.
    run.step("play beyond the end", play(id, MCI_FROM | MCI_TO, length - 300, length + 5000), 0);
    untilStopped(id);
    statusStep(id, "position at the movie's end", MCI_STATUS_POSITION, 0, QString::number(length));

    // Pausing or resuming a stopped device succeeds and changes nothing. In particular, the resume
    // must not start the movie.
    run.step("pause when stopped", mciSendCommandA(id, MCI_PAUSE, 0, nullptr), 0);
    statusStep(id, "mode after pausing nothing", MCI_STATUS_MODE, 0, stop);
    run.step("resume when stopped", mciSendCommandA(id, MCI_RESUME, 0, nullptr), 0);
    statusStep(id, "mode after resuming nothing", MCI_STATUS_MODE, 0, stop);
    // The position is at the end after the last range, so the start is given outright. The whole
    // movie leaves time for the pause, resume and mode steps before it could run out by itself.
    run.step("play all", play(id, MCI_FROM | MCI_TO, 0, length), 0);
    run.step("pause", mciSendCommandA(id, MCI_PAUSE, 0, nullptr), 0);
    statusStep(id, "mode paused", MCI_STATUS_MODE, 0, QString::number(MCI_MODE_PAUSE));
    run.step("resume", mciSendCommandA(id, MCI_RESUME, 0, nullptr), 0);
    statusStep(id, "mode resumed", MCI_STATUS_MODE, 0, QString::number(MCI_MODE_PLAY));
    run.step("stop", mciSendCommandA(id, MCI_STOP, 0, nullptr), 0);
    statusStep(id, "mode stopped", MCI_STATUS_MODE, 0, stop);
    run.step("pause, unknown flag", mciSendCommandA(id, MCI_PAUSE, MCI_FROM, nullptr), MCIERR_UNRECOGNIZED_KEYWORD);
    run.step("resume, notified", mciSendCommandA(id, MCI_RESUME, MCI_NOTIFY, nullptr), MCIERR_NOTIFY_NOT_SUPPORTED);
    run.step("stop, unknown flag", mciSendCommandA(id, MCI_STOP, MCI_TO, nullptr), MCIERR_UNRECOGNIZED_KEYWORD);

    // Starts away from 0,0 and has four different numbers, so that swapped or dropped fields show
    // in the answer.
    const MciRect place{10, 20, 200, 100};
    run.step("put the source", put(id, MCI_DGV_RECT | MCI_DGV_PUT_SOURCE, place), MCIERR_UNSUPPORTED_FUNCTION);
    run.step("put, no destination flag", put(id, MCI_DGV_RECT, place), MCIERR_MISSING_PARAMETER);
    run.step("put, no record", put(id, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, place, false), MCIERR_MISSING_PARAMETER);
    run.step("put", put(id, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, place), 0);
    std::tie(err, got) = where(id, MCI_DGV_WHERE_DESTINATION);
    run.step("where put", err, 0, got, rectText(place));
    // Without MCI_DGV_RECT no rectangle is read. The destination goes back to the natural size,
    // which the next query confirms against the place put before.
    run.step("put the whole picture", put(id, MCI_DGV_PUT_DESTINATION, place, false), 0);
    std::tie(err, got) = where(id, MCI_DGV_WHERE_DESTINATION);
    run.step("where put again", err, 0, got, natural);

    // The surface is a local object and the device gets its bare address. The window command with
    // a null handle takes it away again, and the device is closed before the surface goes out of
    // scope.
    VideoSurface surface;
    MCI_DGV_WINDOW_PARMS window;
    window.hWnd = &surface;
    run.step("window, nothing to change", mciSendCommandA(id, MCI_WINDOW, 0, nullptr), 0);
    run.step("window, no record", mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, nullptr), MCIERR_MISSING_PARAMETER);
    run.step("window", mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window), 0);
    window.hWnd = nullptr;
    run.step("window none", mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window), 0);

    std::tie(err, got) = caps(id, MCI_GETDEVCAPS_ITEM | MCI_WAIT, MCI_GETDEVCAPS_HAS_VIDEO);
    run.step("has video", err, 0, got, QStringLiteral("1"));
    std::tie(err, got) = caps(id, MCI_GETDEVCAPS_ITEM, MCI_GETDEVCAPS_USES_FILES);
    run.step("uses files", err, 0, got, QStringLiteral("1"));
    run.step("capability unknown", caps(id, MCI_GETDEVCAPS_ITEM, 99).first, MCIERR_BAD_CONSTANT);
    run.step("capability, no item flag", caps(id, 0, MCI_GETDEVCAPS_HAS_VIDEO).first, MCIERR_MISSING_PARAMETER);
    run.step("capability, no record", caps(id, MCI_GETDEVCAPS_ITEM, 0, false).first, MCIERR_MISSING_PARAMETER);

    std::tie(err, got) = info(id, MCI_INFO_FILE);
    run.step("file", err, 0, got, QString::fromLocal8Bit(movie.path));
    run.step("product", info(id, MCI_INFO_PRODUCT).first, 0); // each type names itself
    run.step("info, both", info(id, MCI_INFO_FILE | MCI_INFO_PRODUCT).first, MCIERR_FLAGS_NOT_COMPATIBLE);
    run.step("info, neither", info(id, 0).first, MCIERR_MISSING_PARAMETER);
    // Four bytes cannot hold the path. The device must answer with an error rather than a path cut
    // short.
    run.step("file, too little room", info(id, MCI_INFO_FILE, 4).first, MCIERR_PARAM_OVERFLOW);

    // The sound: its sides, its stream, the type's volume and mute.
    statusStep(id, "sound as it is", MCI_DGV_STATUS_AUDIO_SOURCE, 0, QString::number(MCI_DGV_SETAUDIO_SOURCE_STEREO));
    statusStep(id, "sound streams", MCI_DGV_STATUS_AUDIO_STREAMS, 0, QStringLiteral("1"));
    statusStep(id, "sound stream", MCI_DGV_STATUS_AUDIO_STREAM, 0, QStringLiteral("1"));
    std::tie(err, got) = streamInfo(id, 1);
    run.step("sound stream described", err, 0, got, QString::fromLatin1(movie.stream));
    run.step("sound stream 0 described", streamInfo(id, 0).first, MCIERR_OUTOFRANGE);
    run.step("sound stream 2 described", streamInfo(id, 2).first, MCIERR_OUTOFRANGE);
    run.step("info, stream and file", info(id, MCI_INFO_FILE | MCI_DGV_INFO_AUDIO_STREAM).first, MCIERR_FLAGS_NOT_COMPATIBLE);
    // Each choice is set and then read back, so a device that accepts the value but forgets it is
    // found out. Stereo comes last and leaves the sound as the first query found it.
    for (const auto& [name, source] : {std::pair{"left", MCI_DGV_SETAUDIO_SOURCE_LEFT},
                                       std::pair{"right", MCI_DGV_SETAUDIO_SOURCE_RIGHT},
                                       std::pair{"mixed", MCI_DGV_SETAUDIO_SOURCE_AVERAGE},
                                       std::pair{"stereo", MCI_DGV_SETAUDIO_SOURCE_STEREO}}) {
        run.step(QStringLiteral("sound %1").arg(QLatin1String(name)), setAudio(id, audio, MCI_DGV_SETAUDIO_SOURCE, source), 0);
        const auto [e, answer] = status(id, MCI_DGV_STATUS_AUDIO_SOURCE);
        run.step(QStringLiteral("sound %1 asked").arg(QLatin1String(name)), e, 0, answer, QString::number(source));
    }
    // A source that does not exist is a bad constant; a stream number that does not exist is out
    // of range. Volume and mute divide in the same way: 101 is out of range, a mute of 2 is a bad
    // constant.
    run.step("sound of no kind", setAudio(id, audio, MCI_DGV_SETAUDIO_SOURCE, 4), MCIERR_BAD_CONSTANT);
    run.step("sound stream 1", setAudio(id, audio | MCI_WAIT, MCI_DGV_SETAUDIO_STREAM, 1), 0);
    run.step("sound stream 2", setAudio(id, audio, MCI_DGV_SETAUDIO_STREAM, 2), MCIERR_OUTOFRANGE);
    run.step("sound stream 0", setAudio(id, audio, MCI_DGV_SETAUDIO_STREAM, 0), MCIERR_OUTOFRANGE);
    // Both refused numbers must have left the earlier choice alone.
    statusStep(id, "sound stream kept", MCI_DGV_STATUS_AUDIO_STREAM, 0, QStringLiteral("1"));
    run.step("setaudio, no item flag", setAudio(id, MCI_DGV_SETAUDIO_VALUE, MCI_DGV_SETAUDIO_SOURCE, 0), MCIERR_MISSING_PARAMETER);
    run.step("setaudio, no value flag", setAudio(id, MCI_DGV_SETAUDIO_ITEM, MCI_DGV_SETAUDIO_SOURCE, 0), MCIERR_MISSING_PARAMETER);
    run.step("setaudio, no record", setAudio(id, audio, MCI_DGV_SETAUDIO_SOURCE, 0, false), MCIERR_MISSING_PARAMETER);
    run.step("setaudio, unknown item", setAudio(id, audio, 99, 0), MCIERR_BAD_CONSTANT);
    run.step("setaudio, notified", setAudio(id, audio | MCI_NOTIFY, MCI_DGV_SETAUDIO_SOURCE, 0), MCIERR_NOTIFY_NOT_SUPPORTED);
    run.step("setaudio, unknown flag", setAudio(id, audio | MCI_FROM, MCI_DGV_SETAUDIO_SOURCE, 0), MCIERR_UNRECOGNIZED_KEYWORD);
    // The type has to be at full volume when the script begins. The 40 set next outlives this
    // device: it is read again on the type opened without a movie, and put back to 100 there.
    statusStep(id, "volume", MCI_DGV_STATUS_VOLUME, 0, QStringLiteral("100"));
    run.step("volume 40", setAudio(id, audio, MCI_DGV_SETAUDIO_VOLUME, 40), 0);
    statusStep(id, "volume set", MCI_DGV_STATUS_VOLUME, 0, QStringLiteral("40"));
    run.step("volume 101", setAudio(id, audio, MCI_DGV_SETAUDIO_VOLUME, 101), MCIERR_OUTOFRANGE);
    statusStep(id, "mute", MCI_DGV_STATUS_MUTE, 0, QStringLiteral("0"));
    run.step("mute on", setAudio(id, audio, MCI_DGV_SETAUDIO_MUTE, 1), 0);
    statusStep(id, "mute set", MCI_DGV_STATUS_MUTE, 0, QStringLiteral("1"));
    run.step("mute of no kind", setAudio(id, audio, MCI_DGV_SETAUDIO_MUTE, 2), MCIERR_BAD_CONSTANT);
    // Mute is put back here, like the volume later, so that the script leaves the type as it found
    // it.
    run.step("mute off", setAudio(id, audio, MCI_DGV_SETAUDIO_MUTE, 0), 0);

    run.step("configure, unknown flag", mciSendCommandA(id, MCI_CONFIGURE, MCI_FROM, nullptr), MCIERR_UNRECOGNIZED_KEYWORD);
    run.step("unknown command", mciSendCommandA(id, 0x0999, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
    // Released whatever the close answers.
    run.step("close, unknown flag", mciSendCommandA(id, MCI_CLOSE, MCI_FROM, nullptr), MCIERR_UNRECOGNIZED_KEYWORD);
    // Shows that the refused close did release the device: had it stayed open, this second close
    // would succeed.
    run.step("close again", mciClose(id), MCIERR_INVALID_DEVICE_ID);

    // The device type alone answers about itself, and has no movie.
    MCIDEVICEID alone = 0;
    // A null element, not an empty string, makes mciOpen leave out MCI_OPEN_ELEMENT.
    run.step("open the type", mciOpen(type, QByteArray(), &alone), 0);
    run.step("play without a movie", play(alone, MCI_FROM | MCI_TO, 0, 100), MCIERR_NO_ELEMENT);
    run.step("seek without a movie", seek(alone, MCI_TO, 0), MCIERR_NO_ELEMENT);
    run.step("where without a movie", where(alone, MCI_DGV_WHERE_SOURCE).first, MCIERR_NO_ELEMENT);
    // Mode and ready have an answer even without a movie, while length, which belongs to a movie,
    // gives MCIERR_NO_ELEMENT. The volume steps below draw the same line between what is the
    // type's and what is the movie's.
    statusStep(alone, "mode without a movie", MCI_STATUS_MODE, 0, QString::number(MCI_MODE_NOT_READY));
    statusStep(alone, "ready without a movie", MCI_STATUS_READY, 0, QStringLiteral("0"));
    statusStep(alone, "length without a movie", MCI_STATUS_LENGTH, MCIERR_NO_ELEMENT, {});
    run.step("file without a movie", info(alone, MCI_INFO_FILE).first, MCIERR_NO_ELEMENT);
    run.step("set without a movie", set(alone, MCI_SET_TIME_FORMAT, MCI_FORMAT_MILLISECONDS), 0);
    run.step("sound without a movie", setAudio(alone, audio, MCI_DGV_SETAUDIO_SOURCE, MCI_DGV_SETAUDIO_SOURCE_LEFT),
             MCIERR_NO_ELEMENT);
    run.step("sound stream without a movie", setAudio(alone, audio, MCI_DGV_SETAUDIO_STREAM, 1), MCIERR_NO_ELEMENT);
    statusStep(alone, "sound streams without a movie", MCI_DGV_STATUS_AUDIO_STREAMS, MCIERR_NO_ELEMENT, {});
    run.step("sound stream described without a movie", streamInfo(alone, 1).first, MCIERR_NO_ELEMENT);
    // The type's volume is the same, with a movie or without.
    statusStep(alone, "the type's volume", MCI_DGV_STATUS_VOLUME, 0, QStringLiteral("40"));
    // Ends the 40 that was set through the first device. Left in place, it would make the "volume"
    // step fail in a later run on the same type.
    run.step("the type's volume set", setAudio(alone, audio, MCI_DGV_SETAUDIO_VOLUME, 100), 0);
    statusStep(alone, "the type's volume again", MCI_DGV_STATUS_VOLUME, 0, QStringLiteral("100"));
    std::tie(err, got) = caps(alone, MCI_GETDEVCAPS_ITEM | MCI_WAIT, MCI_GETDEVCAPS_HAS_VIDEO);
    run.step("type has video", err, 0, got, QStringLiteral("1"));
    // This one is a plain close and must succeed; cleanup() then counts no device open.
    run.step("close the type", mciClose(alone), 0);
    return run;
}
} // namespace

class TestMciContract : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;

private slots:
    // Runs once, before a device is opened, so that settings looked up under the configuration
    // folder come from an empty temporary one. The folder is a member and lasts as long as the
    // test object.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path())); }
    // Qt Test calls this after each test function, also when a check in it failed and returned
    // early. A device left open by such a return is therefore reported too.
    void cleanup() { QCOMPARE(openMciDeviceCount(), 0); }

    // Measures the clip on the engine, runs the script there, then gives the scripted device the
    // same figures and runs it again. The measuring device is closed first, so each run starts
    // with none of the test's devices open.
    void engineAndScriptedDeviceAnswerAlike()
    {
        // The scripted device plays the movie the engine has: its length and size.
        Movie movie;
        movie.path = QFile::encodeName(mediaDir() + QStringLiteral("/red.mpg"));
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("MPEGVideo", movie.path, &id), 0);
        movie.length = mciStatus(id, MCI_STATUS_LENGTH);
        MCI_DGV_RECT_PARMS where;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0);
        // The source rectangle starts at 0,0, so right and bottom serve as width and height here.
        // The "where source" step checks all four numbers.
        movie.size = QSize(where.rc.right, where.rc.bottom);
        char stream[64] = {};
        MCI_DGV_INFO_PARMS described;
        described.lpstrReturn = stream;
        described.dwRetSize = sizeof stream;
        described.dwNumber = 1;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_INFO, MCI_DGV_INFO_AUDIO_STREAM, &described), 0);
        movie.stream = stream;
        QCOMPARE_MCI(mciClose(id), 0);
        // The clip's sound is one stream of one channel, without a language.
        QCOMPARE(movie.stream, QByteArray("1"));
        // The script uses fixed positions up to 2000. In a shorter clip "play backwards" from 2000
        // to 1000 would be refused for its start and no longer prove anything about the order.
        QVERIFY2(movie.length > 2000, qPrintable(QString::number(movie.length)));

        // The engine plays in real time, so passing time means waiting while events are handled.
        // The range from 500 to 900 takes about 400 ms.
        const Run engine = runScript("MPEGVideo", movie, [] { QTest::qWait(10); });
        // The name given here is the device type that runScript opens. The object has to outlive
        // that run, because the callback advances it.
        ScriptedMci scripted("Contract");
        scripted.setMovie(movie.path, movie.length, movie.size);
        scripted.setAudioStreams(movie.path, {movie.stream});
        // Time on this device moves only when the callback advances it, so the script's ranges run
        // out without real waiting.
        const Run script = runScript("Contract", movie, [&] { scripted.advance(50); });

        // The fault lists come first because they name each departing step with what was answered
        // and what was expected; comparing the answers reports only the first difference between
        // the two devices.
        QVERIFY2(engine.faults.isEmpty(), qPrintable(engine.faults.join(QLatin1Char('\n'))));
        QVERIFY2(script.faults.isEmpty(), qPrintable(script.faults.join(QLatin1Char('\n'))));
        QCOMPARE(script.answers, engine.answers);
    }
};

QTEST_MAIN(TestMciContract)
#include "test_mcicontract.moc"
