// The command layer itself: device listing, ids, flags, error texts, and the
// scripted device that the player's own tests drive.
#include "mcitest.h"
#include "playback/mci/mcidevice.h"
#include "scripteddevice.h"
#include "playback/video/videosurface.h"
#include "testsupport.h"

#include <QFile>
#include <QtTest>

namespace {
// Tests the MCI command layer through the calls a player makes: system queries, opens, status
// requests, closes and error texts. Two helpers build device lists, the second by opening each
// type that the first one names and asking for its capabilities. The refusal tests send faulty
// requests and compare the exact error code. The last three tests register a scripted device, send
// it commands through the same dispatch, and then read back its recorded commands or move its
// clock by hand. Registered types and open devices are shared by the whole process, so a test must
// close what it opens before it ends.
QByteArrayList listedDevices(MCIERROR* err)
{
    char buffer[256] = {};
    MCI_SYSINFO_PARMS info;
    info.lpstrReturn = buffer;
    info.dwRetSize = sizeof buffer;
    info.wDeviceType = MCI_ALL_DEVICE_ID;
    *err = mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY, &info);
    QByteArrayList names;
    if (*err)
        return names;
    // The count is read from the buffer's first 16 bits, as the player does.
    const int count = static_cast<unsigned char>(buffer[0]) | (static_cast<unsigned char>(buffer[1]) << 8);
    // Device numbers start at 1: number 0 is refused as out of range, so the loop runs from 1 up
    // to and including the count.
    for (int i = 1; i <= count; ++i) {
        info.dwNumber = static_cast<std::uint32_t>(i);
        // On a failure the names collected so far are returned along with the error, so the caller
        // has to look at err to know that the list is complete.
        if ((*err = mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME, &info)))
            return names;
        // The constructor copies up to the terminating zero, so the next pass can reuse the buffer
        // and a shorter name carries no tail of a longer one.
        names.append(QByteArray(buffer));
    }
    return names;
}

// The listing's filter: device types that open alone and have video and use files.
QByteArrayList videoFileDevices()
{
    MCIERROR err = 0;
    QByteArrayList result;
    for (const QByteArray& name : listedDevices(&err)) {
        MCIDEVICEID id = 0;
        // Opened by type alone, without a file. A type that refuses this is left out of the result
        // instead of ending the listing.
        if (mciOpen(name, QByteArray(), &id))
            continue;
        // Starts with the low eight bits set and is ANDed with both answers, so one zero answer
        // clears it for good. Answers of 1 and 1 leave 1 and the type is kept; 1 and 0 leave 0 and
        // it is dropped.
        std::uint32_t answers = 0xFF;
        for (std::uint32_t item : {MCI_GETDEVCAPS_HAS_VIDEO, MCI_GETDEVCAPS_USES_FILES}) {
            MCI_GETDEVCAPS_PARMS caps;
            caps.dwItem = item;
            mciSendCommandA(id, MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT, &caps);
            answers &= caps.dwReturn;
        }
        if (answers & 0xFF)
            result.append(name);
        // Closed whether or not the type qualified; a device left open here would make the count
        // check in cleanup() fail.
        mciClose(id);
    }
    return result;
}
} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills a
// table first, and the slot of the same name without the suffix then runs once per row.
class TestMciDispatch : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, and after each row of a table, so a leaked
    // device is reported against the test that left it open.
    void cleanup() { QCOMPARE(openMciDeviceCount(), 0); }

    void listsDeviceTypesAndFiltersVideoFromFiles()
    {
        MCIERROR err = 0;
        // The comparison includes the order. The system query table also relies on it: number 3
        // has to be MPEGVideo and number 5 has to lie past the end.
        const QByteArrayList builtin = {"WaveAudio", "CDAudio", "MPEGVideo", "ActiveMovie"};
        QCOMPARE(listedDevices(&err), builtin);
        QCOMPARE_MCI(err, 0);
        QCOMPARE(videoFileDevices(), (QByteArrayList{"MPEGVideo", "ActiveMovie"}));
        {
            // The type is registered only while this object lives. The inner block ends its life
            // before the last comparison, which expects the built-in list again.
            ScriptedMci scripted("Scripted");
            QCOMPARE(listedDevices(&err), builtin + QByteArrayList{"Scripted"});
            QCOMPARE(videoFileDevices(), (QByteArrayList{"MPEGVideo", "ActiveMovie", "Scripted"}));
            // One capability out of two is not enough, so the type drops out of the filtered list
            // although it is still registered.
            scripted.setCapabilities(false, true);
            QCOMPARE(videoFileDevices(), (QByteArrayList{"MPEGVideo", "ActiveMovie"}));
        }
        QCOMPARE(listedDevices(&err), builtin);
    }

    void sysinfoRefusesBadRequests_data()
    {
        QTest::addColumn<std::uint32_t>("flags");
        QTest::addColumn<std::uint32_t>("number");
        QTest::addColumn<std::uint32_t>("size");
        QTest::addColumn<std::uint32_t>("deviceType");
        QTest::addColumn<MCIERROR>("expected");
        // Qt Test requires a streamed value to have exactly the type of its column, hence this
        // typed constant, the u suffixes and MCIERROR(0) in the rows.
        const std::uint32_t all = MCI_ALL_DEVICE_ID;
        QTest::newRow("number 0") << MCI_SYSINFO_NAME << 0u << 256u << all << MCIERR_OUTOFRANGE;
        QTest::newRow("number past the end") << MCI_SYSINFO_NAME << 5u << 256u << all << MCIERR_OUTOFRANGE;
        // "MPEGVideo" has 9 characters and needs a tenth byte for the terminating zero, so 9 is
        // refused here and 10 is accepted in the next row.
        QTest::newRow("name too long for buffer") << MCI_SYSINFO_NAME << 3u << 9u << all << MCIERR_PARAM_OVERFLOW;
        QTest::newRow("name just fits") << MCI_SYSINFO_NAME << 3u << 10u << all << MCIERROR(0);
        QTest::newRow("count without room") << MCI_SYSINFO_QUANTITY << 0u << 3u << all << MCIERR_PARAM_OVERFLOW;
        QTest::newRow("other device type") << MCI_SYSINFO_QUANTITY << 0u << 256u << 0u << MCIERR_BAD_CONSTANT;
        QTest::newRow("both requests") << (MCI_SYSINFO_NAME | MCI_SYSINFO_QUANTITY) << 1u << 256u << all
                                       << MCIERR_FLAGS_NOT_COMPATIBLE;
        QTest::newRow("no request") << 0u << 1u << 256u << all << MCIERR_MISSING_PARAMETER;
    }
    void sysinfoRefusesBadRequests()
    {
        QFETCH(std::uint32_t, flags);
        QFETCH(std::uint32_t, number);
        QFETCH(std::uint32_t, size);
        QFETCH(std::uint32_t, deviceType);
        QFETCH(MCIERROR, expected);
        // One byte more than the largest size in the table, 256, so that buffer[size] is a valid
        // guard byte in each row.
        char buffer[257];
        std::memset(buffer, 'x', sizeof buffer);
        MCI_SYSINFO_PARMS info;
        info.lpstrReturn = buffer;
        info.dwRetSize = size;
        info.dwNumber = number;
        info.wDeviceType = deviceType;
        QCOMPARE_MCI(mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, flags, &info), expected);
        QCOMPARE(buffer[size], 'x'); // nothing written past the given size
        if (expected == 0 && (flags & MCI_SYSINFO_NAME))
            QCOMPARE(QByteArray(buffer), QByteArray("MPEGVideo"));
    }

    void audioDevicesRefuseMovies_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<MCIERROR>("expected");
        QTest::newRow("CDAudio") << QByteArray("CDAudio") << MCIERR_NO_FILES_ALLOWED;
        QTest::newRow("WaveAudio") << QByteArray("WaveAudio") << MCIERR_WAVE_FILE;
    }
    void audioDevicesRefuseMovies()
    {
        QFETCH(QByteArray, type);
        QFETCH(MCIERROR, expected);
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen(type, QFile::encodeName(mediaDir() + QStringLiteral("/red.mpg")), &id), expected);
        // A refused open must leave the id at 0, so a caller cannot mistake it for an open device.
        QCOMPARE(id, 0u);
    }

    void openAndCommandErrors()
    {
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("NoSuchDevice", QByteArray(), &id), MCIERR_INVALID_DEVICE_NAME);
        QCOMPARE_MCI(mciOpen("", QByteArray(), &id), MCIERR_MISSING_DEVICE_NAME);
        MCI_OPEN_PARMS open;
        open.lpstrDeviceType = "CDAudio";
        // The block does hold a device type, but without MCI_OPEN_TYPE in the flags it does not
        // count. The flags decide which fields are read.
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, &open), MCIERR_MISSING_DEVICE_NAME);
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, nullptr), MCIERR_MISSING_PARAMETER);
        // A notified open needs someone to tell.
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_NOTIFY, &open), MCIERR_MISSING_PARAMETER);
        // A flag bit that the open command does not know is refused rather than ignored.
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | 0x10000000, &open), MCIERR_UNRECOGNIZED_KEYWORD);
        // The element flag promises a file name, but none was put into the block.
        QCOMPARE_MCI(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), MCIERR_MISSING_PARAMETER);
        QCOMPARE(openMciDeviceCount(), 0);

        QCOMPARE_MCI(mciSendCommandA(12345, MCI_PLAY, 0, nullptr), MCIERR_INVALID_DEVICE_ID);
        QCOMPARE_MCI(mciSendCommandA(0, MCI_CLOSE, 0, nullptr), MCIERR_INVALID_DEVICE_ID);

        // Ids are distinct while open; a closed id is no longer known.
        MCIDEVICEID a = 0;
        MCIDEVICEID b = 0;
        // Type names match regardless of case, and the same type can be open twice, each time with
        // an id of its own.
        QCOMPARE_MCI(mciOpen("cdaudio", QByteArray(), &a), 0);
        QCOMPARE_MCI(mciOpen("CDAudio", QByteArray(), &b), 0);
        QVERIFY(a != 0 && b != 0 && a != b && a != MCI_ALL_DEVICE_ID);
        QCOMPARE(openMciDeviceCount(), 2);
        // The id is valid here, so the error concerns the unknown message number and not the
        // device.
        QCOMPARE_MCI(mciSendCommandA(a, 0x0999, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
        QCOMPARE_MCI(mciClose(a), 0);
        QCOMPARE_MCI(mciClose(a), MCIERR_INVALID_DEVICE_ID);
        QCOMPARE_MCI(mciClose(b), 0);
    }

    void errorTextsStartWithThePrefix_data()
    {
        QTest::addColumn<MCIERROR>("code");
        // Steps through each number between the two constants, so a code within that range that
        // has no text fails in its own row, named by its hex value.
        for (MCIERROR code = MCIERR_INVALID_DEVICE_ID; code <= MCIERR_WAVE_FILE; ++code)
            QTest::addRow("%x", code) << code;
    }
    void errorTextsStartWithThePrefix()
    {
        QFETCH(MCIERROR, code);
        char buffer[150];
        QVERIFY(mciGetErrorStringA(code, buffer, sizeof buffer));
        const QByteArray text(buffer);
        QVERIFY2(text.startsWith("MCI error: "), buffer);
        // What the player shows is the rest: a sentence of its own.
        const QByteArray shown = text.mid(11);
        QVERIFY2(shown.size() > 10 && shown.endsWith('.') && QChar(shown[0]).isUpper(), buffer);
        QVERIFY(text.size() < 150);
    }

    void errorTextEdgeCases()
    {
        char buffer[150];
        std::memset(buffer, 'x', sizeof buffer);
        // Code 0 is no error and has no text: the call returns false, yet it still ends the buffer
        // at its first byte so that no old content is shown.
        QVERIFY(!mciGetErrorStringA(0, buffer, sizeof buffer));
        QCOMPARE(buffer[0], '\0');
        QVERIFY(!mciGetErrorStringA(0x7777, buffer, sizeof buffer));
        // Filled again because the calls above have written to the buffer; otherwise the check of
        // byte 5 below would prove nothing.
        std::memset(buffer, 'x', sizeof buffer);
        // With room for 5 bytes the text is cut to 4 characters plus the terminating zero, and a
        // cut text still counts as success.
        QVERIFY(mciGetErrorStringA(MCIERR_INVALID_DEVICE_ID, buffer, 5));
        QCOMPARE(QByteArray(buffer), QByteArray("MCI "));
        QCOMPARE(buffer[5], 'x');
        QVERIFY(mciGetErrorStringA(MCIERR_INVALID_DEVICE_ID, nullptr, 0));
    }

    void scriptedDeviceRecordsCommands()
    {
        ScriptedMci scripted("TestMovie");
        scripted.setMovie("/movies/b.mpg", 90000, QSize(352, 240));
        // Results are set per file name, so one scripted type can refuse this file and open the
        // other.
        scripted.setOpenResult("/movies/bad.mpg", MCIERR_INVALID_FILE);

        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("TestMovie", "/movies/bad.mpg", &id), MCIERR_INVALID_FILE);
        QCOMPARE_MCI(mciOpen("testmovie", "/movies/b.mpg", &id), 0);
        QCOMPARE(scripted.openDevices(), 1);

        MCI_DGV_RECT_PARMS where;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where), 0);
        QCOMPARE(where.rc.right, 352);
        QCOMPARE(where.rc.bottom, 240);
        QCOMPARE(mciStatus(id, MCI_STATUS_LENGTH), 90000u);
        VideoSurface surface;
        MCI_DGV_WINDOW_PARMS window;
        window.hWnd = &surface;
        QCOMPARE_MCI(mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND | MCI_WAIT, &window), 0);
        MCI_DGV_PUT_PARMS put;
        put.rc = MciRect{0, 0, 528, 360};
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &put), 0);
        QCOMPARE_MCI(mciPlay(id, 1000, 5000), 0);

        // Taken before the close, so it holds seven entries: two opens, then where, status,
        // window, put and play. The indexes below follow that order.
        const QList<MciCommandRecord> commands = scripted.commands();
        QCOMPARE(commands.size(), 7);
        QCOMPARE(commands[0].message, MCI_OPEN);
        QCOMPARE(commands[0].deviceId, 0u); // the failed open
        QCOMPARE(commands[0].element, QByteArray("/movies/bad.mpg"));
        QCOMPARE(commands[1].deviceId, id);
        // The test passed no flags itself; mciOpen() adds MCI_WAIT to the type and element flags.
        QCOMPARE(commands[1].flags, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_WAIT);
        QCOMPARE(commands[2].message, MCI_WHERE);
        QCOMPARE(commands[3].item, MCI_STATUS_LENGTH);
        QCOMPARE(commands[4].window, &surface);
        QCOMPARE(commands[5].rect.right, 528);
        QCOMPARE(commands[5].rect.bottom, 360);
        QCOMPARE(commands[6].message, MCI_PLAY);
        QCOMPARE(commands[6].flags, MCI_FROM | MCI_TO);
        QCOMPARE(commands[6].from, 1000u);
        QCOMPARE(commands[6].to, 5000u);
        QCOMPARE(scripted.window(id), &surface);
        // QRect takes a width and a height. As the rectangle starts at 0, 0, its right and bottom
        // of 528 and 360 are the same numbers.
        QCOMPARE(scripted.destination(id), QRect(0, 0, 528, 360));

        QCOMPARE_MCI(mciClose(id), 0);
        QCOMPARE(scripted.openDevices(), 0);
        QCOMPARE(scripted.commands(MCI_CLOSE).size(), 1);
    }

    void scriptedDevicePlaysOnItsOwnClock()
    {
        ScriptedMci scripted;
        scripted.setLength(10000);
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("Scripted", "/m.mpg", &id), 0);
        // The range ends at 6000, well before the length of 10000, so the stop further down comes
        // from the range and not from the end of the movie.
        QCOMPARE_MCI(mciPlay(id, 2000, 6000), 0);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        scripted.advance(1500);
        // The clock moves only through advance(): 2000 + 1500 = 3500. No real time passes, so
        // exact positions can be compared.
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 3500u);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_PAUSE, 0, nullptr), 0);
        scripted.advance(1000);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 3500u);
        QCOMPARE_MCI(mciSendCommandA(id, MCI_RESUME, 0, nullptr), 0);
        // 3500 + 5000 would be 8500, past the range, so the position is held at 6000 and the mode
        // changes to stop.
        scripted.advance(5000);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 6000u); // holds at the end of the range
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_STOP);

        // A device that stalls short of the end, then answers what the test queues.
        scripted.setStallAt(5900);
        QCOMPARE_MCI(mciPlay(id, 5000, 6000), 0);
        // 5000 + 2000 would pass the end at 6000, but the stall holds the position at 5900. The
        // end is not reached, so the mode stays at play.
        scripted.advance(2000);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 5900u);
        QCOMPARE(mciStatus(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
        // Each position query takes the next queued value, and the last one repeats once the queue
        // has run down: 100, 200, 200.
        scripted.queuePositions({100, 200});
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 100u);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 200u);
        QCOMPARE(mciStatus(id, MCI_STATUS_POSITION), 200u);
        QCOMPARE_MCI(mciClose(id), 0);
    }

    void scriptedDeviceFailsSingleCommands()
    {
        ScriptedMci scripted;
        MCIDEVICEID id = 0;
        QCOMPARE_MCI(mciOpen("Scripted", "/m.mpg", &id), 0);
        // The 2 is the number of plays that fail; the third one goes through.
        scripted.failNext(MCI_PLAY, MCIERR_DRIVER_INTERNAL, 2);
        QCOMPARE_MCI(mciPlay(id, 0, 100), MCIERR_DRIVER_INTERNAL);
        QCOMPARE_MCI(mciPlay(id, 0, 100), MCIERR_DRIVER_INTERNAL);
        QCOMPARE_MCI(mciPlay(id, 0, 100), 0);
        scripted.failAlways(MCI_CLOSE, MCIERR_DEVICE_TIMEOUT);
        // The device is released even when its close fails.
        QCOMPARE_MCI(mciClose(id), MCIERR_DEVICE_TIMEOUT);
        // The failure set for closes still applies, but the unknown id is reported first, which
        // shows that the device is gone.
        QCOMPARE_MCI(mciClose(id), MCIERR_INVALID_DEVICE_ID);
        // Failed commands are recorded too: two refused plays and one accepted.
        QCOMPARE(scripted.commands(MCI_PLAY).size(), 3);

        scripted.setTypeOpenResult(MCIERR_DRIVER_INTERNAL);
        // This open names no file, so it gets the result set for the type. It leaves no device
        // behind, and nothing needs closing.
        QCOMPARE_MCI(mciOpen("Scripted", QByteArray(), &id), MCIERR_DRIVER_INTERNAL);
        QVERIFY(!scripted.commands(MCI_OPEN).last().hasElement);
    }
};

// Supplies main() with the application object. The moc file included below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMciDispatch)
#include "test_mcidispatch.moc"
