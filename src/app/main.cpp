// The program body.
#include "app/alterego.h"
#include "app/appforms.h"
#include "app/application.h"
#include "app/programbody.h"
#include "about/programpicture.h"
#include "main/formmain.h"
#include "main/mprisservice.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    AlterEgoSetUp();
    if (!FirstInstance) {
        // A second copy leaves the first alone and ends without a word.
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
    // The desktop matches the windows to the desktop entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("merlodisc"));
    QApplication::setWindowIcon(ProgramIcon());
    Application::setDesktopIntegration(true);
    InitProgram();
    CreateApplicationForms();
    // Media keys and desktop controls; without a session bus nothing changes.
    if (FormMain)
        (new MprisService(FormMain->Player(), FormMain))->Register();
    ShowMainForm();
    const int rc = app.exec();
    DestroyApplicationForms();
    AlterEgoCleanUp();
    return rc;
}
