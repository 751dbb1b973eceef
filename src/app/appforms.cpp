#include "app/appforms.h"

#include "about/formabout.h"
#include "platform/application.h"
#include "display/formfullscreen.h"
#include "main/formmain.h"
#include "movielist/formedit.h"
#include "movielist/formmovielist.h"
#include "model/moviememory.h"
#include "playback/player.h"
#include "desktop/idleinhibitor.h"

#include <QPointer>

Player* ApplicationPlayer = nullptr;
TFormMovieList* FormMovieList = nullptr;
QWidget* FormFullScreen = nullptr;
TFormEdit* FormEdit = nullptr;
TFormAbout* FormAbout = nullptr;

void CreateApplicationForms()
{
    auto* player = new Player();
    ApplicationPlayer = player;
    // Each movie's channels, sound stream and place, kept between runs.
    player->RememberMovies(MovieMemoryFile());
    auto* main = new TFormMain(*player);
    FormMovieList = new TFormMovieList(player);
    auto* fullScreen = new TFormFullScreen(player, main, main->PictureMenu());
    FormFullScreen = fullScreen;
    FormEdit = new TFormEdit(player, [editor = FormMovieList] { return editor->SelectedIndex(); });
    FormAbout = new TFormAbout();
    ConnectApplicationForms(main, FormMovieList, fullScreen, FormEdit, FormAbout);
    // The desktop stays awake while a movie plays, in a window as in full
    // screen; a movie being opened is about to play.
    if (Application::desktopIntegration()) {
        auto* awake = new IdleInhibitor(DesktopIdleHoldWays(), main);
        QObject::connect(player, &PlayerControl::Changed, awake,
                         [player, awake] { awake->SetWanted(player->State() == psPlaying || player->Opening()); });
    }
}

void ConnectApplicationForms(TFormMain* main, TFormMovieList* editor, TFormFullScreen* fullScreen, TFormEdit* edit,
                             TFormAbout* about)
{
    if (!main)
        return;
    if (editor) {
        QObject::connect(main, &TFormMain::MovieListWanted, editor, [editor] { editor->setVisible(!editor->isVisible()); });
        // What adding other players' playlists left out is said in the
        // editor's words, over the main window, wherever the add came from.
        editor->SetNoticeWindow(main);
    }
    if (about)
        QObject::connect(main, &TFormMain::AboutWanted, about, [about] { about->exec(); });
    if (fullScreen)
        main->SetFullScreenWindow(fullScreen, fullScreen->Surface());
    if (editor && edit)
        QObject::connect(editor, &TFormMovieList::EditWanted, edit, [edit] { edit->exec(); });
    if (edit)
        QObject::connect(edit, &TFormEdit::CurrentCoverEdited, main, &TFormMain::ShowEditedCover);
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
    delete ApplicationPlayer;
    ApplicationPlayer = nullptr;
}
