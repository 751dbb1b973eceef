#include "app/appforms.h"

#include "about/formabout.h"
#include "display/formfullscreen.h"
#include "main/formmain.h"
#include "movielist/formedit.h"
#include "movielist/formmovielist.h"

TFormMovieList* FormMovieList = nullptr;
QWidget* FormFullScreen = nullptr;
TFormEdit* FormEdit = nullptr;
TFormAbout* FormAbout = nullptr;

void CreateApplicationForms()
{
    new TFormMain();
    FormMovieList = new TFormMovieList();
    FormFullScreen = new TFormFullScreen();
    FormEdit = new TFormEdit();
    FormAbout = new TFormAbout();
}

QList<QWidget*> ApplicationForms()
{
    QList<QWidget*> forms;
    for (QWidget* w : {static_cast<QWidget*>(FormMain), static_cast<QWidget*>(FormMovieList),
                       FormFullScreen, static_cast<QWidget*>(FormEdit),
                       static_cast<QWidget*>(FormAbout)})
        if (w)
            forms.append(w);
    return forms;
}

void DestroyApplicationForms()
{
    // The other windows go first: the main window's close stops play, which
    // may still touch them.
    delete FormAbout;
    FormAbout = nullptr;
    delete FormEdit;
    FormEdit = nullptr;
    delete FormFullScreen;
    FormFullScreen = nullptr;
    delete FormMovieList;
    FormMovieList = nullptr;
    delete FormMain;
}
