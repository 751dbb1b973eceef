// Hostile playlists added through the editor's Add from..., each in a
// process of its own: whether it is refused or read, the longest time the
// window goes without answering meanwhile (a turn of its event loop), and
// the memory the add takes at its peak beside the file's size. A list of
// the same entries in our own .mls format is read the same way, as the
// peer. Targets: refused or read, the window answers within 100 ms, and
// the peak stays under twice the file's size.
// Run it under a display (Xvfb) or offscreen.
#include "app/appforms.h"
#include "hostileplaylists.h"
#include "movielist/formmovielist.h"
#include "platform/application.h"
#include "widgets/filedialogs.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

// Kilobytes of a line of /proc/self/status ("VmHWM:", "VmRSS:").
qint64 statusKb(const char* key)
{
    // Files under /proc report no length, so the whole text is read to its end and split
    // afterwards. A line such as "VmRSS:   51200 kB" loses its key, then its padding, and the
    // first word left gives 51200. A file that can't be opened, or a key that isn't found, gives
    // 0.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The child: adds one file and tells what it cost.
int addOne(const QByteArray& file, int expected, bool notice)
{
    Application::setArguments({QByteArray("merlodisc")});
    int notices = 0;
    // Message boxes are answered with Ok at once, so that none waits for a click, and are counted:
    // the count tells the parent whether the user would have been told something.
    MessageBox::setHook([&](MessageBox::Kind, const QString&) {
        ++notices;
        return MessageBox::Ok;
    });
    CreateApplicationForms();
    for (QWidget* w : ApplicationForms().mid(0, 2))
        w->show();
    // The start-up timer's empty command line (half a second) goes first,
    // so that only the add is measured.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    // Stands in for the user's choice in the file dialog: the hook fills in the one file and
    // returns true, as though it had been picked.
    TFileDialog::setHook([&](TFileDialog& d) {
        d.FileName = file;
        d.Files = {file};
        return true;
    });

    // The peak is counted from here.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets the kernel's peak figure (VmHWM) back to the memory resident now. Without it
    // the high mark of start-up could hide the add's own. VmRSS is read straight afterwards, so
    // that the later VmHWM minus this value is the growth during the add.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    clear.close();
    const qint64 before = statusKb("VmRSS:");
    double longest = 0;
    double longestAt = 0;   // when it ended, in s from the add's start
    QElapsedTimer sinceTurn, all;
    QTimer beat;
    // The timer can fire only when the event loop turns, so the time between two beats is how long
    // the window was deaf. An idle loop shows about 5 ms; a slice of work of 180 ms shows as 180
    // or a little more.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const double gap = double(sinceTurn.nsecsElapsed()) / 1e6;
        if (gap > longest) {
            longest = gap;
            longestAt = all.elapsed() / 1000.0;
        }
        sinceTurn.restart();
    });
    beat.start(5);
    // Both clocks start before the click is made, so that work done inside ButtonAddClick itself
    // counts: the first beat after it sees that whole stretch.
    all.start();
    sinceTurn.start();
    FormMovieList->ButtonAddClick();
    // The entries may arrive after the click has returned, so the loop is turned until they are
    // there. For a list to be refused, expected is 0 and the count is enough from the start; only
    // the notice ends the wait then. A result that never comes ends it after 300 s, and the
    // figures are printed all the same.
    auto done = [&] { return FormMovieList->ListBoxMovies->count() >= expected && (!notice || notices > 0); };
    while (!done() && all.elapsed() < 300000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = all.elapsed() / 1000.0;
    // What follows the add (the list drawn, the preview) counts too.
    QElapsedTimer after;
    after.start();
    while (after.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    // The stretch since the last beat has not been seen by the timer yet, so it is compared here.
    longest = std::max(longest, double(sinceTurn.nsecsElapsed()) / 1e6);
    beat.stop();
    // One line for the parent, which splits it at the spaces, so the order matters: longest gap in
    // ms, peak growth in kB, entries, notices, seconds of the add, and when the longest gap ended.
    // VmHWM is read only now, so the half second after the add is in the peak too.
    std::printf("RESULT %.1f %lld %d %d %.1f %.1f\n", longest, statusKb("VmHWM:") - before,
                FormMovieList->ListBoxMovies->count(), notices, seconds, longestAt);
    std::fflush(stdout);
    DestroyApplicationForms();
    return 0;
}

// One row of the small lists. The child uses expected and notice to know when the add is over, and
// the parent uses them again to judge the result.
struct Case {
    const char* name;
    QByteArray file;    // under the folder
    int expected;       // entries the add gives
    bool notice;        // and a message of what it left out or could not read
};

// A file that can't be written whole ends the run, since figures from a cut-off list would mean
// nothing.
void write(const QByteArray& path, const QByteArray& bytes)
{
    QFile out(QFile::decodeName(path));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", path.constData());
}

// About `bytes` of playlist text, entry by entry; the entries it holds.
int writeLarge(const QByteArray& path, qint64 bytes, const std::function<QByteArray(int)>& entry,
               const QByteArray& head = {}, const QByteArray& tail = {})
{
    QFile out(QFile::decodeName(path));
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", path.constData());
    out.write(head);
    int n = 0;
    QByteArray chunk;
    // Entries gather in a chunk of about 1 MB before they are written, so that the generator never
    // holds the whole list. The size counts the head and the chunk still in memory; the file
    // passes the wanted size by less than one entry, plus the tail.
    while (out.size() + chunk.size() < bytes) {
        chunk += entry(n++);
        if (chunk.size() > (1 << 20)) {
            out.write(chunk);
            chunk.clear();
        }
    }
    out.write(chunk);
    out.write(tail);
    return n;
}

QByteArray number(int i)
{
    // Pads to seven digits, 42 to 0000042, so that entries keep nearly the same length; a longer
    // number is not cut.
    return QByteArray::number(i).rightJustified(7, '0');
}

QByteArray movie(int i)
{
    // Entry 100 gives "folder 3/movie 0000100.mpg" (100 % 97 is 3). The spaces are there in each
    // path, so a format that needs them encoded has to do so.
    return "/home/someone/Movies/folder " + QByteArray::number(i % 97) + "/movie " + number(i) + ".mpg";
}

QByteArray title(int i)
{
    return "The movie number " + number(i) + ", part " + QByteArray::number(i % 3);
}

} // namespace

int main(int argc, char** argv)
{
    // Every process that runs main makes a folder of its own, the children too, so no add finds
    // settings left by an earlier one. The variables must be set before the application object is
    // made.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The same program serves as the child: --add, the file, the entries expected, and 1 or 0 for
    // the notice.
    if (argc == 5 && qstrcmp(argv[1], "--add") == 0) {
        QApplication app(argc, argv);
        return addOne(argv[2], atoi(argv[3]), atoi(argv[4]) != 0);
    }
    // Only the files: the window is the children's.
    QCoreApplication app(argc, argv);
    // The size of the large lists in MB may be given as the first argument: 50 becomes 50 << 20,
    // or 52428800 bytes.
    const qint64 large = argc > 1 ? QByteArray(argv[1]).toLongLong() << 20 : qint64(200) << 20;
    const QByteArray folder = QFile::encodeName(home.path()) + "/lists";
    QDir().mkpath(QFile::decodeName(folder));

    // The hostile table; the large lists are made when their turn comes.
    const QByteArray laughs = BillionLaughsXspf();
    write(folder + "/laughs.xspf", laughs);
    write(folder + "/secret.txt", "secret\n");
    write(folder + "/entity.xspf", "<?xml version=\"1.0\"?>\n<!DOCTYPE playlist [ <!ENTITY x SYSTEM \"file://" + folder
                                       + "/secret.txt\"> ]>\n<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\">"
                                         "<trackList><track><location>/m/&x;.mpg</location><title>&x;</title>"
                                         "</track></trackList></playlist>\n");
    const QByteArray longLine(10 << 20, 'a');
    // The short second entry shows whether reading goes on after the oversized one: 1 entry and a
    // notice are expected.
    write(folder + "/long line.m3u", "/m/" + longLine + ".mpg\n/m/b.mpg\n");
    write(folder + "/long line.pls", "[playlist]\nFile1=/m/" + longLine + ".mpg\nFile2=/m/b.mpg\n");
    write(folder + "/long location.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\"><trackList><track>"
                                          "<location>/m/" + longLine + "</location></track><track><location>/m/b.mpg"
                                          "</location></track></trackList></playlist>\n");
    write(folder + "/long title.m3u", "#EXTINF:-1," + longLine + "\n/m/a.mpg\n/m/b.mpg\n");
    write(folder + "/long title.xspf", "<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\"><trackList><track>"
                                       "<location>/m/a.mpg</location><title>" + longLine
                                           + "</title></track><track><location>/m/b.mpg</location></track>"
                                             "</trackList></playlist>\n");
    write(folder + "/long title.mls", "/m/a.mpg," + longLine + "\r\n/m/b.mpg\r\n");
    // The count claimed is far above the two entries present; a reader that reserved room by it
    // would show in the peak.
    write(folder + "/claims.pls", "[playlist]\nNumberOfEntries=2000000000\nFile1=/m/a.mpg\nFile2=/m/b.mpg\n");
    const QByteArray two = "#EXTM3U\n#EXTINF:-1,Caf\xc3\xa9 one\n/m/a.mpg\n#EXTINF:-1,Two\n/m/b.mpg\n";
    QStringEncoder wide(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    write(folder + "/wide.m3u", wide(QString::fromUtf8(two)));
    write(folder + "/marked.m3u", "\xef\xbb\xbf" + two);
    write(folder + "/crlf.m3u", QByteArray(two).replace("\n", "\r\n"));
    write(folder + "/cr.pls", "[playlist]\rFile1=/m/a.mpg\rTitle1=One\rFile2=/m/b.mpg\r");
    // Names itself twice, by relative name and by full path, so both forms must be recognised.
    // Only a.mpg is expected to remain.
    write(folder + "/self.m3u", "self.m3u\n" + folder + "/self.m3u\n/m/a.mpg\n");

    struct Large {
        const char* name;
        QByteArray file;
        std::function<int(const QByteArray&)> make;
    };
    const QList<Large> larges{
        {"200 MB M3U8", "large.m3u8",
         [&](const QByteArray& p) {
             // The times match those of the .mls peer: stop-time 5025 is 3600 + 23 * 60 + 45
             // seconds, or 1:23:45.
             return writeLarge(p, large, [](int i) {
                 return "#EXTINF:-1," + title(i) + "\n#EXTVLCOPT:start-time=5\n#EXTVLCOPT:stop-time=5025\n" + movie(i)
                        + '\n';
             }, "#EXTM3U\n");
         }},
        {"200 MB PLS", "large.pls",
         [&](const QByteArray& p) {
             return writeLarge(p, large, [](int i) {
                 return "File" + QByteArray::number(i + 1) + '=' + movie(i) + "\nTitle" + QByteArray::number(i + 1) + '='
                        + title(i) + "\nLength" + QByteArray::number(i + 1) + "=-1\n";
             }, "[playlist]\n");
         }},
        {"200 MB XSPF", "large.xspf",
         [&](const QByteArray& p) {
             return writeLarge(p, large, [](int i) {
                 // The slashes are kept and the spaces become %20, as a file URL needs.
                 return "\t\t<track>\n\t\t\t<location>file://" + movie(i).toPercentEncoding("/") + "</location>\n\t\t\t<title>"
                        + title(i) + "</title>\n\t\t\t<extension application=\"http://www.videolan.org/vlc/playlist/0\">\n"
                        "\t\t\t\t<vlc:option>start-time=5</vlc:option>\n\t\t\t\t<vlc:option>stop-time=5025</vlc:option>\n"
                        "\t\t\t</extension>\n\t\t</track>\n";
             }, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist xmlns=\"http://xspf.org/ns/0/\" "
                "xmlns:vlc=\"http://www.videolan.org/vlc/playlist/ns/0/\" version=\"1\">\n\t<trackList>\n",
                "\t</trackList>\n</playlist>\n");
         }},
        {"200 MB .mls (the peer)", "large.mls",
         [&](const QByteArray& p) {
             return writeLarge(p, large, [](int i) {
                 // The title holds a comma, so the fields are quoted.
                 return '"' + movie(i) + "\",\"" + title(i) + "\",,\" 0:00:05\",\" 1:23:45\"\r\n";
             });
         }},
    };
    const QList<Case> cases{
        {"billion laughs", "laughs.xspf", 0, true},
        {"external entity naming a local file", "entity.xspf", 0, true},
        {"a line of 10 MB", "long line.m3u", 1, true},
        {"a line of 10 MB, PLS", "long line.pls", 1, true},
        {"a location of 10 MB, XSPF", "long location.xspf", 1, true},
        {"a title of 10 MB", "long title.m3u", 2, false},
        {"a title of 10 MB, XSPF", "long title.xspf", 2, false},
        {"a title of 10 MB in a .mls (the peer)", "long title.mls", 2, false},
        {"NumberOfEntries=2000000000", "claims.pls", 2, false},
        {"UTF-16", "wide.m3u", 2, false},
        {"UTF-8 byte-order mark", "marked.m3u", 2, false},
        {"CR LF line ends", "crlf.m3u", 2, false},
        {"CR line ends", "cr.pls", 2, false},
        {"a playlist naming itself", "self.m3u", 1, true},
    };

    std::printf("| case | file | result | entries | longest unanswered, when | peak memory of the add | peak / file | time |\n"
                "|---|---|---|---|---|---|---|---|\n");
    auto measure = [&](const char* name, const QByteArray& path, int expected, bool notice) {
        const qint64 size = QFileInfo(QFile::decodeName(path)).size();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--add"), QFile::decodeName(path), QString::number(expected),
                     QString::number(notice ? 1 : 0)});
        // Twice the child's own limit of 300 s, so a slow add is still reported by the child. If
        // this wait runs out, there is no RESULT line, the split gives a single empty field, and
        // the row below says crashed or hung.
        child.waitForFinished(600000);
        QByteArray result;
        for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
            if (line.startsWith("RESULT "))
                result = line.mid(7);
        const QList<QByteArray> f = result.split(' ');
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || f.size() < 5) {
            std::printf("| %s | %.1f MB | CRASHED or hung (exit %d) | | | | | |\n", name, size / 1048576.0,
                        child.exitCode());
            return;
        }
        const double gap = f[0].toDouble();
        const double peakMb = f[1].toDouble() / 1024;
        const int count = f[2].toInt();
        const bool told = f[3].toInt() > 0;
        // Both the number of entries and the presence of a notice must agree; a list read in full
        // but with an unexpected message is not as expected.
        const char* result_ = count == expected && told == notice
                                  ? (count == 0 ? "refused, said so" : told ? "read, the rest left out and said" : "read")
                                  : "NOT AS EXPECTED";
        // The memory target is judged only for files above 1 MB: beside a list of a few hundred
        // bytes, the window's ordinary memory would give a huge ratio. A 10 MB file with a peak of
        // 25 MB gives 2.50 and is marked.
        std::printf("| %s | %.1f MB | %s | %d | %.0f ms%s, %s s in | %.1f MB | %.2f%s | %s s |\n", name, size / 1048576.0,
                    result_, count, gap, gap > 100 ? " (OVER TARGET)" : "", f.value(5).constData(), peakMb,
                    size > 0 ? peakMb * 1048576.0 / size : 0.0,
                    size > (1 << 20) && peakMb * 1048576.0 > 2.0 * size ? " (OVER TARGET)" : "", f[4].constData());
        std::fflush(stdout);
    };
    for (const Case& c : cases)
        measure(c.name, folder + '/' + c.file, c.expected, c.notice);
    for (const Large& l : larges) {
        const QByteArray path = folder + '/' + l.file;
        // The generator's own count becomes the expected result, with no notice. Each list is
        // removed once measured, so that only one large file takes up disk space at a time.
        const int entries = l.make(path);
        measure(l.name, path, entries, false);
        QFile::remove(QFile::decodeName(path));
    }
    // Missed targets and unexpected results show in the table only; the exit code does not tell of
    // them.
    return 0;
}
