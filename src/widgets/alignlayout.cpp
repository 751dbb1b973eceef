/*
 * Shares out the parent's area by shrinking one free rectangle: setGeometry gives each docked
 * child a strip of it and leaves the remainder to the next. add and addItem fill entries_, the
 * list behind the item methods that Qt calls. A docked child's extent is not stored here: each
 * pass reads it from the item's current geometry.
 */
#include "widgets/alignlayout.h"

#include <QWidget>

AlignLayout::AlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

AlignLayout::~AlignLayout()
{
    // The layout owns its items, and takeAt removes each one before it is deleted, so the loop
    // ends on an empty list. Deleting an item leaves its widget alive.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void AlignLayout::add(QWidget* w, Align align)
{
    addChildWidget(w);
    entries_.append({new QWidgetItem(w), align});
    invalidate();
}

void AlignLayout::addItem(QLayoutItem* item)
{
    entries_.append({item, Align::None});
}

QLayoutItem* AlignLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* AlignLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    return entries_.takeAt(index).item;
}

int AlignLayout::count() const
{
    return int(entries_.size());
}

QSize AlignLayout::sizeHint() const
{
    return minimumSize();
}

QSize AlignLayout::minimumSize() const
{
    // No least size is claimed, so the layout never stops the parent from shrinking.
    return QSize(0, 0);
}

void AlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    QRect rest = contentsRect();
    for (Align kind : {Align::Top, Align::Bottom, Align::Left, Align::Right, Align::Client}) {
        for (const Entry& e : entries_) {
            if (e.align != kind)
                continue;
            QWidget* w = e.item->widget();
            // A hidden child takes no strip, so the others close up over its place.
            if (w && w->isHidden())
                continue;
            const QRect now = e.item->geometry();
            switch (kind) {
            case Align::Top:
                e.item->setGeometry(QRect(rest.left(), rest.top(), rest.width(), now.height()));
                rest.setTop(rest.top() + now.height());
                break;
            case Align::Bottom:
                // QRect's bottom is the last row inside: with rows 0 to 99 and a height of 20, the
                // child starts at 99 + 1 - 20 = 80 and the rest ends at 79.
                e.item->setGeometry(QRect(rest.left(), rest.bottom() + 1 - now.height(), rest.width(), now.height()));
                rest.setBottom(rest.bottom() - now.height());
                break;
            case Align::Left:
                e.item->setGeometry(QRect(rest.left(), rest.top(), now.width(), rest.height()));
                rest.setLeft(rest.left() + now.width());
                break;
            case Align::Right:
                e.item->setGeometry(QRect(rest.right() + 1 - now.width(), rest.top(), now.width(), rest.height()));
                rest.setRight(rest.right() - now.width());
                break;
            case Align::Client:
                e.item->setGeometry(rest);
                break;
            case Align::None:
                break;
            }
        }
    }
}

AlignLayout* alignLayout(QWidget* parent)
{
    if (auto* existing = qobject_cast<AlignLayout*>(parent->layout()))
        return existing;
    return new AlignLayout(parent);
}
