// A list of a million entries named on the command line, as the program
// starts with it: the time until its first movie plays, and the longest time
// the window goes without answering meanwhile (a turn of its event loop).
// Two lists: a million lines "m" (the movie "m" beside them), and a million
// hand-kept entries (quoted names with blanks, titles, covers, selections).
// Target: the window answers within 100 ms throughout.
// Run it under a display (Xvfb) or offscreen.
#include "benchfigures.h"
#include "platform/application.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "playback/player.h"
#include "scripteddevice.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {
constexpr int entries = 1000000;
constexpr int runs = 3;

QByteArray plainList()
{
    QByteArray text;
    text.reserve(entries * 2);
    for (int i = 0; i < entries; ++i)
        text += "m\n";
    return text;
}

QByteArray keptList()
{
    QByteArray text;
    text.reserve(qsizetype(entries) * 110);
    text += "m,\"The first, and only existing, movie\"\r\n";
    for (int i = 1; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(7, '0');
        if (i % 2 == 0)
            text += "\"movies/dir " + QByteArray::number(i % 97) + "/movie " + n + ".mpg\",\"Title of movie " + n
                    + ", part 2\",\"covers/cover " + n + ".jpg\",\" 0:00:05\",1:23:45\r\n";
        else
            text += "movies/m" + n + ".mpg,\"The Movie Number " + n + "\",covers/c" + n + ".jpg,0:01:05,1:23:45\r\n";
    }
    return text;
}

struct Figures {
    double loadMs = 0;
    double longestUnansweredMs = 0;
};

Figures loadOnce(const QByteArray& list)
{
    Figures f;
    Application::setArguments({QByteArray("merlodisc"), list});
    // A timer that wants to run every 5 ms shows how long the window goes
    // without a turn of its event loop.
    QElapsedTimer sinceTurn;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        f.longestUnansweredMs = std::max(f.longestUnansweredMs, double(sinceTurn.nsecsElapsed()) / 1e6);
        sinceTurn.restart();
    });
    beat.start(5);
    QApplication::processEvents();
    const auto t0 = benchfigures::Clock::now();
    sinceTurn.start();
    Player& player = *ApplicationPlayer;
    player.OpenCommandLine();
    while (player.State() != psPlaying && benchfigures::msSince(t0) < 120000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    f.loadMs = benchfigures::msSince(t0);
    f.longestUnansweredMs = std::max(f.longestUnansweredMs, double(sinceTurn.nsecsElapsed()) / 1e6);
    beat.stop();
    if (player.State() != psPlaying || player.Movies().MovieCount() != entries)
        std::printf("  the list did not play: %d entries\n", player.Movies().MovieCount());
    player.ClearMovies();
    QApplication::processEvents();
    return f;
}

void report(const char* name, const QByteArray& list)
{
    std::vector<double> loads, gaps;
    for (int run = 0; run < runs; ++run) {
        const Figures f = loadOnce(list);
        loads.push_back(f.loadMs);
        gaps.push_back(f.longestUnansweredMs);
    }
    const double gap = *std::max_element(gaps.begin(), gaps.end());
    std::printf("%s: first movie plays after %.0f ms (median of %d); longest unanswered %.1f ms (target 100: %s)\n",
                name, benchfigures::median(loads), runs, gap, gap <= 100 ? "ok" : "OVER TARGET");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MessageBox::setHook([](MessageBox::Kind, const QString&) { return MessageBox::Ok; });

    const QByteArray folder = QFile::encodeName(home.path());
    const QByteArray plain = folder + "/million.mls";
    const QByteArray kept = folder + "/million kept.mls";
    for (const auto& [path, text] : {std::pair{plain, plainList()}, std::pair{kept, keptList()}}) {
        QFile out(QFile::decodeName(path));
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            qFatal("cannot write the list");
    }
    QFile movie(QFile::decodeName(folder + "/m"));
    if (!movie.open(QIODevice::WriteOnly))
        qFatal("cannot write the movie");
    movie.close();

    const QByteArray startDir = QFile::encodeName(QDir::currentPath());
    ScriptedMci mci("Scripted");
    CreateApplicationForms();
    ApplicationPlayer->StopTimers();
    ApplicationPlayer->SetDeviceType("Scripted");
    ShowMainForm();
    QApplication::processEvents();

    report("a million lines \"m\"", plain);
    report("a million hand-kept entries", kept);

    DestroyApplicationForms();
    return chdir(startDir.constData()) == 0 ? 0 : 1;
}
