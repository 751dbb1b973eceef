#include "app/programbody.h"

#include "app/application.h"
#include "main/formmain.h"
#include "main/model/displaytext.h"
#include "platform/widgets/messagebox.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <exception>

MerloApplication::MerloApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
}

bool MerloApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        MessageBox::error(nullptr, DisplayText(e.what()));
    } catch (...) {
        MessageBox::error(nullptr, QStringLiteral("Unknown error"));
    }
    return false;
}

void InitProgram()
{
    Application::setTitle(QStringLiteral("Vantrel"));
    PutBuiltInFatalMessages(StringContainer);
    OpenStringsFile(StringContainer, Application::exeNameWithExtension(".str"));
}

void ShowMainForm()
{
    if (FormMain)
        FormMain->show();
}
