#pragma once
#include "model/movielistmodel.h"
#include "movielist/movielistbox.h"

#include <QDialog>
#include <QPointer>

class FormStorage;
class PlayerControl;
class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class TFileDialog;
class TSaveListDialog;
class TPanel;

// The Movie List Editor: the player's movie list shown as titles, with the
// commands that add, save, clear, edit, copy, delete, reorder and choose
// entries. It keeps no list of its own and changes the player's only through
// the list operations; the player tells it to redraw, shown or not.
class TFormMovieList : public QDialog {
    Q_OBJECT
public:
    explicit TFormMovieList(PlayerControl* player, QWidget* parent = nullptr);
    ~TFormMovieList() override;

    // Controls, named as designed.
    TPanel* PanelList;
    TPanel* PanelCaption;
    QLabel* LabelMovies;
    QLabel* LabelPositions;
    TMovieListBox* ListBoxMovies;
    TPanel* PanelControls;
    QPushButton* ButtonClose;
    QPushButton* ButtonAdd;
    QPushButton* ButtonSaveAs;
    QPushButton* ButtonClear;
    QPushButton* ButtonEdit;
    QPushButton* ButtonCopy;
    QPushButton* ButtonSkip;
    QPushButton* ButtonDelete;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QCheckBox* CheckBoxLink;
    TFileDialog* OpenDialog;
    TSaveListDialog* SaveDialog;
    QMenu* PopupMenuShortcuts;
    QAction* ShortcutDelete;
    QAction* ShortcutInsert;
    QAction* ShortcutSave;
    QAction* ShortcutSkip;
    QAction* ShortcutMoveUp;
    QAction* ShortcutMoveDown;
    FormStorage* formStorage;

    TMovieTitles* Titles = nullptr;
    int DragOverIndex = -1;     // item under the cursor at the last drag-over
    bool UserSelecting = false; // a button or key is down in the list

    // Redraws after a change of the list (reload) or of the current entry
    // or the play state (no reload).
    void UpdateList(bool reload);
    void UpdatePositions();
    // The selected entry of the list box, -1 for none.
    int SelectedIndex() const;

    void FormCreate();
    void FormDestroy();
    void FormShow();
    // Makes this the active window with the list box focused.
    void TakeKeyboard();
    void PanelListResize();
    void ListBoxMoviesDrawItem(QPainter& canvas, int index, const QRect& rect, QStyle::State state);
    void ListBoxMoviesClick();
    void ListBoxMoviesMouseDown();
    void ListBoxMoviesMouseUp();
    void ListBoxMoviesKeyDown();
    void ListBoxMoviesKeyUp();
    bool ListBoxMoviesDragOver(QObject* source, const QPoint& point, TMovieListBox::DragState state);
    void ListBoxMoviesDragDrop(QObject* source, const QPoint& point);
    void ButtonCloseClick();
    void ButtonAddClick();
    void ButtonSaveAsClick();
    void ButtonClearClick();
    void ButtonEditClick();
    void ButtonCopyClick();
    void ButtonSkipClick();
    void ButtonDeleteClick();
    void ButtonUpClick();
    void ButtonDownClick();
    void CheckBoxLinkClick();
    // Files dropped on the window from outside.
    void DropFiles(const QMimeData* drop);
    // Tells, over parent, what adding other players' playlists left out or
    // could not read, in one message.
    void ShowListNotices(QWidget* parent, const QList<MovieListModel::ListNotice>& notices);
    // The window those messages show over, wherever the add came from (the
    // main window); none: this one.
    void SetNoticeWindow(QWidget* window) { noticeWindow_ = window; }

signals:
    // Edit... asks for the Edit Movie Link dialog on the selected entry.
    void EditWanted();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void bindEvents();
    void releaseShortcutClashes();
    // The buttons as wide as the widest caption needs, at least as designed.
    void fitControlsToTexts();
    void SelectItem(int index) { ListBoxMovies->setItemIndex(index); }

    PlayerControl* player_;
    QPointer<QWidget> noticeWindow_;
};
