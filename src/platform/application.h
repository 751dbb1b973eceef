#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// Process-wide facts that the designed program reads from its application
// object: the title shown by the desktop, the raw command line, the path of
// the executable, and the end of the program.
namespace Application {
QString title();
void setTitle(const QString& text);   // the main window takes it as its title

QList<QByteArray> arguments();        // argument 0 is the executable
void setArguments(const QList<QByteArray>& args);

QByteArray exeName();                 // full path of the running executable
QByteArray exeNameWithExtension(const char* extension);   // ".str", ".ini"
void setExeName(const QByteArray& path);                  // tests

// Set by the program body only: the running player ties itself into the
// desktop (file type, media keys); tests and tools that make windows do not.
bool desktopIntegration();
void setDesktopIntegration(bool on);

// Ends the program at once, as the designed fatal end does; tests replace it.
void terminate();
void setTerminateHook(void (*hook)());
}
