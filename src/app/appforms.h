#pragma once
#include <QList>

class QWidget;
class TFormAbout;
class TFormEdit;
class TFormMain;
class TFormMovieList;

// The program's windows, created once at start-up in the designed order and
// alive for the whole run.
extern TFormMovieList* FormMovieList;
extern QWidget* FormFullScreen;
extern TFormEdit* FormEdit;
extern TFormAbout* FormAbout;

void CreateApplicationForms();
QList<QWidget*> ApplicationForms();   // in creation order
void DestroyApplicationForms();
