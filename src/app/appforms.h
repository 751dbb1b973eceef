#pragma once
#include <QList>

class QWidget;
class QDialog;
class TFormMain;

// The program's windows, created once at start-up in the designed order and
// alive for the whole run.
extern QWidget* FormMovieList;
extern QWidget* FormFullScreen;
extern QDialog* FormEdit;
extern QDialog* FormAbout;

void CreateApplicationForms();
QList<QWidget*> ApplicationForms();   // in creation order
void DestroyApplicationForms();
