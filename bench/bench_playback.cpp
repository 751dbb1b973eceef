// Playback through the whole player against the mpv program on the same clip:
// the CPU time to play the clip to its end, and the time from the Play click
// to the first picture painted on the movie surface.
//
// Usage: bench_playback CLIP [--runs N] [--mpv PROGRAM]
// Needs a display (Xvfb will do): the mpv program opens a real window too.
// The video path is the player's own choice (MERLO_VIDEO_RENDER=software
// forces the CPU path); mpv is given the matching output, x11 for the CPU
// path and gpu for the OpenGL one, with no sound on either side.
#include "app/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "main/formmain.h"
#include "platform/mci/mpvsettings.h"
#include "platform/mci/videosurface.h"
#include "platform/widgets/messagebox.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double seconds(const timeval& tv)
{
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

double cpuSeconds(const rusage& ru)
{
    return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

double selfCpuSeconds()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return cpuSeconds(ru);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop until done() holds or the time is up.
bool runUntil(const std::function<bool()>& done, int limitMs)
{
    if (done())
        return true;
    // A real event loop that sleeps between events: the measured process
    // must not spin while it waits.
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    bool reached = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            reached = true;
            loop.quit();
        } else if (timer.elapsed() > limitMs) {
            loop.quit();
        }
    });
    poll.start();
    loop.exec();
    return reached;
}

// Watches the movie surface (and the GL view inside it): when a paint has
// finished after a frame was handed over.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(VideoSurface* surface) : m_surface(surface)
    {
        watch(surface);
        connect(surface, &VideoSurface::frameShown, this, [this] {
            ++framesShown;
            if (!firstShown)
                firstShown = Clock::now();
            m_framePending = true;
        });
    }

    void reset()
    {
        framesShown = 0;
        framesPainted = 0;
        firstShown.reset();
        firstPainted.reset();
        m_framePending = false;
    }

    int framesShown = 0;
    int framesPainted = 0;
    std::optional<Clock::time_point> firstShown;
    std::optional<Clock::time_point> firstPainted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded)
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                watch(w);
        if (event->type() != QEvent::Paint || !m_framePending)
            return false;
        // The paint runs here, so that the time taken is that of a picture
        // actually drawn, not of one about to be.
        watched->removeEventFilter(this);
        const bool handled = watched->event(event);
        watched->installEventFilter(this);
        if (m_surface->frameOwner()) {
            m_framePending = false;
            ++framesPainted;
            if (!firstPainted)
                firstPainted = Clock::now();
        }
        return handled;
    }

private:
    void watch(QWidget* w)
    {
        w->installEventFilter(this);
        for (QObject* child : w->children())
            if (auto* cw = qobject_cast<QWidget*>(child))
                watch(cw);
    }

    VideoSurface* m_surface;
    bool m_framePending = false;
};

// ---- the mpv program as a child process

struct ChildResult {
    bool ok = false;
    double cpu = 0;                        // user+sys of the child, seconds
    std::optional<double> markerMs;        // when the marker line reached us, from the spawn
    std::optional<double> markerOwnClock;  // the child's own time stamp on that line, ms
    int status = 0;
};

// Runs argv; with a marker, reads the child's output until a line holding it
// arrives and then ends the child; without, waits for it to finish.
ChildResult runChild(const std::vector<std::string>& args, const char* marker, int limitMs)
{
    ChildResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int devnull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    ::close(devnull);
    if (rc != 0) {
        ::close(fds[0]);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(rc));
        return result;
    }

    std::string pending;
    bool killed = false;
    char buffer[65536];
    for (;;) {
        const double left = limitMs - msSince(t0);
        if (left <= 0) {
            kill(pid, SIGKILL);
            killed = true;
            std::fprintf(stderr, "%s ran out of time\n", argv[0]);
            break;
        }
        pollfd p {fds[0], POLLIN, 0};
        const int n = poll(&p, 1, int(std::min(left, 200.0)));
        if (n < 0 && errno != EINTR)
            break;
        if (n <= 0)
            continue;
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break; // the child closed its output: it is ending
        if (!marker || result.markerMs)
            continue;
        const double at = msSince(t0);
        pending.append(buffer, size_t(got));
        const size_t hit = pending.find(marker);
        if (hit == std::string::npos) {
            // Keep only what a marker split over two reads could start with.
            if (pending.size() > 4096)
                pending.erase(0, pending.size() - 4096);
            continue;
        }
        result.markerMs = at;
        // "[  0.607] [cplayer] ...": the child's time since its own start.
        const size_t lineStart = pending.rfind('\n', hit);
        const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (pending.compare(from, 1, "[") == 0)
            result.markerOwnClock = std::strtod(pending.c_str() + from + 1, nullptr) * 1000.0;
        kill(pid, SIGTERM);
        killed = true;
    }
    ::close(fds[0]);
    rusage ru {};
    int status = 0;
    while (wait4(pid, &status, 0, &ru) < 0 && errno == EINTR) {
    }
    result.cpu = cpuSeconds(ru);
    result.status = status;
    result.ok = marker ? result.markerMs.has_value() : (!killed && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return result;
}

std::vector<std::string> mpvArgs(const std::string& program, const std::string& vo, QSize window, bool lean)
{
    std::vector<std::string> a {program, "--no-config", "--ao=null", "--vo=" + vo,
                                // The player stretches the picture over its page: so does mpv here.
                                "--no-keepaspect",
                                "--geometry=" + std::to_string(window.width()) + "x" + std::to_string(window.height()) + "+0+0"};
    // Where OpenGL is drawn on the CPU (Mesa llvmpipe under Xvfb) mpv would
    // refuse it and fall back to something else; the player uses it as it is.
    if (vo == "gpu")
        a.push_back("--gpu-sw");
    if (lean) {
        // What the player's engine leaves out as well.
        for (const char* o : {"--load-scripts=no", "--osc=no", "--ytdl=no", "--load-stats-overlay=no",
                              "--load-osd-console=no", "--load-auto-profiles=no", "--input-default-bindings=no",
                              "--audio-display=no", "--sub-auto=no", "--audio-file-auto=no", "--autoload-files=no"})
            a.push_back(o);
    }
    return a;
}

// ---- the player

struct Player {
    TFormMain* form = nullptr;
    PaintWatch* watch = nullptr;
    QStringList errors;
};

bool playerIdle(const Player& p)
{
    return p.form->PlayerState == psClosed && p.form->DeviceID == 0;
}

struct FirstPicture {
    bool ok = false;
    double clickReturnedMs = 0;  // the Play click itself (opening the movie included)
    double shownMs = 0;          // a picture handed to the surface
    double paintedMs = 0;        // that picture painted
};

FirstPicture measureFirstPicture(Player& p)
{
    FirstPicture r;
    p.watch->reset();
    const Clock::time_point t0 = Clock::now();
    p.form->BitBtnPlayClick();
    r.clickReturnedMs = msSince(t0);
    r.ok = runUntil([&] { return p.watch->firstPainted.has_value(); }, 20000);
    if (r.ok) {
        r.shownMs = std::chrono::duration<double, std::milli>(*p.watch->firstShown - t0).count();
        r.paintedMs = std::chrono::duration<double, std::milli>(*p.watch->firstPainted - t0).count();
    }
    p.form->BitBtnStopClick();
    runUntil([] { return false; }, 200); // let the closed engine's last deliveries go
    return r;
}

struct PlayCost {
    bool ok = false;
    double cpu = 0;
    double wallMs = 0;
    int framesShown = 0;
    int framesPainted = 0;
};

PlayCost measurePlayToEnd(Player& p)
{
    PlayCost r;
    p.watch->reset();
    const double cpu0 = selfCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    p.form->BitBtnPlayClick();
    const bool started = p.form->DeviceID != 0;
    r.ok = started && runUntil([&] { return playerIdle(p); }, 120000);
    r.cpu = selfCpuSeconds() - cpu0;
    r.wallMs = msSince(t0);
    r.framesShown = p.watch->framesShown;
    r.framesPainted = p.watch->framesPainted;
    if (!r.ok)
        p.form->BitBtnStopClick();
    return r;
}

// The steps of an opening sent one by one, to see where the time of the
// Play click goes.
void printOpeningSteps(Player& p, const QByteArray& clip)
{
    VideoSurface* surface = p.form->MovieSurface;
    p.form->PageControl->setCurrentWidget(p.form->TabSheetMovie);
    p.watch->reset();
    const Clock::time_point t0 = Clock::now();
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = "ActiveMovie";
    open.lpstrElementName = clip.constData();
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open) != 0) {
        std::printf("opening steps: the device did not open\n");
        return;
    }
    const double opened = msSince(t0);
    const MCIDEVICEID id = open.wDeviceID;
    MCI_DGV_WINDOW_PARMS window;
    window.hWnd = surface;
    mciSendCommandA(id, MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window);
    MCI_DGV_PUT_PARMS put;
    put.rc = MciRect{0, 0, surface->width(), surface->height()};
    mciSendCommandA(id, MCI_PUT, MCI_DGV_PUT_DESTINATION | MCI_DGV_RECT, &put);
    const double placed = msSince(t0);
    MCI_PLAY_PARMS play;
    play.dwFrom = 0;
    play.dwTo = 5000;
    mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, &play);
    const double playing = msSince(t0);
    runUntil([&] { return p.watch->firstPainted.has_value(); }, 20000);
    const double painted = msSince(t0);
    mciSendCommandA(id, MCI_CLOSE, 0, nullptr);
    runUntil([] { return false; }, 200);
    std::printf("opening steps: open %.1f ms, window+put %.1f, play from 0 %.1f, first picture painted %.1f\n",
                opened, placed - opened, playing - placed, painted - playing);
}

void printRatio(const char* what, double ours, double theirs, double target)
{
    const double ratio = theirs > 0 ? ours / theirs : 0;
    std::printf("%-44s %.2f  (target <= %.2f: %s)\n", what, ratio, target, ratio <= target ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    QByteArray clip;
    int runs = 5;
    std::string mpvProgram = "mpv";
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--mpv" && i + 1 < argc)
            mpvProgram = argv[++i];
        else if (!a.startsWith("--"))
            clip = a;
    }
    if (clip.isEmpty() || !QFileInfo(QFile::decodeName(clip)).isFile()) {
        std::fprintf(stderr, "usage: %s CLIP [--runs N] [--mpv PROGRAM]\n", argv[0]);
        return 2;
    }
    clip = QFile::encodeName(QFileInfo(QFile::decodeName(clip)).absoluteFilePath());

    // A settings file of our own: no sound, the user's choices untouched.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    Application::setArguments({QByteArray(argv[0])});
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MerloApplication app(argc, argv);
    for (const char* type : {"ActiveMovie", "MPEGVideo"}) {
        MpvSettings s = MpvSettings::load(type);
        s.audioOutput = QStringLiteral("none");
        s.save(type);
    }

    Player p;
    MessageBox::setHook([&p](MessageBox::Kind, const QString& text) {
        p.errors << text;
        std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        return MessageBox::Ok;
    });
    Application::setTerminateHook([] {});
    InitProgram();
    CreateApplicationForms();
    p.form = FormMain;
    p.form->TimerOpen->stop();
    ShowMainForm();
    runUntil([&] { return p.form->windowHandle() && p.form->windowHandle()->isExposed(); }, 10000);
    runUntil([] { return false; }, 300);
    p.form->TimerOpen->stop();
    p.form->DeviceName = "ActiveMovie";
    p.form->AddMovies({clip}, false);
    p.watch = new PaintWatch(p.form->MovieSurface);

    const bool gl = p.form->MovieSurface->usesOpenGl();
    const std::string vo = gl ? "gpu" : "x11";
    // The page the picture fills; mpv gets a window of the same size.
    const QSize page = p.form->TabSheetMovie->size();
    std::printf("clip %s\nplayer video path: %s; mpv: --vo=%s; picture area %dx%d; %d runs for the first picture\n\n",
                clip.constData(), gl ? "OpenGL" : "software", vo.c_str(), page.width(), page.height(), runs);

    // ---- time to the first picture
    const char* marker = "first video frame after restart shown";
    std::vector<double> ours, oursShown, oursClick, mpvPlain, mpvLean, mpvPlainOwn, mpvLeanOwn;
    for (int i = 0; i < runs; ++i) {
        const FirstPicture f = measureFirstPicture(p);
        if (!f.ok) {
            std::fprintf(stderr, "run %d: no picture reached the surface\n", i + 1);
            return 1;
        }
        ours.push_back(f.paintedMs);
        oursShown.push_back(f.shownMs);
        oursClick.push_back(f.clickReturnedMs);
        for (bool lean : {false, true}) {
            std::vector<std::string> args = mpvArgs(mpvProgram, vo, page, lean);
            for (const char* o : {"--msg-time", "--msg-level=all=no,cplayer=v", "--length=5"})
                args.push_back(o);
            args.push_back(clip.toStdString());
            const ChildResult c = runChild(args, marker, 20000);
            if (!c.ok) {
                std::fprintf(stderr, "mpv showed no first frame\n");
                return 1;
            }
            (lean ? mpvLean : mpvPlain).push_back(*c.markerMs);
            (lean ? mpvLeanOwn : mpvPlainOwn).push_back(c.markerOwnClock.value_or(0));
        }
        std::printf("run %d: player %.1f ms (click returned %.1f, frame handed over %.1f); mpv %.1f ms, lean mpv %.1f ms\n",
                    i + 1, f.paintedMs, f.clickReturnedMs, f.shownMs, mpvPlain.back(), mpvLean.back());
    }
    std::printf("\nfirst picture, median of %d: player %.1f ms (first run %.1f); click returned %.1f ms; handed over %.1f ms\n",
                runs, median(ours), ours.front(), median(oursClick), median(oursShown));
    std::printf("mpv --no-config: %.1f ms from spawn (own clock %.1f); lean mpv: %.1f ms (own clock %.1f)\n",
                median(mpvPlain), median(mpvPlainOwn), median(mpvLean), median(mpvLeanOwn));

    printOpeningSteps(p, clip);

    // ---- CPU to play the clip to its end
    std::printf("\nplaying the clip to its end...\n");
    std::fflush(stdout);
    const PlayCost cost = measurePlayToEnd(p);
    if (!cost.ok) {
        std::fprintf(stderr, "the player did not reach the end of the clip\n");
        return 1;
    }
    std::vector<std::string> args = mpvArgs(mpvProgram, vo, page, false);
    args.push_back("--no-terminal");
    args.push_back(clip.toStdString());
    const Clock::time_point m0 = Clock::now();
    const ChildResult m = runChild(args, nullptr, 120000);
    const double mpvWall = msSince(m0);
    if (!m.ok) {
        std::fprintf(stderr, "mpv did not play the clip to its end\n");
        return 1;
    }
    std::printf("player: %.2f s CPU over %.1f s (%d frames handed over, %d painted)\n", cost.cpu, cost.wallMs / 1000,
                cost.framesShown, cost.framesPainted);
    std::printf("mpv:    %.2f s CPU over %.1f s\n\n", m.cpu, mpvWall / 1000);

    printRatio("CPU to play to the end, player / mpv:", cost.cpu, m.cpu, 1.2);
    printRatio("first picture, player / mpv --no-config:", median(ours), median(mpvPlain), 1.0);
    printRatio("first picture, player / lean mpv:", median(ours), median(mpvLean), 1.0);
    if (!p.errors.isEmpty())
        std::printf("%lld error boxes during the runs\n", static_cast<long long>(p.errors.size()));

    delete p.watch;
    DestroyApplicationForms();
    return p.errors.isEmpty() ? 0 : 1;
}
