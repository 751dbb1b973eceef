#include "widgets/menukeys.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace {
class MenuKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Accepting the override hands the key to the menu instead of a shortcut.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

void KeepKeysInMenu(QMenu* menu)
{
    menu->installEventFilter(new MenuKeys(menu));
    for (QAction* a : menu->actions())
        if (a->menu())
            KeepKeysInMenu(a->menu());
}
