// The program body.
#include "desktop/alterego.h"
#include "app/appforms.h"
#include "platform/application.h"
#include "app/programbody.h"
#include "about/programpicture.h"
#include "main/formmain.h"
#include "desktop/launchservice.h"
#include "model/moviepaths.h"
#include "desktop/mprisservice.h"
#include "desktop/launchforwarder.h"
#include "desktop/launchorder.h"
#include "playback/player.h"

#include <QApplication>

#include <clocale>
#include <cstdio>

namespace {
// A second start hands its files to the copy that runs; without a bus, or
// without an answer in time, it ends as it is, leaving that copy alone.
void ForwardToRunningCopy(int argc, char** argv)
{
    ForwardedLaunch launch;
    for (int i = 1; i < argc; ++i)
        launch.arguments.append(QByteArray(argv[i]));
    launch.folder = CurrentDirectory();
    launch.startedMs = ProcessStartMs();
    int qtArgc = 1;
    char programName[] = "merlodisc";
    char* qtArgv[] = {programName, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    ForwardLaunch(InstanceBusName(Application::exeName()), launch);
}
} // namespace

int main(int argc, char** argv)
{
    // Before the single-instance guard: a second start would hand "--help"
    // to the running copy as a movie.
    if (const ProgramInfo info = AskedForInfo(argc, argv); info != ProgramInfo::None)
        return PrintProgramInfo(info);
    AlterEgoSetUp();
    if (!FirstInstance) {
        // A second copy leaves the first alone and ends without a word.
        ForwardToRunningCopy(argc, argv);
        AlterEgoCleanUp();
        return 0;
    }
    if (!InstanceGuardProblem.isEmpty())
        std::fprintf(stderr, "merlodisc: %s; running without the single-instance guard\n",
                     InstanceGuardProblem.constData());
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    Application::setArguments(args);

    // Every argument is a movie, a list or "/play": Qt's own switches
    // ("-reverse", "-platform", ...) must not be read from them.
    int qtArgc = 1;
    char programName[] = "merlodisc";
    char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : programName, nullptr};
    MerloApplication app(qtArgc, qtArgv);
    // The application object took the locale from the environment; the
    // playback engine reads and writes its numbers the C way. Set here once,
    // before any thread of the player starts: setting it while another
    // thread reads a number would race with it.
    std::setlocale(LC_NUMERIC, "C");
    // The desktop matches the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("merlodisc"));
    QApplication::setWindowIcon(ProgramIcon());
    Application::setDesktopIntegration(true);
    InitProgram();
    CreateApplicationForms();
    // Media keys and desktop controls; without a session bus nothing changes.
    if (FormMain) {
        (new MprisService(ApplicationPlayer, FormMain))->Register();
        // Later starts hand their files over; the calls wait for the event loop.
        auto* launches = new LaunchService(ApplicationPlayer, FormMain);
        // A launch is the user's start of the player: its window comes back.
        QObject::connect(launches, &LaunchService::Launched, FormMain, [] {
            if (FormMain)
                FormMain->BringToFront();
        });
        if (launches->Register(InstanceBusName(Application::exeName()))
            && !LaunchedFiles({Application::arguments().mid(1), CurrentDirectory()}).isEmpty())
            launches->StartedWithFiles();
    }
    ShowMainForm();
    const int rc = app.exec();
    DestroyApplicationForms();
    AlterEgoCleanUp();
    return rc;
}
