// The editor's buttons and the keys that share their actions.
#include "movielist/formmovielist.h"

#include "app/appforms.h"
#include "main/formmain.h"
#include "movielist/formedit.h"
#include "platform/widgets/filedialogs.h"

#include <QCheckBox>
#include <QPushButton>

void TFormMovieList::ButtonAddClick()
{
    // The dialog leaves the current folder at the chosen files, which is
    // where relative entries of a chosen list are looked for.
    if (!FormMain)
        return;
    const bool confirmed = OpenDialog->Execute(this);
    TakeKeyboard();
    if (confirmed)
        FormMain->AddMoviesThen(OpenDialog->Files, false);
}

void TFormMovieList::ButtonSaveAsClick()
{
    if (!FormMain)
        return;
    const bool confirmed = SaveDialog->Execute(this);
    TakeKeyboard();
    // A failed save throws, and the error box says so.
    if (confirmed)
        FormMain->SaveMovies(SaveDialog->FileName);
}

void TFormMovieList::ButtonClearClick()
{
    if (FormMain)
        FormMain->ClearMovies();
}

void TFormMovieList::ButtonEditClick()
{
    if (FormEdit && SelectedIndex() >= 0) {
        FormEdit->exec();
        TakeKeyboard();
    }
}

void TFormMovieList::ButtonCopyClick()
{
    if (!FormMain)
        return;
    SelectItem(FormMain->CopyMovie(SelectedIndex()));
    UpdatePositions();
}

void TFormMovieList::ButtonSkipClick()
{
    if (!FormMain)
        return;
    const int s = SelectedIndex();
    if (s != FormMain->CurrentIndex()) {
        FormMain->SetCloseAtEnd(false);
        FormMain->SelectMovie(s);
    } else if (FormMain->BitBtnPlay->isEnabled()) {
        FormMain->BitBtnPlayClick();
    }
}

void TFormMovieList::ButtonDeleteClick()
{
    // The refresh keeps the selection at its place: the entry that
    // followed, or the new last one.
    if (FormMain)
        FormMain->DeleteMovie(SelectedIndex());
}

void TFormMovieList::ButtonUpClick()
{
    if (!FormMain)
        return;
    const int s = SelectedIndex();
    SelectItem(FormMain->MoveMovie(s, s - 1));
    UpdatePositions();
}

void TFormMovieList::ButtonDownClick()
{
    if (!FormMain)
        return;
    // Inserting after the next entry.
    const int s = SelectedIndex();
    SelectItem(FormMain->MoveMovie(s, s + 2));
    UpdatePositions();
}

void TFormMovieList::CheckBoxLinkClick()
{
    if (CheckBoxLink->isChecked())
        SelectItem(FormMain ? FormMain->CurrentIndex() : -1);
    UpdatePositions();
}
