#include "app/programbody.h"

#include "platform/application.h"
#include "main/formmain.h"
#include "model/displaytext.h"
#include "platform/warnings.h"
#include "widgets/messagebox.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QSet>

#include <exception>

MerloApplication::MerloApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
}

namespace {
bool paints(QEvent::Type type)
{
    return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater;
}

// Called in a catch block. A box opened inside a paint would run its event
// loop there, and paint the failing widget again inside its own paint: the
// box comes once the paint is over, and a paint that keeps failing the same
// way is told once, then only warned of.
void tellCaught(QEvent::Type type, const QString& text)
{
    if (!paints(type)) {
        MessageBox::error(nullptr, text);
        return;
    }
    WarnOfCaughtException("Painting a window");
    static QSet<QString> told;
    if (told.contains(text))
        return;
    told.insert(text);
    QMetaObject::invokeMethod(qApp, [text] { MessageBox::error(nullptr, text); }, Qt::QueuedConnection);
}
} // namespace

bool MerloApplication::notify(QObject* receiver, QEvent* event)
{
    const QEvent::Type type = event->type();
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        tellCaught(type, DisplayText(e.what()));
    } catch (...) {
        tellCaught(type, QStringLiteral("Unknown error"));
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
