// A start of the player while it runs, timed from outside as a user sees it:
// from the second process's start until the movie it names is on the screen
// of the running player (the list replaced, the movie opened and drawn), and
// how long the second process itself runs. The running player first shows
// the blue-grey clip; each run names the red one, and is preceded by a start
// naming the blue-grey one again, more than a second earlier (a start within
// a second would add to the list instead).
//
// Usage: bench_forward --player BIN --media DIR [--runs N]
// Needs an X server and a session bus; run-forward-bench makes both.
#include "benchfigures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace benchfigures;

namespace {

struct Child {
    pid_t pid = 0;
    Clock::time_point start;
    Child(const std::vector<std::string>& args)
    {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        start = Clock::now();
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            pid = 0;
    }
    ~Child()
    {
        if (pid) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Looks whether the child has ended, and keeps the time it was seen to.
    void look()
    {
        if (pid && waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = 0;
            endMs = msSince(start);
        }
    }
    // The time from the start to the end, or nothing after limitMs.
    std::optional<double> ended(int limitMs)
    {
        for (;;) {
            look();
            if (endMs)
                return endMs;
            if (msSince(start) > limitMs)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::optional<double> endMs;
};

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70;
}

QRgb pixelAt(QScreen* screen, QPoint p)
{
    const QImage pixel = screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
    return pixel.isNull() ? 0 : pixel.pixel(0, 0);
}

// The centre of the red picture on the screen, looked for now and then.
std::optional<QPoint> findRed(QScreen* screen, int limitMs)
{
    const Clock::time_point t0 = Clock::now();
    while (msSince(t0) < limitMs) {
        const QImage shot = screen->grabWindow(0).toImage();
        QRect box;
        for (int y = 0; y < shot.height(); y += 2)
            for (int x = 0; x < shot.width(); x += 2)
                if (isRed(shot.pixel(x, y)))
                    box |= QRect(x, y, 2, 2);
        if (box.width() > 100 && box.height() > 100)
            return box.center();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// Polls the point until it shows red (or, with red false, anything else),
// noting meanwhile when the child ends.
std::optional<double> until(QScreen* screen, QPoint p, bool red, Child& child, int limitMs)
{
    const Clock::time_point from = child.start;
    for (;;) {
        child.look();
        const double at = msSince(from);
        if (isRed(pixelAt(screen, p)) == red)
            return at;
        if (at > limitMs)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    std::string player, media;
    int runs = 10;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--player")
            player = argv[i + 1];
        else if (key == "--media")
            media = argv[i + 1];
        else if (key == "--runs")
            runs = std::max(1, std::atoi(argv[i + 1]));
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (player.empty() || media.empty() || !screen) {
        std::fprintf(stderr, "usage: bench_forward --player BIN --media DIR [--runs N] (under an X server)\n");
        return 2;
    }
    const std::string red = media + "/red.mpg", other = media + "/long.mpg";
    Child running({player, red});
    const std::optional<QPoint> centre = findRed(screen, 30000);
    if (!centre) {
        std::fprintf(stderr, "the player showed no red picture\n");
        return 1;
    }
    std::vector<double> firstMs, endMs;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        {
            Child back({player, other});
            if (!back.ended(10000) || !until(screen, *centre, false, back, 10000)) {
                std::fprintf(stderr, "the player did not take the other clip\n");
                return 1;
            }
        }
        // The next start is a new opening, not part of this one.
        std::this_thread::sleep_for(std::chrono::milliseconds(1300));
        Child second({player, red});
        const std::optional<double> first = until(screen, *centre, true, second, 10000);
        const std::optional<double> end = second.ended(10000);
        if (!first || !end) {
            std::fprintf(stderr, "run %d: %s\n", run + 1, first ? "the second start did not end" : "no red picture");
            ++failures;
            continue;
        }
        firstMs.push_back(*first);
        endMs.push_back(*end);
        std::printf("  run %d: second start to first picture %.0f ms, second start ended after %.0f ms\n", run + 1,
                    *first, *end);
        std::fflush(stdout);
    }
    std::printf("  medians of %zu runs: forwarded start to first picture %.0f ms; the second start ends after %.0f ms\n",
                firstMs.size(), median(firstMs), median(endMs));
    return failures ? 1 : 0;
}
