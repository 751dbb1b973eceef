// The Movie List Editor over a list of 100,000 entries, as the program builds
// it: showing the editor until its list is drawn, a reload of the list
// (UpdateList), one Move Down and one Copy with their redraws,
// and the process's memory with the editor closed and open.
// Targets: show <= 100 ms, UpdateList <= 30 ms, Move Down <= 5 ms, memory
// open <= 1.5 x closed. Run it under a display (Xvfb) or offscreen.
#include "benchfigures.h"
#include "app/appforms.h"
#include "app/programbody.h"
#include "movielist/formmovielist.h"
#include "playback/player.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {
constexpr int entries = 100000;

// Relative paths, blanks and quotes, titled and untitled entries, as
// hand-kept lists have them.
QByteArray generateList()
{
    QByteArray text;
    for (int i = 0; i < entries; ++i) {
        const QByteArray n = QByteArray::number(i).rightJustified(6, '0');
        if (i % 3 == 0)
            text += "\"movies/dir " + QByteArray::number(i % 97) + "/movie " + n + ".mpg\",\"Title of movie " + n
                    + ", part 2\",\"covers/c " + n + ".jpg\",\" 0:00:05\",1:23:45\r\n";
        else if (i % 3 == 1)
            text += "movies/m" + n + ".mpg,\"The Movie Number " + n + "\",,0:01:05\r\n";
        else
            text += "\"movies/untitled " + n + ".mpg\"\r\n";
    }
    return text;
}

long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word)
        if (word == key) {
            long kb = 0;
            in >> kb;
            return kb;
        }
    return -1;
}

// Counts the paints of the list, so that a measure ends when the user
// would see the result.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

PaintCounter* counter = nullptr;

void untilPainted(int before)
{
    QElapsedTimer t;
    t.start();
    while (counter->paints == before && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Shows the editor and waits for its list to be drawn; milliseconds.
double showEditor()
{
    const int before = counter->paints;
    QElapsedTimer t;
    t.start();
    FormMovieList->show();
    untilPainted(before);
    return double(t.nsecsElapsed()) / 1e6;
}

void hideEditor()
{
    FormMovieList->hide();
    QCoreApplication::processEvents();
}

using benchfigures::median;

void BM_ShowEditor(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        hideEditor();
        state.ResumeTiming();
        showEditor();
    }
}
BENCHMARK(BM_ShowEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_UpdateList(benchmark::State& state)
{
    FormMovieList->show();
    for (auto _ : state) {
        const int before = counter->paints;
        FormMovieList->UpdateList(true);
        untilPainted(before);
    }
}
BENCHMARK(BM_UpdateList)->Unit(benchmark::kMillisecond);

// Copy adds a row, so the list box lays its rows out again.
void BM_CopyEntry(benchmark::State& state)
{
    FormMovieList->show();
    for (auto _ : state) {
        const int before = counter->paints;
        FormMovieList->ListBoxMovies->setItemIndex(entries / 2);
        FormMovieList->ButtonCopyClick();
        untilPainted(before);
    }
}
BENCHMARK(BM_CopyEntry)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MoveDown(benchmark::State& state)
{
    FormMovieList->show();
    FormMovieList->ListBoxMovies->setItemIndex(entries / 2);
    for (auto _ : state) {
        const int before = counter->paints;
        FormMovieList->ButtonDownClick();
        untilPainted(before);
    }
}
BENCHMARK(BM_MoveDown)->Unit(benchmark::kMillisecond);

// Typing letters looks for the next title that starts with them; a miss
// reads every title once.
void BM_TypeAheadMiss(benchmark::State& state)
{
    FormMovieList->show();
    FormMovieList->ListBoxMovies->setItemIndex(0);
    for (auto _ : state) {
        FormMovieList->ListBoxMovies->keyboardSearch(QString());
        FormMovieList->ListBoxMovies->keyboardSearch(QStringLiteral("qqq"));
    }
}
BENCHMARK(BM_TypeAheadMiss)->Unit(benchmark::kMillisecond);

struct Figures {
    double firstShow = 0, show = 0, updateList = 0, moveDown = 0;
    long closedKb = 0, openKb = 0;
};

Figures measure()
{
    Figures f;
    malloc_trim(0);
    f.closedKb = statusKb("VmRSS:");
    f.firstShow = showEditor();
    malloc_trim(0);
    f.openKb = statusKb("VmRSS:");
    std::vector<double> shows, reloads, moves;
    for (int i = 0; i < 15; ++i) {
        hideEditor();
        shows.push_back(showEditor());
    }
    for (int i = 0; i < 15; ++i) {
        const int before = counter->paints;
        QElapsedTimer t;
        t.start();
        FormMovieList->UpdateList(true);
        untilPainted(before);
        reloads.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    FormMovieList->ListBoxMovies->setItemIndex(entries / 2);
    for (int i = 0; i < 15; ++i) {
        const int before = counter->paints;
        QElapsedTimer t;
        t.start();
        FormMovieList->ButtonDownClick();
        untilPainted(before);
        moves.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    f.show = median(shows);
    f.updateList = median(reloads);
    f.moveDown = median(moves);
    return f;
}

const char* verdict(bool ok)
{
    return ok ? "ok" : "OVER TARGET";
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    // The program keeps settings and registers its file type: not in the user's folders.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    const QByteArray listFile = QFile::encodeName(home.filePath(QStringLiteral("big list.mls")));
    {
        QFile out(QFile::decodeName(listFile));
        if (!out.open(QIODevice::WriteOnly) || out.write(generateList()) < 0)
            qFatal("cannot write the list");
    }
    CreateApplicationForms();
    // The command line stays unread; the status tick runs on, as in the program.
    ApplicationPlayer->StopTimers();
    ApplicationPlayer->StatusTimer()->start();
    ShowMainForm();
    ApplicationPlayer->Movies().AddMovies({listFile}, true);
    if (ApplicationPlayer->Movies().MovieCount() != entries)
        qFatal("the list has %d entries", ApplicationPlayer->Movies().MovieCount());
    counter = new PaintCounter;
    FormMovieList->ListBoxMovies->viewport()->installEventFilter(counter);
    QCoreApplication::processEvents();

    const Figures f = measure();
    std::printf("Movie List Editor, %d entries, platform %s (medians of 15):\n", entries,
                qPrintable(QGuiApplication::platformName()));
    std::printf("  first show until drawn   %7.2f ms\n", f.firstShow);
    std::printf("  show until drawn         %7.2f ms   target <= 100 ms  %s\n", f.show,
                verdict(std::max(f.show, f.firstShow) <= 100));
    std::printf("  UpdateList and redraw    %7.2f ms   target <=  30 ms  %s\n", f.updateList,
                verdict(f.updateList <= 30));
    std::printf("  Move Down and redraw     %7.2f ms   target <=   5 ms  %s\n", f.moveDown, verdict(f.moveDown <= 5));
    std::printf("  memory closed %ld KiB, open %ld KiB: %.3fx   target <= 1.5x  %s\n", f.closedKb, f.openKb,
                double(f.openKb) / double(f.closedKb), verdict(f.openKb <= f.closedKb * 3 / 2));
    std::fflush(stdout);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete counter;
    DestroyApplicationForms();
    return 0;
}
