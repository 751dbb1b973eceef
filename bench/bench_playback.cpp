// Playback cost of the whole player on both video paths against other
// programs, each started as a process of its own on the same X server, in
// turns (each run starting one further on): mpv with the output of each path
// (--vo=x11, --vo=gpu --gpu-sw), VLC with its plain X11 output (cvlc
// --vout=xcb_x11), the engine playing without drawing (mpv --vo=null) and
// ffmpeg decoding alone, the floors. Three clips: 30 s of a Video CD's
// 352x288 MPEG-1, of a DVD's 720x576 MPEG-2, and of a broadcast's 1920x1080
// interlaced MPEG-2 in a transport stream at 15 Mbit/s, shown in a 960x540
// page by every program and played on two processors only, once with each
// program's own deinterlacing and once with deinterlacing on. For each the
// medians and the player's ratios to the others are printed:
//  - CPU (user + system) and peak memory (largest resident set, sampled) of playing
//    the clip to its end and exiting: the player with "/play" and Loop stored
//    in its settings file, mpv with --no-config, VLC with --play-and-exit;
//    beside the peak, the largest private dirty memory sampled while it
//    plays (what the process holds of its own, without the shared libraries'
//    code pages);
//  - the pictures dropped and shown late (the engine's frame-drop-count,
//    decoder-frame-drop-count and vo-delayed-frame-count for the player and
//    mpv, VLC's own warnings of late pictures), and the wall time: a program
//    keeps real time when it drops nothing and ends within a few seconds of
//    the clip's length;
//  - start to first picture: from the process start until a red clip of the
//    same kind is on the screen at the centre of the picture, polled from
//    outside. The player's start-up timer waits 500 ms before it opens the
//    movie: it may take that and 150 ms more than mpv.
// With --sink NAME every program plays its sound to that PulseAudio sink, as
// on a desktop: each run's stream must be seen on it (pactl list
// sink-inputs), or the run gives no figure. Without it no sound server is
// reachable: the player then decodes no sound at all, mpv and VLC decode to
// null outputs; those figures are labelled as such.
// A second mode times, inside the player, the refusal of a file that is no
// movie (the Play click to its error message) and a burst of track bar steps.
//
// Usage: bench_playback --player BIN --media DIR [--runs N] [--paths software,opengl] [--clips vcd,dvd,hd]
//                       [--sink NAME] [--hd-cores LIST|all] [--mpv PROGRAM] [--vlc PROGRAM]
//        bench_playback --in-process NO-MOVIE CLIP
// Needs an X server (Xvfb will do); run-playback-bench starts one and the
// sound server, makes the clips and runs this as a user who is not root, as
// VLC requires.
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
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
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
// Longer than the clip by at most this, a program has kept real time: its
// start and its end are in it.
constexpr double realTimeSlackS = 3.0;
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
    // Waits for the end; the resources the child used, or nothing after
    // limitMs. meanwhile is called now and then while the child runs.
    std::optional<rusage> reap(int limitMs = 600000, const std::function<void(pid_t)>& meanwhile = {})
    {
        rusage ru{};
        int status = 0;
        const Clock::time_point t0 = Clock::now();
        for (int turn = 0;; ++turn) {
            if (turn < 10 || turn % 5 == 0) {
                peakOwnKiB = std::max(peakOwnKiB, ownMemoryKiB(pid));
                peakKiB = std::max(peakKiB, highWaterKiB(pid));
            }
            if (meanwhile && turn % 15 == 5)
                meanwhile(pid);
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
        ended = Clock::now();
        return ru;
    }
    void terminate()
    {
        if (pid)
            kill(pid, SIGTERM);
    }

    pid_t pid = 0;
    Clock::time_point start, ended;
    // The largest memory of the child's own seen while waiting for it.
    long peakOwnKiB = 0;
    // Its largest resident set, as last seen. Not the one wait4 tells: a
    // child started through vfork counts this program's own pages there
    // until it runs its program.
    long peakKiB = 0;

private:
    static long highWaterKiB(pid_t pid)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        return 0;
    }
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

QString pactl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The sound server's sink every program is to play to, and the streams seen on it.
class Sink {
public:
    // The sink's number, or nothing when the server has no sink of that name.
    static std::optional<Sink> find(const QString& name)
    {
        for (const QString& line : pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")})
                                       .split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > 1 && fields[1] == name)
                return Sink(name, fields[0].toInt());
        }
        return std::nullopt;
    }
    // Whether a stream of the process is playing on this sink now.
    bool playing(pid_t pid) const
    {
        const QString out = pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
        const QString owner = QStringLiteral("application.process.id = \"%1\"").arg(pid);
        for (const QString& block : out.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts)) {
            if (!block.contains(owner))
                continue;
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\n\\s*Sink: (\\d+)")).match(block);
            if (m.hasMatch() && m.captured(1).toInt() == index && !block.contains(QStringLiteral("Corked: yes")))
                return true;
        }
        return false;
    }
    QString name;
    int index = -1;

private:
    Sink(QString n, int i)
        : name(std::move(n))
        , index(i)
    {
    }
};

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
    std::vector<double> cpu, memoryMiB, ownMiB, firstMs, wallS, dropped, delayed;
};

// One clip of the comparison: played to its end, and a red one of the same
// kind for the first picture.
struct Clip {
    QString name;
    QString description;
    QString file, redFile;
    QSize natural;
    double seconds = 30;
    QSize page;          // every program's picture size; empty: the player's own
    bool interlaced = false;
    // The player's CPU against each peer at most, on the CPU path (0: none).
    double vsMpv = 0, vsVlc = 0, vsVlcFirstStep = 0;
};

// Whose program a contestant runs: what tells its frame counts.
enum class Kind { Player, Mpv, Vlc, EngineAlone, Decoding };

// A program of the comparison and what it was measured at.
struct Contestant {
    Contestant(std::string name, Kind k, std::function<Command(const std::string& clip)> run)
        : label(std::move(name))
        , kind(k)
        , command(std::move(run))
    {
    }
    std::string label;
    Kind kind;
    std::function<Command(const std::string& clip)> command;
    bool deinterlace = false; // deinterlacing turned on
    bool picture = true;      // shows pictures (the floors show none)
    bool sound = true;        // plays sound when a sink is given (decoding alone does not)
    Figures figures;
    int refused = 0; // runs whose sound went elsewhere
};

// Pictures dropped and shown late, as the program said in its log; nothing
// where it says nothing.
std::optional<std::pair<double, double>> frameCounts(Kind kind, const QString& log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (kind == Kind::Vlc) {
        // Its video output warns of each picture it had to throw away for
        // being late, its decoder of each one it skipped.
        const double dropped = double(text.count(QStringLiteral("too late to be displayed"))
                                      + text.count(QStringLiteral("dropping frame")));
        return std::pair(dropped, double(text.count(QStringLiteral("might be displayed late"))));
    }
    const QRegularExpression counts(kind == Kind::Player
                                        ? QStringLiteral("engine frames: dropped (-?\\d+), dropped by the decoder "
                                                         "(-?\\d+), delayed (-?\\d+)")
                                        : QStringLiteral("frames dropped (\\d+)\\+(\\d+), delayed (\\d+)"));
    std::optional<std::pair<double, double>> last;
    auto it = counts.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        last = std::pair(m.captured(1).toDouble() + m.captured(2).toDouble(), m.captured(3).toDouble());
    }
    return last;
}

double ratio(double ours, double theirs)
{
    return theirs > 0 ? ours / theirs : 0.0;
}

// "0.81 (<= 0.70: over)", or without a target the ratio alone.
std::string judged(double value, double target, double firstStep = 0)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out(text);
    if (target > 0 && firstStep > 0) {
        std::snprintf(text, sizeof text, " (<= %.2f: %s; first step <= %.2f: %s)", target,
                      value <= target ? "met" : "over", firstStep, value <= firstStep ? "met" : "over");
        out += text;
    } else if (target > 0) {
        std::snprintf(text, sizeof text, " (<= %.2f: %s)", target, value <= target ? "met" : "over");
        out += text;
    }
    return out;
}

// The player on one path against another program.
void printAgainst(const Contestant& ours, const Contestant& theirs, double cpuTarget, double cpuFirstStep,
                  double peakTarget, bool firstTarget)
{
    const Figures& a = ours.figures;
    const Figures& b = theirs.figures;
    if (a.cpu.empty() || b.cpu.empty()) {
        std::printf("    against %-36s no figures\n", theirs.label.c_str());
        return;
    }
    std::printf("    against %-36s CPU %s, peak %s, own %s", theirs.label.c_str(),
                judged(ratio(median(a.cpu), median(b.cpu)), cpuTarget, cpuFirstStep).c_str(),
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

// Writes the player's settings as an earlier run left them: Loop on (with
// "/play" the player then ends after the clip), the window where it gives the
// page wanted, and deinterlacing as asked.
void writeSettings(const QString& config, const QRect& window, bool deinterlace)
{
    QFile ini(config + QStringLiteral("/Merlo/MerloDisc/1.0.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QByteArray text = "[Main]\nCheckBoxLoop.Checked=true\n";
    if (window.isValid())
        text += QStringLiteral("Left=%1\nTop=%2\nWidth=%3\nHeight=%4\n")
                    .arg(window.x())
                    .arg(window.y())
                    .arg(window.width())
                    .arg(window.height())
                    .toLatin1();
    if (deinterlace)
        text += "[Devices]\nMPEGVideo\\Deinterlace=true\nActiveMovie\\Deinterlace=true\n";
    ini.write(text);
}

int compare(const QString& player, const QString& media, int runs, const QStringList& paths, const QStringList& clips,
            const std::optional<Sink>& sink, const QString& hdCores, const std::string& mpv, const std::string& vlc)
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
    const QString log = work.filePath(QStringLiteral("child.log"));
    const bool haveVlc = !QStandardPaths::findExecutable(QString::fromStdString(vlc)).isEmpty();
    if (!haveVlc)
        std::printf("(no %s: scripts/install-deps --bench installs VLC)\n", vlc.c_str());
    else if (geteuid() == 0)
        std::printf("(VLC refuses to run as root: run-playback-bench runs all as a user who is not)\n");
    const bool useVlc = haveVlc && geteuid() != 0;
    const bool haveFfmpeg = !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
    const bool softwarePath = paths.contains(QStringLiteral("software"));
    if (sink)
        std::printf("WITH SOUND: every program plays to the sink \"%s\" (#%d) of one PulseAudio server; each run's "
                    "stream is looked for there, and a run whose sound went elsewhere gives no figure\n",
                    qPrintable(sink->name), sink->index);
    else
        std::printf("NO SOUND: no sound server is reachable; the player then decodes no sound at all, mpv and VLC "
                    "decode theirs to null outputs (figures not comparable with a desktop's; no targets)\n");

    const std::vector<Clip> known = {
        {QStringLiteral("vcd"), QStringLiteral("30 s of 352x288 MPEG-1 at 25 fps with MP2 sound, a Video CD's"),
         QStringLiteral("long.mpg"), QStringLiteral("red.mpg"), QSize(352, 288), 30, QSize(), false, 0.50, 1.00, 1.20},
        {QStringLiteral("dvd"), QStringLiteral("30 s of 720x576 MPEG-2 at 25 fps with MP2 sound, a DVD's"),
         QStringLiteral("dvd.mpg"), QStringLiteral("dvd-red.mpg"), QSize(720, 576), 30, QSize(), false, 0.70, 0.90, 0},
        {QStringLiteral("hd"),
         QStringLiteral("30 s of 1920x1080 interlaced MPEG-2 at 25 fps, 15 Mbit/s, with MP2 sound in a transport "
                        "stream, a broadcast's"),
         QStringLiteral("hd.ts"), QStringLiteral("hd-red.ts"), QSize(1920, 1080), 30, QSize(960, 540), true, 0.80, 0, 0},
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
        // The high-definition clip plays on two processors: whether each
        // program keeps real time there is what it shows.
        std::vector<std::string> pinned;
        if (clip.name == QLatin1String("hd") && hdCores != QLatin1String("all"))
            pinned = {"taskset", "-c", hdCores.toStdString()};
        auto withPin = [pinned](Command c) {
            c.args.insert(c.args.begin(), pinned.begin(), pinned.end());
            return c;
        };
        QRect window; // the player's window, where a page size is asked for
        auto playerCommand = [&](bool gl) {
            return [&, gl](const std::string& file) {
                return withPin(Command{"player",
                                       {player.toStdString(), "/play", file},
                                       {"XDG_CONFIG_HOME=" + config.toStdString(),
                                        "XDG_RUNTIME_DIR=" + runtime.toStdString(), "MERLO_FRAME_COUNTS=1",
                                        std::string("MERLO_VIDEO_RENDER=") + (gl ? "auto" : "software")}});
            };
        };

        // Where the player shows its picture; the others get a window of that
        // size. Where the clip asks for a page size, the player's stored
        // window is made the size that gives it.
        QRect page;
        for (int attempt = 0;; ++attempt) {
            writeSettings(config, window, false);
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
            if (clip.page.isEmpty() || page.size() == clip.page)
                break;
            if (attempt == 4) {
                std::fprintf(stderr, "%s: the player's page stays %dx%d, not %dx%d\n", qPrintable(clip.name),
                             page.width(), page.height(), clip.page.width(), clip.page.height());
                return 1;
            }
            const QSize base = window.isValid() ? window.size() : clip.page;
            const QSize frame = window.isValid() ? window.size() - page.size() : QSize(0, 0);
            window = QRect(QPoint(0, 0), window.isValid() ? clip.page + frame : base);
        }
        const std::string size = std::to_string(page.width()) + "x" + std::to_string(page.height());

        std::vector<Contestant> contestants;
        const std::vector<bool> deinterlacings = clip.interlaced ? std::vector<bool>{false, true} : std::vector<bool>{false};
        for (bool deinterlace : deinterlacings) {
            const std::string suffix = !clip.interlaced ? "" : deinterlace ? ", deinterlacing on" : ", own default";
            for (const QString& path : paths) {
                const bool gl = path == QLatin1String("opengl");
                Contestant c{std::string(gl ? "player, OpenGL path" : "player, software path") + suffix, Kind::Player,
                             playerCommand(gl)};
                c.deinterlace = deinterlace;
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
                    if (deinterlace)
                        c.args.push_back("--deinterlace=yes");
                    // Printed once, at the end, when its output is no terminal.
                    c.args.push_back("--term-status-msg=frames dropped ${frame-drop-count}+${decoder-frame-drop-count}, "
                                     "delayed ${vo-delayed-frame-count}");
                    c.args.push_back(file);
                    return withPin(c);
                };
                Contestant c{std::string(gl ? "mpv --vo=gpu --gpu-sw" : "mpv --vo=x11") + suffix, Kind::Mpv, command};
                c.deinterlace = deinterlace;
                contestants.push_back(std::move(c));
            }
            if (useVlc) {
                // VLC keeps the picture's proportions: given the page's and zoomed
                // to its height, its window takes about the page's size.
                char zoom[32];
                std::snprintf(zoom, sizeof zoom, "--zoom=%.6f", double(page.height()) / clip.natural.height());
                const std::string aspect = "--aspect-ratio=" + std::to_string(page.width()) + ":"
                    + std::to_string(page.height());
                auto command = [=](const std::string& file) {
                    // Warnings (-v) tell each late picture it drops.
                    Command c{"cvlc", {vlc, "-v", "--vout=xcb_x11", "--play-and-exit", aspect, zoom}, {}};
                    if (deinterlace)
                        c.args.push_back("--deinterlace=1");
                    c.args.push_back(file);
                    return withPin(c);
                };
                Contestant c{"cvlc --vout=xcb_x11" + suffix, Kind::Vlc, command};
                c.deinterlace = deinterlace;
                contestants.push_back(std::move(c));
            }
        }
        {
            // The engine the player is built on, playing in time but drawing
            // nothing: what no player on it can go below. It plays the sound
            // where the others do.
            const bool silent = !sink;
            auto command = [=](const std::string& file) {
                Command c{"mpv",
                          {mpv, "--no-config", "--no-terminal", "--load-scripts=no", "--osc=no", "--ytdl=no",
                           "--load-stats-overlay=no", "--load-osd-console=no", "--vo=null"},
                          {}};
                if (silent)
                    c.args.push_back("--aid=no");
                c.args.push_back(file);
                return withPin(c);
            };
            Contestant floor{engineAlone, Kind::EngineAlone, command};
            floor.picture = false;
            contestants.push_back(std::move(floor));
        }
        if (haveFfmpeg) {
            auto command = [=](const std::string& file) {
                return withPin(Command{"ffmpeg",
                                       {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-threads", "1",
                                        "-i", file, "-f", "null", "-"},
                                       {}});
            };
            Contestant floor{decodingAlone, Kind::Decoding, command};
            floor.picture = false;
            floor.sound = false;
            contestants.push_back(std::move(floor));
        }

        std::printf("=== %s: %s; player picture %dx%d at %d,%d%s%s\n", qPrintable(clip.name),
                    qPrintable(clip.description), page.width(), page.height(), page.x(), page.y(),
                    pinned.empty() ? "" : "; every program on processors ", pinned.empty() ? "" : qPrintable(hdCores));
        const QPoint centre(page.width() / 2, page.height() / 2);
        const size_t count = contestants.size();
        for (int run = 0; run < runs; ++run) {
            // In turns, each run starting one further on, so that no program
            // always follows the same one.
            for (size_t turn = 0; turn < count; ++turn) {
                Contestant& c = contestants[(turn + size_t(run)) % count];
                Figures& f = c.figures;
                const bool ours = c.kind == Kind::Player;
                // Playing the clip to its end.
                if (ours)
                    writeSettings(config, window, c.deinterlace);
                bool heard = false;
                const bool listen = sink && c.sound;
                Child play(c.command(longClip), log);
                const auto ru = play.reap(120000, [&](pid_t pid) {
                    if (listen && !heard)
                        heard = sink->playing(pid);
                });
                if (!ru) {
                    std::fprintf(stderr, "%s did not end after the clip\n", c.label.c_str());
                    ++failures;
                    continue;
                }
                std::printf("  run %d %-48s", run + 1, c.label.c_str());
                if (listen && !heard) {
                    // No figure from a run that did not play as on a desktop.
                    std::printf(" its sound never showed on the sink: no figure (log: %s)\n", qPrintable(log));
                    ++c.refused;
                    ++failures;
                    std::fflush(stdout);
                    continue;
                }
                f.cpu.push_back(cpuSeconds(*ru));
                f.memoryMiB.push_back(double(play.peakKiB) / 1024.0);
                f.ownMiB.push_back(double(play.peakOwnKiB) / 1024.0);
                f.wallS.push_back(std::chrono::duration<double>(play.ended - play.start).count());
                std::printf(" CPU %.2f s, peak %.1f MiB (own %.1f MiB), wall %.1f s", f.cpu.back(), f.memoryMiB.back(),
                            f.ownMiB.back(), f.wallS.back());
                if (listen)
                    std::printf(", sound on the sink");
                if (c.kind == Kind::Player || c.kind == Kind::Mpv || c.kind == Kind::Vlc) {
                    if (const auto counts = frameCounts(c.kind, log)) {
                        f.dropped.push_back(counts->first);
                        f.delayed.push_back(counts->second);
                        std::printf(", dropped %.0f, late %.0f", counts->first, counts->second);
                    } else {
                        std::printf(", no frame counts");
                    }
                }
                if (c.picture) {
                    // Start to first picture.
                    if (ours)
                        writeSettings(config, window, c.deinterlace);
                    Child start(c.command(redClip), log);
                    const auto first = firstPicture(start, screen, ours ? page.center() : centre, 20000);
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

        std::printf("  medians of %d runs:%31s CPU s  peak MiB   own MiB  first ms  wall s  dropped  late  real time\n",
                    runs, "");
        for (const Contestant& c : contestants) {
            const Figures& f = c.figures;
            std::printf("    %-48s %6.2f %9.1f %9.1f", c.label.c_str(), median(f.cpu), median(f.memoryMiB),
                        median(f.ownMiB));
            if (c.picture)
                std::printf(" %9.0f", median(f.firstMs));
            else
                std::printf(" %9s", "");
            std::printf(" %7.1f", median(f.wallS));
            if (!f.dropped.empty()) {
                const double mostDropped = *std::max_element(f.dropped.begin(), f.dropped.end());
                const double longest = f.wallS.empty() ? 0 : *std::max_element(f.wallS.begin(), f.wallS.end());
                const bool kept = mostDropped == 0 && longest <= clip.seconds + realTimeSlackS;
                std::printf(" %8.0f %5.0f  %s (most dropped %.0f)", median(f.dropped), median(f.delayed),
                            kept ? "kept" : "NOT kept", mostDropped);
            }
            if (c.refused)
                std::printf("  (%d runs refused: sound elsewhere)", c.refused);
            std::printf("\n");
        }
        auto find = [&](const std::string& label) -> const Contestant* {
            for (const Contestant& c : contestants)
                if (c.label == label)
                    return &c;
            return nullptr;
        };
        for (bool deinterlace : deinterlacings) {
            const std::string suffix = !clip.interlaced ? "" : deinterlace ? ", deinterlacing on" : ", own default";
            for (const QString& path : paths) {
                const bool gl = path == QLatin1String("opengl");
                const Contestant* ours = find(std::string(gl ? "player, OpenGL path" : "player, software path") + suffix);
                // The targets hold with sound, as on a desktop.
                const bool targets = sink.has_value();
                std::printf("  %s, ratios ours/theirs%s:\n", ours->label.c_str(), targets ? " (targets)" : " (no sound: no targets)");
                if (const Contestant* peer = find(std::string(gl ? "mpv --vo=gpu --gpu-sw" : "mpv --vo=x11") + suffix))
                    printAgainst(*ours, *peer, !targets ? 0 : gl ? 1.00 : clip.vsMpv, 0, !targets ? 0 : gl ? 1.20 : 1.00,
                                 targets);
                if (const Contestant* peer = find("cvlc --vout=xcb_x11" + suffix))
                    printAgainst(*ours, *peer, !targets || gl ? 0 : clip.vsVlc, !targets || gl ? 0 : clip.vsVlcFirstStep,
                                 0, false);
                if (const Contestant* floor = find(decodingAlone))
                    std::printf("    CPU as a multiple of decoding alone: %.1f\n",
                                ratio(median(ours->figures.cpu), median(floor->figures.cpu)));
                if (const Contestant* floor = find(engineAlone)) {
                    std::printf("    CPU as a multiple of the engine drawing nothing: %.2f",
                                ratio(median(ours->figures.cpu), median(floor->figures.cpu)));
                    if (const Contestant* peer = find("cvlc --vout=xcb_x11" + suffix))
                        std::printf("; the engine drawing nothing against %s: %.2f", peer->label.c_str(),
                                    ratio(median(floor->figures.cpu), median(peer->figures.cpu)));
                    std::printf("\n");
                }
                if (clip.interlaced && targets && !gl && !ours->figures.dropped.empty()) {
                    const double mostDropped = *std::max_element(ours->figures.dropped.begin(), ours->figures.dropped.end());
                    std::printf("    dropped pictures on %s processors: most %.0f (target 0: %s)\n",
                                pinned.empty() ? "all" : qPrintable(hdCores), mostDropped,
                                mostDropped == 0 ? "met" : "over");
                }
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
    QString player, media, sinkName;
    QString hdCores = QStringLiteral("0,1");
    QStringList paths{QStringLiteral("software"), QStringLiteral("opengl")};
    QStringList clips{QStringLiteral("vcd"), QStringLiteral("dvd"), QStringLiteral("hd")};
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
        else if (a == "--sink" && more)
            sinkName = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--hd-cores" && more)
            hdCores = QString::fromLatin1(argv[++i]);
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
        std::fprintf(stderr, "usage: %s --player BIN --media DIR [--runs N] [--paths software,opengl] [--clips vcd,dvd,hd]\n"
                             "                [--sink NAME] [--hd-cores LIST|all] [--mpv PROGRAM] [--vlc PROGRAM]\n"
                             "       %s --in-process NO-MOVIE CLIP\n",
                     argv[0], argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    std::optional<Sink> sink;
    if (!sinkName.isEmpty()) {
        sink = Sink::find(sinkName);
        if (!sink) {
            std::fprintf(stderr, "no sink \"%s\" on the sound server (pactl list short sinks)\n", qPrintable(sinkName));
            return 2;
        }
    }
    return compare(QFileInfo(player).absoluteFilePath(), QFileInfo(media).absoluteFilePath(), runs, paths, clips, sink,
                   hdCores, mpv, vlc);
}
