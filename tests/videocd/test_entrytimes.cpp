// The times of entry points, read from the MPEG stream at the sectors a
// disc names: program streams of both generations made here, with the
// pictures of a group arranged the ways that fool a simple reader, and
// tracks whose sectors cannot be read or tell no time.
#include "disc/entrytimes.h"
#include "disc/mpegtiming.h"

#include <QtTest>

#include <optional>

namespace {
// Builds small MPEG program streams byte by byte and checks the times read back from them, first
// from a single piece of stream, then from a whole track of sectors. Pieces nest: sequence, group
// and picture bytes form a payload, a packet with an optional time wraps it, and padded packets
// become sectors. The first tests hand such bytes straight to the parsing functions; the later
// ones go through Reading, which plays the part of the drive, fails from a chosen sector on and
// counts what was read. Expected times follow from T, the length of a picture and the place of a
// picture in its group.
enum class Mpeg { One, Two };

// Five bytes of a time stamp, marker bits set.
QByteArray stamp(std::uint64_t t)
{
    // Brings the time into the clock's range first, so that a caller may pass a sum that runs past
    // the wrap. The bits are then split 3, 15 and 15, with a marker bit after each part: 900000
    // becomes 21 00 37 77 41.
    t %= mpegClockWrap;
    const char bytes[] = {char(0x20 | ((t >> 29) & 0x0E) | 1), char(t >> 22), char(((t >> 14) & 0xFE) | 1), char(t >> 7),
                          char(((t << 1) & 0xFE) | 1)};
    return QByteArray(bytes, 5);
}

QByteArray pack(Mpeg mpeg)
{
    // The two generations differ in length as well as in content, 14 bytes for MPEG-2 and 12 for
    // MPEG-1, so a reader must tell them apart to find the packet behind.
    return mpeg == Mpeg::Two ? QByteArray::fromHex("000001ba440004000401" "0189c3f8")
                             : QByteArray::fromHex("000001ba2100010001" "801b83");
}

// A pack holding one packet of stream id, timed when time is given.
QByteArray packet(unsigned id, const QByteArray& payload, std::optional<std::uint64_t> time, Mpeg mpeg = Mpeg::Two)
{
    QByteArray header;
    // MPEG-2 states in a flag and a length byte whether five bytes of time follow. MPEG-1 has no
    // such length: the reader must step over the stuffing and buffer size, and then finds either a
    // stamp or the single byte 0f, which means no time.
    if (mpeg == Mpeg::Two)
        header = QByteArray::fromHex("80") + char(time ? 0x80 : 0) + char(time ? 5 : 0) + (time ? stamp(*time) : "");
    else // stuffing and the decoder's buffer size first
        header = QByteArray::fromHex("ffff6000") + (time ? stamp(*time) : QByteArray::fromHex("0f"));
    const QByteArray body = header + payload;
    // The length counts the header as well as the payload and goes out as two bytes, high byte
    // first, so the two together must stay below 65536 bytes.
    return pack(mpeg) + QByteArray::fromHex("000001") + char(id) + char(body.size() >> 8) + char(body.size() & 255) + body;
}

QByteArray video(const QByteArray& es, std::optional<std::uint64_t> time, Mpeg mpeg = Mpeg::Two)
{
    return packet(0xE0, es, time, mpeg);
}

// Pieces of a video stream: headers, then pictures with some slice data.
QByteArray sequence(unsigned rate = 3)
{
    // The low four bits of this byte are the code of the picture rate: 3 for 25 pictures a second,
    // 4 for 29.97. A larger rate argument than 15 would spill into the bits above.
    return QByteArray::fromHex("000001b3160120") + char(0x30 | rate) + QByteArray::fromHex("ffffe0a0");
}
QByteArray group()
{
    return QByteArray::fromHex("000001b800080000");
}
QByteArray picture(int temporal, char type = 'P')
{
    // The picture's number within its group, in order of showing, takes ten bits: eight in the
    // first byte and two at the top of the second, followed by three bits of type. So picture(3)
    // gives 00 d0. The filling of 55 can't be mistaken for a start code.
    const int code = type == 'I' ? 1 : type == 'P' ? 2 : 3;
    return QByteArray::fromHex("00000100") + char(temporal >> 2) + char((temporal & 3) << 6 | code << 3)
        + QByteArray::fromHex("ffff") + QByteArray::fromHex("00000101") + QByteArray(60, '\x55');
}

constexpr std::uint64_t T = 900000; // ten seconds into the clock
// The clock runs at 90000 ticks a second, and 90000 / 25 is 3600. At 29.97 pictures a second the
// rows below use 3003.
constexpr std::uint64_t frame = 3600; // at 25 pictures a second

// A track of sectors: front sectors of zeros, then one picture a sector,
// a group every eight; sound begins half a picture before the pictures.
// untimedFrom: pictures from that one on carry no time.
QList<QByteArray> track(int front, int pictures, int untimedFrom = 1 << 30)
{
    QList<QByteArray> sectors(front, QByteArray(2324, '\0'));
    for (int i = 0; i < pictures; ++i) {
        // Picture i lies in sector front + i, and its number in the group starts again at 0 every
        // eight pictures. Time and number thus agree: going back from any timed picture by its
        // number gives the start of its group.
        QByteArray es = i % 8 == 0 ? sequence() + group() + picture(0, 'I') : picture(i % 8);
        QByteArray sector = video(es, i < untimedFrom ? std::optional(T + i * frame) : std::nullopt);
        // This sound packet is timed whatever untimedFrom says, so even a track with no timed
        // picture has a start time, 1800 ticks before T.
        if (i == 0)
            sector += packet(0xC0, QByteArray(100, '\x11'), T - frame / 2);
        // Fills the sector with zeros to its full size; a longer one would be cut, so what goes
        // into a sector must stay below 2324 bytes.
        sector.resize(2324, '\0');
        sectors.append(sector);
    }
    return sectors;
}

struct Reading {
    QList<QByteArray> sectors;
    std::uint32_t unreadableFrom = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t sectorsRead = 0;
    QByteArray read(std::uint32_t first, std::uint32_t count)
    {
        QByteArray out;
        for (std::uint32_t s = first; s < first + count && s < std::uint32_t(sectors.size()); ++s) {
            // One unreadable sector fails the whole read: the sectors before it are dropped from
            // the result, though already counted. Running past the end of the track only shortens
            // the result.
            if (s >= unreadableFrom)
                return QByteArray();
            out += sectors[s];
            ++sectorsRead;
        }
        return out;
    }
};
} // namespace

class TestEntryTimes : public QObject {
    Q_OBJECT

private slots:
    void groupStartTimes_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<double>("frameTicks"); // what the track's start told
        QTest::addColumn<qint64>("time");       // -1: none
        // Picture 1, timed one picture after T. It lets a row leave its first picture untimed and
        // still expect T, provided that a picture rate is known.
        const QByteArray next = video(picture(1), T + frame);
        QTest::newRow("group timed where it begins")
            << video(sequence() + group() + picture(0, 'I'), T) + next << 0.0 << qint64(T);
        QTest::newRow("the same in MPEG-1")
            << video(sequence() + group() + picture(0, 'I'), T, Mpeg::One) + video(picture(1), T + frame, Mpeg::One)
            << 0.0 << qint64(T);
        // A Super Video CD's entry sector: the time its packet carries is
        // that of a picture of the group before.
        QTest::newRow("packet begins with the group before")
            << video(picture(2) + picture(3) + picture(4) + sequence() + group() + picture(0, 'I'), T - 3 * frame) + next
            << 0.0 << qint64(T);
        // The first picture in the stream is number 2 of its group, so its time less two pictures
        // is the start: 907200 - 7200 = 900000.
        QTest::newRow("open group: shown after two pictures before it")
            << video(sequence() + group() + picture(2, 'I'), T + 2 * frame) + video(picture(0, 'B'), T)
            << 0.0 << qint64(T);
        // No picture begins in the first packet, and the second has no time. The first packet's T
        // and the following picture's time less one picture lead to the same answer.
        QTest::newRow("headers end one packet, the picture begins the next")
            << video(QByteArray(40, '\x55') + sequence() + group(), T) + video(picture(0, 'I'), std::nullopt) + next
            << 0.0 << qint64(T);
        // The group's start code is whole only when the payloads are joined without the packet
        // headers between them.
        QTest::newRow("a start code cut by packets")
            << video(sequence() + QByteArray::fromHex("0000"), std::nullopt)
                   + video(QByteArray::fromHex("01b800080000") + picture(0, 'I'), T) + next
            << 0.0 << qint64(T);
        QTest::newRow("29.97 pictures a second, timed at the fourth")
            << video(sequence(4) + group() + picture(0, 'I') + picture(1) + picture(2), std::nullopt)
                   + video(picture(3), T + 3 * 3003)
            << 0.0 << qint64(T);
        QTest::newRow("rate from the track's start")
            << video(group() + picture(0, 'I'), std::nullopt) + next << double(frame) << qint64(T);
        // The same stream as in the row before, without the rate: picture 1 has a time, but
        // nothing tells how far back picture 0 lies.
        QTest::newRow("no rate known") << video(group() + picture(0, 'I'), std::nullopt) + next << 0.0 << qint64(-1);
        // 100 - 3600 is below zero, so the start lies 3500 ticks before the wrap.
        QTest::newRow("the clock wraps inside the group")
            << video(sequence() + group() + picture(0, 'I'), std::nullopt) + video(picture(1), 100)
            << 0.0 << qint64(mpegClockWrap + 100 - frame);
        QTest::newRow("another video stream is not ours")
            << video(sequence() + group() + picture(0, 'I'), std::nullopt)
                   + packet(0xE1, sequence() + group() + picture(0, 'I'), 5 * T) + next
            << 0.0 << qint64(T);
        QTest::newRow("empty sectors, padding and a system header")
            << QByteArray(2324, '\0') + pack(Mpeg::Two) + QByteArray::fromHex("000001bb0006") + QByteArray(6, '\x7f')
                   + QByteArray::fromHex("000001be0010") + QByteArray(16, '\xff')
                   + video(sequence() + group() + picture(0, 'I'), T)
            << 0.0 << qint64(T);
        QTest::newRow("no group") << video(picture(1) + picture(2), T) << 0.0 << qint64(-1);
        QTest::newRow("a group none of whose pictures is timed")
            << video(sequence() + group() + picture(0, 'I') + picture(1), std::nullopt) << 0.0 << qint64(-1);
        // The time of the second group must not be taken for that of the first, which is the one
        // asked for.
        QTest::newRow("only the next group is timed")
            << video(sequence() + group() + picture(0, 'I') + picture(1), std::nullopt)
                   + video(sequence() + group() + picture(0, 'I'), T)
            << 0.0 << qint64(-1);
        QByteArray noMarkers = video(sequence() + group() + picture(0, 'I'), T);
        // Clears only the last of the three marker bits, turning 41 into 40; the value itself
        // stays readable, yet the stamp must be refused.
        noMarkers[noMarkers.indexOf(stamp(T)) + 4] = char(noMarkers[noMarkers.indexOf(stamp(T)) + 4] & 0xFE);
        QTest::newRow("a time stamp without its marker bits") << noMarkers << 0.0 << qint64(-1);
        // The stamp is intact, but the packet's stated length now runs ten bytes past the end.
        QTest::newRow("cut inside the timed packet")
            << video(sequence() + group() + picture(0, 'I'), T).chopped(10) << 0.0 << qint64(-1);
        QByteArray garbage;
        for (int i = 0; i < 20000; ++i)
            garbage += char((i * 7919 + i / 13) % 251);
        QTest::newRow("garbage") << garbage << 0.0 << qint64(-1);
        QTest::newRow("packet claiming more than there is")
            << QByteArray::fromHex("000001e0ffff80800521") + QByteArray(20, '\x01') << 0.0 << qint64(-1);
    }
    void groupStartTimes()
    {
        QFETCH(QByteArray, stream);
        QFETCH(double, frameTicks);
        QFETCH(qint64, time);
        const std::optional<std::uint64_t> read = GroupStartTime(stream, frameTicks);
        QCOMPARE(read.has_value(), time >= 0);
        if (read)
            QCOMPARE(qint64(*read), time);
    }

    void streamStarts_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<qint64>("time"); // -1: none
        QTest::addColumn<double>("frameTicks");
        const QByteArray pictures = video(sequence(4) + group() + picture(0, 'I'), T);
        QTest::newRow("sound first") << packet(0xC0, "x", T - 900) + pictures << qint64(T - 900) << 3003.0;
        QTest::newRow("picture first") << pictures + packet(0xC0, "x", T + 900) << qint64(T) << 3003.0;
        QTest::newRow("sound only") << packet(0xC0, "x", T) << qint64(T) << 0.0;
        // As plain numbers 50 is the smaller, but across the wrap the sound comes 150 ticks before
        // the picture.
        QTest::newRow("earlier across the wrap")
            << packet(0xC0, "x", mpegClockWrap - 100) + video(sequence() + group() + picture(0, 'I'), 50)
            << qint64(mpegClockWrap - 100) << 3600.0;
        QTest::newRow("behind empty sectors") << QByteArray(30 * 2324, '\0') + pictures << qint64(T) << 3003.0;
        QTest::newRow("no time") << video(sequence() + group() + picture(0, 'I'), std::nullopt) << qint64(-1) << 0.0;
    }
    void streamStarts()
    {
        QFETCH(QByteArray, stream);
        QFETCH(qint64, time);
        const std::optional<StreamStart> start = ReadStreamStart(stream);
        QCOMPARE(start.has_value(), time >= 0);
        if (!start)
            return;
        QCOMPARE(qint64(start->time), time);
        QTEST(start->frameTicks, "frameTicks");
    }

    void clockMilliseconds()
    {
        QCOMPARE(ClockMs(T, T), 0u);
        // 90 ticks make a millisecond, and the 89 left over are dropped, not rounded up.
        QCOMPARE(ClockMs(T, T + 90 * 1234 + 89), 1234u);
        QCOMPARE(ClockMs(mpegClockWrap - 90, 90), 2u);
        QCOMPARE(ClockMs(T, T - 90), 0u); // before the start
        // Just under half the clock's range still counts as later. The row above, nearly a full
        // range ahead when taken round the wrap, counts as before the start and gives 0.
        QCOMPARE(ClockMs(0, mpegClockWrap / 2 - 90), std::uint32_t((mpegClockWrap / 2 - 90) / 90));
    }

    void entryTimesOfATrack_data()
    {
        QTest::addColumn<QList<std::uint32_t>>("sectors");
        QTest::addColumn<int>("unreadableFrom"); // -1: all of it can be read
        QTest::addColumn<int>("untimedFrom");    // -1: every picture timed
        QTest::addColumn<bool>("outOfTime");
        QTest::addColumn<QList<std::uint32_t>>("times");
        // Ten empty sectors, then a group every eight sectors of 40 ms each;
        // the stream starts 20 ms before the first picture.
        const QList<std::uint32_t> groups{26, 42, 90};
        // Sector 26 holds picture 16: 16 * 40 + 20 = 660 ms. Sectors 42 and 90 hold pictures 32
        // and 80 in the same way.
        QTest::newRow("timed from the stream") << groups << -1 << -1 << false << QList<std::uint32_t>{660, 1300, 3220};
        QTest::newRow("unsorted and twice") << QList<std::uint32_t>{42, 26, 42} << -1 << -1 << false
                                            << QList<std::uint32_t>{660, 1300};
        // Sector 10 holds the first group, 20 ms in; it and the sectors before it yield no entry
        // of their own.
        QTest::newRow("the track's first sector and first group are its start")
            << QList<std::uint32_t>{0, 5, 10, 26} << -1 << -1 << false << QList<std::uint32_t>{660};
        // 1300 ms at sector 42: 48 sectors more at that rate.
        QTest::newRow("an unreadable one placed by the rate before it")
            << groups << 60 << -1 << false << QList<std::uint32_t>{660, 1300, 1300 + 1486};
        // Only the pictures are untimed here, as the sound keeps its time; with no group to
        // measure by, the sector number divided by 75 gives the seconds.
        QTest::newRow("a stream that tells no time: 75 sectors a second")
            << QList<std::uint32_t>{75, 150} << -1 << 0 << false << QList<std::uint32_t>{1000, 2000};
        // Sector 90 can be read, but its picture 80 is past the last timed one, so it is placed as
        // an unreadable one is: 48 * 1300 / 42 is 1486 ms after sector 42.
        QTest::newRow("a group the stream gives no time") << groups << -1 << 40 << false
                                                          << QList<std::uint32_t>{660, 1300, 1300 + 1486};
        // With the deadline already past, both come from 75 sectors a second, rounded: 26 / 75 s
        // is 347 ms, though the stream would have said 660.
        QTest::newRow("no time left to read") << QList<std::uint32_t>{26, 42} << -1 << -1 << true
                                              << QList<std::uint32_t>{347, 560};
        QTest::newRow("none") << QList<std::uint32_t>{} << -1 << -1 << false << QList<std::uint32_t>{};
        // At the rate up to sector 42 this sector's time would not fit 32 bits, so the largest
        // value stands for it instead of a wrapped one.
        QTest::newRow("beyond the track") << QList<std::uint32_t>{42, 4000000000u} << -1 << -1 << false
                                          << QList<std::uint32_t>{1300, std::numeric_limits<std::uint32_t>::max()};
    }
    void entryTimesOfATrack()
    {
        QFETCH(QList<std::uint32_t>, sectors);
        QFETCH(int, unreadableFrom);
        QFETCH(int, untimedFrom);
        QFETCH(bool, outOfTime);
        Reading reading;
        reading.sectors = track(10, 100, untimedFrom < 0 ? 1 << 30 : untimedFrom);
        if (unreadableFrom >= 0)
            reading.unreadableFrom = std::uint32_t(unreadableFrom);
        const TrackSectorReader read = [&reading](std::uint32_t first, std::uint32_t count) {
            return reading.read(first, count);
        };
        const QList<std::uint32_t> times
            = EntryTimes(sectors, read, outOfTime ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever));
        QTEST(times, "times");
    }

    // However many entry points and however little the stream tells, each
    // costs a bounded read.
    void readingIsBounded()
    {
        Reading reading;
        // With no picture timed, no search for a group's time can end early by success, which
        // makes this the costly case. The entries, up to sector 2515, all lie within the 3010
        // sectors.
        reading.sectors = track(10, 3000, 0);
        QList<std::uint32_t> sectors;
        for (std::uint32_t s = 0; s < 500; ++s)
            sectors.append(20 + s * 5);
        const TrackSectorReader read = [&reading](std::uint32_t first, std::uint32_t count) {
            return reading.read(first, count);
        };
        const QList<std::uint32_t> times = EntryTimes(sectors, read, QDeadlineTimer(QDeadlineTimer::Forever));
        QCOMPARE(times.size(), 500);
        // Allows 96 sectors once and 64 for each entry, 32096 in all. The count check before it
        // makes sure that the limit isn't met by dropping entries.
        QVERIFY2(reading.sectorsRead <= 96 + 500 * 64, qPrintable(QString::number(reading.sectorsRead)));
    }
};

QTEST_MAIN(TestEntryTimes)
#include "test_entrytimes.moc"
