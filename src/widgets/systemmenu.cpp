/*
 * Builds a window's menu and carries out what is picked from it. Menu clicks and trigger() both
 * end in handle(), which acts on the window for the standard identifiers and then emits command(),
 * so inserted entries reach the program by the same signal. An entry carries its identifier as
 * data, from which the enabled states are set.
 */
#include "widgets/systemmenu.h"
#include "widgets/menukeys.h"

#include <QShortcut>
#include <QWidget>
#include <QWindow>

SystemMenu::SystemMenu(QWidget* window) : QObject(window), window_(window)
{
    menu_.setObjectName(QString());
    menu_.addAction(make(SC_RESTORE, tr("&Restore")));
    menu_.addAction(make(SC_MOVE, tr("&Move")));
    menu_.addAction(make(SC_SIZE, tr("&Size")));
    menu_.addAction(make(SC_MINIMIZE, tr("Mi&nimize")));
    menu_.addAction(make(SC_MAXIMIZE, tr("Ma&ximize")));
    menu_.addSeparator();
    // The part after the tab is only shown in the shortcut column; it binds no key.
    menu_.addAction(make(SC_CLOSE, tr("&Close\tAlt+F4")));
    KeepKeysInMenu(&menu_);
    auto* open = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), window);
    connect(open, &QShortcut::activated, this, [this] {
        popup(window_->mapToGlobal(QPoint(0, 0)));
    });
    // The window's state can change between openings, so the entries are matched to it each time.
    // Separators have no data and read as 0, which fits no case.
    connect(&menu_, &QMenu::aboutToShow, this, [this] {
        const bool maximized = window_->isMaximized();
        for (QAction* a : menu_.actions()) {
            const int id = a->data().toInt();
            if (id == SC_RESTORE)
                a->setEnabled(maximized || window_->isMinimized());
            else if (id == SC_MAXIMIZE)
                a->setEnabled(!maximized);
            else if (id == SC_MOVE || id == SC_SIZE)
                a->setEnabled(!maximized);
        }
    });
}

QAction* SystemMenu::make(int id, const QString& text)
{
    auto* a = new QAction(text, &menu_);
    a->setData(id);
    connect(a, &QAction::triggered, this, [this, id] { handle(id); });
    return a;
}

void SystemMenu::insertSeparator(int position)
{
    // Separators count as positions. A position at or past the end gives nullptr, which makes
    // insertAction append.
    const QList<QAction*> list = menu_.actions();
    auto* sep = new QAction(&menu_);
    sep->setSeparator(true);
    menu_.insertAction(position < list.size() ? list[position] : nullptr, sep);
}

void SystemMenu::insertCommand(int position, int id, const QString& text)
{
    const QList<QAction*> list = menu_.actions();
    menu_.insertAction(position < list.size() ? list[position] : nullptr, make(id, text));
}

QStringList SystemMenu::texts() const
{
    QStringList out;
    for (const QAction* a : menu_.actions())
        out << (a->isSeparator() ? QString() : a->text());
    return out;
}

void SystemMenu::popup(const QPoint& globalPos)
{
    menu_.popup(globalPos);
}

void SystemMenu::trigger(int id)
{
    handle(id);
}

void SystemMenu::handle(int id)
{
    switch (id) {
    case SC_RESTORE: window_->showNormal(); break;
    case SC_MINIMIZE: window_->showMinimized(); break;
    case SC_MAXIMIZE: window_->showMaximized(); break;
    case SC_CLOSE: window_->close(); break;
    case SC_MOVE:
        // The handle is null until the window has a native window behind it. The drag itself is
        // left to the window system.
        if (QWindow* w = window_->windowHandle())
            w->startSystemMove();
        break;
    case SC_SIZE:
        if (QWindow* w = window_->windowHandle())
            w->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
        break;
    default: break;
    }
    emit command(id);
}
