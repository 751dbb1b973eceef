/*
 * Makes the desktop know the movie-list type and the player that opens it. At a start the path of
 * the running executable is read and checked, the templates built into the program are filled in
 * with it, and the results are compared with what the user's and the system's data folders hold.
 * Only files that differ are written, and the database tools run last, for the folders that
 * changed. Building the list touches no data folder, so it can be used apart from the writing.
 */
#include "desktop/desktopfiles.h"
#include "platform/warnings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr char MovieListIcon[] = "application-x-merlodisc-movielist";

QByteArray resource(const char* name)
{
    QFile f(QStringLiteral(":/dist/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The extension goes into the glob of an XML file unescaped, so this narrow set also keeps out
// "<", "&" and "*". ".mls" passes and becomes "*.mls"; "." alone, "mls" and ".tar.gz" are refused.
bool isValidExtension(const QByteArray& extension)
{
    if (extension.size() < 2 || extension[0] != '.')
        return false;
    for (qsizetype i = 1; i < extension.size(); ++i) {
        const char c = extension[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            return false;
    }
    return true;
}

// A desktop entry is read line by line, so a newline in a path would start a new key. All control
// bytes are refused, tab included.
bool isWritableText(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    // Invalid UTF-8 comes back as replacement characters, so it differs.
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// The desktop-entry escapes of a string value.
QByteArray escapedString(QByteArray value)
{
    return value.replace('\\', "\\\\");
}

QByteArray fill(QByteArray text, const QList<std::pair<const char*, QByteArray>>& values)
{
    for (const auto& [key, value] : values)
        text.replace(key, value);
    return text;
}

// The size check spares reading most files that differ. One byte more than expected is asked for,
// so a file that grew after the check still compares as different.
bool sameContents(const QString& path, const QByteArray& contents)
{
    // Only a plain file is read: a FIFO would block the start.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != contents.size())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(contents.size() + 1) == contents;
}

// QSaveFile writes to a temporary file and puts it in place at commit. A reader never meets half a
// file, and a failed write leaves the old one as it was.
bool writeFile(const QString& path, const QByteArray& contents)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(contents) == contents.size() && f.commit();
}

// Detached, so the player's start does not wait for the tool and its exit status is not seen. A
// tool that is not installed is passed over.
void startTool(const char* name, const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(QLatin1String(name));
    if (program.isEmpty())
        return;
    QProcess tool;
    tool.setProgram(program);
    tool.setArguments({folder});
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.startDetached();
}

// Empty and relative entries are dropped: "/usr/share::data" gives only "/usr/share".
QList<QByteArray> splitDirs(const QByteArray& value)
{
    QList<QByteArray> dirs;
    for (const QByteArray& d : value.split(':'))
        if (d.startsWith('/'))
            dirs.append(d);
    return dirs;
}

} // namespace

QList<QByteArray> PlayerMimeTypes()
{
    return {MovieListMimeType,
            // Other players' playlists: M3U (and M3U8), the same as an HTTP
            // live stream's index, PLS and XSPF.
            "audio/x-mpegurl", "application/vnd.apple.mpegurl", "audio/x-scpls", "application/xspf+xml",
            // The names MPEG program and system streams go by; the older ones
            // still come from web servers and mail.
            "video/mpeg", "video/x-mpeg", "video/mpeg-system", "video/mp2p",
            "video/x-mpeg2", "video/mp2t",
            "application/x-cue", "application/x-nrg"};
}

// Three layers, and their order matters: quoting for the Exec key, then the escapes of a string
// value, then "%" doubled so that it is not read as a field code. "/opt/a$b" is quoted as
// "/opt/a\$b" and written, quotes included, as "/opt/a\\$b"; "/opt/50%" needs no quotes and
// becomes /opt/50%%.
std::optional<QByteArray> DesktopExecArgument(const QByteArray& argument)
{
    if (!isWritableText(argument))
        return std::nullopt;
    static const QByteArray reserved(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument has to be quoted, or it would vanish from the command line.
    bool quote = argument.isEmpty();
    for (const char c : argument)
        if (reserved.contains(c))
            quote = true;
    QByteArray arg;
    if (quote) {
        arg += '"';
        for (const char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                arg += '\\';
            arg += c;
        }
        arg += '"';
    } else {
        arg = argument;
    }
    return escapedString(arg).replace('%', "%%");
}

QList<DesktopFile> MovieListDesktopFiles(const QByteArray& extension, const QByteArray& exe)
{
    QList<DesktopFile> files;
    if (!isValidExtension(extension))
        return files;
    files.append({"mime/packages/merlodisc.xml",
                  fill(resource("desktop/merlodisc-movielist.xml"),
                       {{"@MIMETYPE@", MovieListMimeType}, {"@MIMEICON@", MovieListIcon}, {"@GLOB@", '*' + extension}})});
    // TryExec holds a plain path and gets the string escapes alone, while Exec is a command line
    // and needs the quoted form. When the path cannot be written, the type and the icons are still
    // registered.
    if (const std::optional<QByteArray> exec = DesktopExecArgument(exe); exec && exe.startsWith('/'))
        files.append({"applications/merlodisc.desktop",
                      fill(resource("desktop/merlodisc.desktop"),
                           {{"@TRYEXEC@", escapedString(exe)}, {"@EXEC@", *exec},
                            {"@MIMETYPES@", PlayerMimeTypes().join(';') + ';'}})});
    files.append({"icons/hicolor/scalable/apps/merlodisc.svg", resource("icons/merlodisc.svg")});
    files.append({QByteArray("icons/hicolor/scalable/mimetypes/") + MovieListIcon + ".svg",
                  resource("icons/application-x-merlodisc-movielist.svg")});
    return files;
}

DesktopRegistration DesktopRegistrationFromEnvironment()
{
    DesktopRegistration where;
    QByteArray home = qgetenv("XDG_DATA_HOME");
    // With neither variable absolute, dataHome stays empty and WriteDesktopFiles then writes
    // nothing.
    if (!home.startsWith('/')) {
        const QByteArray user = qgetenv("HOME");
        home = user.startsWith('/') ? user + "/.local/share" : QByteArray();
    }
    where.dataHome = home;
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    where.systemDataDirs = splitDirs(dirs.isEmpty() ? QByteArray("/usr/local/share:/usr/share") : dirs);
    return where;
}

QList<QByteArray> WriteDesktopFiles(const QList<DesktopFile>& files, const DesktopRegistration& where)
{
    QList<QByteArray> written;
    if (!where.dataHome.startsWith('/'))
        return written;
    try {
        const QString home = QFile::decodeName(where.dataHome);
        for (const DesktopFile& file : files) {
            const QString mine = home + QLatin1Char('/') + QFile::decodeName(file.path);
            if (sameContents(mine, file.contents))
                continue;
            // A packaged install already holds the same file for everyone.
            if (!QFileInfo::exists(mine)) {
                // System folders count only when the user has no copy. A differing copy in the
                // data home takes precedence over the system's, so it must be rewritten even if
                // the system file is right.
                bool system = false;
                for (const QByteArray& dir : where.systemDataDirs)
                    system = system || sameContents(QFile::decodeName(dir + '/' + file.path), file.contents);
                if (system)
                    continue;
            }
            if (writeFile(mine, file.contents))
                written.append(file.path);
        }
        if (!where.refreshDatabases)
            return written;
        // Run after the loop, so each tool starts at most once and sees all the new files. Changed
        // icons start neither.
        auto changed = [&](const char* folder) {
            return std::any_of(written.cbegin(), written.cend(), [&](const QByteArray& p) { return p.startsWith(folder); });
        };
        if (changed("mime/"))
            startTool("update-mime-database", home + QStringLiteral("/mime"));
        if (changed("applications/"))
            startTool("update-desktop-database", home + QStringLiteral("/applications"));
    } catch (...) {
        // The player works the same without the association, but the
        // failure is told.
        WarnOfCaughtException("The desktop files were not all written");
    }
    return written;
}

void RegisterMovieListType(const QByteArray& extension)
{
    char buf[4096];
    // readlink adds no terminating zero and cuts a long path silently, so a completely filled
    // buffer is treated as a failure and the length is passed on explicitly.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf)
        return;
    const QByteArray exe(buf, int(n));
    // A program replaced while it runs names a file that is gone.
    if (exe.endsWith(" (deleted)"))
        return;
    WriteDesktopFiles(MovieListDesktopFiles(extension, exe), DesktopRegistrationFromEnvironment());
}
