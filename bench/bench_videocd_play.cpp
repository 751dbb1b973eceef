// A track of a Video CD image against the same MPEG file on disk, both
// played by the whole player as a user starts it, measured from outside:
//  - first picture: from starting the program to the clip's picture on the
//    screen (the screen is read at one spot of the picture, every 2 ms);
//  - CPU (user + system) and peak memory of the whole process playing the
//    track to its end, with "/play" and Loop ticked so that it ends by itself.
// Runs of the two alternate; medians and ratios are printed.
//
// Usage: bench_videocd_play PLAYER IMAGE.cue CLIP.mpg [--runs N]
// The clip's top left quarter must be red on every frame; the image holds
// that clip as its first track. Needs an X display (Xvfb will do) and a
// settings folder of its own (XDG_CONFIG_HOME) with Loop ticked.
#include "benchfigures.h"
#include "benchprocess.h"
#include "benchscreen.h"
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using benchfigures::Clock;
using benchfigures::median;
using benchfigures::msSince;
using benchprocess::start;
using benchscreen::all;
using benchscreen::isRed;
using benchscreen::redQuarterSpot;

struct Ended {
    bool ok = false;
    double cpu = 0;     // seconds
    long peakKb = 0;
};

Ended finish(pid_t pid, bool stop)
{
    if (stop)
        kill(pid, SIGTERM);
    int status = 0;
    rusage ru {};
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    Ended e;
    e.ok = stop || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    e.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    e.peakKb = ru.ru_maxrss;
    return e;
}

// Finds the red quarter of the picture on the whole screen once, while a
// first run plays: the spot that later runs watch. The moving pattern has
// red in it too, but no red area as large as the quarter.
std::optional<QRect> findPicture(const std::string& player, const std::string& movie)
{
    const pid_t pid = start({player, movie});
    const Clock::time_point t0 = Clock::now();
    std::optional<QRect> spot;
    while (!spot && msSince(t0) < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        spot = redQuarterSpot();
    }
    finish(pid, true);
    return spot;
}

// Milliseconds from the start of the program to its picture at the spot.
std::optional<double> firstPicture(const std::string& player, const std::string& movie, const QRect& spot)
{
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start({player, movie});
    std::optional<double> ms;
    while (msSince(t0) < 30000) {
        if (all(spot, isRed)) {
            ms = msSince(t0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    finish(pid, true);
    // The next start must not find this one still closing.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return ms;
}

Ended playToEnd(const std::string& player, const std::string& movie)
{
    return finish(start({player, "/play", movie}), false);
}

// target 0: a figure to look at, with no target of its own.
void ratio(const char* what, double image, double plain, double target = 0)
{
    const double r = plain > 0 ? image / plain : 0;
    if (target > 0)
        std::printf("%-34s %.3f  (target <= %.2f: %s)\n", what, r, target, r <= target ? "met" : "MISSED");
    else
        std::printf("%-34s %.3f\n", what, r);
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
    if (positional.size() != 3) {
        std::fprintf(stderr, "usage: %s PLAYER IMAGE.cue CLIP.mpg [--runs N]\n", argv[0]);
        return 2;
    }
    const std::string player = positional[0], image = positional[1], plain = positional[2];
    QGuiApplication app(argc, argv);

    const std::optional<QRect> spot = findPicture(player, plain);
    if (!spot) {
        std::fprintf(stderr, "the clip's picture never showed\n");
        return 1;
    }
    std::printf("watching %dx%d at %d,%d; %d runs each, alternating\n", spot->width(), spot->height(), spot->x(),
                spot->y(), runs);

    std::vector<double> imageFirst, plainFirst;
    for (int i = 0; i < runs; ++i) {
        for (bool fromImage : {true, false}) {
            const std::optional<double> ms = firstPicture(player, fromImage ? image : plain, *spot);
            if (!ms) {
                std::fprintf(stderr, "no picture from the %s\n", fromImage ? "image" : "plain file");
                return 1;
            }
            (fromImage ? imageFirst : plainFirst).push_back(*ms);
        }
        std::printf("first picture, run %d: image %.0f ms, plain file %.0f ms\n", i + 1, imageFirst.back(),
                    plainFirst.back());
    }

    std::vector<double> imageCpu, plainCpu, imagePeak, plainPeak;
    for (int i = 0; i < runs; ++i) {
        for (bool fromImage : {true, false}) {
            const Ended e = playToEnd(player, fromImage ? image : plain);
            if (!e.ok) {
                std::fprintf(stderr, "the %s did not play to its end\n", fromImage ? "image" : "plain file");
                return 1;
            }
            (fromImage ? imageCpu : plainCpu).push_back(e.cpu);
            (fromImage ? imagePeak : plainPeak).push_back(double(e.peakKb) / 1024);
        }
        std::printf("to the end, run %d: image %.2f s CPU, plain file %.2f s CPU\n", i + 1, imageCpu.back(),
                    plainCpu.back());
    }

    std::printf("\nmedians: first picture image %.0f ms, plain %.0f ms; CPU image %.2f s, plain %.2f s; "
                "peak memory image %.0f MiB, plain %.0f MiB\n",
                median(imageFirst), median(plainFirst), median(imageCpu), median(plainCpu), median(imagePeak),
                median(plainPeak));
    ratio("first picture, image / plain:", median(imageFirst), median(plainFirst), 1.2);
    ratio("CPU to play, image / plain:", median(imageCpu), median(plainCpu), 1.1);
    ratio("peak memory, image / plain:", median(imagePeak), median(plainPeak));
    return 0;
}
