/*
 * Starts another program from a command line without a shell. The line is split into words by
 * shell-like quoting rules, the first word is resolved to an executable file, and the rest become
 * its arguments. Variables and wildcards are not expanded, so $HOME reaches the program as
 * written. Text stays in bytes until QProcess needs strings.
 */
#include "platform/commandline.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool isExecutableFile(const QByteArray& path)
{
    struct stat st;
    // Folders usually carry the execute bit too, hence the test for a regular file; stat follows
    // links, so a link to a program passes.
    return stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && access(path.constData(), X_OK) == 0;
}

QByteArray joined(const QByteArray& dir, const QByteArray& name)
{
    if (dir.isEmpty())
        return name;
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

} // namespace

// False means an unclosed quote, with words left empty; a blank line gives true and no words.
bool SplitCommandLine(const QByteArray& line, QList<QByteArray>& words)
{
    words.clear();
    QByteArray word;
    // Kept apart from word being empty, so that '' or "" still yields an empty argument.
    bool inWord = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = line[i];
        if (isSeparator(c)) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else if (c == '\'') {
            const qsizetype close = line.indexOf('\'', i + 1);
            if (close < 0) {
                words.clear();
                return false;
            }
            // Appended to the current word, not ended as one: ab'c d'e becomes the single word
            // "abc de".
            word += line.mid(i + 1, close - i - 1);
            inWord = true;
            i = close;
        } else if (c == '"') {
            inWord = true;
            qsizetype j = i + 1;
            for (; j < n && line[j] != '"'; ++j) {
                // Inside double quotes a backslash escapes only these.
                if (line[j] == '\\' && j + 1 < n && QByteArray("$`\"\\\n").contains(line[j + 1])) {
                    ++j;
                    // Backslash and line end both vanish; before other characters than those
                    // listed the backslash itself is kept.
                    if (line[j] == '\n')
                        continue;
                }
                word += line[j];
            }
            if (j >= n) {
                words.clear();
                return false;
            }
            i = j;
        } else if (c == '\\' && i + 1 < n) {
            ++i;
            if (line[i] != '\n') {   // a backslash before a line end joins the lines
                word += line[i];
                inWord = true;
            }
        } else {
            // A lone backslash at the very end of the line also lands here and is kept.
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    return true;
}

QByteArray FindProgram(const QByteArray& name, const QByteArray& programDir)
{
    if (name.isEmpty())
        return QByteArray();
    if (name.startsWith('/'))
        return isExecutableFile(name) ? name : QByteArray();
    if (name.contains('/')) {
        // A relative path with a slash is taken from programDir, not from the current folder, and
        // PATH is not tried.
        const QByteArray path = joined(programDir, name);
        return !programDir.isEmpty() && isExecutableFile(path) ? path : QByteArray();
    }
    if (!programDir.isEmpty() && isExecutableFile(joined(programDir, name)))
        return joined(programDir, name);
    const QList<QByteArray> dirs = qgetenv("PATH").split(':');
    for (const QByteArray& dir : dirs) {
        // An empty or relative entry would be taken from the current
        // folder, which follows the user's movies.
        if (!dir.startsWith('/'))
            continue;
        const QByteArray path = joined(dir, name);
        if (isExecutableFile(path))
            return path;
    }
    return QByteArray();
}

bool ExecuteCommandLine(const QByteArray& commandLine, const QByteArray& programDir)
{
    QList<QByteArray> words;
    // A blank line splits successfully into nothing, so words.first() needs the second test.
    if (!SplitCommandLine(commandLine, words) || words.isEmpty())
        return false;
    const QByteArray program = FindProgram(words.first(), programDir);
    if (program.isEmpty())
        return false;
    QStringList arguments;
    for (qsizetype i = 1; i < words.size(); ++i)
        arguments.append(QFile::decodeName(words[i]));
    QProcess process;
    process.setProgram(QFile::decodeName(program));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // The program runs on after process is destroyed; the result tells only whether it started.
    return process.startDetached();
}
