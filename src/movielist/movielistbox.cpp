/*
 * Shows the movie list's titles in an owner-drawn list view and turns Qt's selection, mouse, key
 * and drag events into calls of the window's handlers. The model keeps only a row count and reads
 * a title when asked, so a change in the number of entries shows only after a reload. Selections
 * made by the program run under a flag that keeps onClick silent. Drags of an entry are put to the
 * window at every move and handed over on the drop, while dropped files take a path of their own.
 * Two timers help: one scrolls during a drag, the other holds back a scroll until the item has
 * been laid out.
 */
#include "movielist/movielistbox.h"

#include "model/movielistmodel.h"
#include "model/displaytext.h"
#include "widgets/filedrop.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

// Marks a drag as one of an entry. startDrag writes the row under this type, and isEntryDrag looks
// only for the type.
const char* const TMovieListBox::EntryMimeType = "application/x-merlodisc-movie-entry";

bool HasLocalFiles(const QMimeData* data)
{
    return !UsableDroppedFiles(data).isEmpty();
}

TMovieTitles::TMovieTitles(QObject* parent) : QAbstractListModel(parent)
{
    setObjectName(QStringLiteral("Titles"));
}

// Rows come and go at the end, wherever the list itself changed: from 5 entries to 8, rows 5 to 7
// are inserted; back to 5, the same rows are removed. With an equal count no signal is sent, so
// this alone causes no repaint.
void TMovieTitles::Reload()
{
    const int n = list_ ? list_->MovieCount() : 0;
    // Only the count matters to the view; the rows themselves are read
    // afresh when they are drawn.
    if (n > count_) {
        // count_ changes between the begin and end calls, as Qt demands: views may ask for
        // rowCount in either.
        beginInsertRows(QModelIndex(), count_, n - 1);
        count_ = n;
        endInsertRows();
    } else if (n < count_) {
        beginRemoveRows(QModelIndex(), n, count_ - 1);
        count_ = n;
        endRemoveRows();
    }
}

QString TMovieTitles::title(int row) const
{
    // An invalid index arrives here from data as row -1 and gives a null string.
    if (!list_ || row < 0 || row >= count_)
        return QString();
    return ShownTitle(list_->GetMovieField(row, mfTitle));
}

int TMovieTitles::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

QVariant TMovieTitles::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return title(index.row());
    return QVariant();
}

Qt::ItemFlags TMovieTitles::flags(const QModelIndex& index) const
{
    // Only the space outside the items is a drop target to Qt; the box overrides the drag events
    // and decides about the items itself.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

namespace {
// Hands the drawing of each visible item to the list box's window.
class ItemDrawer : public QStyledItemDelegate {
public:
    explicit ItemDrawer(TMovieListBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The handler may change pen and font; restoring them keeps its changes out of the focus
        // frame and the next item.
        painter->save();
        if (box_->onDrawItem)
            box_->onDrawItem(*painter, index.row(), option.rect, option.state);
        painter->restore();
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            focus.initFrom(box_);
            focus.rect = option.rect;
            // Some styles draw the focus frame only when this flag is set.
            focus.state |= QStyle::State_KeyboardFocusChange;
            focus.backgroundColor = option.palette.color(QPalette::Highlight);
            box_->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, box_);
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), TMovieListBox::ItemHeight);
    }

private:
    TMovieListBox* box_;
};
} // namespace

TMovieListBox::TMovieListBox(QWidget* parent, TMovieTitles* titles)
    : QListView(parent), titles_(titles), scrollTimer_(new QTimer(this)), layoutWait_(new QTimer(this))
{
    setObjectName(QStringLiteral("ListBoxMovies"));
    setUniformItemSizes(true);
    // A list of a million entries takes the view tens of milliseconds to
    // lay out: beyond a batch it is laid out between turns of the event loop.
    setLayoutMode(QListView::Batched);
    setBatchSize(LayoutBatch);
    // setItemDelegate does not take ownership; the delegate goes with the box because the box is
    // its parent.
    setItemDelegate(new ItemDrawer(this));
    setModel(titles);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    setAutoScroll(false);   // the drag scrolls by itself, below
    viewport()->setAcceptDrops(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would hang on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!programSelecting_ && onClick)
            onClick();
    });
    scrollTimer_->setInterval(50);
    connect(scrollTimer_, &QTimer::timeout, this, [this] { autoScroll(); });
    layoutWait_->setInterval(10);
    connect(layoutWait_, &QTimer::timeout, this, [this] { scrollWhenLaidOut(); });
}

// Each handler is tested before it is called, so events that still arrive afterwards pass without
// effect.
void TMovieListBox::clearHandlers()
{
    onDrawItem = nullptr;
    onClick = onDblClick = onMouseDown = onMouseUp = onKeyDown = onKeyUp = nullptr;
    onDragOver = nullptr;
    onDragDrop = nullptr;
    onFilesDropped = nullptr;
}

void TMovieListBox::reload()
{
    // Removing the selected row changes the selection at once, inside Reload, and must not reach
    // onClick. The guard puts back the former value, so it may be nested.
    QScopedValueRollback<bool> guard(programSelecting_, true);
    titles_->Reload();
}

int TMovieListBox::count() const
{
    return titles_->count();
}

int TMovieListBox::ItemIndex() const
{
    const QItemSelectionModel* sel = selectionModel();
    const QModelIndex current = sel->currentIndex();
    // The current item may be unselected, for it also carries the focus. Only a selected one
    // counts; failing that, the selection itself is asked.
    if (current.isValid() && sel->isSelected(current))
        return current.row();
    if (!sel->hasSelection())
        return -1;
    const QModelIndexList rows = sel->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// The range is that of the rows known to the model, so after entries were added reload must come
// first. Any index outside it clears both the selection and the current item.
void TMovieListBox::setItemIndex(int index)
{
    QScopedValueRollback<bool> guard(programSelecting_, true);
    if (index < 0 || index >= count()) {
        selectionModel()->clear();
        return;
    }
    const QModelIndex item = titles_->index(index);
    selectionModel()->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
    // Held as a persistent index: if the row is removed while the scroll waits, the index turns
    // invalid and the scroll lapses.
    pendingScroll_ = item;
    scrollWhenLaidOut();
}

void TMovieListBox::scrollWhenLaidOut()
{
    // The view lays out a large list in batches: an item beyond those laid
    // out has no place yet, and a scroll to it would do nothing.
    const QModelIndex item = pendingScroll_;
    // Batches are laid out from the top, so once the last item has a place all have one. The wait
    // ends when the item has its place, is gone, or the whole list is laid out; otherwise the
    // timer asks again every 10 ms.
    const QModelIndex last = count() > 0 ? titles_->index(count() - 1) : QModelIndex();
    if (!item.isValid() || !rectForIndex(item).isNull() || !last.isValid() || !rectForIndex(last).isNull()) {
        if (item.isValid())
            scrollTo(item);
        pendingScroll_ = QPersistentModelIndex();
        layoutWait_->stop();
        return;
    }
    if (!layoutWait_->isActive())
        layoutWait_->start();
}

int TMovieListBox::ItemAtPos(const QPoint& point) const
{
    const QModelIndex item = indexAt(point);
    return item.isValid() ? item.row() : -1;
}

// The rectangle is in viewport coordinates. The null one for -1 is relied on by setDragFrame and
// paintEvent, which then have nothing to repaint or draw.
QRect TMovieListBox::ItemRect(int index) const
{
    return index >= 0 && index < count() ? visualRect(titles_->index(index)) : QRect();
}

void TMovieListBox::setDragFrame(int index)
{
    if (index == dragFrame_)
        return;
    // ItemRect reads dragFrame_, so the old item is marked for repainting before the change and
    // the new one after it.
    viewport()->update(ItemRect(dragFrame_));
    dragFrame_ = index;
    viewport()->update(ItemRect(dragFrame_));
}

QItemSelectionModel::SelectionFlags TMovieListBox::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const
{
    // One item stays selected as the user moves or clicks: no toggling it
    // off, no cursor that wanders away from the selection.
    QItemSelectionModel::SelectionFlags flags = QListView::selectionCommand(index, event);
    // A click where there is no item, below the last one, leaves the
    // selection as it is.
    if (!index.isValid())
        return event ? QItemSelectionModel::NoUpdate : flags;
    const bool keyMove = event && event->type() == QEvent::KeyPress;
    // Without this a Ctrl+click on the selected item could take its selection away.
    if (keyMove || flags.testAnyFlags(QItemSelectionModel::Select | QItemSelectionModel::Deselect
                                      | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void TMovieListBox::paintEvent(QPaintEvent* event)
{
    // The items are painted first, or they would cover the frame.
    QListView::paintEvent(event);
    const QRect frame = ItemRect(dragFrame_);
    if (frame.isValid()) {
        QPainter p(viewport());
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        p.setPen(pen);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so both are cut
        // by one to stay within the item.
        p.drawRect(frame.adjusted(0, 0, -1, -1));
    }
}

void TMovieListBox::mousePressEvent(QMouseEvent* event)
{
    // Called before the base class, which changes the selection and so triggers onClick: the
    // window's click handler must already know that the user is selecting.
    if (onMouseDown)
        onMouseDown();
    // Only the left button chooses, as in any list box.
    if (event->button() == Qt::LeftButton)
        QListView::mousePressEvent(event);
    else
        event->accept();
}

void TMovieListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        QListView::mouseReleaseEvent(event);
    // Called after the base class, so that a selection changed by the release still counts as the
    // user's.
    if (onMouseUp)
        onMouseUp();
}

void TMovieListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends a double-click in place of the second press, so the press is reported here to pair
    // with the release that follows.
    if (onMouseDown)
        onMouseDown();
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
    // Only a double-click on an item chooses it.
    if (onDblClick && indexAt(event->position().toPoint()).isValid())
        onDblClick();
}

void TMovieListBox::keyPressEvent(QKeyEvent* event)
{
    // The same order as for the mouse: down before the key moves the selection, up after the key
    // was handled.
    if (onKeyDown)
        onKeyDown();
    QListView::keyPressEvent(event);
}

void TMovieListBox::keyReleaseEvent(QKeyEvent* event)
{
    QListView::keyReleaseEvent(event);
    if (onKeyUp)
        onKeyUp();
}

void TMovieListBox::startDrag(Qt::DropActions)
{
    const int row = ItemIndex();
    if (row < 0)
        return;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(EntryMimeType), QByteArray::number(row));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // Returns only when the drag is over, with any drop already handled. The drag owns the data,
    // and Qt deletes the drag.
    drag->exec(Qt::MoveAction);
    // The button came up inside the drag, where no release reaches us.
    if (onMouseUp)
        onMouseUp();
}

bool TMovieListBox::isEntryDrag(const QDropEvent* event) const
{
    return event->mimeData() && event->mimeData()->hasFormat(QString::fromLatin1(EntryMimeType));
}

// Keeps point and source for autoScroll and dragLeaveEvent, which get neither from an event. The
// handler's answer decides whether a drop is possible here.
void TMovieListBox::dragOver(QDropEvent* event, DragState state)
{
    dragPos_ = event->position().toPoint();
    dragSource_ = event->source();
    const bool accept = onDragOver && onDragOver(dragSource_, dragPos_, state);
    event->setDropAction(Qt::MoveAction);
    event->setAccepted(accept);
    // Near the top or the bottom the list scrolls on while the entry is held.
    const int margin = ItemHeight;
    // In a viewport 200 high the edges are y below 16 and y from 184 on.
    const bool nearEdge = dragPos_.y() < margin || dragPos_.y() >= viewport()->height() - margin;
    // A running timer is left alone: starting it anew would begin its 50 ms again, and steady
    // moves could hold off the scroll.
    if (nearEdge && !scrollTimer_->isActive())
        scrollTimer_->start();
    else if (!nearEdge)
        scrollTimer_->stop();
}

void TMovieListBox::autoScroll()
{
    QScrollBar* bar = verticalScrollBar();
    const int step = dragPos_.y() < ItemHeight ? -1 : 1;
    const int before = bar->value();
    bar->setValue(before + step * bar->singleStep());
    // The bar keeps its value at either end of its range, so an unchanged value means there is
    // nowhere left to scroll.
    if (bar->value() == before) {
        scrollTimer_->stop();
        return;
    }
    // The point now lies over another item.
    if (onDragOver)
        onDragOver(dragSource_, dragPos_, DragMove);
}

void TMovieListBox::dragEnterEvent(QDragEnterEvent* event)
{
    if (isEntryDrag(event)) {
        // Taken in so that the moves keep coming; each move says whether a
        // drop may happen where the cursor is.
        dragOver(event, DragEnter);
        event->accept();
    } else if (HasLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TMovieListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (isEntryDrag(event))
        dragOver(event, DragMove);
    else if (HasLocalFiles(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TMovieListBox::dragLeaveEvent(QDragLeaveEvent*)
{
    scrollTimer_->stop();
    // dragSource_ is set only by entry drags, so files leaving the box cause no call.
    if (onDragOver && dragSource_)
        onDragOver(dragSource_, dragPos_, DragLeave);
    dragSource_ = nullptr;
}

void TMovieListBox::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the timer and the source are dealt with here as
    // well.
    scrollTimer_->stop();
    if (isEntryDrag(event)) {
        const QPoint point = event->position().toPoint();
        QObject* source = event->source();
        dragSource_ = nullptr;
        event->setDropAction(Qt::MoveAction);
        event->accept();
        // The frame goes before the entry moves, as when the drag leaves.
        if (onDragOver)
            onDragOver(source, point, DragLeave);
        if (onDragDrop)
            onDragDrop(source, point);
    } else if (HasLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
        if (onFilesDropped)
            onFilesDropped(event->mimeData());
    } else {
        event->ignore();
    }
}
