// The editor's creation, its refreshes and the routing of Qt's events to
// its handlers.
#include "movielist/formmovielist.h"

#include "widgets/usercommand.h"

#include "playback/playercontrol.h"
#include "widgets/formstorage.h"
#include "widgets/panel.h"
#include "strings/stringcontainer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>

TFormMovieList::TFormMovieList(PlayerControl* player, QWidget* parent) : QDialog(parent), player_(player)
{
    // The editor is kept up to date while it is hidden too.
    connect(player_, &PlayerControl::ListChanged, this, &TFormMovieList::UpdateList);
    // What adding other players' playlists left out is said in the editor's
    // words, wherever the add came from.
    connect(player_, &PlayerControl::ListNoticesFound, this, [this](const QList<ListNotice>& notices) {
        ShowListNotices(noticeWindow_ ? noticeWindow_.data() : static_cast<QWidget*>(this), notices);
    });
    createControls();
    bindEvents();
    FormCreate();
}

TFormMovieList::~TFormMovieList()
{
    FormDestroy();
}

void TFormMovieList::bindEvents()
{
    const struct {
        QPushButton* button;
        void (TFormMovieList::*handler)();
    } buttons[] = {
        {ButtonClose, &TFormMovieList::ButtonCloseClick},   {ButtonAdd, &TFormMovieList::ButtonAddClick},
        {ButtonSaveAs, &TFormMovieList::ButtonSaveAsClick}, {ButtonClear, &TFormMovieList::ButtonClearClick},
        {ButtonEdit, &TFormMovieList::ButtonEditClick},     {ButtonCopy, &TFormMovieList::ButtonCopyClick},
        {ButtonSkip, &TFormMovieList::ButtonSkipClick},     {ButtonDelete, &TFormMovieList::ButtonDeleteClick},
        {ButtonUp, &TFormMovieList::ButtonUpClick},         {ButtonDown, &TFormMovieList::ButtonDownClick},
    };
    // Each command's errors meant for the user are told where it began.
    for (const auto& b : buttons)
        connect(b.button, &QPushButton::clicked, this, UserCommand(this, [this, h = b.handler] { (this->*h)(); }));
    const struct {
        QAction* item;
        void (TFormMovieList::*handler)();
    } items[] = {
        {ShortcutDelete, &TFormMovieList::ButtonDeleteClick}, {ShortcutInsert, &TFormMovieList::ButtonAddClick},
        {ShortcutSave, &TFormMovieList::ButtonSaveAsClick},   {ShortcutSkip, &TFormMovieList::ButtonSkipClick},
        {ShortcutMoveUp, &TFormMovieList::ButtonUpClick},     {ShortcutMoveDown, &TFormMovieList::ButtonDownClick},
    };
    for (const auto& i : items)
        connect(i.item, &QAction::triggered, this, UserCommand(this, [this, h = i.handler] { (this->*h)(); }));
    // Its action runs on every change of state, the stored one's included.
    connect(CheckBoxLink, &QCheckBox::toggled, this, UserCommand(this, [this] { CheckBoxLinkClick(); }));

    ListBoxMovies->onDrawItem = [this](QPainter& canvas, int index, const QRect& rect, QStyle::State state) {
        ListBoxMoviesDrawItem(canvas, index, rect, state);
    };
    ListBoxMovies->onClick = UserCommand(this, [this] { ListBoxMoviesClick(); });
    ListBoxMovies->onDblClick = UserCommand(this, [this] { ButtonSkipClick(); });
    ListBoxMovies->onMouseDown = UserCommand(this, [this] { ListBoxMoviesMouseDown(); });
    ListBoxMovies->onMouseUp = UserCommand(this, [this] { ListBoxMoviesMouseUp(); });
    ListBoxMovies->onKeyDown = UserCommand(this, [this] { ListBoxMoviesKeyDown(); });
    ListBoxMovies->onKeyUp = UserCommand(this, [this] { ListBoxMoviesKeyUp(); });
    ListBoxMovies->onDragOver = [this](QObject* source, const QPoint& point, TMovieListBox::DragState state) {
        return ListBoxMoviesDragOver(source, point, state);
    };
    ListBoxMovies->onDragDrop =
        UserCommand(this, [this](QObject* source, const QPoint& point) { ListBoxMoviesDragDrop(source, point); });
    ListBoxMovies->onFilesDropped = UserCommand(this, [this](const QMimeData* drop) { DropFiles(drop); });
    PanelList->installEventFilter(this);
}

void TFormMovieList::FormCreate()
{
    TranslateWindow(this);
    releaseShortcutClashes();
    fitControlsToTexts();
    LabelMovies->resize(LabelMovies->sizeHint().width(), LabelMovies->height());
    PanelCaption->layout()->invalidate();
    Titles->setSource(&player_->Movies());
    ListBoxMovies->reload();
    setAcceptDrops(true);
}

void TFormMovieList::FormDestroy()
{
    // The program can end with the window open: its place is kept then too.
    if (isVisible())
        formStorage->save();
    // The list box may still report to the window while its parts go.
    ListBoxMovies->clearHandlers();
    Titles->setSource(nullptr);
}

void TFormMovieList::FormShow()
{
    UpdatePositions();
    TakeKeyboard();
}

void TFormMovieList::TakeKeyboard()
{
    // A tool window is not made active by being shown, nor is it made
    // active again when a dialog over it closes: its keys would go to the
    // main window until the user clicked here.
    activateWindow();
    ListBoxMovies->setFocus();
}

void TFormMovieList::releaseShortcutClashes()
{
    // The player's keys act in every window and come first, as they did
    // where an accelerator of this window had the same key.
    QList<QKeySequence> global;
    for (const QWidget* window : QApplication::topLevelWidgets())
        for (const QAction* a : window->actions())
            if (a->shortcutContext() == Qt::ApplicationShortcut && !a->shortcut().isEmpty())
                global.append(a->shortcut());
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (global.contains(QKeySequence::mnemonic(b->text())))
            b->setShortcut(QKeySequence());
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() && global.contains(QKeySequence::mnemonic(l->text())))
            l->setBuddy(nullptr);
}

int TFormMovieList::SelectedIndex() const
{
    return ListBoxMovies->ItemIndex();
}

void TFormMovieList::UpdateList(bool reload)
{
    if (reload) {
        const int selected = SelectedIndex();
        ListBoxMovies->reload();
        const int n = ListBoxMovies->count();
        SelectItem(n == 0 ? -1 : selected < 0 ? 0 : selected < n ? selected : n - 1);
    }
    // The titles are read as they are drawn, so a repaint shows them all
    // anew, and the bold mark where the current entry now is.
    ListBoxMovies->viewport()->update();
    if (CheckBoxLink->isChecked())
        SelectItem(player_->CurrentEntry());
    UpdatePositions();
}

void TFormMovieList::UpdatePositions()
{
    const int n = ListBoxMovies->count();
    const int s = SelectedIndex();
    const int c = player_->CurrentEntry();
    const int total = player_->Movies().MovieCount();
    ButtonSaveAs->setEnabled(n > 0);
    ButtonClear->setEnabled(n > 0);
    ButtonCopy->setEnabled(n > 0);
    ButtonEdit->setEnabled(s >= 0);
    ButtonDelete->setEnabled(s >= 0);
    ButtonSkip->setEnabled(s >= 0 && s != c);
    ButtonUp->setEnabled(n > 0 && s > 0);
    ButtonDown->setEnabled(n > 0 && s < n - 1);
    LabelPositions->setText(CheckBoxLink->isChecked() ? QString::asprintf("%d/%d", c + 1, total)
                                                      : QString::asprintf("%d/%d/%d", s + 1, c + 1, total));
}

void TFormMovieList::PanelListResize()
{
    // The ellipses follow the new width.
    ListBoxMovies->viewport()->update();
}

void TFormMovieList::ButtonCloseClick()
{
    close();
}

void TFormMovieList::DropFiles(const QMimeData* drop)
{
    // Added to the list as it stands: play goes on, nothing comes forward.
    player_->AddDroppedFiles(drop);
}

void TFormMovieList::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        formStorage->restore();
        FormShow();
    }
    QDialog::showEvent(event);
}

void TFormMovieList::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        formStorage->save();
    QDialog::hideEvent(event);
}

void TFormMovieList::dragEnterEvent(QDragEnterEvent* event)
{
    if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFormMovieList::dropEvent(QDropEvent* event)
{
    if (!HasLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    DropFiles(event->mimeData());
}

bool TFormMovieList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelList && event->type() == QEvent::Resize)
        PanelListResize();
    return QDialog::eventFilter(watched, event);
}
