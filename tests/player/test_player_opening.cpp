// What arrives while a movie takes long to open: a command of the media
// interface and the answer of a Video CD search are taken when they come,
// the last one wins, and exactly one device is left open, on the movie
// that the list shows as current.
#include "desktop/mprisservice.h"
#include "disc/drives.h"
#include "playerfixture.h"
#include "../videocd/videocdfixture.h"

#include <QAction>
#include <QDir>
#include <QtTest>

#include <unistd.h>

class TestPlayerOpening : public QObject {
    Q_OBJECT
    PlayerFixture f;
    QByteArray startFolder;
    QByteArray drives;   // a folder that Qt cannot name, removed by its bytes

    // The entry the list shows as current, as a file name.
    QByteArray currentFile() const { return f.player->Movies().GetMovieField(f.player->CurrentEntry(), mfFile); }

    // The ids of the devices opened on element.
    QList<MCIDEVICEID> devicesOf(const QByteArray& element) const
    {
        QList<MCIDEVICEID> ids;
        for (const MciCommandRecord& r : f.mci->commands(MCI_OPEN))
            if (r.element == element && r.deviceId != 0)
                ids.append(r.deviceId);
        return ids;
    }
    // The commands a device was sent after its open.
    QStringList sentTo(MCIDEVICEID id) const
    {
        QStringList names;
        for (const MciCommandRecord& r : f.mci->commands())
            if (r.deviceId == id && r.message != MCI_OPEN && r.message != MCI_WINDOW && r.message != MCI_PUT)
                names << mciName(r.message);
        return names;
    }

    // The movie that was opening when the other command came: closed, and
    // never played.
    void abandoned(const QByteArray& file)
    {
        const QList<MCIDEVICEID> ids = devicesOf(file);
        for (MCIDEVICEID id : ids) {
            const QStringList sent = sentTo(id);
            QVERIFY2(!sent.contains(QStringLiteral("PLAY")), qPrintable(sent.join(QLatin1Char(' '))));
            QVERIFY2(sent.endsWith(QStringLiteral("CLOSE")), qPrintable(sent.join(QLatin1Char(' '))));
        }
    }

    // One device open, on the current entry, playing.
    void playsCurrentOnly()
    {
        QTRY_VERIFY_WITH_TIMEOUT(f.player->State() == psPlaying
                                     && f.mci->openElements() == QList<QByteArray>{currentFile()},
                                 ScriptedMci::holdLimitMs * 2);
        QCOMPARE(f.mci->openDevices(), 1);
        QCOMPARE(f.mci->commands(MCI_PLAY).size(), 1);
        QVERIFY2(PlayerFixture::boxes().isEmpty(), qPrintable(f.boxTexts().join(QLatin1Char('|'))));
    }

private slots:
    void initTestCase()
    {
        PlayerFixture::initTestCase();
        startFolder = QFile::encodeName(QDir::currentPath());
    }
    void init() { f.init(); }
    void cleanup()
    {
        removeTree(std::exchange(drives, QByteArray()));
        f.cleanup();
        SetMountsFileName(QByteArray());
        QVERIFY(::chdir(startFolder.constData()) == 0);
    }

    void mediaKeyNextWhileOpening()
    {
        auto* mpris = new MprisService(f.player, f.form);
        const QByteArray a = f.file("a first.mpg"), b = f.file("b 'second'.mpg");
        f.load({a, b});
        f.mci->setOpenHold([this] { return f.player->CurrentEntry() == 1; });
        // The bus hands a call over as a posted event: it comes while the
        // first movie is still opening.
        QMetaObject::invokeMethod(mpris, [mpris] { mpris->Next(); }, Qt::QueuedConnection);

        f.play();

        playsCurrentOnly();
        QCOMPARE(currentFile(), b);
        abandoned(a);
    }

    void videoCdFoundWhileOpening()
    {
        // A Video CD mounted in a folder whose name has blanks, a quote and
        // a byte that is not UTF-8.
        const QByteArray base = drives = QFile::encodeName(f.dir->path()) + "/drives \"\xe9";
        const QByteArray cd = base + "/cd rom";
        QVERIFY(::mkdir(base.constData(), 0700) == 0 && ::mkdir(cd.constData(), 0700) == 0);
        QVERIFY(::mkdir((cd + "/MPEGAV").constData(), 0700) == 0);
        for (const char* n : {"AVSEQ01.DAT", "AVSEQ02.DAT"})
            writeBytes(cd + "/MPEGAV/" + n, "x");
        writeBytes(base + "/mounts",
                   "/dev/loop7 " + QByteArray(cd).replace(' ', "\\040") + " iso9660 ro 0 0\n");
        SetMountsFileName(base + "/mounts");

        const QByteArray a = f.file("a.mpg");
        f.load({a});
        // The search is quick; the movie is slow to open and still opening
        // when the answer comes.
        f.form->BitBtnVideoCDClick();
        f.mci->setOpenHold([this] { return !f.player->VideoCDSearching(); });

        f.play();

        playsCurrentOnly();
        QCOMPARE(f.player->Movies().MovieCount(), 2);
        // A track of the disc, in whatever order the folder lists them.
        QVERIFY(currentFile().startsWith(cd + "/MPEGAV/AVSEQ0"));
        abandoned(a);
    }
};

QTEST_MAIN(TestPlayerOpening)
#include "test_player_opening.moc"
