#pragma once
#include <QList>

class Player;
class QWidget;
class TFormAbout;
class TFormEdit;
class TFormFullScreen;
class TFormMain;
class TFormMovieList;

// The program's windows, created once at start-up in the designed order and
// alive for the whole run. This is the one place that knows them all: the
// others get what they need through their constructors and the signals
// connected here.
// The player the windows show, made before them and gone after them.
extern Player* ApplicationPlayer;
extern TFormMovieList* FormMovieList;
extern QWidget* FormFullScreen;
extern TFormEdit* FormEdit;
extern TFormAbout* FormAbout;

void CreateApplicationForms();
QList<QWidget*> ApplicationForms();   // in creation order
void DestroyApplicationForms();

// What ties the windows to each other, for windows made one by one (the
// program makes them all with CreateApplicationForms). Any may be null.
void ConnectApplicationForms(TFormMain* main, TFormMovieList* editor, TFormFullScreen* fullScreen, TFormEdit* edit,
                             TFormAbout* about);
