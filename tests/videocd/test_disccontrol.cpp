// A disc's playback control decoded from its files, as a hostile disc may
// write them: INFO, the LOT and the PSD descriptors, each offset, count and
// reference checked against what was read; and the control in the disc
// reader's answer, written and read back strictly.
#include "disc/controlanswer.h"
#include "disc/discanswer.h"
#include "disc/infofile.h"
#include "disc/lotfile.h"
#include "disc/psdfile.h"

#include <QtTest>

#include <optional>

// Checks the decoding of a Video CD's playback control against discs built byte by byte in memory.
// Small builders put together INFO blocks, LOT offsets and PSD descriptors; the data functions
// damage them in one way or another, and the test functions compare the decoder's result with a
// value or with the text lines expected. The text form is then tested by itself: a control written
// as lines must read back equal, and malformed or misordered lines must give nothing. The metatype
// declarations let QTest carry these types as table columns.
Q_DECLARE_METATYPE(std::optional<InfoFile>)
Q_DECLARE_METATYPE(std::optional<QList<std::uint16_t>>)
Q_DECLARE_METATYPE(QList<std::uint16_t>)

namespace {
// Big-endian, high byte first: 0x7000 becomes 70 00.
QByteArray be16(std::uint16_t v)
{
    // The array may hold zero bytes and has no terminator, so the length has to be given
    // explicitly.
    const char bytes[] = {char(v >> 8), char(v)};
    return QByteArray(bytes, 2);
}

// A descriptor padded to the offset unit.
QByteArray padded(QByteArray d)
{
    // Descriptors are found by offsets counted in 8 bytes, so the next one must begin on a
    // multiple of 8: 14 bytes grow to 16, while 16 stay as they are.
    while (d.size() % 8)
        d += '\0';
    return d;
}

// Builds a play list: 12 bytes, then two for each item, padded. With one item that is 14 bytes, so
// 16, or two offset units. The list references are offsets in units, whereas the items are play
// numbers.
QByteArray playList(std::uint16_t id, std::uint16_t previous, std::uint16_t next, std::uint16_t back,
                    std::uint8_t wait, const QList<std::uint16_t>& items, int claimedItems = -1)
{
    QByteArray d;
    d += char(0x10);
    // claimedItems makes the count disagree with the items that follow, for a descriptor that
    // claims more than it holds; left at -1, the true count is written.
    d += char(claimedItems < 0 ? items.size() : claimedItems);
    d += be16(id) + be16(previous) + be16(next) + be16(back) + be16(0);
    d += char(wait);
    d += char(0);
    for (std::uint16_t i : items)
        d += be16(i);
    return padded(d);
}

// Builds a menu: 20 bytes, then two for each choice, padded. Two choices give 24 bytes, three
// units; three give 26, padded to 32, four units. Offsets written elsewhere in a test depend on
// this size.
QByteArray selection(std::uint16_t id, int base, std::uint16_t previous, std::uint16_t next, std::uint16_t back,
                     std::uint16_t timeout, std::uint8_t wait, std::uint8_t loop, std::uint16_t item,
                     const QList<std::uint16_t>& choices)
{
    QByteArray d;
    d += char(0x18);
    d += char(0);
    d += char(choices.size());
    d += char(base);
    d += be16(id) + be16(previous) + be16(next) + be16(back) + be16(0xFFFF) + be16(timeout);
    d += char(wait);
    d += char(loop);
    d += be16(item);
    for (std::uint16_t c : choices)
        d += be16(c);
    return padded(d);
}

// One unit long, and without a list number of its own. The expected id=4 therefore comes from the
// list's place in the LOT, and an end list that no LOT entry names is expected with id=0.
QByteArray endList()
{
    return QByteArray("\x1f", 1) + QByteArray(7, '\0');
}

// As a reference in a descriptor it means no list, which the answer writes as "-"; in the LOT it
// marks an unused entry. A reference that leads nowhere is a different case, written as "!".
constexpr std::uint16_t none = 0xFFFF;

// Tracks 2 and 3 of the CD are the two movie tracks, play number 1000 the
// one segment item; nothing else is on the disc.
DiscItemRef item(std::uint16_t play)
{
    // Play number 0 gives a default item, which differs from Invalid: the menu that uses it is
    // expected to have no item= key at all.
    if (play == 0)
        return {};
    // The answer counts movie tracks from 1, so play number 2 becomes t1 and 3 becomes t2.
    if (play == 2 || play == 3)
        return {DiscItemRef::Track, std::uint16_t(play - 1)};
    if (play == 1000)
        return {DiscItemRef::Segment, 1};
    return {DiscItemRef::Invalid, 0};
}

// A menu on the segment item (units 0-2), whose two choices play the two
// tracks (units 3-4 and 5-6) back to it, and an end list (unit 7).
struct Psd {
    QByteArray menu = selection(1, 1, none, 3, none, 7, 10, 1, 1000, {3, 5});
    QByteArray first = playList(2, 0, 0, 0, 5, {2});
    QByteArray second = playList(3, 0, 0, 0, 0, {3});
    QByteArray end = endList();
    QByteArray bytes() const { return menu + first + second + end; }
};
// Entry n, counted from 1, is the offset of list n: the menu at unit 0, the play lists at 3 and 5,
// the end list at 7.
const QList<std::uint16_t> lot{0, 3, 5, 7};

// What the sound PSD decodes to. References here are places in this sequence of lists, counted
// from 1, and no longer offsets: the menu's next, unit 3, has become 2, and its timeout, unit 7,
// has become 4.
const QByteArray soundLists = "control start=1\n"
                              "list kind=select id=1 previous=- next=2 return=- item=s1 base=1 choices=2,3 loops=1 "
                              "delayed=0 timeout=4 wait=10\n"
                              "list kind=play id=2 previous=1 next=1 return=1 items=t1 wait=5\n"
                              "list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n"
                              "list kind=end id=4\n";

// Builds an INFO block of 2048 bytes with its fields at fixed places, numbers big-endian, and one
// byte for each segment unit from byte 56 on.
QByteArray info(const QByteArray& id, std::uint8_t flags, std::uint32_t psdBytes, std::uint16_t lists,
                std::uint16_t units, const QByteArray& contents = {})
{
    QByteArray s(2048, '\0');
    // The id must be exactly 8 characters, hence the two spaces after "HQ-VCD": a shorter one
    // would shrink the block and move whatever follows.
    s.replace(0, 8, id);
    s[8] = 2;
    s[43] = char(flags);
    // Shifts of 24, 16, 8 and 0 write the size from its highest byte to its lowest, so 64 becomes
    // 00 00 00 40.
    for (int i = 0; i < 4; ++i)
        s[44 + i] = char(psdBytes >> (24 - 8 * i));
    s[51] = 8;
    s.replace(52, 2, be16(lists));
    s.replace(54, 2, be16(units));
    s.replace(56, contents.size(), contents);
    return s;
}

// The result expected from info() with the same values. The offset unit is fixed at 8, as info()
// writes it.
InfoFile described(bool super, bool list2, std::uint32_t psd, std::uint16_t lists, const QList<SegmentUnit>& units)
{
    InfoFile f;
    f.superVideoCd = super;
    f.startsOnList2 = list2;
    f.psdBytes = psd;
    f.offsetUnit = 8;
    f.lotLists = lists;
    f.segmentUnits = units;
    return f;
}

// A control that uses many features of the line format at once, for the round trip. The ids 1, 7
// and 9 differ from the places 1, 2 and 3 on purpose to the format: DiscListRef{2} means the
// second list, whose id is 7.
DiscControl soundControl()
{
    DiscControl c;
    c.start = 1;
    DiscList menu;
    menu.kind = DiscList::Selection;
    menu.id = 1;
    menu.next = {2};
    menu.back = {DiscListRef::invalid};
    menu.items = {{DiscItemRef::Segment, 1}};
    // Four choices from base 9 are numbered 9 to 12, within the limit of 99. The fourth leads
    // nowhere, so "!" has to survive the round trip as well.
    menu.base = 9;
    for (int i = 0; i < 3; ++i)
        menu.choices.append(DiscListRef{2});
    menu.choices.append(DiscListRef{DiscListRef::invalid});
    menu.loops = 0;
    menu.delayed = true;
    menu.timeout = {2};
    menu.timeoutSeconds = 30;
    DiscList play;
    play.kind = DiscList::Play;
    play.id = 7;
    play.previous = {1};
    // Track 2 and entry 3 must exist for the control to be accepted: the track among the two the
    // caller states, the entry in c.entries below.
    play.items = {{DiscItemRef::Track, 2}, {DiscItemRef::Entry, 3}, {DiscItemRef::Invalid, 0}};
    play.waitSeconds = waitForever;
    DiscList end;
    end.id = 9;
    c.lists = {menu, play, end};
    c.segments = {{1, "/SEGMENT/ITEM0001.DAT", true}, {4, "/segment/item0004.mpg", false}};
    c.entries = {{3, 2, 1210}};
    return c;
}
} // namespace

// QTest runs the private slots in the order they are declared, and a slot with a _data partner
// once for each row of its table. The class holds no state, so no slot depends on another.
class TestDiscControl : public QObject {
    Q_OBJECT
private slots:
    // Rows that give a value show what is read from the block; rows with an empty optional are
    // blocks refused whole. A disc without playback control, with sizes and counts of 0, is still
    // a valid INFO file.
    void infoFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<InfoFile>>("expected");
        const SegmentUnit still{SegmentUnit::Still, false};
        const SegmentUnit motion{SegmentUnit::Motion, false};
        const SegmentUnit more{SegmentUnit::Motion, true};
        const SegmentUnit sound{SegmentUnit::NoPicture, false};
        // The second and third unit bytes, 0x1e and 0x3e, differ by 0x20, and the third unit is
        // expected to continue the second. The flag 0x80 must not be taken for "opens on list 2",
        // which is 0x20.
        QTest::newRow("a Video CD with a still, a motion item of two units and a sound item")
            << info("VIDEO_CD", 0x80, 64, 4, 4, QByteArray("\x14\x1e\x3e\x01"))
            << std::optional(described(false, false, 64, 4, {still, motion, more, sound}));
        QTest::newRow("a high-resolution still of each kind")
            << info("VIDEO_CD", 0, 64, 4, 2, QByteArray("\x18\x08"))
            << std::optional(described(false, false, 64, 4, {still, still}));
        QTest::newRow("a Super Video CD") << info("SUPERVCD", 0, 8, 1, 0)
                                          << std::optional(described(true, false, 8, 1, {}));
        QTest::newRow("the other name of a Super Video CD") << info("HQ-VCD  ", 0, 8, 1, 0)
                                                             << std::optional(described(true, false, 8, 1, {}));
        QTest::newRow("opens on list 2") << info("VIDEO_CD", 0x20, 8, 2, 0)
                                         << std::optional(described(false, true, 8, 2, {}));
        QTest::newRow("without playback control") << info("VIDEO_CD", 0, 0, 0, 0)
                                                   << std::optional(described(false, false, 0, 0, {}));
        QTest::newRow("another file") << info("ENTRYVCD", 0, 64, 4, 0) << std::optional<InfoFile>();
        QTest::newRow("cut short") << info("VIDEO_CD", 0, 64, 4, 0).left(2047) << std::optional<InfoFile>();
        QTest::newRow("a PSD larger than a disc's") << info("VIDEO_CD", 0, maxPsdBytes + 1, 4, 0)
                                                    << std::optional<InfoFile>();
        QTest::newRow("a count of 65,535 lists") << info("VIDEO_CD", 0, 64, 0xFFFF, 0) << std::optional<InfoFile>();
        // By the layout in info(), 1992 bytes remain after byte 56, so a count of 65,535 units
        // would lead far past the block.
        QTest::newRow("a count of 65,535 segment units") << info("VIDEO_CD", 0, 64, 4, 0xFFFF)
                                                         << std::optional<InfoFile>();
    }
    void infoFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<InfoFile>, expected);
        QCOMPARE(ParseInfoFile(bytes), expected);
    }

    void lotFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lists");
        QTest::addColumn<std::optional<QList<std::uint16_t>>>("expected");
        // The first two bytes come before the offsets and are no entry: the lists are 0, 3 and
        // 0xFFFF. Filling the rest with 0xFF makes the remaining entries unused.
        QByteArray lotBytes = be16(0) + be16(0) + be16(3) + be16(0xFFFF);
        lotBytes.resize(lotFileBytes, char(0xFF));
        QTest::newRow("three lists, the third unused")
            << lotBytes << 3 << std::optional(QList<std::uint16_t>{0, 3, 0xFFFF});
        QTest::newRow("no list") << lotBytes << 0 << std::optional(QList<std::uint16_t>{});
        QTest::newRow("the most a LOT holds")
            << lotBytes << int(maxLotLists) << std::optional(ParseLotFile(lotBytes, maxLotLists).value());
        // 8 bytes are the two leading ones and three offsets, so a fourth list has no entry to
        // read.
        QTest::newRow("more lists than the file holds")
            << lotBytes.left(8) << 4 << std::optional<QList<std::uint16_t>>();
        QTest::newRow("a file larger than a LOT") << lotBytes + "x" << 3 << std::optional<QList<std::uint16_t>>();
    }
    void lotFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lists);
        QFETCH(std::optional<QList<std::uint16_t>>, expected);
        const auto offsets = ParseLotFile(bytes, std::uint16_t(lists));
        // A failed QCOMPARE leaves the function, so the lines below dereference offsets only when
        // both sides have a value.
        QCOMPARE(offsets.has_value(), expected.has_value());
        if (expected)
            QCOMPARE(offsets->size(), expected->size());
        // Short lists are compared entry by entry; the longest LOT by its size.
        if (expected && expected->size() < 10)
            QCOMPARE(*offsets, *expected);
    }

    void descriptors_data()
    {
        QTest::addColumn<QByteArray>("psd");
        QTest::addColumn<QList<std::uint16_t>>("lot");
        QTest::addColumn<int>("startList");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QByteArray>("expected"); // the lines of the control; empty: none
        const Psd sound;
        QTest::newRow("a menu of two play lists and an end list") << sound.bytes() << lot << 1 << 8 << soundLists;
        // The copy is needed because replace() changes the array in place.
        QTest::newRow("opens on list 2") << sound.bytes() << lot << 2 << 8
                                         << QByteArray(soundLists).replace("start=1", "start=2");
        // Lists are numbered as they are reached: the LOT's, then the others.
        QTest::newRow("opens on list 1 where the LOT has no list 2")
            << sound.bytes() << QList<std::uint16_t>{0, none, 5, 7} << 2 << 8
            << QByteArray("control start=1\n"
                          "list kind=select id=1 previous=- next=4 return=- item=s1 base=1 choices=4,2 loops=1 "
                          "delayed=0 timeout=3 wait=10\n"
                          "list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n"
                          "list kind=end id=4\n"
                          "list kind=play id=2 previous=1 next=1 return=1 items=t1 wait=5\n");
        {
            Psd self = sound;
            self.first = playList(2, 0, 3, 0, 5, {2});
            QTest::newRow("a list that names itself")
                << self.bytes() << lot << 1 << 8
                << QByteArray(soundLists).replace("id=2 previous=1 next=1", "id=2 previous=1 next=2");
        }
        {
            Psd out = sound;
            out.menu = selection(1, 1, none, 3, none, 7, 10, 1, 1000, {3, 0x7000});
            QTest::newRow("a reference out of range") << out.bytes() << lot << 1 << 8
                                                      << QByteArray(soundLists).replace("choices=2,3", "choices=2,!");
        }
        // Here the damage lies in the list to open on, so there is no control at all; a bad
        // reference elsewhere costs just that reference.
        QTest::newRow("the list to open on past the end of the file")
            << sound.bytes() << QList<std::uint16_t>{0x7FFF, 3, 5, 7} << 1 << 8 << QByteArray();
        {
            Psd cut = sound;
            // 255 items need 510 bytes, and the whole PSD has 64. The list is dropped, the choice
            // that named it becomes "!", and the end list moves up from place 4 to 3, which
            // changes the menu's timeout.
            cut.second = playList(3, 0, 0, 0, 0, {3}, 255);
            QTest::newRow("a count of items past the end of the file")
                << cut.bytes() << lot << 1 << 8
                << QByteArray(soundLists).replace("choices=2,3", "choices=2,!")
                       .replace("list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n", "")
                       .replace("timeout=4", "timeout=3");
        }
        {
            Psd odd = sound;
            odd.second[0] = char(0x20);
            QTest::newRow("a descriptor of a kind no Video CD has")
                << odd.bytes() << lot << 1 << 8
                << QByteArray(soundLists).replace("choices=2,3", "choices=2,!")
                       .replace("list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n", "")
                       .replace("timeout=4", "timeout=3");
        }
        {
            Psd many = sound;
            // Two choices from base 99 would be numbered 99 and 100.
            many.menu = selection(1, 99, none, 3, none, 7, 10, 1, 1000, {3, 5});
            QTest::newRow("choices numbered past 99") << many.bytes() << lot << 1 << 8 << QByteArray();
        }
        {
            Psd missing = sound;
            missing.first = playList(2, 0, 0, 0, 5, {50});
            missing.second = playList(3, 0, 0, 0, 0, {0});
            // The wait byte 255 means forever. The loop byte 0x83 holds two values: its high bit
            // gives delayed=1, and the remaining bits give loops=3.
            missing.menu = selection(1, 1, none, 3, none, 7, 255, 0x83, 0, {3, 5});
            QTest::newRow("items the disc has not, and a menu without a picture")
                << missing.bytes() << lot << 1 << 8
                << QByteArray("control start=1\n"
                              "list kind=select id=1 previous=- next=2 return=- base=1 choices=2,3 loops=3 "
                              "delayed=1 timeout=4 wait=forever\n"
                              "list kind=play id=2 previous=1 next=1 return=1 items=! wait=5\n"
                              "list kind=play id=3 previous=1 next=1 return=1 items=! wait=0\n"
                              "list kind=end id=4\n");
        }
        {
            Psd inside = sound;
            // Unit 4 is the second half of the first play list, which fills units 3 and 4, so no
            // descriptor begins there.
            inside.menu = selection(1, 1, none, 3, none, 7, 10, 1, 1000, {3, 4});
            QTest::newRow("a reference into the middle of a list")
                << inside.bytes() << lot << 1 << 8 << QByteArray(soundLists).replace("choices=2,3", "choices=2,!");
        }
        {
            // The end list is in no LOT entry, only named by the menu.
            QTest::newRow("a list that only a reference reaches")
                << sound.bytes() << QList<std::uint16_t>{0} << 1 << 8
                << QByteArray("control start=1\n"
                              "list kind=select id=1 previous=- next=2 return=- item=s1 base=1 choices=2,4 loops=1 "
                              "delayed=0 timeout=3 wait=10\n"
                              "list kind=play id=2 previous=1 next=1 return=1 items=t1 wait=5\n"
                              "list kind=end id=0\n"
                              "list kind=play id=3 previous=1 next=1 return=1 items=t2 wait=0\n");
        }
        // The menu is at offset 0 in whatever unit, so it is the unit of 4 itself that is refused.
        QTest::newRow("offsets in another unit") << sound.bytes() << lot << 1 << 4 << QByteArray();
        QTest::newRow("no file") << QByteArray() << lot << 1 << 8 << QByteArray();
    }
    // The column named lot becomes a local variable that hides the constant of the same name, so
    // DecodePsd gets the row's offsets.
    void descriptors()
    {
        QFETCH(QByteArray, psd);
        QFETCH(QList<std::uint16_t>, lot);
        QFETCH(int, startList);
        QFETCH(int, unit);
        QFETCH(QByteArray, expected);
        std::optional<DiscControl> control = DecodePsd(psd, lot, startList, std::uint8_t(unit), item);
        // No control and an empty text compare equal, which is how rows with an empty expectation
        // ask for nothing to be decoded.
        QCOMPARE(control ? WriteControlLines(*control) : QByteArray(), expected);
        // With the segment item the caller adds, all of it can be handed over.
        if (control) {
            // DecodePsd names segments as items but does not describe them. Without this entry the
            // menu's s1 would refer to a segment the control has not; the 2 is the number of movie
            // tracks.
            control->segments = {{1, "/SEGMENT/ITEM0001.DAT", true}};
            QVERIFY(IsSoundControl(*control, 2));
        }
    }

    void moreListsThanAreHandedOver()
    {
        // A LOT of 32,767 lists, each a descriptor of its own: the first
        // ones are handed over, references to the rest are to nothing.
        // The end lists begin at unit 4: the second of the LOT, its 2000th
        // and its last.
        QByteArray psd = selection(1, 1, none, none, none, none, 0, 1, 0, {4, 4 + 1998, 4 + 32765});
        QList<std::uint16_t> offsets{0};
        for (int i = 1; i < maxLotLists; ++i) {
            // Taken before the descriptor is added, so it is where that descriptor begins: 4 for
            // the second list, after the 32-byte menu, and 32769 for the last, still within 16
            // bits.
            offsets.append(std::uint16_t(psd.size() / 8));
            psd += endList();
        }
        const std::optional<DiscControl> control = DecodePsd(psd, offsets, 1, 8, item);
        QVERIFY(control);
        QCOMPARE(control->lists.size(), maxDiscLists);
        // List 2000 lies within the limit and keeps its number; the last one lies beyond it, so
        // the choice is kept as a reference to nothing and the two before it don't shift.
        QCOMPARE(control->lists.first().choices,
                 QList<DiscListRef>({DiscListRef{2}, DiscListRef{2000}, DiscListRef{DiscListRef::invalid}}));
        QVERIFY(IsSoundControl(*control, 2));
    }

    // Up to 60 the byte counts seconds, after that steps of ten: 61 is 60 + 10, and 254 is 60 +
    // 194 * 10 = 2000. 255 is set apart as no end.
    void waits_data()
    {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("seconds");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("a minute") << 60 << 60;
        QTest::newRow("ten seconds more") << 61 << 70;
        QTest::newRow("the longest") << 254 << 2000;
        QTest::newRow("forever") << 255 << waitForever;
    }
    void waits()
    {
        QFETCH(int, written);
        QFETCH(int, seconds);
        QCOMPARE(PsdWaitSeconds(std::uint8_t(written)), seconds);
    }

    void answerLinesReadBack()
    {
        const DiscControl control = soundControl();
        QVERIFY(IsSoundControl(control, 2));
        // The last line's newline is trimmed first, since split() would otherwise give an empty
        // line at the end.
        const QList<QByteArray> lines = WriteControlLines(control).trimmed().split('\n');
        QCOMPARE(ParseControlLines(lines, 2), std::optional(control));
        // In the whole answer, after the tracks it names.
        DiscAnswer answer;
        // Two files, because the control names track 2 both as an item and in its entry. The size
        // fits the sectors: 10 Form 2 sectors of 2324 bytes are 23240.
        for (int i = 1; i <= 2; ++i) {
            DiscFile f;
            f.path = "/MPEGAV/AVSEQ0" + QByteArray::number(i) + ".DAT";
            f.lsn = 600 * i;
            f.sectors = 10;
            f.form2 = true;
            f.size = 23240;
            answer.files.append(f);
        }
        answer.control = control;
        QCOMPARE(ParseDiscAnswer(WriteDiscAnswer(answer)), std::optional(answer));
        // The control is optional in the answer, so one without it must read back too, and still
        // without it.
        answer.control.reset();
        QCOMPARE(ParseDiscAnswer(WriteDiscAnswer(answer)), std::optional(answer));
    }

    // The parser has to refuse the text as a whole for a single fault. The order it insists on is
    // the control line, segments, entries, then lists; references must stay within the lists,
    // segments and the two tracks there are.
    void strangeAnswerLines_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray head = "control start=1\n";
        const QByteArray menu = "list kind=select id=1 previous=- next=- return=- item=s1 base=1 choices=1 loops=1 "
                                "delayed=0 timeout=- wait=5\n";
        const QByteArray segment = "segment number=1 path=/SEGMENT/ITEM0001.DAT picture=still\n";
        QTest::newRow("a list before the control line") << menu + head;
        QTest::newRow("a segment after the lists") << head + menu + segment;
        QTest::newRow("an entry before the segments")
            << head + "entry number=1 track=1 ms=0\n" + segment + menu;
        QTest::newRow("a reference past the lists")
            << head + segment + QByteArray(menu).replace("choices=1", "choices=2");
        QTest::newRow("opens on a list there is not") << "control start=2\n" + segment + menu;
        // The test states two tracks, so t3 is one too many although the line itself is well
        // formed.
        QTest::newRow("a track past the answer's")
            << head + QByteArray("list kind=play id=1 previous=- next=- return=- items=t3 wait=0\n");
        QTest::newRow("a segment it has not") << head + menu;
        QTest::newRow("an entry in a track past the answer's")
            << head + segment + "entry number=1 track=3 ms=0\n"
                   + "list kind=play id=1 previous=- next=- return=- items=e1 wait=0\n";
        QTest::newRow("a key twice") << head + segment + QByteArray(menu).replace("base=1", "base=1 base=1");
        QTest::newRow("a key no list has") << head + segment + QByteArray(menu).replace("base=1", "base=1 colour=1");
        QTest::newRow("a key of another kind") << head + segment + QByteArray(menu).replace("base=1", "base=1 items=s1");
        QTest::newRow("a key missing") << head + segment + QByteArray(menu).replace(" loops=1", "");
        // Each value has one accepted spelling, so 05 is refused although it would read as 5.
        QTest::newRow("a leading zero") << head + segment + QByteArray(menu).replace("wait=5", "wait=05");
        // 2000 seconds is the longest wait a PSD byte can express, so 2001 can't come from a disc.
        QTest::newRow("a wait past the longest") << head + segment + QByteArray(menu).replace("wait=5", "wait=2001");
        QTest::newRow("choices numbered past 99")
            << head + segment + QByteArray(menu).replace("base=1 choices=1", "base=99 choices=1,1");
        QTest::newRow("a second picture") << head + segment + QByteArray(menu).replace("item=s1", "item=s1,s1");
        QTest::newRow("a path of odd characters")
            << head + QByteArray(segment).replace("ITEM0001", "ITEM%20001") + menu;
        QTest::newRow("a path up from the root")
            << head + QByteArray(segment).replace("/SEGMENT/", "/SEGMENT/../../") + menu;
        QTest::newRow("segments out of order")
            << head + QByteArray(segment).replace("number=1", "number=2") + segment + menu;
        QTest::newRow("a kind of list no disc has") << head + segment + QByteArray(menu).replace("select", "command");
        QTest::newRow("an end list with choices") << head + "list kind=end id=1 choices=1\n";
        QTest::newRow("no lists") << head;
    }
    void strangeAnswerLines()
    {
        QFETCH(QByteArray, text);
        QCOMPARE(ParseControlLines(text.trimmed().split('\n'), 2), std::optional<DiscControl>());
    }

    // The control comes after the files and before the end line, with no file after it, and an
    // answer that reports an error may not carry one. The first check proves the same pieces valid
    // in the right order, so the others fail for their order or company.
    void answerOrderIsKept()
    {
        const QByteArray track = "file path=/MPEGAV/AVSEQ01.DAT lsn=600 sectors=10 form2=1 size=23240\n";
        const QByteArray control = "control start=1\nlist kind=end id=1\n";
        QVERIFY(ParseDiscAnswer("merlodisc-disc 1\n" + track + control + "end\n"));
        QVERIFY(!ParseDiscAnswer("merlodisc-disc 1\n" + control + track + "end\n"));
        QVERIFY(!ParseDiscAnswer("merlodisc-disc 1\n" + track + control + track + "end\n"));
        QVERIFY(!ParseDiscAnswer("merlodisc-disc 1\nerror bad-image\n" + control + "end\n"));
    }
};

// No application object is created, as these tests work on bytes in memory and need no event loop.
// The moc file is included below because the Q_OBJECT class is defined in this source and not in a
// header.
QTEST_APPLESS_MAIN(TestDiscControl)
#include "test_disccontrol.moc"
