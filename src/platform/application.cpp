/*
 * Keeps a few process-wide values in function-local statics, which are built on first use, beside
 * a plain hook pointer and a flag. The executable's path is the override when one is set,
 * otherwise the target of /proc/self/exe.
 */
#include "platform/application.h"

#include "platform/sharedbytes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdlib>
#include <unistd.h>

namespace {
QString& titleText()
{
    static QString t;
    return t;
}
QList<QByteArray>& args()
{
    static QList<QByteArray> a;
    return a;
}
SharedBytes& exeOverride()
{
    // Allocated once and never deleted, so a read during static destruction still finds it alive.
    static SharedBytes& e = *new SharedBytes;
    return e;
}
void (*terminateHook)() = nullptr;
bool integration = false;
}

namespace Application {

QString title()
{
    return titleText();
}

void setTitle(const QString& text)
{
    titleText() = text;
}

QList<QByteArray> arguments()
{
    return args();
}

void setArguments(const QList<QByteArray>& a)
{
    args() = a;
}

QByteArray exeName()
{
    if (QByteArray path = exeOverride().get(); !path.isEmpty())
        return path;
    char buf[4096];
    // readlink writes no terminating zero, so the array is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? QByteArray(buf, int(n)) : QByteArray();
}

QByteArray exeNameWithExtension(const char* extension)
{
    QByteArray path = exeName();
    const int slash = int(path.lastIndexOf('/'));
    const int dot = int(path.lastIndexOf('.'));
    // A dot in a folder name is no extension: "/opt/a.b/play" with ".ini" gives
    // "/opt/a.b/play.ini".
    if (dot > slash)
        path.truncate(dot);
    return path + extension;
}

void setExeName(const QByteArray& path)
{
    exeOverride().set(path);
}

bool desktopIntegration()
{
    return integration;
}

void setDesktopIntegration(bool on)
{
    integration = on;
}

void terminate()
{
    if (terminateHook) {
        terminateHook();
        return;
    }
    std::_Exit(0);
}

void setTerminateHook(void (*hook)())
{
    terminateHook = hook;
}

}
