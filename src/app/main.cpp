// The program body.
#include "app/alterego.h"
#include "app/appforms.h"
#include "app/application.h"
#include "app/programbody.h"

#include <QApplication>

int main(int argc, char** argv)
{
    AlterEgoSetUp();
    if (!FirstInstance) {
        // A second copy leaves the first alone and ends without a word.
        AlterEgoCleanUp();
        return 0;
    }
    QList<QByteArray> args;
    for (int i = 0; i < argc; ++i)
        args.append(QByteArray(argv[i]));
    Application::setArguments(args);

    MerloApplication app(argc, argv);
    InitProgram();
    CreateApplicationForms();
    ShowMainForm();
    const int rc = app.exec();
    DestroyApplicationForms();
    AlterEgoCleanUp();
    return rc;
}
