// What the desktop may open with the player: a made file of every declared
// type, named by the desktop's type database as that type, plays in the main
// window; the desktop entry and the media interface declare the same list.
#include "desktop/mprisservice.h"
#include "desktop/desktopfiles.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "../mci/mcitest.h"
#include "playerwindow.h"
#include "testsupport.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>

namespace {

struct Kind {
    const char* type;   // as declared
    QByteArray file;    // a made file of that type
    const char* seenAs; // what the desktop's database calls the file
};

// A made file in a folder of the test's own.
QByteArray madeFile(const char* name)
{
    static QTemporaryDir dir;
    return QFile::encodeName(dir.path()) + '/' + name;
}

QByteArray listFile()
{
    return madeFile("two kinds.mls");
}

QList<Kind> kinds()
{
    return {
        {MovieListMimeType, listFile(), MovieListMimeType},
        {"audio/x-mpegurl", madeFile("two kinds.m3u"), "audio/x-mpegurl"},
        {"application/vnd.apple.mpegurl", madeFile("stream index.m3u8"), "application/vnd.apple.mpegurl"},
        {"audio/x-scpls", madeFile("two kinds.pls"), "audio/x-scpls"},
        {"application/xspf+xml", madeFile("two kinds.xspf"), "application/xspf+xml"},
        {"video/mpeg", mediaPath("types/MPEG-1 program.mpg"), "video/mpeg"},
        {"video/mpeg-system", mediaPath("types/MPEG-1 system.mpeg"), "video/mpeg"},
        {"video/x-mpeg", mediaPath("types/MPEG-1 video.m1v"), "video/mpeg"},
        // The desktop calls any MPEG program stream video/mpeg; the other
        // name comes with files from elsewhere.
        {"video/mp2p", mediaPath("types/MPEG-2 program.vob"), "video/mpeg"},
        {"video/x-mpeg2", mediaPath("types/MPEG-2 video.m2v"), "video/mpeg"},
        {"video/mp2t", mediaPath("types/MPEG-2 transport.ts"), "video/mp2t"},
        {"application/x-cue", mediaPath("vcd/disc.cue"), "application/x-cue"},
        {"application/x-nrg", mediaPath("vcd/disc.nrg"), "application/x-nrg"},
    };
}

QList<QByteArray> sorted(QList<QByteArray> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// The MimeType list of the desktop entry among the files.
QList<QByteArray> entryTypes(const QList<DesktopFile>& files)
{
    for (const DesktopFile& f : files) {
        if (f.path != "applications/merlodisc.desktop")
            continue;
        for (const QByteArray& line : f.contents.split('\n'))
            if (line.startsWith("MimeType=")) {
                QList<QByteArray> types = line.mid(9).split(';');
                if (types.value(types.size() - 1).isEmpty())
                    types.removeLast();
                return types;
            }
    }
    return {};
}

// Distinct colours at a grid of points: a test picture has many, a blank one one.
int colours(const QImage& frame)
{
    if (frame.isNull())
        return 0;
    QSet<QRgb> seen;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            seen.insert(frame.pixel(frame.width() * x / 8, frame.height() * y / 8) & 0xF0F0F0);
    return int(seen.size());
}

} // namespace

class TestPlayedTypes : public QObject {
    Q_OBJECT
    QStringList boxes;

private slots:
    void initTestCase()
    {
        isolateUserFolders();
        MessageBox::setHook([this](MessageBox::Kind, const QString& text) {
            boxes << text;
            return MessageBox::Ok;
        });
        // Lists whose entries are of two other kinds, in every list format.
        const QByteArray ts = mediaPath("types/MPEG-2 transport.ts");
        const QByteArray m1v = mediaPath("types/MPEG-1 video.m1v");
        writeTestFile(listFile(), "\"" + ts + "\",\"Transport\"\r\n\"" + m1v + "\",\"Elementary\"\r\n");
        writeTestFile(madeFile("two kinds.m3u"), "#EXTM3U\n#EXTINF:-1,Transport\n" + ts + "\n" + m1v + "\n");
        // A live stream's index names its pieces as a playlist does.
        writeTestFile(madeFile("stream index.m3u8"),
                      "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + ts + "\n#EXT-X-ENDLIST\n");
        writeTestFile(madeFile("two kinds.pls"),
                      "[playlist]\nFile1=" + ts + "\nTitle1=Transport\nFile2=" + m1v + "\nNumberOfEntries=2\n");
        writeTestFile(madeFile("two kinds.xspf"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\">"
                      "<trackList><track><location>file://"
                          + ts.toPercentEncoding("/") + "</location></track><track><location>file://"
                          + m1v.toPercentEncoding("/") + "</location></track></trackList></playlist>\n");
        // The desktop as a user of the player has it: the player's own MIME
        // package beside the system's, its database brought up to date.
        DesktopRegistration where = DesktopRegistrationFromEnvironment();
        where.refreshDatabases = false;
        QVERIFY(!WriteDesktopFiles(MovieListDesktopFiles(".mls", "/usr/bin/merlodisc"), where).isEmpty());
        const QString update = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        QVERIFY2(!update.isEmpty(), "update-mime-database is not installed");
        QCOMPARE(QProcess::execute(update, {QFile::decodeName(where.dataHome) + QStringLiteral("/mime")}), 0);
    }

    void everyDeclaredTypeHasAFile()
    {
        QList<QByteArray> tabled;
        for (const Kind& k : kinds())
            tabled << k.type;
        QCOMPARE(sorted(PlayerMimeTypes()), sorted(tabled));
        QCOMPARE(PlayerMimeTypes().size(), tabled.size());
    }

    void entryAndMediaInterfaceDeclareTheList()
    {
        QCOMPARE(entryTypes(MovieListDesktopFiles(".mls", "/usr/bin/merlodisc")), PlayerMimeTypes());
        PlayerWindow w;
        w.make();
        auto* service = new MprisService(w.player.get(), w.form.get());
        QList<QByteArray> announced;
        for (const QString& t : service->SupportedMimeTypes())
            announced << t.toLatin1();
        QCOMPARE(announced, PlayerMimeTypes());
    }

    void desktopNamesEachFile_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("seenAs");
        for (const Kind& k : kinds())
            QTest::newRow(k.type) << QByteArray(k.type) << k.file << QString::fromLatin1(k.seenAs);
    }
    void desktopNamesEachFile()
    {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, file);
        QFETCH(QString, seenAs);
        const QMimeDatabase db;
        QCOMPARE(db.mimeTypeForFile(QFile::decodeName(file)).name(), seenAs);
        // A declared name the database knows is that type or one of its other names.
        const QMimeType declared = db.mimeTypeForName(QString::fromLatin1(type));
        if (declared.isValid())
            QCOMPARE(declared.name(), seenAs);
    }

    void eachFilePlays_data() { desktopNamesEachFile_data(); }
    void eachFilePlays()
    {
        QFETCH(QByteArray, file);
        boxes.clear();
        PlayerWindow w;
        w.make();
        TFormMain& form = *w.form;
        Player& player = *w.player;
        // The command line stays unread; the status tick runs on.
        player.StopTimers();
        player.StatusTimer()->start();
        player.SetDeviceType("MPEGVideo");
        form.resize(400, 400);
        form.show();
        player.Movies().AddMovies({file}, false);
        QVERIFY(player.Movies().MovieCount() >= 1);
        form.BitBtnPlayClick();
        // The movie opens while the window answers.
        QTRY_VERIFY_WITH_TIMEOUT(!player.Opening(), 10000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        QCOMPARE(player.State(), psPlaying);
        VideoSurface* surface = w.part<VideoSurface>("MovieSurface");
        QVERIFY(surface);
        QTRY_VERIFY_WITH_TIMEOUT(colours(surface->frame()) > 4, 10000);
        // The movie runs on: its position moves and the picture changes.
        const QImage first = surface->frame();
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(player.PlayingDevice(), MCI_STATUS_POSITION) >= 500, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(surface->frame() != first, 10000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        w.part<QPushButton>("BitBtnStop")->click();
    }
};

QTEST_MAIN(TestPlayedTypes)
#include "test_playedtypes.moc"
