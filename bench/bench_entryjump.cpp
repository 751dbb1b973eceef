// Page Down on a Video CD track with an entry point, measured from outside
// the player: from the key sent through the X server to the picture of the
// entry point on the screen. The player plays the image's track, whose top
// left quarter is red up to the entry point and blue from it on; once its
// red picture shows and the entry points have had time to be read, Page
// Down is sent and the screen watched every 2 ms.
//
// Usage: bench_entryjump PLAYER IMAGE.cue [--runs N]
// The red part must last long enough (10 s) for the key to come well before
// playing reaches the entry point. Needs an X display (Xvfb will do) and
// xdotool.
#include "benchfigures.h"
#include "benchprocess.h"
#include "benchscreen.h"
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using benchfigures::Clock;
using benchfigures::median;
using benchfigures::msSince;
using benchprocess::start;
using benchscreen::all;
using benchscreen::isBlue;
using benchscreen::isRed;
using benchscreen::redQuarterSpot;

// The disc reader's answer for an image comes in well under this.
constexpr int entriesReadMs = 2000;

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// The red quarter's spot on the screen, found once.
std::optional<QRect> findPicture(const std::string& player, const std::string& image)
{
    const pid_t pid = start({player, image});
    const Clock::time_point t0 = Clock::now();
    std::optional<QRect> spot;
    while (!spot && msSince(t0) < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        spot = redQuarterSpot();
    }
    stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return spot;
}

// Milliseconds from Page Down to the entry point's picture at the spot.
std::optional<double> jump(const std::string& player, const std::string& image, const QRect& spot)
{
    const pid_t pid = start({player, image});
    const Clock::time_point started = Clock::now();
    std::optional<double> ms;
    while (msSince(started) < 30000 && !all(spot, isRed))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (all(spot, isRed)) {
        // The keys go to the main window (titled by its track), given the
        // focus as a window manager would on a click.
        QProcess search;
        search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"),
                                                 QStringLiteral("AVSEQ")});
        search.waitForFinished();
        const QString window = QString::fromLatin1(search.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
        if (window.isEmpty() || !xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window})) {
            std::fprintf(stderr, "the player's window cannot be given the focus\n");
            stop(pid);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(entriesReadMs));
        const Clock::time_point t0 = Clock::now();
        xdotool({QStringLiteral("key"), QStringLiteral("Page_Down")});
        // Playing would reach the entry point only seconds later.
        while (msSince(t0) < 5000) {
            if (all(spot, isBlue)) {
                ms = msSince(t0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    stop(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ms;
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> positional;
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            positional.push_back(argv[i]);
    }
    if (positional.size() != 2) {
        std::fprintf(stderr, "usage: %s PLAYER IMAGE.cue [--runs N]\n", argv[0]);
        return 2;
    }
    const std::string player = positional[0], image = positional[1];
    QGuiApplication app(argc, argv);

    const std::optional<QRect> spot = findPicture(player, image);
    if (!spot) {
        std::fprintf(stderr, "the track's picture never showed\n");
        return 1;
    }
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::optional<double> ms = jump(player, image, *spot);
        if (!ms) {
            std::fprintf(stderr, "Page Down did not bring the entry point's picture, run %d\n", i + 1);
            return 1;
        }
        times.push_back(*ms);
        std::printf("Page Down to the entry point's picture, run %d: %.0f ms\n", i + 1, *ms);
    }
    std::printf("median %.0f ms, fastest %.0f ms, slowest %.0f ms\n", median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()));
    return 0;
}
