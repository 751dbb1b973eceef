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
