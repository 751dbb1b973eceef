/*
 * Holds the steps main takes around the windows. AskedForInfo and PrintProgramInfo answer "--help"
 * and "--version" before an application object exists, so they use only plain C output and the
 * version data. InitProgram then sets the title and texts that the windows need when they are
 * made, and ShowMainForm shows the main one. While the event loop runs, notify catches what
 * handlers throw and passes it to tellCaught.
 */
#include "app/programbody.h"

#include "about/fileversioninfo.h"
#include "platform/application.h"
#include "main/formmain.h"
#include "model/displaytext.h"
#include "platform/warnings.h"
#include "widgets/messagebox.h"
#include "strings/fatalmessages.h"
#include "strings/stringcontainer.h"

#include <QSet>

#include <cstdio>
#include <cstring>
#include <exception>

#include <sys/stat.h>

MerloApplication::MerloApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Closing or hiding the last window does not end the event loop; it runs until something quits
    // it explicitly.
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
    // Kept for the whole run and keyed by the text alone, so two widgets failing with the same
    // message bring up one box between them.
    static QSet<QString> told;
    if (told.contains(text))
        return;
    told.insert(text);
    // The queued call runs from the event loop after the paint has returned, so the text is
    // captured by value.
    QMetaObject::invokeMethod(qApp, [text] { MessageBox::error(nullptr, text); }, Qt::QueuedConnection);
}
} // namespace

bool MerloApplication::notify(QObject* receiver, QEvent* event)
{
    // Read before delivery, so that the catch blocks need not touch the event after its handler
    // has failed.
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

ProgramInfo AskedForInfo(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const bool usage = std::strcmp(arg, "--help") == 0;
        if (!usage && std::strcmp(arg, "--version") != 0)
            continue;
        struct stat st;
        // lstat also finds a symbolic link whose target is gone. When the name exists the search
        // goes on: with a file called "--help", the arguments "--help --version" ask for the
        // version.
        if (::lstat(arg, &st) == 0)
            continue;
        return usage ? ProgramInfo::Usage : ProgramInfo::Version;
    }
    return ProgramInfo::None;
}

int PrintProgramInfo(ProgramInfo info)
{
    if (info == ProgramInfo::Usage) {
        std::fputs("Usage: merlodisc [/play] [FILE]...\n"
                   "Plays MPEG movies and Video CDs, and keeps them in movie lists.\n"
                   "\n"
                   "Each FILE is a movie, a movie list (.mls) or a Video CD image (.cue, .nrg);\n"
                   "they are added to the list in order and the first one plays. A copy that\n"
                   "already runs takes them instead.\n"
                   "\n"
                   "  /play      a looped list ends the program after its last movie\n"
                   "  --help     show this help and end\n"
                   "  --version  show the version and end\n"
                   "\n"
                   "A file named --help or --version in the current folder is a movie.\n",
                   stdout);
    } else if (info == ProgramInfo::Version) {
        const TFileVersionInfo version(Application::exeName());
        if (!version.Valid) {
            std::fputs("merlodisc: the program file holds no version data\n", stderr);
            return 1;
        }
        std::printf("%s %s\n%s %s\n", version.GetValue("ProductName").constData(),
                    version.GetValue("FileVersion").constData(), version.GetValue("LegalCopyright").constData(),
                    version.GetValue("CompanyName").constData());
    }
    // Output is buffered, so a full disk may show only at the flush; ferror adds the writes that
    // failed before it.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
