// The store of remembered movies: found again when moved, kept to the most
// recent, and a file that is not a whole store (cut short, empty, binary,
// foreign, huge) never read as one; a reader sees the old store or the new.
#include "model/moviememory.h"
#include "platform/safefile.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <sys/stat.h>
#include <thread>

namespace {
RememberedMovie movie(const QByteArray& path, qint64 size, char digit, std::uint32_t position = 0)
{
    RememberedMovie m;
    m.identity.path = path;
    m.identity.size = size;
    m.identity.digest = size > 0 ? QByteArray(64, digit) : QByteArray();
    m.positionMs = position;
    return m;
}

QByteArray bigContent(char fill, qint64 size)
{
    return QByteArray(size, fill);
}
} // namespace

class TestMovieMemory : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QByteArray path(const char* name) const { return QFile::encodeName(dir.path()) + '/' + name; }

private slots:
    void aStoreReadsBackAsWritten()
    {
        MovieMemory memory;
        // Names a naive format gets wrong: tabs, breaks, percent signs, bytes that are not UTF-8.
        RememberedMovie odd = movie("/films/a\tb\nc %41 \xff\xfe.mpg", 123456, 'a', 20000);
        odd.channels = AudioChannels::Right;
        odd.audioStream = 2;
        memory.Put(odd);
        memory.Put(movie("/films/unreadable.dat", -1, 0, 5));
        const std::optional<MovieMemory> back = MovieMemory::Parse(memory.Serialize());
        QVERIFY(back);
        QCOMPARE(back->Movies().size(), 2);
        const std::optional<RememberedMovie> found = back->Find(odd.identity);
        QVERIFY(found);
        QCOMPARE(found->identity.path, odd.identity.path);
        QCOMPARE(found->positionMs, 20000u);
        QCOMPARE(found->channels, AudioChannels::Right);
        QCOMPARE(found->audioStream, 2u);
        QCOMPARE(back->Movies().first().identity.path, QByteArray("/films/unreadable.dat"));
    }

    void aMovedMovieIsFoundByItsContent()
    {
        MovieMemory memory;
        memory.Put(movie("/old/place.mpg", 1000, 'b', 30000));
        MovieIdentity moved{"/new/name.mpg", 1000, QByteArray(64, 'b')};
        QVERIFY(memory.Find(moved));
        QCOMPARE(memory.Find(moved)->positionMs, 30000u);
        // Other content at the old place is another movie.
        QVERIFY(!memory.Find(MovieIdentity{"/old/place.mpg", 1000, QByteArray(64, 'c')}));
        // Remembering the moved one leaves one entry, at its new place.
        RememberedMovie now = *memory.Find(moved);
        now.identity = moved;
        memory.Put(now);
        QCOMPARE(memory.Movies().size(), 1);
        QCOMPARE(memory.Movies().first().identity.path, QByteArray("/new/name.mpg"));
        // A movie known by its path alone is found at its path only.
        memory.Put(movie("/disc/track", -1, 0, 7));
        QVERIFY(memory.Find(MovieIdentity{"/disc/track", -1, {}}));
        QVERIFY(!memory.Find(MovieIdentity{"/disc/other", -1, {}}));
    }

    void theMostRecentThousandAreKept()
    {
        MovieMemory memory;
        for (int i = 0; i < MovieMemory::MostMovies + 5; ++i)
            memory.Put(movie("/m/" + QByteArray::number(i), -1, 0, std::uint32_t(i)));
        QCOMPARE(memory.Movies().size(), MovieMemory::MostMovies);
        QVERIFY(!memory.Find(MovieIdentity{"/m/4", -1, {}}));
        QVERIFY(memory.Find(MovieIdentity{"/m/5", -1, {}}));
        // Played again, an old one becomes the most recent.
        memory.Put(movie("/m/5", -1, 0, 1));
        memory.Put(movie("/m/new", -1, 0, 1));
        QVERIFY(memory.Find(MovieIdentity{"/m/5", -1, {}}));
        QVERIFY(MovieMemory::Parse(memory.Serialize()));
    }

    void onlyAWholeStoreIsRead_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        MovieMemory memory;
        memory.Put(movie("/a.mpg", 10, 'd', 1));
        memory.Put(movie("/b.mpg", 20, 'e', 2));
        const QByteArray whole = memory.Serialize();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\x01\xff\xfe\x7f\x80garbage\n", 15);
        QTest::newRow("foreign") << QByteArray("[Main]\nCheckBoxLoop.Checked=true\n");
        QTest::newRow("another version") << QByteArray("MerloDisc remembered movies 2\n");
        // Every place a write could have been cut (the header's break first).
        for (qsizetype cut = 1; cut < whole.size(); ++cut)
            if (whole[cut - 1] != '\n')
                QTest::newRow(qPrintable(QStringLiteral("cut at %1").arg(cut))) << whole.left(cut);
        QByteArray field = whole;
        field.replace("\t1\t0\t", "\t1\t9\t");   // channels out of range
        QTest::newRow("bad channels") << field;
        QByteArray extra = whole;
        extra.replace("/a.mpg", "/a.mpg\textra");
        QTest::newRow("a field too many") << extra;
        QByteArray sign = whole;
        sign.replace("\t1\t", "\t-1\t");
        QTest::newRow("a negative position") << sign;
    }
    void onlyAWholeStoreIsRead()
    {
        QFETCH(QByteArray, bytes);
        QString problem;
        QVERIFY(!MovieMemory::Parse(bytes, &problem));
        QVERIFY(!problem.isEmpty());
    }

    void aFileThatIsNoStoreIsIgnoredWithAWarning()
    {
        const QByteArray file = path("state/Merlo/MerloDisc/movies");
        QVERIFY(LoadMovieMemory(file).Movies().isEmpty());   // missing: nothing to tell
        QDir().mkpath(QFile::decodeName(path("state/Merlo/MerloDisc")));
        // 50 MB: refused before it is read whole.
        writeTestFile(file, bigContent('x', 50 * 1024 * 1024));
        QVERIFY(LoadMovieMemory(file).Movies().isEmpty());
        // A store saved over it is read.
        MovieMemory memory;
        memory.Put(movie("/c.mpg", 5, 'f', 9));
        QVERIFY(SaveMovieMemory(file, memory.Serialize()));
        QCOMPARE(LoadMovieMemory(file).Movies().size(), 1);
        // A folder in its place is no store either.
        QVERIFY(QDir().mkpath(QFile::decodeName(path("folder/movies"))));
        QVERIFY(LoadMovieMemory(path("folder/movies")).Movies().isEmpty());
    }

    void aReaderNeverSeesHalfAWrite()
    {
        const QByteArray file = path("race/movies");
        MovieMemory small, large;
        small.Put(movie("/one.mpg", 1, 'a', 1));
        for (int i = 0; i < MovieMemory::MostMovies; ++i)
            large.Put(movie("/movies/a rather long folder name/" + QByteArray::number(i) + ".mpg", 1000 + i, 'b', 5));
        QVERIFY(SaveMovieMemory(file, small.Serialize()));
        std::atomic<bool> done{false};
        std::thread writer([&] {
            for (int i = 0; i < 200; ++i)
                SaveMovieMemory(file, (i % 2 ? small : large).Serialize());
            done = true;
        });
        int reads = 0, whole = 0;
        while (!done) {
            QByteArray bytes;
            if (ReadRegularFile(file, MovieMemory::MostFileBytes, bytes) != ReadResult::Ok)
                continue;
            ++reads;
            const std::optional<MovieMemory> read = MovieMemory::Parse(bytes);
            QVERIFY2(read, qPrintable(QStringLiteral("read %1 bytes that are no whole store").arg(bytes.size())));
            if (read->Movies().size() == 1 || read->Movies().size() == MovieMemory::MostMovies)
                ++whole;
        }
        writer.join();
        QVERIFY(reads > 0);
        QCOMPARE(whole, reads);
    }

    void aMovieIsKnownByItsEnds()
    {
        QByteArray content(300 * 1024, 'm');
        content[0] = 'A';
        writeTestFile(path("movie.mpg"), content);
        writeTestFile(path("copy of movie.mpg"), content);
        const MovieIdentity a = IdentifyMovie(path("movie.mpg"));
        const MovieIdentity b = IdentifyMovie(path("copy of movie.mpg"));
        QCOMPARE(a.size, qint64(content.size()));
        QCOMPARE(a.digest.size(), 64);
        QCOMPARE(b.digest, a.digest);
        // The middle is not read; either end is.
        QByteArray middle = content;
        middle[150 * 1024] = 'X';
        writeTestFile(path("middle.mpg"), middle);
        QCOMPARE(IdentifyMovie(path("middle.mpg")).digest, a.digest);
        QByteArray tail = content;
        tail[content.size() - 1] = 'Z';
        writeTestFile(path("tail.mpg"), tail);
        QVERIFY(IdentifyMovie(path("tail.mpg")).digest != a.digest);
        // Nothing to read: the path alone. A pipe is not waited on.
        writeTestFile(path("empty.mpg"), {});
        QCOMPARE(IdentifyMovie(path("empty.mpg")), (MovieIdentity{path("empty.mpg"), -1, {}}));
        QVERIFY(::mkfifo(path("pipe.mpg").constData(), 0600) == 0);
        QCOMPARE(IdentifyMovie(path("pipe.mpg")).size, qint64(-1));
        QCOMPARE(IdentifyMovie(path("missing.mpg")).size, qint64(-1));
    }
};

QTEST_GUILESS_MAIN(TestMovieMemory)
#include "test_moviememory.moc"
