#pragma once
#include <QByteArray>
#include <QList>

// Starting a program from a command line written in a settings file, without
// a shell: the line is split into words with the shell's quoting (single and
// double quotes, backslash escapes) and nothing else, so "$", "*", ";", "|",
// ">" and the like stay literal parts of the words.

// False for a quote that is never closed; `words` is then empty.
bool SplitCommandLine(const QByteArray& line, QList<QByteArray>& words);

// The file that runs for a program name, or empty when there is none. An
// absolute path is used as it stands; a relative one is taken in
// `programDir` (the folder of our executable); a bare name is looked for in
// `programDir`, then in the absolute folders of PATH. The current folder is
// never searched, nor a relative PATH entry taken from it: it follows the
// movies the user opened, and a file planted beside a movie must not be
// able to stand in for the installer.
QByteArray FindProgram(const QByteArray& name, const QByteArray& programDir);

// Starts the command line and does not wait for it; true when the process
// was started.
bool ExecuteCommandLine(const QByteArray& commandLine, const QByteArray& programDir);
