// The list box of the editor: drawing its items, the user's selections and
// reordering by drag.
#include "movielist/formmovielist.h"

#include "playback/playercontrol.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QPainter>

void TFormMovieList::ListBoxMoviesDrawItem(QPainter& canvas, int index, const QRect& rect, QStyle::State state)
{
    const QPalette& palette = ListBoxMovies->palette();
    const QPalette::ColorGroup group = !(state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (state & QStyle::State_Active)  ? QPalette::Active
                                                                         : QPalette::Inactive;
    // Only the selected item is highlighted: an item that merely has the
    // focus (after the selection was cleared) wears the focus frame alone.
    const bool marked = state & QStyle::State_Selected;
    canvas.fillRect(rect, palette.color(group, marked ? QPalette::Highlight : QPalette::Base));
    canvas.setPen(palette.color(group, marked ? QPalette::HighlightedText : QPalette::Text));
    // The current entry is known by its bold title alone.
    QFont font = ListBoxMovies->font();
    font.setBold(index == player_->CurrentEntry());
    canvas.setFont(font);
    const QRect text = rect.adjusted(2, 0, -2, 0);
    const QString title = QFontMetrics(font).elidedText(Titles->title(index), Qt::ElideRight, text.width());
    canvas.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

void TFormMovieList::ListBoxMoviesClick()
{
    if (CheckBoxLink->isChecked()) {
        if (UserSelecting) {
            player_->SelectEntry(SelectedIndex());
        } else {
            // Linked, only the user moves the current entry.
            SelectItem(player_->CurrentEntry());
        }
    }
    UpdatePositions();
}

void TFormMovieList::ListBoxMoviesMouseDown()
{
    UserSelecting = true;
}

void TFormMovieList::ListBoxMoviesMouseUp()
{
    UserSelecting = false;
}

void TFormMovieList::ListBoxMoviesKeyDown()
{
    UserSelecting = true;
}

void TFormMovieList::ListBoxMoviesKeyUp()
{
    UserSelecting = false;
}

bool TFormMovieList::ListBoxMoviesDragOver(QObject* source, const QPoint& point, TMovieListBox::DragState state)
{
    const int i = ListBoxMovies->ItemAtPos(point);
    const bool accept = source == ListBoxMovies && i != SelectedIndex();
    switch (state) {
    case TMovieListBox::DragEnter:
    case TMovieListBox::DragMove:
        ListBoxMovies->setDragFrame(i);
        break;
    case TMovieListBox::DragLeave:
        ListBoxMovies->setDragFrame(-1);
        break;
    }
    DragOverIndex = i;
    return accept;
}

void TFormMovieList::ListBoxMoviesDragDrop(QObject* source, const QPoint& point)
{
    if (source != ListBoxMovies)
        return;
    const int i = ListBoxMovies->ItemAtPos(point);
    const int s = SelectedIndex();
    // The entry takes the place of the one it was dropped on; below the
    // last item (no item) it goes to the top.
    SelectItem(player_->Movies().MoveMovie(s, i > s ? i + 1 : i));
    UpdatePositions();
}
