#pragma once
#include <QAbstractListModel>
#include <QListView>
#include <QStyle>

#include <functional>

class MovieListModel;
class QMimeData;
class QTimer;

// The titles of the movie list, one row per entry. Nothing is copied: a
// title is read from the list when a row is drawn, so reloading only brings
// the row count in line and a list of any length costs no more to reload.
class TMovieTitles : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TMovieTitles(QObject* parent);

    void setSource(const MovieListModel* list) { list_ = list; }
    const MovieListModel* source() const { return list_; }

    // The rows the view knows of; Reload brings them to the list's count.
    int count() const { return count_; }
    void Reload();

    // Bytes of the list shown as text, here at the widget's edge.
    QString title(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const MovieListModel* list_ = nullptr;
    int count_ = 0;
};

// The owner-drawn list box of the editor over the titles: fixed item
// height, one selected item or none, and the press, key and drag events
// handed to its window. The window draws the items itself.
class TMovieListBox : public QListView {
    Q_OBJECT
public:
    enum DragState { DragEnter, DragLeave, DragMove };
    static constexpr int ItemHeight = 16;
    static constexpr int LayoutBatch = 100000;

    TMovieListBox(QWidget* parent, TMovieTitles* titles);

    int count() const;
    // Brings the rows in line with the list; a selection that goes with
    // removed rows is no user's doing either.
    void reload();
    // The selected item, -1 for none.
    int ItemIndex() const;
    // Selecting from the program is no user's choice: no click is reported.
    void setItemIndex(int index);
    // The item under a point of the list, -1 where there is none.
    int ItemAtPos(const QPoint& point) const;
    QRect ItemRect(int index) const;
    // A dotted frame round an item while something is dragged over it.
    void setDragFrame(int index);
    int dragFrame() const { return dragFrame_; }

    // The window's handlers.
    std::function<void(QPainter& painter, int index, const QRect& rect, QStyle::State state)> onDrawItem;
    std::function<void()> onClick;          // the user changed the selection
    std::function<void()> onDblClick;
    std::function<void()> onMouseDown;
    std::function<void()> onMouseUp;
    std::function<void()> onKeyDown;
    std::function<void()> onKeyUp;
    // Whether the entry dragged from source may be dropped at point.
    std::function<bool(QObject* source, const QPoint& point, DragState state)> onDragOver;
    std::function<void(QObject* source, const QPoint& point)> onDragDrop;
    // Files dragged in from outside.
    std::function<void(const QMimeData* data)> onFilesDropped;

    // Drops the window's handlers, for a window that is going away.
    void clearHandlers();

    // The type of the data that a drag of an item carries.
    static const char* const EntryMimeType;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isEntryDrag(const QDropEvent* event) const;
    void dragOver(QDropEvent* event, DragState state);
    void autoScroll();

    TMovieTitles* titles_;
    bool programSelecting_ = false;
    int dragFrame_ = -1;
    QPoint dragPos_;
    QObject* dragSource_ = nullptr;
    QTimer* scrollTimer_;
    // An item selected before the view had laid it out is scrolled to
    // once it has.
    void scrollWhenLaidOut();
    QPersistentModelIndex pendingScroll_;
    QTimer* layoutWait_;
};

// Dragged data that holds a plain local file to add.
bool HasLocalFiles(const QMimeData* data);
