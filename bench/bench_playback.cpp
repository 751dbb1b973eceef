// Playback cost of the whole player on both video paths against other
// programs, each started as a process of its own on the same X server, in
// turns (each run starting one further on): mpv with the output of each path
// (--vo=x11, --vo=gpu --gpu-sw), VLC with its plain X11 output (cvlc
// --vout=xcb_x11), and ffmpeg decoding alone, the floor. For each clip (30 s
// of a Video CD's 352x288 MPEG-1, 30 s of a DVD's 720x576 MPEG-2, both with
// MP2 sound) the medians and the player's ratios to the others are printed:
//  - CPU (user + system) and peak memory (largest resident set) of playing
//    the clip to its end and exiting: the player with "/play" and Loop stored
//    in its settings file, mpv with --no-config, VLC with --play-and-exit;
//    beside the peak, the largest private dirty memory sampled while it
//    plays (what the process holds of its own, without the shared libraries'
//    code pages);
//  - start to first picture: from the process start until a red clip of the
//    same kind is on the screen at the centre of the picture, polled from
//    outside. The player's start-up timer waits 500 ms before it opens the
//    movie: it may take that and 150 ms more than mpv.
// A second mode times, inside the player, the refusal of a file that is no
// movie (the Play click to its error message) and a burst of track bar steps.
//
// Usage: bench_playback --player BIN --media DIR [--runs N] [--paths software,opengl] [--clips vcd,dvd]
//                       [--mpv PROGRAM] [--vlc PROGRAM]
//        bench_playback --in-process NO-MOVIE CLIP
// Needs an X server (Xvfb will do); run-playback-bench starts one, makes the
// clips and runs this as a user who is not root, as VLC requires.
#include "benchfigures.h"
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "benchwindows.h"
#include "playback/player.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using benchfigures::Clock;
using benchfigures::median;
using benchfigures::msSince;

// The start-up timer's 500 ms and 150 ms more than mpv.
constexpr int firstPictureTargetMs = 650;
const std::string decodingAlone = "ffmpeg -threads 1 (decoding alone)";
const std::string engineAlone = "mpv --vo=null (engine, no picture)";

struct Command {
    std::string label;
    std::vector<std::string> args;
    std::vector<std::string> env; // NAME=VALUE added to ours
};

// A child process started with its output to a log file.
class Child {
public:
    Child(const Command& c, const QString& log)
    {
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const auto name = entry.substr(0, entry.find('=') + 1);
            const bool replaced = std::any_of(c.env.begin(), c.env.end(),
                                              [&](const std::string& n) { return n.rfind(name, 0) == 0; });
            if (!replaced)
                envStrings.push_back(entry);
        }
        envStrings.insert(envStrings.end(), c.env.begin(), c.env.end());
        std::vector<char*> envp;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = c.args;
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const QByteArray logPath = QFile::encodeName(log);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        start = Clock::now();
        const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
            pid = 0;
        }
    }
    ~Child()
    {
        if (pid) {
            kill(pid, SIGKILL);
            reap();
        }
    }
    // Waits for the end; the resources the child used, or nothing after limitMs.
    std::optional<rusage> reap(int limitMs = 600000)
    {
        rusage ru{};
        int status = 0;
        const Clock::time_point t0 = Clock::now();
        for (int turn = 0;; ++turn) {
            if (turn % 5 == 0)
                peakOwnKiB = std::max(peakOwnKiB, ownMemoryKiB(pid));
            const pid_t r = wait4(pid, &status, WNOHANG, &ru);
            if (r == pid)
                break;
            if (r < 0 && errno != EINTR)
                return std::nullopt;
            if (msSince(t0) > limitMs) {
                kill(pid, SIGKILL);
                while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
                }
                pid = 0;
                return std::nullopt;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid = 0;
        return ru;
    }
    void terminate()
    {
        if (pid)
            kill(pid, SIGTERM);
    }

    pid_t pid = 0;
    Clock::time_point start;
    // The largest memory of the child's own seen while waiting for it.
    long peakOwnKiB = 0;

private:
    // Written memory no other process shares (its heap, stacks, relocated
    // tables): the peak resident set also counts the pages of the libraries'
    // code, which every program using those libraries shares.
    static long ownMemoryKiB(pid_t pid)
    {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            if (line.startsWith("Private_Dirty:"))
                return line.mid(14).trimmed().split(' ').value(0).toLong();
        }
        return 0;
    }
};

double cpuSeconds(const rusage& ru)
{
    auto s = [](const timeval& tv) { return double(tv.tv_sec) + double(tv.tv_usec) / 1e6; };
    return s(ru.ru_utime) + s(ru.ru_stime);
}

bool isRed(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) < 70 && qBlue(c) < 70;
}

QRgb screenPixel(QScreen* screen, QPoint p)
{
    const QImage pixel = screen->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
    return pixel.isNull() ? 0 : pixel.pixel(0, 0);
}

// Where a red picture shows on the screen: the bounding box of its red
// pixels, found by looking at the whole screen now and then.
std::optional<QRect> findRedPicture(QScreen* screen, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < limitMs) {
        const QImage shot = screen->grabWindow(0).toImage();
        QRect box;
        for (int y = 0; y < shot.height(); y += 2) {
            const QRgb* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
            for (int x = 0; x < shot.width(); x += 2)
                if (isRed(line[x]))
                    box |= QRect(x, y, 2, 2);
        }
        if (box.width() > 100 && box.height() > 100)
            return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

// From the start of the child until its red is on the screen at point.
std::optional<double> firstPicture(Child& child, QScreen* screen, QPoint point, int limitMs)
{
    for (;;) {
        const double at = msSince(child.start);
        if (isRed(screenPixel(screen, point)))
            return at;
        if (at > limitMs)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

struct Figures {
    std::vector<double> cpu, memoryMiB, ownMiB, firstMs;
};

// One clip of the comparison: played to its end, and a red one of the same
// kind for the first picture.
struct Clip {
    QString name;
    QString description;
    QString file, redFile;
    QSize natural;
};

// A program of the comparison and what it was measured at.
struct Contestant {
    Contestant(std::string name, std::function<Command(const std::string& clip)> run)
        : label(std::move(name))
        , command(std::move(run))
    {
    }
    std::string label;
    std::function<Command(const std::string& clip)> command;
    bool player = false; // gets fresh settings before each start
    bool picture = true; // shows pictures (decoding alone shows none)
    Figures figures;
};

double ratio(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0.0;
}

// "0.81 (<= 0.70: over)", or without a target the ratio alone.
std::string judged(double value, double target)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out(text);
    if (target > 0) {
        std::snprintf(text, sizeof text, " (<= %.2f: %s)", target, value <= target ? "met" : "over");
        out += text;
    }
    return out;
}

// The player on one path against another program.
void printAgainst(const Contestant& ours, const Contestant& theirs, double cpuTarget, double peakTarget,
                  bool firstTarget)
{
    const Figures& a = ours.figures;
    const Figures& b = theirs.figures;
    std::printf("    against %-24s CPU %s, peak %s, own %s", theirs.label.c_str(),
                judged(ratio(median(a.cpu), median(b.cpu)), cpuTarget).c_str(),
                judged(ratio(median(a.memoryMiB), median(b.memoryMiB)), peakTarget).c_str(),
                judged(ratio(median(a.ownMiB), median(b.ownMiB)), 0).c_str());
    if (theirs.picture && !a.firstMs.empty() && !b.firstMs.empty()) {
        const double difference = median(a.firstMs) - median(b.firstMs);
        std::printf(", first picture %.2f, %+.0f ms", ratio(median(a.firstMs), median(b.firstMs)), difference);
        if (firstTarget)
            std::printf(" (<= +%d ms: %s)", firstPictureTargetMs, difference <= firstPictureTargetMs ? "met" : "over");
    }
    std::printf("\n");
}

int compare(const QString& player, const QString& media, int runs, const QStringList& paths, const QStringList& clips,
            const std::string& mpv, const std::string& vlc)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "no screen\n");
        return 2;
    }
    QTemporaryDir work;
    const QString config = work.filePath(QStringLiteral("config"));
    const QString runtime = work.filePath(QStringLiteral("runtime"));
    QDir().mkpath(config + QStringLiteral("/Merlo/MerloDisc"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Loop stored, as by an earlier run: with "/play" the player ends after the clip.
    auto freshSettings = [&] {
        QFile ini(config + QStringLiteral("/Merlo/MerloDisc/1.0.ini"));
        if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            ini.write("[Main]\nCheckBoxLoop.Checked=true\n");
    };
    const QString log = work.filePath(QStringLiteral("child.log"));
    const bool haveVlc = !QStandardPaths::findExecutable(QString::fromStdString(vlc)).isEmpty();
    if (!haveVlc)
        std::printf("(no %s: scripts/install-deps --bench installs VLC)\n", vlc.c_str());
    else if (geteuid() == 0)
        std::printf("(VLC refuses to run as root: run-playback-bench runs all as a user who is not)\n");
    const bool useVlc = haveVlc && geteuid() != 0;
    const bool haveFfmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    const bool softwarePath = paths.contains(QStringLiteral("software"));

    const std::vector<Clip> known = {
        {QStringLiteral("vcd"), QStringLiteral("30 s of 352x288 MPEG-1 at 25 fps with MP2 sound, a Video CD's"),
         QStringLiteral("long.mpg"), QStringLiteral("red.mpg"), QSize(352, 288)},
        {QStringLiteral("dvd"), QStringLiteral("30 s of 720x576 MPEG-2 at 25 fps with MP2 sound, a DVD's"),
         QStringLiteral("dvd.mpg"), QStringLiteral("dvd-red.mpg"), QSize(720, 576)},
    };
    int failures = 0;
    for (const Clip& clip : known) {
        if (!clips.contains(clip.name))
            continue;
        const std::string longClip = QFile::encodeName(media + QLatin1Char('/') + clip.file).toStdString();
        const std::string redClip = QFile::encodeName(media + QLatin1Char('/') + clip.redFile).toStdString();
        if (!QFileInfo::exists(media + QLatin1Char('/') + clip.file)
            || !QFileInfo::exists(media + QLatin1Char('/') + clip.redFile)) {
            std::fprintf(stderr, "no %s or %s in %s (scripts/make-media --bench makes them)\n", qPrintable(clip.file),
                         qPrintable(clip.redFile), qPrintable(media));
            ++failures;
            continue;
        }
        auto playerCommand = [&](bool gl) {
            return [&, gl](const std::string& file) {
                return Command{"player",
                               {player.toStdString(), "/play", file},
                               {"XDG_CONFIG_HOME=" + config.toStdString(), "XDG_RUNTIME_DIR=" + runtime.toStdString(),
                                std::string("MERLO_VIDEO_RENDER=") + (gl ? "auto" : "software")}};
            };
        };

        // Where the player shows its picture; the others get a window of that size.
        freshSettings();
        QRect page;
        {
            Child calibrate(playerCommand(!softwarePath)(redClip), log);
            const auto box = findRedPicture(screen, 30000);
            calibrate.terminate();
            calibrate.reap(10000);
            if (!box) {
                std::fprintf(stderr, "%s: the player showed no red picture (log: %s)\n", qPrintable(clip.name),
                             qPrintable(log));
                return 1;
            }
            page = *box;
        }
        const std::string size = std::to_string(page.width()) + "x" + std::to_string(page.height());

        std::vector<Contestant> contestants;
        for (const QString& path : paths) {
            const bool gl = path == QLatin1String("opengl");
            Contestant c{gl ? "player, OpenGL path" : "player, software path", playerCommand(gl)};
            c.player = true;
            contestants.push_back(std::move(c));
        }
        for (const QString& path : paths) {
            const bool gl = path == QLatin1String("opengl");
            auto command = [=](const std::string& file) {
                Command c{"mpv", {mpv, "--no-config", gl ? "--vo=gpu" : "--vo=x11"}, {}};
                if (gl)
                    c.args.push_back("--gpu-sw"); // Mesa's llvmpipe draws OpenGL on the CPU here
                // The player stretches the picture over its page: so does mpv here.
                c.args.push_back("--no-keepaspect");
                c.args.push_back("--geometry=" + size + "+0+0");
                c.args.push_back(file);
                return c;
            };
            contestants.push_back({gl ? "mpv --vo=gpu --gpu-sw" : "mpv --vo=x11", command});
        }
        if (useVlc) {
            // VLC keeps the picture's proportions: given the page's and zoomed
            // to its height, its window takes about the page's size.
            char zoom[32];
            std::snprintf(zoom, sizeof zoom, "--zoom=%.6f", double(page.height()) / clip.natural.height());
            const std::string aspect = "--aspect-ratio=" + std::to_string(page.width()) + ":"
                + std::to_string(page.height());
            auto command = [=](const std::string& file) {
                return Command{"cvlc", {vlc, "--vout=xcb_x11", "--play-and-exit", aspect, zoom, file}, {}};
            };
            contestants.push_back({"cvlc --vout=xcb_x11", command});
        }
        {
            // The engine the player is built on, playing in time but drawing
            // nothing: what no player on it can go below.
            auto command = [=](const std::string& file) {
                return Command{"mpv",
                               {mpv, "--no-config", "--no-terminal", "--load-scripts=no", "--osc=no", "--ytdl=no",
                                "--load-stats-overlay=no", "--load-osd-console=no", "--vo=null", "--aid=no", file},
                               {}};
            };
            Contestant floor{engineAlone, command};
            floor.picture = false;
            contestants.push_back(std::move(floor));
        }
        if (haveFfmpeg) {
            auto command = [](const std::string& file) {
                return Command{"ffmpeg",
                               {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1", "-i", file,
                                "-f", "null", "-"},
                               {}};
            };
            Contestant floor{decodingAlone, command};
            floor.picture = false;
            contestants.push_back(std::move(floor));
        }

        std::printf("=== %s: %s; player picture %dx%d at %d,%d\n", qPrintable(clip.name), qPrintable(clip.description),
                    page.width(), page.height(), page.x(), page.y());
        const QPoint centre(page.width() / 2, page.height() / 2);
        const size_t count = contestants.size();
        for (int run = 0; run < runs; ++run) {
            // In turns, each run starting one further on, so that no program
            // always follows the same one.
            for (size_t turn = 0; turn < count; ++turn) {
                Contestant& c = contestants[(turn + size_t(run)) % count];
                Figures& f = c.figures;
                // Playing the clip to its end.
                if (c.player)
                    freshSettings();
                Child play(c.command(longClip), log);
                const auto ru = play.reap(120000);
                if (!ru) {
                    std::fprintf(stderr, "%s did not end after the clip\n", c.label.c_str());
                    ++failures;
                    continue;
                }
                f.cpu.push_back(cpuSeconds(*ru));
                f.memoryMiB.push_back(double(ru->ru_maxrss) / 1024.0);
                f.ownMiB.push_back(double(play.peakOwnKiB) / 1024.0);
                std::printf("  run %d %-36s CPU %.2f s, peak %.1f MiB (own %.1f MiB)", run + 1, c.label.c_str(),
                            f.cpu.back(), f.memoryMiB.back(), f.ownMiB.back());
                if (c.picture) {
                    // Start to first picture.
                    if (c.player)
                        freshSettings();
                    Child start(c.command(redClip), log);
                    const auto first = firstPicture(start, screen, c.player ? page.center() : centre, 20000);
                    start.terminate();
                    start.reap(10000);
                    if (first) {
                        f.firstMs.push_back(*first);
                        std::printf(", first picture %.0f ms", *first);
                    } else {
                        std::printf(", no picture shown");
                        ++failures;
                    }
                }
                std::printf("\n");
                std::fflush(stdout);
            }
        }

        std::printf("  medians of %d runs:%19s CPU s  peak MiB   own MiB  first picture ms\n", runs, "");
        for (const Contestant& c : contestants) {
            const Figures& f = c.figures;
            std::printf("    %-36s %6.2f %9.1f %9.1f", c.label.c_str(), median(f.cpu), median(f.memoryMiB),
                        median(f.ownMiB));
            if (c.picture)
                std::printf(" %9.0f", median(f.firstMs));
            std::printf("\n");
        }
        auto find = [&](const std::string& label) -> const Contestant* {
            for (const Contestant& c : contestants)
                if (c.label == label)
                    return &c;
            return nullptr;
        };
        for (const QString& path : paths) {
            const bool gl = path == QLatin1String("opengl");
            const Contestant* ours = find(gl ? "player, OpenGL path" : "player, software path");
            std::printf("  %s, ratios ours/theirs (targets):\n", ours->label.c_str());
            if (const Contestant* peer = find(gl ? "mpv --vo=gpu --gpu-sw" : "mpv --vo=x11"))
                printAgainst(*ours, *peer, gl ? 1.00 : 0.70, gl ? 1.20 : 1.00, true);
            if (const Contestant* peer = find("cvlc --vout=xcb_x11"))
                printAgainst(*ours, *peer, gl ? 0 : 0.90, 0, false);
            if (const Contestant* floor = find(decodingAlone))
                std::printf("    CPU as a multiple of decoding alone: %.1f\n",
                            ratio(median(ours->figures.cpu), median(floor->figures.cpu)));
            if (const Contestant* floor = find(engineAlone)) {
                std::printf("    CPU as a multiple of the engine drawing nothing: %.2f",
                            ratio(median(ours->figures.cpu), median(floor->figures.cpu)));
                if (const Contestant* peer = find("cvlc --vout=xcb_x11"))
                    std::printf("; the engine drawing nothing against %s: %.2f", peer->label.c_str(),
                                ratio(median(floor->figures.cpu), median(peer->figures.cpu)));
                std::printf("\n");
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}

// Runs the event loop for ms.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Inside the player: the Play click on a file that is no movie, from the
// click to its error message; and ten presses of the right arrow on the
// track bar of a paused movie, which the window must take without waiting
// for the engine to get to each place.
int inProcess(const QByteArray& noMovie, const QByteArray& clip, int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    Application::setArguments({QByteArray(argv[0])});
    MerloApplication app(argc, argv);
    // As the player's own main() does, before anything starts the engine.
    std::setlocale(LC_NUMERIC, "C");
    QStringList errors;
    MessageBox::setHook([&](MessageBox::Kind, const QString& text) {
        errors << text;
        return MessageBox::Ok;
    });
    Application::setTerminateHook([] {});
    InitProgram();
    CreateApplicationForms();
    Player& player = *ApplicationPlayer;
    // The command line stays unread; the status tick runs on.
    player.StopTimers();
    player.StatusTimer()->start();
    ShowMainForm();
    QWidget* window = benchwindows::window("FormMain");
    auto* playButton = benchwindows::part<QPushButton>(window, "BitBtnPlay");
    auto* pauseButton = benchwindows::part<QPushButton>(window, "BitBtnPause");
    auto* stopButton = benchwindows::part<QPushButton>(window, "BitBtnStop");
    auto* trackBar = benchwindows::part<QSlider>(window, "TrackBar");
    spin(500);
    const char* path = qgetenv("MERLO_VIDEO_RENDER") == "software" ? "software" : "default";

    player.Movies().AddMovies({noMovie}, false);
    std::vector<double> refusals;
    for (int i = 0; i < 5; ++i) {
        errors.clear();
        const Clock::time_point t0 = Clock::now();
        playButton->click();
        // The open is looked at off the window's thread: its refusal comes
        // as an event, which the window's loop takes meanwhile.
        while (errors.isEmpty() && msSince(t0) < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        refusals.push_back(msSince(t0));
        if (player.PlayingDevice() != 0 || errors.isEmpty()) {
            std::fprintf(stderr, "the file was not refused\n");
            return 1;
        }
        spin(100);
    }
    std::printf("%s path: refusing a file that is no movie (20 GB of zeros), Play click to its error message, "
                "median of %zu: %.0f ms (target <= 1000 ms)\n",
                path, refusals.size(), median(refusals));
    errors.clear();

    player.ClearMovies();
    player.Movies().AddMovies({clip}, false);
    playButton->click();
    spin(1500);
    pauseButton->click();
    spin(500);
    if (player.PlayingDevice() == 0) {
        std::fprintf(stderr, "the clip did not open\n");
        return 1;
    }
    std::vector<double> bursts;
    for (int burst = 0; burst < 5; ++burst) {
        trackBar->setValue(2);
        spin(300);
        const Clock::time_point t0 = Clock::now();
        // Each press and release of the key as the track bar gets it: the
        // slider steps on the press, the move ends at the release.
        for (int press = 0; press < 10; ++press) {
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(trackBar, &down);
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            QCoreApplication::sendEvent(trackBar, &up);
        }
        bursts.push_back(msSince(t0));
        spin(300);
    }
    std::printf("%s path: ten track bar steps of a paused movie in a row, window busy for a median of %.1f ms\n",
                path, median(bursts));
    if (!errors.isEmpty())
        std::printf("error boxes: %s\n", qPrintable(errors.join(QStringLiteral("; "))));
    stopButton->click();
    DestroyApplicationForms();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QString player, media;
    QStringList paths{QStringLiteral("software"), QStringLiteral("opengl")};
    QStringList clips{QStringLiteral("vcd"), QStringLiteral("dvd")};
    int runs = 3;
    std::string mpv = "mpv";
    std::string vlc = "cvlc";
    QByteArray noMovie, clip;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        const bool more = i + 1 < argc;
        if (a == "--player" && more)
            player = QFile::decodeName(argv[++i]);
        else if (a == "--media" && more)
            media = QFile::decodeName(argv[++i]);
        else if (a == "--runs" && more)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--paths" && more)
            paths = QString::fromLatin1(argv[++i]).split(QLatin1Char(','));
        else if (a == "--clips" && more)
            clips = QString::fromLatin1(argv[++i]).split(QLatin1Char(','));
        else if (a == "--mpv" && more)
            mpv = argv[++i];
        else if (a == "--vlc" && more)
            vlc = argv[++i];
        else if (a == "--in-process" && i + 2 < argc) {
            noMovie = argv[++i];
            clip = argv[++i];
        }
    }
    if (!noMovie.isEmpty())
        return inProcess(noMovie, clip, argc, argv);
    if (player.isEmpty() || media.isEmpty() || !QFileInfo(player).isExecutable()) {
        std::fprintf(stderr, "usage: %s --player BIN --media DIR [--runs N] [--paths software,opengl] [--clips vcd,dvd]\n"
                             "                [--mpv PROGRAM] [--vlc PROGRAM]\n"
                             "       %s --in-process NO-MOVIE CLIP\n",
                     argv[0], argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    return compare(QFileInfo(player).absoluteFilePath(), QFileInfo(media).absoluteFilePath(), runs, paths, clips, mpv, vlc);
}
