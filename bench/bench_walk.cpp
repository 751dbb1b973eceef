// The Play command's walk over missing movie files: how long a list of
// entries that are all missing (a list from a disc that is not there, or a
// file of blank lines) holds the player before the one movie at its end
// plays, and the longest time the window goes without answering meanwhile
// (a turn of its event loop). The row with no missing entries times the
// opening of that one movie alone.
#include "app/appforms.h"
#include "app/programbody.h"
#include "benchwindows.h"
#include "playback/player.h"
#include "scripteddevice.h"
#include "widgets/messagebox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// kind 0: missing paths; kind 1: blank entries.
void BM_WalkOverMissing(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool blank = state.range(1) == 1;
    const QByteArray folder = QFile::encodeName(scratch().path());
    const QByteArray last = folder + "/last.mpg";
    {
        QFile f(QFile::decodeName(last));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    QList<QByteArray> names;
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += blank ? QByteArray("\r\n") : folder + "/gone/missing movie " + QByteArray::number(i) + ".mpg\r\n";
    list += last + "\r\n";
    const QByteArray listFile = folder + "/walk.mls";
    {
        QFile f(QFile::decodeName(listFile));
        f.open(QIODevice::WriteOnly);
        f.write(list);
    }

    ScriptedMci mci("Scripted");
    double worstGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The player and its windows anew, as the program makes them.
        CreateApplicationForms();
        Player& player = *ApplicationPlayer;
        player.StopTimers();
        player.SetDeviceType("Scripted");
        ShowMainForm();
        QPushButton* play = benchwindows::part<QPushButton>(benchwindows::window("FormMain"), "BitBtnPlay");
        player.Movies().AddMovies({listFile}, false);
        // A timer that wants to run every 5 ms shows how long the window
        // goes without a turn of its event loop.
        QElapsedTimer sinceTurn;
        double gap = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] {
            gap = std::max(gap, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        beat.start(5);
        QApplication::processEvents();
        state.ResumeTiming();

        sinceTurn.start();
        play->click();
        // The walk gives the event loop a turn between its slices, and the
        // movie at the end opens from the loop: it runs until that movie plays.
        const QDeadlineTimer limit(120000);
        while ((player.Walking() || player.Opening()) && !limit.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);

        state.PauseTiming();
        // The stretch after the last beat counts too: a walk that never
        // turned the loop shows its whole length here.
        gap = std::max(gap, double(sinceTurn.nsecsElapsed()) / 1e6);
        worstGapMs = std::max(worstGapMs, gap);
        if (player.State() != psPlaying || player.CurrentEntry() != count) {
            // The next iteration would resume a timer that an error has stopped.
            state.SkipWithError("the walk did not reach the movie at the end");
            DestroyApplicationForms();
            break;
        }
        beat.stop();
        DestroyApplicationForms();
        state.ResumeTiming();
    }
    state.counters["longest_unanswered_ms"] = worstGapMs;
}
BENCHMARK(BM_WalkOverMissing)
    ->Args({0, 0})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings of this run stay in its scratch folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch().path()));
    QApplication app(argc, argv);
    MessageBox::setHook([](MessageBox::Kind, const QString&) { return MessageBox::Ok; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
