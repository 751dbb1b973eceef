// The editor's buttons and the keys that share their actions.
#include "movielist/formmovielist.h"

#include "model/displaytext.h"
#include "model/playlistfile.h"
#include "movielist/savelistdialog.h"
#include "playback/playercontrol.h"
#include "strings/formattext.h"
#include "widgets/filedialogs.h"
#include "widgets/messagebox.h"

#include <QFile>

#include <QCheckBox>
#include <QPushButton>

void TFormMovieList::ButtonAddClick()
{
    // The dialog leaves the current folder at the chosen files, which is
    // where relative entries of a chosen list are looked for.
    const bool confirmed = OpenDialog->Execute(this);
    TakeKeyboard();
    if (confirmed)
        player_->AddMovies(OpenDialog->Files);
}

void TFormMovieList::ButtonSaveAsClick()
{
    const bool confirmed = SaveDialog->Execute(this);
    TakeKeyboard();
    if (!confirmed)
        return;
    // The kind the name's extension says, else the filter's.
    const QStringList patterns = FilterPatterns(SaveDialog->Filter(), SaveDialog->FilterIndex);
    const ListFormat chosen =
        patterns.isEmpty() ? ListFormat::None : ListFormatOf(QFile::encodeName(patterns.first()));
    // A failed save throws, and the error box says so.
    player_->Movies().SaveMovies(SaveDialog->FileName, SavedListFormat(SaveDialog->FileName, chosen),
                                 SaveDialog->RelativePaths());
}

void TFormMovieList::ButtonClearClick()
{
    player_->ClearMovies();
}

void TFormMovieList::ButtonEditClick()
{
    if (SelectedIndex() >= 0) {
        emit EditWanted();
        TakeKeyboard();
    }
}

void TFormMovieList::ButtonCopyClick()
{
    SelectItem(player_->Movies().CopyMovie(SelectedIndex()));
    UpdatePositions();
}

void TFormMovieList::ButtonSkipClick()
{
    const int s = SelectedIndex();
    if (s != player_->CurrentEntry())
        player_->SelectEntry(s);
    else
        player_->Press(PlayerButton::Play);
}

void TFormMovieList::ButtonDeleteClick()
{
    // The refresh keeps the selection at its place: the entry that
    // followed, or the new last one.
    player_->Movies().DeleteMovie(SelectedIndex());
}

void TFormMovieList::ButtonUpClick()
{
    const int s = SelectedIndex();
    SelectItem(player_->Movies().MoveMovie(s, s - 1));
    UpdatePositions();
}

void TFormMovieList::ButtonDownClick()
{
    // Inserting after the next entry.
    const int s = SelectedIndex();
    SelectItem(player_->Movies().MoveMovie(s, s + 2));
    UpdatePositions();
}

void TFormMovieList::CheckBoxLinkClick()
{
    if (CheckBoxLink->isChecked())
        SelectItem(player_->CurrentEntry());
    UpdatePositions();
}

void TFormMovieList::ShowListNotices(QWidget* parent, const QList<MovieListModel::ListNotice>& notices)
{
    QStringList lines;
    for (const MovieListModel::ListNotice& n : notices) {
        const QString list = DisplayText(n.list);
        if (n.leftOut > 0)
            if (const std::optional<QString> text =
                    FormatText(property("LeftOutText").toString(), {list, qint64(n.leftOut)}))
                lines.append(*text);
        if (n.broken)
            if (const std::optional<QString> text = FormatText(property("BrokenListText").toString(), {list}))
                lines.append(*text);
    }
    if (!lines.isEmpty())
        MessageBox::error(parent ? parent : this, lines.join(QLatin1Char('\n')));
}
