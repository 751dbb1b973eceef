// Every file the program opens by a name it was given: covers, lists, the
// strings and options files and the settings file. A pipe, a link to one or
// to a device, and a file far too large are refused at once, never waited
// on or read without end.
#include "platform/options.h"
#include "widgets/picture.h"
#include "widgets/picturedecode.h"
#include "model/mlsfile.h"
#include "platform/profilefile.h"
#include "platform/settings.h"
#include "platform/exception.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A name that blocks would hang the test for good: end it with a message.
void watchdog(int)
{
    // Only calls that are allowed inside a signal handler are used here. The text is a static
    // array, so its length comes from sizeof, less one for the closing NUL.
    static const char text[] = "FAIL: an open blocked on a name that is no regular file\n";
    (void)!write(2, text, sizeof text - 1);
    // Leaves without exit handlers or static destructors, which must not run from a signal handler
    // while an open is stuck.
    _exit(3);
}
} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;

    // Puts the hostile thing at path.
    void plant(const QByteArray& kind, const QByteArray& path)
    {
        // mkfifo, symlink and open make no folders, and the settings file lies in one that a fresh
        // temporary folder lacks.
        QDir().mkpath(QFile::decodeName(path.left(path.lastIndexOf('/'))));
        if (kind == "pipe") {
            QVERIFY(mkfifo(path.constData(), 0600) == 0);
        } else if (kind == "link to a pipe") {
            // Nobody ever writes to this pipe, so a plain blocking open for reading would wait for
            // good.
            const QByteArray fifo = QFile::encodeName(dir->path()) + "/the-pipe";
            QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
            QVERIFY(symlink(fifo.constData(), path.constData()) == 0);
        } else if (kind == "link to /dev/zero") {
            // The device never reports an end of file, so a read up to the end would never finish.
            QVERIFY(symlink("/dev/zero", path.constData()) == 0);
        } else if (kind == "huge sparse file") {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            QVERIFY(fd >= 0);
            // The cast comes before the shift because an int cannot be shifted by 32. The size is
            // 4294967296 bytes, one more than 32 bits can count.
            QVERIFY(ftruncate(fd, qint64(1) << 32) == 0);   // 4 GiB of nothing
            ::close(fd);
        }
    }

private slots:
    void initTestCase()
    {
        // Without a handler the alarm would still end the process, but with no word of the reason.
        signal(SIGALRM, watchdog);
    }
    void init()
    {
        // A new folder for each row: mkfifo and symlink fail on a name that exists, and the rows
        // use the same names again.
        dir = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()) + "/config");
        // Each row gets its own 60 seconds, since a new alarm replaces the one before.
        alarm(60);
    }
    void cleanup()
    {
        alarm(0);
        // The name outlives the row that set it, so it is reset before its folder goes.
        SetOptionsFileName(QByteArray());
        dir.reset();
    }

    void refusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("kind");
        // Five files by four kinds give 20 rows; two of them, the huge cover and the huge list,
        // are skipped in the test itself.
        for (const char* file : {"cover", "list", "strings", "options", "settings"})
            for (const char* kind : {"pipe", "link to a pipe", "link to /dev/zero", "huge sparse file"})
                QTest::newRow((QByteArray(file) + ": " + kind).constData()) << QByteArray(file) << QByteArray(kind);
    }
    void refusedAtOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, kind);
        const QByteArray root = QFile::encodeName(dir->path());
        if (file == "cover") {
            if (kind == "huge sparse file")
                QSKIP("a picture is decoded as it streams, within its own limits");
            const QByteArray path = root + "/cover.jpg";
            plant(kind, path);
            TPicture picture;
            QVERIFY_THROWS_EXCEPTION(Exception, picture.loadFromFile(path));
            QVERIFY(picture.isEmpty());
            // The same for the decoding that the windows do off their thread.
            QVERIFY(!PictureFileProblem(path).isEmpty());
            const DecodedPicture decoded = DecodePicture(path, QSize(128, 128));
            QVERIFY(decoded.image.isNull());
            QVERIFY(!decoded.error.isEmpty());
        } else if (file == "list") {
            if (kind == "huge sparse file")
                QSKIP("a list is read piece by piece; its size is the user's");
            const QByteArray path = root + "/list.mls";
            plant(kind, path);
            // One line is there beforehand, so a refused read that cleared the list or added to it
            // would show.
            QList<QByteArray> lines{"kept"};
            QVERIFY(!ReadMovieListFile(path, lines));
            QCOMPARE(lines, QList<QByteArray>{"kept"});
        } else if (file == "strings") {
            const QByteArray path = root + "/merlodisc.str";
            plant(kind, path);
            // The last argument is the answer for a value that cannot be read; getting it back
            // shows that nothing came from the file.
            QCOMPARE(ReadProfileString(path, "Fatal Errors", "0", "none"), QByteArray("none"));
            ProfileDocument document;
            QVERIFY(!ProfileDocument::readForUpdate(path, document));   // never replaced unseen
        } else if (file == "options") {
            const QByteArray path = root + "/merlodisc.ini";
            plant(kind, path);
            SetOptionsFileName(path);
            QVERIFY(!ReadBreakOnError());
            QCOMPARE(ReadOptionInteger("Options", "VideoCDAuto", 7), 7);
        } else {
            const QByteArray path = QFile::encodeName(settingsFile());
            // Checked before anything is planted: the path must lie in the temporary folder, or
            // the user's own settings would be hit.
            QVERIFY(path.startsWith(root + "/config/"));
            plant(kind, path);
            {
                // The sync, and whatever the object still does on leaving this block, come before
                // the look at the file below.
                auto settings = openSettings();
                QVERIFY(!settings->contains(QStringLiteral("Main/Left")));
                settings->setValue(QStringLiteral("Main/Left"), 5);
                settings->sync();
            }
            // What was there is left as it was.
            struct stat st;
            // lstat looks at the link itself. stat would follow it to the pipe or the device, and
            // S_ISLNK could not hold.
            QVERIFY(lstat(path.constData(), &st) == 0);
            if (kind == "pipe")
                QVERIFY(S_ISFIFO(st.st_mode));
            else if (kind == "huge sparse file")
                QCOMPARE(qint64(st.st_size), qint64(1) << 32);
            else
                QVERIFY(S_ISLNK(st.st_mode));
        }
    }
};

QTEST_MAIN(TestHostileFiles)
#include "test_hostilefiles.moc"
