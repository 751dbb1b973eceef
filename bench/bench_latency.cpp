// The waits a user feels, measured from outside the player and against mpv
// where it has the same action, on an X server with a window manager and
// with sound on, as on a desktop. Input goes through the X server (xdotool)
// and the window manager (wmctrl), the screen is watched every 2 ms:
//  - start to first picture: from the process start to the red first movie
//    of a list of two on the screen (the player's start-up timer waits
//    500 ms before it opens the movie);
//  - Next (V; mpv's ">") to the second movie's blue first picture;
//  - the window's close, through the window manager, to the window gone
//    from the screen, and to the end of the process;
//  - a click on the track bar (mpv: on its on-screen controller's seek bar)
//    of a paused movie whose red turns blue 8 s in, to the blue picture.
//
// Usage: bench_latency PLAYER MEDIA-DIR [--runs N] [--mpv PROGRAM]
// MEDIA-DIR holds next-red.mpg, next-blue.mpg and seek.mpg (run-latency-bench
// makes them). The player's settings are kept in a folder of this program's
// own (XDG_CONFIG_HOME).
#include "benchfigures.h"
#include "benchprocess.h"
#include "benchscreen.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using benchfigures::Clock;
using benchfigures::median;
using benchfigures::msSince;
using benchscreen::all;
using benchscreen::isBlue;
using benchscreen::isRed;
using benchscreen::redQuarterSpot;

constexpr double nextTargetMs = 150;
constexpr double clickTargetMs = 100;
constexpr double closeTargetMs = 100;

// A program measured, its output thrown away.
class Program {
public:
    explicit Program(const std::vector<std::string>& args)
    {
        started = Clock::now();
        pid = benchprocess::start(args);
    }
    ~Program()
    {
        if (pid) {
            kill(pid, SIGKILL);
            waitFor(10000);
        }
    }
    // Whether the process ended within limitMs.
    bool waitFor(int limitMs)
    {
        const Clock::time_point t0 = Clock::now();
        int status = 0;
        while (msSince(t0) < limitMs) {
            const pid_t r = waitpid(pid, &status, WNOHANG);
            if (r == pid || (r < 0 && errno != EINTR)) {
                pid = 0;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    pid_t pid = 0;
    Clock::time_point started;
};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

// Where the window lies on the screen, its frame left out.
QRect geometryOf(const QString& window)
{
    std::map<QString, int> v;
    for (const QString& line : run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window}).split(QLatin1Char('\n')))
        v[line.section(QLatin1Char(':'), 0, 0).trimmed()] = line.section(QLatin1Char(':'), 1).trimmed().toInt();
    return QRect(v[QStringLiteral("Absolute upper-left X")], v[QStringLiteral("Absolute upper-left Y")],
                 v[QStringLiteral("Width")], v[QStringLiteral("Height")]);
}

// The program's window on the screen: of those it shows (the player's
// picture is a window of its own inside it), the largest.
QString windowOf(pid_t pid)
{
    for (int turn = 0; turn < 100; ++turn) {
        const QString found = run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                              QStringLiteral("--pid"), QString::number(pid)});
        QString best;
        qint64 largest = 0;
        for (const QString& window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QRect g = geometryOf(window);
            if (qint64(g.width()) * g.height() > largest) {
                largest = qint64(g.width()) * g.height();
                best = window;
            }
        }
        if (!best.isEmpty())
            return best;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return QString();
}

// Brings the window to the front with the keyboard's focus, as a click on
// it through the window manager would.
bool activate(const QString& window)
{
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window})
        == 0;
}

// Milliseconds from now until test holds at the spot, or nothing after limitMs.
std::optional<double> until(Clock::time_point t0, const QRect& spot, bool (*test)(QRgb), int limitMs)
{
    while (msSince(t0) < limitMs) {
        if (all(spot, test))
            return msSince(t0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

bool neitherRedNorBlue(QRgb p)
{
    return !isRed(p) && !isBlue(p);
}

std::optional<QRect> waitForRedSpot(int limitMs)
{
    const Clock::time_point t0 = Clock::now();
    while (msSince(t0) < limitMs) {
        if (const auto spot = redQuarterSpot())
            return spot;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

struct Figures {
    std::vector<double> first, next, gone, ended, click;
};

struct Contestant {
    std::string label;
    std::function<std::vector<std::string>(const std::vector<std::string>& files, bool paused)> command;
    QString nextKey;
    // Where on its window a click moves the paused movie 8 s or more on.
    std::function<QPoint(const QRect& window)> clickAt;
    Figures figures;
    QRect spot; // where its picture's red shows
};

void printFigure(const char* what, const std::vector<double>& ours, const std::vector<double>& theirs, double target)
{
    std::printf("  %-44s", what);
    if (ours.empty()) {
        std::printf(" no figure\n");
        return;
    }
    std::printf(" %7.0f ms", median(ours));
    if (!theirs.empty())
        std::printf("  mpv %7.0f ms  ratio %.2f", median(theirs), median(ours) / median(theirs));
    else
        std::printf("  %24s", "");
    if (target > 0)
        std::printf("  (target <= %.0f ms: %s)", target, median(ours) <= target ? "met" : "over");
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    int runs = 5;
    std::string mpv = "mpv";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--mpv") == 0 && i + 1 < argc)
            mpv = argv[++i];
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: %s PLAYER MEDIA-DIR [--runs N] [--mpv PROGRAM]\n", argv[0]);
        return 2;
    }
    const std::string player = positional[0], media = positional[1];
    QGuiApplication app(argc, argv);
    QTemporaryDir config;
    QDir().mkpath(config.filePath(QStringLiteral("Merlo/MerloDisc")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    auto freshSettings = [&] {
        QFile ini(config.filePath(QStringLiteral("Merlo/MerloDisc/1.0.ini")));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("[Main]\nLeft=0\nTop=0\n");
    };
    const std::string red = media + "/next-red.mpg", blue = media + "/next-blue.mpg", seek = media + "/seek.mpg";

    std::vector<Contestant> contestants;
    contestants.push_back({"player",
                           [player](const std::vector<std::string>& files, bool) {
                               std::vector<std::string> args{player};
                               args.insert(args.end(), files.begin(), files.end());
                               return args;
                           },
                           QStringLiteral("v"),
                           // The track bar fills the controls' row between
                           // the buttons and the 76-pixel volume panel,
                           // above the check boxes: a click near its right
                           // end moves a page (10 s) on.
                           [](const QRect& w) { return QPoint(w.right() - 76 - 12, w.bottom() - 43); },
                           {},
                           {}});
    contestants.push_back({"mpv",
                           [mpv](const std::vector<std::string>& files, bool paused) {
                               std::vector<std::string> args{mpv, "--no-config", "--vo=x11", "--geometry=364x302+0+0",
                                                             "--no-keepaspect", "--keep-open=yes",
                                                             // Its seek bar always shown, where a click lands.
                                                             "--script-opts=osc-visibility=always,osc-layout=bottombar"};
                               if (paused)
                                   args.push_back("--pause");
                               args.insert(args.end(), files.begin(), files.end());
                               return args;
                           },
                           QStringLiteral("greater"),
                           // The bottom bar's seek bar lies between the time
                           // played and the time left, from about 27% to 53%
                           // of the window's width: a click at 45% is 14 s in.
                           [](const QRect& w) { return QPoint(w.left() + w.width() * 45 / 100, w.bottom() - 6); },
                           {},
                           {}});

    // Where each shows its picture, found once, before anything is timed.
    for (Contestant& c : contestants) {
        freshSettings();
        Program p(c.command({red, blue}, false));
        const auto spot = waitForRedSpot(30000);
        if (!spot) {
            std::fprintf(stderr, "%s showed no red picture\n", c.label.c_str());
            return 1;
        }
        c.spot = *spot;
    }
    int failures = 0;
    for (int round = 0; round < runs; ++round) {
        for (size_t turn = 0; turn < contestants.size(); ++turn) {
            Contestant& c = contestants[(turn + size_t(round)) % contestants.size()];
            std::printf("run %d %-7s", round + 1, c.label.c_str());
            // Start, Next, close.
            freshSettings();
            {
                Program p(c.command({red, blue}, false));
                const auto first = until(p.started, c.spot, isRed, 30000);
                if (!first) {
                    std::printf(" no first picture\n");
                    ++failures;
                    continue;
                }
                c.figures.first.push_back(*first);
                std::printf(" first picture %4.0f ms", *first);
                const QString window = windowOf(p.pid);
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                if (window.isEmpty() || !activate(window)) {
                    std::printf(" its window cannot be given the focus\n");
                    ++failures;
                    continue;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                const Clock::time_point pressed = Clock::now();
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), c.nextKey});
                if (const auto next = until(pressed, c.spot, isBlue, 10000)) {
                    c.figures.next.push_back(*next);
                    std::printf(", Next to picture %4.0f ms", *next);
                } else {
                    std::printf(", Next showed no blue picture");
                    ++failures;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                const Clock::time_point closed = Clock::now();
                QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), window});
                if (const auto gone = until(closed, c.spot, neitherRedNorBlue, 10000)) {
                    c.figures.gone.push_back(*gone);
                    std::printf(", close to gone %4.0f ms", *gone);
                } else {
                    std::printf(", the window stayed after its close");
                    ++failures;
                }
                if (p.waitFor(20000)) {
                    c.figures.ended.push_back(msSince(closed));
                    std::printf(", to the process's end %5.0f ms", c.figures.ended.back());
                } else {
                    std::printf(", the process did not end");
                    ++failures;
                }
            }
            // A click on the track bar of a paused movie.
            freshSettings();
            {
                Program p(c.command({seek}, true));
                if (!until(p.started, c.spot, isRed, 30000)) {
                    std::printf(", the seek clip showed no picture\n");
                    ++failures;
                    continue;
                }
                const QString window = windowOf(p.pid);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                if (window.isEmpty() || !activate(window)) {
                    std::printf(" its window cannot be given the focus\n");
                    ++failures;
                    continue;
                }
                if (c.label == "player") // Z pauses it
                    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("z")});
                const QPoint at = c.clickAt(geometryOf(window));
                QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()),
                                                              QString::number(at.y())});
                // The on-screen controller shows on a mouse move; the player
                // has settled into its pause.
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                if (!all(c.spot, isRed)) {
                    std::printf(", the paused movie is not red before the click");
                    ++failures;
                } else {
                    const Clock::time_point clicked = Clock::now();
                    // No pause after the click: xdotool's own (100 ms) would be the figure.
                    QProcess::execute(QStringLiteral("xdotool"),
                                      {QStringLiteral("click"), QStringLiteral("--delay"), QStringLiteral("0"),
                                       QStringLiteral("1")});
                    if (const auto ms = until(clicked, c.spot, isBlue, 10000)) {
                        c.figures.click.push_back(*ms);
                        std::printf(", track-bar click to picture %4.0f ms", *ms);
                    } else {
                        std::printf(", the click showed no blue picture");
                        ++failures;
                    }
                }
            }
            std::printf("\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    }
    const Figures& ours = contestants[0].figures;
    const Figures& theirs = contestants[1].figures;
    std::printf("medians of %d runs, the player against mpv (with sound, through the window manager):\n", runs);
    printFigure("start to first picture (500 ms timer incl.)", ours.first, theirs.first, 0);
    printFigure("Next to the next movie's first picture", ours.next, theirs.next, nextTargetMs);
    printFigure("track-bar click to the new picture", ours.click, theirs.click, clickTargetMs);
    printFigure("window's close to its disappearance", ours.gone, theirs.gone, closeTargetMs);
    printFigure("window's close to the process's end", ours.ended, theirs.ended, 0);
    return failures ? 1 : 0;
}
