// The texts and tables a disc is read through without the disc libraries:
// the disc reader's answer, cue sheets and the copies the libraries are
// given of them, the footer of Nero images, where a file's sectors lie, and
// the entry points a disc lists.
#include "disc/cuesheet.h"
#include "disc/discanswer.h"
#include "disc/entriesfile.h"
#include "disc/imagelayout.h"
#include "disc/nrglayout.h"
#include "testsupport.h"

#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

// QTest::addColumn and QFETCH carry values through Qt's meta-type system, so a type used as a
// table column below has to be known to it. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(DiscError)
Q_DECLARE_METATYPE(DiscAnswer)
Q_DECLARE_METATYPE(DiscFile)
Q_DECLARE_METATYPE(ImageLayout)
Q_DECLARE_METATYPE(QList<DiscEntry>)

namespace {
// The defaults describe a file read from a drive: offset and stride 0 give it no place in an
// image. Rows about images pass both, the offset being that of the first data byte, not of the
// sector's start.
DiscFile file(const QByteArray& path, std::uint32_t lsn, std::uint32_t sectors, bool form2, std::uint64_t size,
              std::uint64_t offset = 0, std::uint32_t stride = 0)
{
    DiscFile f;
    f.path = path;
    f.lsn = lsn;
    f.sectors = sectors;
    f.form2 = form2;
    f.size = size;
    f.offset = offset;
    f.stride = stride;
    return f;
}

// Big-endian by shifting, so the result does not depend on the machine's byte order. The casts
// keep the low eight bits of each shift: 5000 is 0x1388 and becomes 00 00 13 88.
QByteArray be32(std::uint32_t v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

// The high half goes first, which makes the eight bytes big-endian as a whole.
QByteArray be64(std::uint64_t v)
{
    return be32(std::uint32_t(v >> 32)) + be32(std::uint32_t(v));
}

// The length written counts the body alone, not the eight bytes of identifier and length before
// it. The identifier is taken up to its NUL, so it has to be four characters long. An empty body
// gives just those eight bytes, as for the END! chunk.
QByteArray chunk(const char* id, const QByteArray& body)
{
    return QByteArray(id) + be32(std::uint32_t(body.size())) + body;
}

// A track-at-once entry: place and length in bytes, mode, first sector.
QByteArray etnf(std::uint32_t start, std::uint32_t length, std::uint32_t mode, std::uint32_t lsn)
{
    // Five 32-bit fields make an entry of 20 bytes, the last one being zero here. A table's length
    // has to be a multiple of 20, which the row of odd length relies on.
    return be32(start) + be32(length) + be32(mode) + be32(lsn) + be32(0);
}

// sectors of data, then the footer's chunks, then the trailer naming where they start.
QByteArray nrg(std::uint32_t dataBytes, const QByteArray& chunks, bool wide = false)
{
    // The data is a filler byte other than zero; the footer tests look only at places and lengths,
    // so its content does not matter.
    QByteArray image(qsizetype(dataBytes), '\x5a');
    // Taken before the chunks are appended: the trailer has to name the place where the chunks
    // begin, which is the length of the data alone.
    const std::uint64_t footer = std::uint64_t(image.size());
    image += chunks;
    // The narrow trailer is 8 bytes, a four-byte mark and a 32-bit place. The wide one is 12, as
    // its place takes 64 bits.
    image += wide ? QByteArray("NER5") + be64(footer) : QByteArray("NERO") + be32(std::uint32_t(footer));
    return image;
}

// ReadNrgLayout wants a file descriptor, so the bytes go through a temporary file. Its name is
// removed as soon as it is open, and the file itself goes away when the descriptor is closed, on
// every path out or if the test dies.
std::optional<ImageLayout> layoutOfBytes(const QByteArray& bytes)
{
    // mkstemp writes the name it chose over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char name[] = "/tmp/merlo-nrg-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0)
        return std::nullopt;
    ::unlink(name);
    // A short write counts as a failure too: a file missing its tail would lack the trailer and be
    // refused for the wrong reason.
    if (::write(fd, bytes.constData(), std::size_t(bytes.size())) != bytes.size()) {
        ::close(fd);
        return std::nullopt;
    }
    // The descriptor's position is at the end of the bytes just written, so the reader has to find
    // its own place in the file.
    std::optional<ImageLayout> layout = ReadNrgLayout(fd);
    ::close(fd);
    return layout;
}

// An entries file: its identifier, its count and the entries' bytes as given.
QByteArray entriesFile(const QByteArray& id, int count, const QByteArray& entries)
{
    // The header is 12 bytes: eight of identifier, two fixed ones and the count, high byte first,
    // so that 501 becomes 01 F5. The count is written as given, whether or not it agrees with the
    // entries, which lets a row claim more than it holds.
    QByteArray bytes = id + QByteArray::fromHex("0200") + char(count >> 8) + char(count & 255) + entries;
    // Filled up with zeros to one sector of 2048 bytes. qMax keeps the fill from going negative
    // should the entries already be longer than that.
    return bytes + QByteArray(qMax<qsizetype>(0, 2048 - bytes.size()), '\0');
}

SectorRun run(std::uint32_t lsn, std::uint32_t count, std::uint64_t offset, std::uint32_t blockSize,
              std::uint32_t dataStart)
{
    // In order: first sector, number of sectors, place of the first block in the file, length of a
    // block, and where the data begins in a block. The data of sector n of a run is then at offset
    // + (n - lsn) * blockSize + dataStart.
    return SectorRun{lsn, count, offset, blockSize, dataStart};
}
} // namespace

// Qt Test runs each private slot as a test, and takes a slot's rows from the slot of the same name
// ending in _data. Renaming one of such a pair without the other leaves the test without its rows.
class TestDiscFormats : public QObject {
    Q_OBJECT

private slots:
    void answersReadBackAsWritten_data()
    {
        QTest::addColumn<DiscAnswer>("answer");
        DiscAnswer tracks;
        // The two files differ in how the image stores a sector. With 2352 bytes the data comes
        // after 24 bytes of sync, header and subheader; with 2336 only the 8 bytes of subheader
        // come before it. Both hold 2324 data bytes a sector, as Form 2 does.
        tracks.files = {file("/MPEGAV/AVSEQ01.DAT", 450, 297, true, 297 * 2324, 450 * 2352 + 24, 2352),
                        file("/MPEGAV/AVSEQ02.DAT", 897, 447, true, 447 * 2324, 897 * 2336 + 8, 2336)};
        QTest::newRow("tracks of an image") << tracks;
        DiscAnswer entries;
        entries.files = {file("/MPEG2/AVSEQ01.MPG", 450, 297, true, 297 * 2324, 450 * 2352 + 24, 2352)};
        // Entry points have to rise; the last one here is the largest value 32 bits can hold.
        entries.files[0].entries = {11, 2011, 4294967295u};
        QTest::newRow("a track with entry points") << entries;
        // The name holds a blank, an equals sign, a percent sign, a line end, a byte that is not
        // valid UTF-8 and a control byte. The second file ends exactly at maxDiscSectors, the last
        // place allowed: one sector more is refused in the table of bad answers.
        DiscAnswer odd;
        // Bytes a naive writer would spread over fields or lines.
        odd.files = {file(QByteArray("/A B/x=1 %\n\xff\x01.DAT"), 0, 0, false, 0),
                     file("/BIG", maxDiscSectors - 1, 1, false, 2048)};
        QTest::newRow("odd names and the last sector, from a drive") << odd;
        // A stride may equal the data of a sector but not be less: 2048 is just enough for Form 1.
        // maxImageStride is the other end of the range.
        DiscAnswer widest;
        widest.files = {file("/ISO", 16, 1, false, 2048, 16 * 2048, 2048),
                        file("/RAW", 450, 2, true, 2 * 2324, 450 * 2352 + 24, maxImageStride)};
        QTest::newRow("the narrowest and widest strides of an image") << widest;
        // An answer with neither files nor an error is still valid, and is written as the heading
        // and the end alone.
        QTest::newRow("no files") << DiscAnswer{};
        for (DiscError e : {DiscError::NotFound, DiscError::BadImage, DiscError::NotVideoCD, DiscError::ReadFailed}) {
            DiscAnswer failed;
            failed.error = e;
            QTest::addRow("error %d", int(e)) << failed;
        }
    }
    void answersReadBackAsWritten()
    {
        QFETCH(DiscAnswer, answer);
        const QByteArray text = WriteDiscAnswer(answer);
        // The heading and the end make two lines, and there is one more for each file, or a single
        // one for an error. Two files therefore give four line ends. A line end inside a name has
        // to be escaped, or this count comes out too high.
        QCOMPARE(text.count('\n'), 2 + (answer.error != DiscError::None ? 1 : answer.files.size()));
        const std::optional<DiscAnswer> read = ParseDiscAnswer(text);
        QVERIFY(read);
        QCOMPARE(*read, answer);
    }

    void answersThatAreNoAnswer_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The rows below are built from this heading and the good line, mostly with one thing
        // changed, so that a refusal can be put down to that change.
        const QByteArray head = "merlodisc-disc 1\n";
        // The size is the most that three Form 2 sectors hold: 3 * 2324 = 6972. One byte more is
        // refused further down.
        const QByteArray good = "file path=/A.DAT lsn=20 sectors=3 form2=1 size=6972";
        // A null array marks the row that has to be accepted. The row after it is empty but not
        // null, so isNull tells the two apart.
        QTest::newRow("the good line, for the others") << QByteArray();
        QTest::newRow("nothing") << QByteArray("");
        QTest::newRow("no end") << head + good + '\n';
        // Thirty characters end inside the word \"sectors\", in the middle of a key.
        QTest::newRow("cut in a line") << head + good.left(30);
        // The end needs its own line end, so an answer that lost just its last byte is refused as
        // well.
        QTest::newRow("no last line end") << head + good + "\nend";
        QTest::newRow("after the end") << head + good + "\nend\nfile path=/B lsn=1 sectors=1 form2=0 size=1\n";
        QTest::newRow("other heading") << "merlodisc-disc 2\n" + good + "\nend\n";
        QTest::newRow("carriage returns") << QByteArray(head + good + "\nend\n").replace("\n", "\r\n");
        // mid(5) drops the word \"file\" and its blank, leaving the keys as they were behind an
        // unknown word.
        QTest::newRow("unknown line") << head + "track " + good.mid(5) + "\nend\n";
        QTest::newRow("unknown key") << head + good + " colour=red\nend\n";
        QTest::newRow("key twice") << head + good + " lsn=20\nend\n";
        QTest::newRow("key missing") << head + "file path=/A.DAT lsn=20 sectors=3 form2=1\nend\n";
        QTest::newRow("two blanks") << head + "file  path=/A.DAT lsn=20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("blank at the end") << head + good + " \nend\n";
        // Numbers have one spelling: decimal digits without a sign or a leading zero. This row and
        // the three after it each try another way to write one.
        QTest::newRow("negative") << head + "file path=/A.DAT lsn=-20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("sign") << head + "file path=/A.DAT lsn=+20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("leading zero") << head + "file path=/A.DAT lsn=020 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("hex") << head + "file path=/A.DAT lsn=0x14 sectors=3 form2=1 size=6972\nend\n";
        // 4294967296 is 2 to the power of 32, and the size in the next row is 2 to the power of
        // 64: each is the first value that its field cannot hold.
        QTest::newRow("past 32 bits") << head + "file path=/A.DAT lsn=4294967296 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("past 64 bits")
            << head + "file path=/A.DAT lsn=20 sectors=3 form2=1 size=18446744073709551616\nend\n";
        // In 32 bits, 4294967295 + 2 wraps round to 1, so a check that adds first sector and count
        // in that width would let this pass.
        QTest::newRow("sectors past the last one") << head + "file path=/A lsn=4294967295 sectors=2 form2=0 size=0\nend\n";
        QTest::newRow("more bytes than sectors hold") << head + "file path=/A.DAT lsn=20 sectors=3 form2=1 size=6973\nend\n";
        QTest::newRow("form2 not a flag") << head + "file path=/A.DAT lsn=20 sectors=3 form2=2 size=6972\nend\n";
        // Offset and stride are only taken together; an offset alone does not say how far apart
        // the sectors lie.
        QTest::newRow("offset without stride") << head + good + " offset=100\nend\n";
        // A stride of 2048 is enough for Form 1, but this file is Form 2 and needs at least 2324
        // bytes a sector.
        QTest::newRow("stride shorter than data") << head + good + " offset=100 stride=2048\nend\n";
        // A sector of an image is at most a raw one: a wider stride would make
        // one read of a few sectors span gigabytes.
        QTest::newRow("stride wider than a raw sector") << head + good + " offset=100 stride=2353\nend\n";
        QTest::newRow("stride of 4 GB") << head + good + " offset=100 stride=4294967295\nend\n";
        // The first of the two sectors is the last one allowed and the second lies past it, so the
        // sum of start and count has to be checked, not just the start.
        QTest::newRow("sectors past the longest disc")
            << head + "file path=/A lsn=" + QByteArray::number(maxDiscSectors - 1) + " sectors=2 form2=0 size=0\nend\n";
        QTest::newRow("relative path") << head + "file path=A.DAT lsn=20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("empty path") << head + "file path= lsn=20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("raw blank in a path") << head + "file path=/A\tB lsn=20 sectors=3 form2=1 size=6972\nend\n";
        // An escape is a percent sign and two hex digits. Here the blank that ends the field comes
        // after one digit; the next row has a character that is no hex digit. An escaped NUL is
        // refused because it would end the path early for calls that take C strings.
        QTest::newRow("cut escape") << head + "file path=/A%4 lsn=20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("bad escape") << head + "file path=/A%G1 lsn=20 sectors=3 form2=1 size=6972\nend\n";
        QTest::newRow("escaped NUL") << head + "file path=/A%00 lsn=20 sectors=3 form2=1 size=6972\nend\n";
        // A file without entry points has no such key, as the good line shows, so the key with
        // nothing behind it is refused.
        QTest::newRow("entry points empty") << head + good + " entries=\nend\n";
        // Entry points have to rise strictly: going back is refused, and so is the same value
        // twice in the next row.
        QTest::newRow("entry points going back") << head + good + " entries=2000,1000\nend\n";
        QTest::newRow("an entry point twice") << head + good + " entries=1000,1000\nend\n";
        QTest::newRow("entry point with a leading zero") << head + good + " entries=0100\nend\n";
        QTest::newRow("entry point past 32 bits") << head + good + " entries=4294967296\nend\n";
        QTest::newRow("entry points with a blank") << head + good + " entries=1, 2\nend\n";
        QTest::newRow("entry points with an empty one") << head + good + " entries=1,,2\nend\n";
        QTest::newRow("entry points given twice") << head + good + " entries=1 entries=2\nend\n";
        // Counting from 0 up to and including maxDiscEntryTimes gives one value more than allowed.
        // The values rise and are well written, so their number is the only thing wrong.
        QByteArray times = "0";
        for (int i = 1; i <= maxDiscEntryTimes; ++i)
            times += ',' + QByteArray::number(i);
        QTest::newRow("more entry points than a disc lists") << head + good + " entries=" + times + "\nend\n";
        QTest::newRow("unknown error") << head + "error on-fire\nend\n";
        // An answer holds either an error or files, not both.
        QTest::newRow("error and files") << head + "error bad-image\n" + good + "\nend\n";
        QTest::newRow("no error name") << head + "error\nend\n";
        // One file line more than the limit, each of them good by itself.
        QByteArray many = head;
        for (int i = 0; i < maxDiscAnswerFiles + 1; ++i)
            many += "file path=/A lsn=1 sectors=1 form2=0 size=1\n";
        QTest::newRow("too many files") << many + "end\n";
        // The path alone has as many letters as a whole answer may have bytes, so the text is over
        // the limit whatever surrounds it.
        QTest::newRow("too long") << head + "file path=/" + QByteArray(maxDiscAnswerBytes, 'A')
                + " lsn=1 sectors=1 form2=0 size=1\nend\n";
    }
    void answersThatAreNoAnswer()
    {
        QFETCH(QByteArray, text);
        if (text.isNull()) {
            // Without this check the other rows would prove little: were the good line itself
            // refused, they would pass for that reason and not for their own.
            QVERIFY(ParseDiscAnswer("merlodisc-disc 1\nfile path=/A.DAT lsn=20 sectors=3 form2=1 size=6972\nend\n"));
            return;
        }
        QVERIFY(!ParseDiscAnswer(text));
    }

    void cueSheets_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("dataFile"); // empty: no sheet
        QTest::addColumn<int>("blockSize");
        QTest::addColumn<int>("dataStart");
        const QByteArray tracks = "  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n  TRACK 02 MODE2/2352\n";
        // A data file named without a folder is looked for beside the sheet, here in /cd. An
        // absolute name, two rows down, is kept as it stands.
        QTest::newRow("quoted name with blanks") << "FILE \"my disc 'x'.bin\" BINARY\n" + tracks
                                                 << QByteArray("/cd/my disc 'x'.bin") << 2352 << 24;
        QTest::newRow("bare name, lower case") << "file disc.bin binary\r\n" + tracks << QByteArray("/cd/disc.bin")
                                               << 2352 << 24;
        QTest::newRow("absolute name") << "FILE \"/data/d.bin\" BINARY\n" + tracks << QByteArray("/data/d.bin") << 2352
                                       << 24;
        // The track's mode gives both numbers: 2336-byte sectors begin with the 8 bytes of
        // subheader. Raw Mode 1 in the next row has 12 bytes of sync and 4 of header before the
        // data, but no subheader, hence 16.
        QTest::newRow("2336-byte sectors") << QByteArray("FILE d.bin BINARY\nTRACK 1 MODE2/2336\n")
                                           << QByteArray("/cd/d.bin") << 2336 << 8;
        QTest::newRow("raw Mode 1") << QByteArray("FILE d.bin BINARY\nTRACK 1 MODE1/2352\n") << QByteArray("/cd/d.bin")
                                    << 2352 << 16;
        QTest::newRow("plain data sectors") << QByteArray("FILE d.iso BINARY\nTRACK 1 MODE1/2048\n")
                                            << QByteArray("/cd/d.iso") << 2048 << 0;
        // A later track of another kind neither changes the sector layout nor makes the sheet
        // invalid.
        QTest::newRow("the first track decides") << QByteArray("FILE d.bin BINARY\nTRACK 1 MODE2/2336\nTRACK 2 AUDIO\n")
                                                 << QByteArray("/cd/d.bin") << 2336 << 8;
        // The name is quoted once and bare once; both mean the same file, so the sheet still has a
        // single data file. Two different names are refused below.
        QTest::newRow("the same file twice") << "FILE d.bin BINARY\n" + tracks + "FILE \"d.bin\" BINARY\n"
                                             << QByteArray("/cd/d.bin") << 2352 << 24;
        QTest::newRow("FILE with no name is no file") << "FILE\nFILE d.bin BINARY\n" + tracks
                                                      << QByteArray("/cd/d.bin") << 2352 << 24;
        QTest::newRow("two data files") << "FILE a.bin BINARY\n" + tracks + "FILE b.bin BINARY\n" << QByteArray() << 0
                                        << 0;
        QTest::newRow("no data file") << tracks << QByteArray() << 0 << 0;
        QTest::newRow("no track") << QByteArray("FILE d.bin BINARY\n") << QByteArray() << 0 << 0;
        QTest::newRow("unclosed quote") << "FILE \"d.bin BINARY\n" + tracks << QByteArray() << 0 << 0;
        // The length is given because the middle byte is a NUL, at which the array would otherwise
        // end.
        QTest::newRow("garbage") << QByteArray("\x97\x00\xff", 3) << QByteArray() << 0 << 0;
    }
    void cueSheets()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, dataFile);
        const std::optional<CueSheet> sheet = ParseCueSheet("/cd/sheet.cue", text);
        // An empty dataFile column means that the sheet has to be refused, so whether there is a
        // result is compared first and the result itself only when there is one.
        QCOMPARE(sheet.has_value(), !dataFile.isEmpty());
        if (!sheet)
            return;
        QCOMPARE(sheet->dataFile, dataFile);
        // QTEST compares with the column of that name and needs the same type on both sides, hence
        // the casts to the int the columns were declared with.
        QTEST(int(sheet->sectors.blockSize), "blockSize");
        QTEST(int(sheet->sectors.dataStart), "dataStart");
    }

    // The libraries are given a copy of the sheet that names a data file of
    // ours; every line keeps its own end.
    void cueSheetCopiesKeepTheirLineEnds_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("copy");
        // The FILE line is written anew, with the new name in quotes, while the other lines come
        // through byte for byte.
        QTest::newRow("CR LF") << QByteArray("FILE \"a b.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n")
                               << QByteArray("FILE \"disc.bin\" BINARY\r\n  TRACK 01 MODE2/2352\r\n    INDEX 01 00:00:00\r\n");
        QTest::newRow("LF alone") << QByteArray("FILE \"a b.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n")
                                  << QByteArray("FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n");
        // No line end is added to a last line that had none.
        QTest::newRow("no end on the last line")
            << QByteArray("REM x\nFILE a.bin BINARY\n  TRACK 01 MODE2/2352") << QByteArray("REM x\nFILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352");
        // The indent and the lower case of the FILE line are not kept, but its lone LF is, and so
        // is the CR LF of the line after it.
        QTest::newRow("mixed") << QByteArray("  file a.bin binary\n  TRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\n")
                               << QByteArray("FILE \"disc.bin\" BINARY\n  TRACK 01 MODE2/2352\r\nINDEX 01 00:00:00\n");
    }
    void cueSheetCopiesKeepTheirLineEnds()
    {
        QFETCH(QByteArray, text);
        QTEST(CueSheetNaming(text, "disc.bin"), "copy");
    }

    void entriesFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QList<DiscEntry>>("entries");
        // Track 2 at 00:08:00 and 00:10:24, track 3 at 00:16:72: written
        // in decimal digits, which a reader of plain bytes gets wrong.
        const QByteArray three = QByteArray::fromHex("02000800" "02001024" "03001672");
        // The sector is (minutes * 60 + seconds) * 75 + frames - 150, as disc time starts 150
        // frames before sector 0. 00:10:24 gives 750 + 24 - 150 = 624. Read as plain bytes, 0x10
        // seconds would count as 16.
        const QList<DiscEntry> threeRead{{2, 450}, {2, 624}, {3, 1122}};
        QTest::newRow("a Video CD's") << entriesFile("ENTRYVCD", 3, three) << true << threeRead;
        QTest::newRow("a Super Video CD's other name") << entriesFile("ENTRYSVD", 3, three) << true << threeRead;
        // Twelve bytes of header and three entries of four: the fill up to a whole sector is not
        // required.
        QTest::newRow("no more bytes than the entries need")
            << entriesFile("ENTRYVCD", 3, three).left(12 + 12) << true << threeRead;
        QTest::newRow("none") << entriesFile("ENTRYVCD", 0, QByteArray()) << true << QList<DiscEntry>{};
        QByteArray most;
        QList<DiscEntry> mostRead;
        // The row below writes a count of 500 for these entries, so it relies on maxDiscEntries
        // being 500. The same entry repeated is accepted.
        for (int i = 0; i < maxDiscEntries; ++i) {
            most += QByteArray::fromHex("99740000") ;
            mostRead.append({99, (74 * 60) * 75 - 150});
        }
        QTest::newRow("500 on track 99 at 74:00:00") << entriesFile("ENTRYVCD", 500, most) << true << mostRead;
        // 99:59:74 is the highest time that two decimal digits, 60 seconds and 75 frames allow; it
        // gives sector 449849.
        QTest::newRow("the last place a disc address has")
            << entriesFile("ENTRYVCD", 1, QByteArray::fromHex("02995974")) << true
            << QList<DiscEntry>{{2, (99 * 60 + 59) * 75 + 74 - 150}};

        // Fills the third column of the refused rows; the test does not compare it when nothing
        // was read.
        const QList<DiscEntry> none;
        // 12 + 501 * 4 = 2016 bytes still fit in a sector, so it is the count that has to be
        // refused and not the length.
        QTest::newRow("501") << entriesFile("ENTRYVCD", 501, most + most.left(4)) << false << none;
        QTest::newRow("a count of 0xFFFF") << entriesFile("ENTRYVCD", 0xFFFF, three) << false << none;
        // The last entry is one byte short.
        QTest::newRow("more than the bytes hold") << entriesFile("ENTRYVCD", 3, three).left(12 + 11) << false << none;
        QTest::newRow("other identifier") << entriesFile("INFOVCD ", 3, three) << false << none;
        QTest::newRow("identifier in lower case") << entriesFile("entryvcd", 3, three) << false << none;
        // The array is made from a C string and so ends before the first NUL, which leaves nine
        // bytes where the header needs twelve.
        QTest::newRow("shorter than its header") << QByteArray("ENTRYVCD\x02\x00\x00") << false << none;
        QTest::newRow("longer than a sector") << entriesFile("ENTRYVCD", 3, three) + 'x' << false << none;
        // Each of these takes the place of the second of three entries, so one bad entry between
        // two good ones has to refuse the whole file. The last is 00:01:74, which is 149 frames
        // and so one before sector 0.
        const struct {
            const char* name;
            const char* entry;
        } bad[] = {
            {"the data track", "01000800"},  {"track 0", "00000800"},       {"track not decimal", "1a000800"},
            {"track digit past 9", "9a000800"}, {"minutes not decimal", "02a00800"}, {"60 seconds", "02006000"},
            {"75 frames", "02000875"},        {"frames not decimal", "0200080f"},  {"before the first sector", "02000174"},
        };
        for (const auto& b : bad)
            QTest::newRow(b.name) << entriesFile("ENTRYVCD", 3, three.left(4) + QByteArray::fromHex(b.entry) + three.mid(8))
                                  << false << none;
    }
    void entriesFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, read);
        // The reader tells a file without entries, an empty list, from a file it refuses, which
        // gives no list at all.
        const std::optional<QList<DiscEntry>> entries = ParseEntriesFile(bytes);
        QCOMPARE(entries.has_value(), read);
        if (entries)
            QTEST(*entries, "entries");
    }

    void nrgFooters_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<ImageLayout>("layout"); // empty: refused
        const QByteArray end = chunk("END!", QByteArray());
        // The table counts sectors as they lie in the file, so the second track starts at 300. The
        // layout below has it at 450, because the disc has a gap of 150 sectors there that the
        // file leaves out.
        const QByteArray twoTracks = etnf(0, 300 * 2336, 3, 0) + etnf(300 * 2336, 297 * 2336, 3, 300);
        const ImageLayout twoRuns{run(0, 300, 0, 2336, 8), run(450, 297, 300 * 2336, 2336, 8)};
        QTest::newRow("track at once") << nrg(597 * 2336, chunk("SINF", be32(1)) + chunk("ETNF", twoTracks) + end)
                                       << twoRuns;
        // The same two tracks in the wide table: place and length take 64 bits, mode and first
        // sector stay at 32, and a 64-bit zero ends the entry. The layout has to come out the
        // same.
        QTest::newRow("wide offsets")
            << nrg(597 * 2336,
                   chunk("ETN2", be64(0) + be64(300 * 2336) + be32(3) + be32(0) + be64(0) + be64(300 * 2336)
                                     + be64(297 * 2336) + be32(3) + be32(300) + be64(0))
                       + end,
                   true)
            << twoRuns;
        // Modes 0 and 7 stand here for blocks of 2048 and 2352 bytes, both with data from their
        // first byte. The second track's place is its first sector times its own block length, 10
        // * 2352, although the first track's blocks are shorter; on the disc it starts at 10 + 150
        // = 160.
        QTest::newRow("Mode 1 and audio tracks")
            << nrg(20 * 2352, chunk("ETNF", etnf(0, 10 * 2048, 0, 0) + etnf(10 * 2352, 10 * 2352, 7, 10)) + end)
            << ImageLayout{run(0, 10, 0, 2048, 0), run(160, 10, 10 * 2352, 2352, 0)};
        // Disc at once: the first track's gap is in the file.
        QByteArray cuex;
        // Entries of eight bytes, the sector in the last four; -150 is stored as 0xFFFFFF6A. The
        // file starts at sector -150, so sector 0 lies 150 blocks in. The last entry, at 300,
        // falls at the end of the 450 blocks and just bounds the first track.
        for (auto [track, lsn] : {std::pair{0, -150}, std::pair{1, -150}, std::pair{1, 0}, std::pair{2, 300}})
            cuex += QByteArray("\x41") + char(track) + QByteArray(2, '\0') + be32(std::uint32_t(lsn));
        QTest::newRow("disc at once") << nrg(450 * 2336, chunk("CUEX", cuex) + chunk("DAOX", QByteArray(80, '\0')) + end)
                                      << ImageLayout{run(0, 300, 150 * 2336, 2336, 8)};

        const QByteArray tracks = chunk("ETNF", twoTracks);
        // Added to a place in the file in 32 bits, this length would wrap round to a spot 256
        // bytes earlier and look as if it lay inside.
        QTest::newRow("a chunk claiming 0xFFFFFF00 bytes")
            << nrg(597 * 2336, QByteArray("ETNF") + be32(0xFFFFFF00u) + twoTracks + end) << ImageLayout{};
        QTest::newRow("a chunk longer than the footer")
            << nrg(597 * 2336, QByteArray("ETNF") + be32(std::uint32_t(twoTracks.size() + 100)) + twoTracks + end)
            << ImageLayout{};
        // The file has 4008 bytes, so a footer at 5000 is past its end. In the next row the footer
        // is where the trailer itself starts, which leaves no room for a single chunk.
        QTest::newRow("footer beyond the file") << QByteArray(4000, '\0') + "NERO" + be32(5000) << ImageLayout{};
        QTest::newRow("footer at the trailer") << QByteArray(4000, '\0') + "NERO" + be32(4000) << ImageLayout{};
        // The chunks are well formed, but over 5000 bytes of them are more than the reader takes
        // as a footer.
        QTest::newRow("footer larger than any") << nrg(597 * 2336, tracks + chunk("CDTX", QByteArray(5000, '\0')) + end)
                                               << ImageLayout{};
        QTest::newRow("no end mark") << nrg(597 * 2336, tracks) << ImageLayout{};
        QTest::newRow("no track table") << nrg(597 * 2336, chunk("SINF", be32(1)) + end) << ImageLayout{};
        QTest::newRow("two track tables") << nrg(597 * 2336, tracks + tracks + end) << ImageLayout{};
        // The tracks need 597 blocks and the data has 500, so the second track would run on into
        // the footer.
        QTest::newRow("track beyond the data")
            << nrg(500 * 2336, tracks + end) << ImageLayout{};
        QTest::newRow("track length not in sectors")
            << nrg(597 * 2336, chunk("ETNF", etnf(0, 300 * 2336 + 1, 3, 0)) + end) << ImageLayout{};
        // The entry says sector 0 but gives the place of the second block; place and first sector
        // have to agree.
        QTest::newRow("track place not its first sector's")
            << nrg(597 * 2336, chunk("ETNF", etnf(2336, 2336, 3, 0)) + end) << ImageLayout{};
        QTest::newRow("unknown track mode") << nrg(597 * 2336, chunk("ETNF", etnf(0, 2336, 9, 0)) + end) << ImageLayout{};
        // Thirty bytes are one entry of 20 and half of another.
        QTest::newRow("table of odd length") << nrg(597 * 2336, chunk("ETNF", twoTracks.left(30)) + end) << ImageLayout{};
        QTest::newRow("session chunk of odd length") << nrg(597 * 2336, chunk("SINF", be32(1) + "x") + tracks + end)
                                                     << ImageLayout{};
        // A chunk may not bear the trailer's mark, even when a good table and the end mark come
        // after it.
        QTest::newRow("a trailer inside") << nrg(597 * 2336, chunk("NERO", be32(0)) + tracks + end) << ImageLayout{};
        QTest::newRow("no trailer") << QByteArray(5000, '\0') << ImageLayout{};
        // The mark is there, but not the four bytes of place that belong to it.
        QTest::newRow("shorter than a trailer") << QByteArray("NERO") << ImageLayout{};
        // mid(16) drops both entries at -150, so the table starts at sector 0 and no longer covers
        // the gap the file begins with.
        QTest::newRow("disc at once not from the gap")
            << nrg(450 * 2336, chunk("CUEX", cuex.mid(16)) + end) << ImageLayout{};
    }
    void nrgFooters()
    {
        QFETCH(QByteArray, image);
        QFETCH(ImageLayout, layout);
        const std::optional<ImageLayout> read = layoutOfBytes(image);
        // An empty layout column stands for a refusal, so a reader that succeeded with no runs at
        // all would fail here.
        QCOMPARE(read.has_value(), !layout.isEmpty());
        if (read)
            QCOMPARE(*read, layout);
    }

    void nrgOfTheGeneratedDisc()
    {
        // An image from the media folder, where the rows above have footers put together by the
        // helpers of this test.
        const int fd = ::open(mediaPath("vcd/disc.nrg").constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        const std::optional<ImageLayout> layout = ReadNrgLayout(fd);
        ::close(fd);
        QVERIFY(layout);
        QCOMPARE(layout->size(), 3);
        QCOMPARE(layout->first(), run(0, 300, 0, 2336, 8));
        // Each later track after a gap that the file leaves out.
        QCOMPARE(layout->at(1).lsn, 300u + 150u);
    }

    void filesPlacedInTheImage_data()
    {
        QTest::addColumn<ImageLayout>("layout");
        QTest::addColumn<DiscFile>("before");
        QTest::addColumn<bool>("placed");
        QTest::addColumn<DiscFile>("after");
        const ImageLayout bin{run(0, 1000, 0, 2352, 24)};
        // The image starts at sector 0, so sector 450 lies at 450 * 2352 and its data 24 bytes
        // further on, at 1058424.
        QTest::newRow("raw sectors") << bin << file("/T", 450, 297, true, 297 * 2324) << true
                                     << file("/T", 450, 297, true, 297 * 2324, 450 * 2352 + 24, 2352);
        // The image ends after sector 999. Of the 297 sectors from 900 on, 100 are left, and the
        // size shrinks with them to 100 * 2324 bytes.
        QTest::newRow("cut at the image's end") << bin << file("/T", 900, 297, true, 297 * 2324) << true
                                                << file("/T", 900, 100, true, 100 * 2324, 900 * 2352 + 24, 2352);
        // Only the first of three sectors is there, so the size falls from 5000 to the 2048 bytes
        // that one Form 1 sector holds.
        QTest::newRow("Form 1 file cut") << bin << file("/F", 999, 3, false, 5000) << true
                                         << file("/F", 999, 1, false, 2048, 999 * 2352 + 24, 2352);
        QTest::newRow("beyond the image") << bin << file("/T", 1000, 5, true, 5 * 2324) << false << DiscFile{};
        const ImageLayout tao{run(0, 300, 0, 2336, 8), run(450, 297, 700800, 2336, 8)};
        // Sector 460 is the eleventh of the run that starts at 450, so its data is at 700800 + 10
        // * 2336 + 8 = 724168. Reckoning from the image's start would count the gap as if it were
        // stored.
        QTest::newRow("second run") << tao << file("/T", 460, 10, true, 10 * 2324) << true
                                    << file("/T", 460, 10, true, 10 * 2324, 700800 + 10 * 2336 + 8, 2336);
        // Sectors 300 to 449 belong to neither run.
        QTest::newRow("in a gap") << tao << file("/T", 300, 10, true, 10 * 2324) << false << DiscFile{};
        // The sectors are in the image, but a block of 2048 bytes cannot hold the 2324 of Form 2.
        QTest::newRow("Form 2 data in a short block")
            << ImageLayout{run(0, 100, 0, 2048, 0)} << file("/T", 20, 10, true, 10 * 2324) << false << DiscFile{};
    }
    void filesPlacedInTheImage()
    {
        QFETCH(ImageLayout, layout);
        QFETCH(DiscFile, before);
        QFETCH(bool, placed);
        // PlaceInImage changes the file it is given, so it works on a copy. When it refuses, the
        // file's state is not checked.
        DiscFile f = before;
        QCOMPARE(PlaceInImage(layout, f), placed);
        if (placed)
            QTEST(f, "after");
    }

    void filesFitToTheDataFile_data()
    {
        QTest::addColumn<DiscFile>("before");
        QTest::addColumn<quint64>("fileSize");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<std::uint32_t>("sectors");
        // The data starts at 23544 and that of the fifth sector ends at 23544 + 4 * 2352 + 2324 =
        // 35276, four bytes before the end of its block at 35280.
        const DiscFile t = file("/T", 10, 5, true, 5 * 2324, 10 * 2352 + 24, 2352);
        QTest::newRow("whole") << t << quint64(15 * 2352) << true << 5u;
        // The data file ends at 35275, one byte inside the last sector's data, and that sector is
        // dropped. In the next row it ends at 35276: the data is whole and just the four bytes
        // after it are gone, so the sector stays.
        QTest::newRow("last sector's data cut") << t << quint64(15 * 2352 - 5) << true << 4u;
        QTest::newRow("last sector's check bytes cut") << t << quint64(15 * 2352 - 4) << true << 5u;
        // The end is six bytes past the start of the data. That is not a failure but a file of no
        // sectors; a data file that ends before the offset, as in the next row, is refused.
        QTest::newRow("nothing left") << t << quint64(10 * 2352 + 30) << true << 0u;
        QTest::newRow("starts past the end") << t << quint64(100) << false << 0u;
        QTest::newRow("stride shorter than data") << file("/T", 0, 5, true, 5 * 2324, 0, 2048) << quint64(1 << 20)
                                                  << false << 0u;
    }
    void filesFitToTheDataFile()
    {
        QFETCH(DiscFile, before);
        QFETCH(quint64, fileSize);
        QFETCH(bool, fits);
        DiscFile f = before;
        QCOMPARE(FitToDataFile(f, fileSize), fits);
        if (!fits)
            return;
        QTEST(f.sectors, "sectors");
        // The size has to follow the sectors that are left: four of them give 4 * 2324 = 9296
        // bytes.
        QCOMPARE(f.size, std::uint64_t(f.sectors) * f.bytesPerSector());
    }
};

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that its meta-object would be missing.
QTEST_MAIN(TestDiscFormats)
#include "test_discformats.moc"
