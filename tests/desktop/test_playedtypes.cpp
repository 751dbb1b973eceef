// What the desktop may open with the player: a made file of every declared
// type, named by the desktop's type database as that type, plays in the main
// window; the desktop entry and the media interface declare the same list.
#include "main/formmain.h"
#include "desktop/mprisservice.h"
#include "desktop/desktopfiles.h"
#include "playback/video/videosurface.h"
#include "widgets/messagebox.h"
#include "../mci/mcitest.h"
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

QByteArray listFile()
{
    static QTemporaryDir dir;
    return QFile::encodeName(dir.path()) + "/two kinds.mls";
}

QList<Kind> kinds()
{
    return {
        {MovieListMimeType, listFile(), MovieListMimeType},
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
        // A list whose entries are of two other kinds.
        writeTestFile(listFile(), "\"" + mediaPath("types/MPEG-2 transport.ts") + "\",\"Transport\"\r\n\""
                                      + mediaPath("types/MPEG-1 video.m1v") + "\",\"Elementary\"\r\n");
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
        TFormMain form;
        auto* service = new MprisService(form.Player(), &form);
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
        TFormMain form;
        form.TimerOpen->stop();
        form.DeviceName = "MPEGVideo";
        form.resize(400, 400);
        form.show();
        form.AddMovies({file}, false);
        QVERIFY(form.MovieCount() >= 1);
        form.BitBtnPlayClick();
        // The movie opens while the window answers.
        QTRY_VERIFY_WITH_TIMEOUT(!form.Opening(), 10000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        QCOMPARE(form.PlayerState, psPlaying);
        QTRY_VERIFY_WITH_TIMEOUT(colours(form.MovieSurface->frame()) > 4, 10000);
        // The movie runs on: its position moves and the picture changes.
        const QImage first = form.MovieSurface->frame();
        QTRY_VERIFY_WITH_TIMEOUT(mciStatus(form.DeviceID(), MCI_STATUS_POSITION) >= 500, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(form.MovieSurface->frame() != first, 10000);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('|'))));
        form.BitBtnStop->click();
    }
};

QTEST_MAIN(TestPlayedTypes)
#include "test_playedtypes.moc"
