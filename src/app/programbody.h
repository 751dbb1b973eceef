#pragma once
#include <QApplication>

// The application object: an exception that escapes a handler reaches the
// user as an error box, and the program goes on.
class MerloApplication : public QApplication {
public:
    MerloApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Steps of the program body between the guard and the windows: the title,
// the built-in fatal messages and the strings file.
void InitProgram();
void ShowMainForm();

// "--help" or "--version" among the command-line arguments (argv[1] on),
// the first of them, where no file of that name is in the current folder:
// a file of that name is a movie like any other argument.
enum class ProgramInfo { None, Usage, Version };
ProgramInfo AskedForInfo(int argc, char** argv);
// Prints the usage or the version (from the program file's version data,
// as the About window shows it) on standard output. The exit status: 0, or
// 1 when it could not be written.
int PrintProgramInfo(ProgramInfo info);
