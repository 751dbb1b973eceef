// Players that no one here wrote read the playlists we write: VLC plays our
// XSPF and M3U8 with each entry's selection (the run, timed from outside,
// lasts about the sum of the selections, and VLC's log names each file),
// mpv plays our M3U8 in order with its titles, and what VLC itself writes of
// our lists (its media library, saved as XSPF when it ends) reads back as
// the entries we gave it. VLC refuses to run as root, so as root it runs as
// the user nobody; without VLC those checks are skipped.
#include "model/displaytext.h"
#include "model/moviepaths.h"
#include "model/movielistmodel.h"
#include "model/playlistfile.h"
#include "model/timetext.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using Lines = QList<QByteArray>;

namespace {

// The seconds each entry of the table plays, and what it plays when VLC
// takes only the start or only the stop: far longer either way.
constexpr double selectedSeconds = 2 + 1 + 2 + 1;
constexpr double slackSeconds = 15;

struct Client {
    QString program;
    QStringList arguments;
};

} // namespace

class TestPlaylistClients : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QByteArray folder;   // the movies and the lists, readable by everyone
    QByteArray home;     // VLC's home, its own
    QString vlc;
    QString vlcMissing;   // why VLC's checks are skipped
    QString mpv;
    Lines table;
    QByteArray cover;

    QByteArray copyMedia(const char* from, const QByteArray& to)
    {
        const QByteArray path = folder + '/' + to;
        QDir().mkpath(QFile::decodeName(PathFolderPart(path)));
        QFile media(QFile::decodeName(mediaPath(from)));
        if (!media.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", from);
        // By the bytes of the name, which need not be UTF-8.
        writeTestFile(path, media.readAll());
        return path;
    }

    MovieListModel tableList()
    {
        MovieListModel model;
        const QByteArray mls = folder + "/table.mls";
        QByteArray text;
        for (const QByteArray& line : table)
            text += line + "\r\n";
        writeTestFile(mls, text);
        model.AddMovies({mls}, true);
        return model;
    }

    // VLC as a user that is not root, with a home of its own.
    Client asVlcUser(const QStringList& arguments)
    {
        const QStringList env{QStringLiteral("env"), QStringLiteral("HOME=") + QFile::decodeName(home),
                              QStringLiteral("XDG_DATA_HOME=") + QFile::decodeName(home) + QStringLiteral("/.local/share"),
                              QStringLiteral("XDG_CONFIG_HOME=") + QFile::decodeName(home) + QStringLiteral("/.config"),
                              vlc};
        if (geteuid() != 0)
            return {env.first(), env.mid(1) + arguments};
        const passwd* nobody = getpwnam("nobody");
        return {QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid), QStringLiteral("--regid=%1").arg(nobody->pw_gid),
                            QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all")}
                    + env + arguments};
    }

    // Runs a client to its end (at most a minute and a half); its output
    // and the seconds it took.
    QByteArray run(const Client& client, double* seconds = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setWorkingDirectory(QFile::decodeName(folder));
        QElapsedTimer timer;
        timer.start();
        p.start(client.program, client.arguments);
        if (!p.waitForStarted(10000))
            qWarning("%s did not start", qPrintable(client.program));
        const bool ended = p.waitForFinished(90000);
        if (seconds)
            *seconds = timer.elapsed() / 1000.0;
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        QByteArray out = p.readAll();
        if (!ended || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            out.prepend("<the client did not end well: exit " + QByteArray::number(p.exitCode()) + ">\n");
        return out;
    }

    // The files VLC opened, in order, as its log names them.
    static Lines vlcInputs(const QByteArray& log, const QByteArray& list)
    {
        Lines files;
        static const QRegularExpression opened(QStringLiteral("`(file://[^']*)' gives access"));
        for (const QByteArray& line : log.split('\n')) {
            const QRegularExpressionMatch m = opened.match(QString::fromLatin1(line));
            if (!m.hasMatch())
                continue;
            const QByteArray path = QByteArray::fromPercentEncoding(m.captured(1).toLatin1().mid(7));
            if (path != list && !path.endsWith("/ml.xspf"))
                files << path;
        }
        return files;
    }

    static QList<int> vlcStarts(const QByteArray& log)
    {
        QList<int> starts;
        static const QRegularExpression start(QStringLiteral("starting at time: (\\d+)s"));
        for (const QByteArray& line : log.split('\n')) {
            const QRegularExpressionMatch m = start.match(QString::fromLatin1(line));
            if (m.hasMatch())
                starts << m.captured(1).toInt();
        }
        return starts;
    }

    void vlcPlays(ListFormat format, const QByteArray& name)
    {
        if (!vlcMissing.isEmpty())
            QSKIP(qPrintable(vlcMissing));
        const QByteArray list = folder + '/' + name;
        MovieListModel model = tableList();
        model.SaveMovies(list, format, true);
        ::chmod(list.constData(), 0644);
        double seconds = 0;
        const QByteArray log = run(asVlcUser({QStringLiteral("--play-and-exit"), QStringLiteral("-A"), QStringLiteral("dummy"),
                                              QStringLiteral("-V"), QStringLiteral("dummy"), QStringLiteral("--no-media-library"),
                                              QStringLiteral("-vv"), QFile::decodeName(list)}),
                                   &seconds);
        QFile written(QFile::decodeName(list));
        written.open(QIODevice::ReadOnly);
        const QByteArray told = "VLC's log:\n" + log.right(6000) + "\nthe list:\n" + written.readAll();
        QVERIFY2(!log.startsWith("<the client did not end well"), told.constData());
        Lines files;
        for (int i = 0; i < model.MovieCount(); ++i)
            files << model.GetMovieField(i, mfFile);
        QCOMPARE(vlcInputs(log, list), files);
        QVERIFY2(vlcStarts(log) == (QList<int>{20, 10, 5}),
                 qPrintable(QStringLiteral("VLC started at %1 s").arg(
                     [&] { QStringList s; for (int t : vlcStarts(log)) s << QString::number(t); return s.join(QLatin1Char(',')); }())));
        QVERIFY2(!log.contains("can't be opened"), told.constData());
        qInfo("VLC played %s for %.1f s; the selections last %.0f s", name.constData(), seconds, selectedSeconds);
        // Each entry's selection and no more: the run lasts their sum.
        QVERIFY2(seconds >= selectedSeconds - 0.5 && seconds < selectedSeconds + slackSeconds,
                 qPrintable(QStringLiteral("VLC played for %1 s, the selections last %2 s").arg(seconds).arg(selectedSeconds)));
    }

    // What VLC writes of a list: its media library, seeded with the list
    // and saved by VLC as XSPF when it ends.
    QByteArray vlcWrites(const QByteArray& list)
    {
        const QByteArray library = home + "/.local/share/vlc/ml.xspf";
        QDir().mkpath(QFile::decodeName(home + "/.local/share/vlc"));
        QFile::remove(QFile::decodeName(library));
        if (!QFile::copy(QFile::decodeName(list), QFile::decodeName(library)))
            qFatal("cannot seed VLC's library");
        if (geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            for (const QByteArray& p : {home + "/.local", home + "/.local/share", home + "/.local/share/vlc", library})
                if (::chown(p.constData(), nobody->pw_uid, nobody->pw_gid) != 0)
                    qFatal("cannot give VLC its home");
        }
        const QByteArray log = run(asVlcUser({QStringLiteral("--media-library"), QStringLiteral("-A"), QStringLiteral("dummy"),
                                              QStringLiteral("-V"), QStringLiteral("dummy"), QStringLiteral("vlc://quit")}));
        if (log.startsWith("<the client did not end well"))
            qWarning("%s", log.constData());
        QFile written(QFile::decodeName(library));
        if (!written.open(QIODevice::ReadOnly))
            return {};
        const QByteArray text = written.readAll();
        const QByteArray copy = folder + "/written by VLC.xspf";
        writeTestFile(copy, text);
        return copy;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        folder = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "/movies";
        home = QFile::encodeName(QFileInfo(dir.path()).canonicalFilePath()) + "/vlc home";
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)) && QDir().mkpath(QFile::decodeName(home)));
        // Everyone may read the movies; VLC's user may write its home.
        QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
        vlc = QStandardPaths::findExecutable(QStringLiteral("cvlc"));
        vlcMissing = QStringLiteral("VLC is not installed (scripts/install-deps --bench installs it): cvlc not found");
        if (!vlc.isEmpty() && geteuid() == 0) {
            const passwd* nobody = getpwnam("nobody");
            vlcMissing = QStringLiteral("VLC does not run as root, and there is no user nobody or no setpriv to run it as");
            if (nobody && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
                QVERIFY(::chown(home.constData(), nobody->pw_uid, nobody->pw_gid) == 0);
                vlcMissing.clear();
            }
        } else if (!vlc.isEmpty()) {
            vlcMissing.clear();
        }
        mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
        QVERIFY2(!mpv.isEmpty(), "mpv is not installed (scripts/install-deps)");

        // Names that break naive writers and readers; two 30-second movies.
        const QByteArray first = copyMedia("long.mpg", "a b, \"c\" #1 %41.mpg");
        const QByteArray second = copyMedia("quadrants.mpg", "caf\xe9 \xff.mpg");
        const QByteArray third = copyMedia("long.mpg", "sub dir/x?y.mpg");
        const QByteArray fourth = copyMedia("quadrants.mpg", "plain name.mpg");
        ::chmod((folder + "/sub dir").constData(), 0755);
        cover = copyMedia("cover.jpg", "the cover.jpg");
        auto q = [](const QByteArray& f) {
            return '"' + QByteArray(f).replace('"', "\"\"") + '"';
        };
        table = {q(first) + ",\"First, with a comma\"," + q(cover) + ",\" 0:00:20\",\" 0:00:22\"",
                 q(second) + ",Caf\xe9,,\" 0:00:10\",\" 0:00:11\"", q(third) + ",,,,\" 0:00:02\"",
                 q(fourth) + ",\"Plain one\",,\" 0:00:05\",\" 0:00:06\""};
    }

    void vlcPlaysOurXspf() { vlcPlays(ListFormat::Xspf, "our list.xspf"); }
    void vlcPlaysOurM3u8() { vlcPlays(ListFormat::M3u, "our list.m3u8"); }

    void mpvPlaysOurM3u8InOrderWithItsTitles()
    {
        const QByteArray list = folder + "/for mpv.m3u8";
        MovieListModel model = tableList();
        model.SaveMovies(list, ListFormat::M3u, true);
        const QByteArray out = run({mpv, {QStringLiteral("--no-config"), QStringLiteral("--vo=null"), QStringLiteral("--ao=null"),
                                          QStringLiteral("--length=0.3"), QStringLiteral("--playlist=") + QFile::decodeName(list),
                                          QStringLiteral("--term-playing-msg=PLAYING ${media-title}")}});
        QStringList titles;
        for (const QByteArray& line : out.split('\n'))
            if (line.startsWith("PLAYING "))
                titles << QString::fromUtf8(line.mid(8)).trimmed();
        // An entry without a title shows its file's name.
        QCOMPARE(titles, (QStringList{QStringLiteral("First, with a comma"), QStringLiteral("Caf\u00e9"),
                                      QStringLiteral("x?y.mpg"), QStringLiteral("Plain one")}));
        QVERIFY2(!out.contains("Errors when loading file") && !out.startsWith("<the client"), out.constData());
    }

    void whatVlcWritesOfOurXspfReadsBack()
    {
        if (!vlcMissing.isEmpty())
            QSKIP(qPrintable(vlcMissing));
        const MovieListModel original = tableList();
        const QByteArray ours = folder + "/ours.xspf";
        original.SaveMovies(ours, ListFormat::Xspf, false);
        const QByteArray written = vlcWrites(ours);
        QVERIFY2(!written.isEmpty(), "VLC wrote no playlist");
        MovieListModel read;
        read.AddMovies({written}, true);
        QCOMPARE(read.MovieCount(), original.MovieCount());
        for (int i = 0; i < original.MovieCount(); ++i) {
            for (MovieField f : {mfFile, mfCover, mfStart, mfStop})
                QCOMPARE(read.GetMovieField(i, f), original.GetMovieField(i, f));
            QCOMPARE(DisplayText(read.GetMovieField(i, mfTitle)), DisplayText(original.GetMovieField(i, mfTitle)));
        }
    }

    void whatVlcWritesOfOurM3u8ReadsBack()
    {
        if (!vlcMissing.isEmpty())
            QSKIP(qPrintable(vlcMissing));
        const MovieListModel original = tableList();
        const QByteArray ours = folder + "/ours.m3u8";
        // Absolute: the copy in VLC's library is read from its folder.
        original.SaveMovies(ours, ListFormat::M3u, false);
        const QByteArray written = vlcWrites(ours);
        QVERIFY2(!written.isEmpty(), "VLC wrote no playlist");
        MovieListModel read;
        read.AddMovies({written}, true);
        QCOMPARE(read.MovieCount(), original.MovieCount());
        // VLC reads a comma in an M3U title as "artist,title", so only the
        // files and the selections are VLC's to keep here.
        for (int i = 0; i < original.MovieCount(); ++i)
            for (MovieField f : {mfFile, mfStart, mfStop})
                QCOMPARE(read.GetMovieField(i, f), original.GetMovieField(i, f));
    }
};

QTEST_MAIN(TestPlaylistClients)
#include "test_playlistclients.moc"
