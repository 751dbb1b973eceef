// The entry points of the playing track as the window shows them: marked on
// the track bar, listed in the picture's menu, and Page Down and Page Up.
#include "main/formmain.h"

#include "main/entrymarks.h"
#include "model/entrypointplaces.h"
#include "playback/player.h"
#include "widgets/menukeys.h"
#include "widgets/usercommand.h"

#include <QAction>
#include <QMenu>
#include <QSlider>

#include <algorithm>

void TFormMain::CreateEntryPoints()
{
    MenuItemEntryPoints = new QMenu(QStringLiteral("&Entry points"), PopupMenu);
    MenuItemEntryPoints->setObjectName(QStringLiteral("MenuItemEntryPoints"));
    QAction* separator = PopupMenu->addSeparator();
    separator->setObjectName(QStringLiteral("MenuItemSeparator2"));
    PopupMenu->addMenu(MenuItemEntryPoints);
    // Only the submenu's caption shows the separator's visibility.
    connect(MenuItemEntryPoints->menuAction(), &QAction::visibleChanged, separator,
            [this, separator] { separator->setVisible(MenuItemEntryPoints->menuAction()->isVisible()); });
    MenuItemEntryPoints->menuAction()->setVisible(false);
    separator->setVisible(false);
    KeepKeysInMenu(MenuItemEntryPoints);
    MenuItemEntryPoint = new QAction(QStringLiteral("Entry %d"), MenuItemEntryPoints);
    MenuItemEntryPoint->setObjectName(QStringLiteral("MenuItemEntryPoint"));
    connect(MenuItemEntryPoints, &QMenu::triggered, this, UserCommand(this, [this](QAction* item) {
        const QVariant place = item->data();
        if (place.isValid() && isEnabled())
            player_.SeekTo(place.value<std::uint32_t>());
    }));

    // The keys of this window only: the Movie List Editor keeps its own.
    // Without entry points they are left to the track bar.
    auto* next = new QAction(this);
    next->setShortcut(QKeySequence(Qt::Key_PageDown));
    auto* prior = new QAction(this);
    prior->setShortcut(QKeySequence(Qt::Key_PageUp));
    for (QAction* key : {next, prior}) {
        key->setShortcutContext(Qt::WindowShortcut);
        key->setEnabled(false);
        addAction(key);
    }
    connect(next, &QAction::triggered, this, UserCommand(this, [this] { player_.NextEntryPoint(); }));
    connect(prior, &QAction::triggered, this, UserCommand(this, [this] { player_.PriorEntryPoint(); }));
    connect(MenuItemEntryPoints->menuAction(), &QAction::visibleChanged, this, [this, next, prior] {
        next->setEnabled(MenuItemEntryPoints->menuAction()->isVisible());
        prior->setEnabled(MenuItemEntryPoints->menuAction()->isVisible());
    });

    entryMarks_ = new EntryMarks(TrackBar);
    connect(TrackBar, &QSlider::rangeChanged, this, [this] { ShowEntryPoints(); });
}

void TFormMain::ShowEntryPoints()
{
    const QList<std::uint32_t> entries = player_.EntryPoints();
    const std::uint32_t start = player_.Selection().startMs;
    QList<double> places;
    for (std::uint32_t entry : entries)
        places.append(EntryMarkPlace(entry, std::int32_t(start / 1000), TrackBar->maximum()));
    places.removeIf([](double place) { return place < 0; });
    entryMarks_->SetPlaces(places);

    // Rebuilt only when the entry points change: the menu may be open.
    const bool same = std::equal(entries.cbegin(), entries.cend(), listedEntries_.cbegin(), listedEntries_.cend());
    if (same && MenuItemEntryPoints->menuAction()->isVisible() == !entries.isEmpty())
        return;
    listedEntries_ = entries;
    MenuItemEntryPoints->clear();
    const QString format = MenuItemEntryPoint->text();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* item = MenuItemEntryPoints->addAction(EntryPointLabel(format, int(i + 1), entries[i], start));
        item->setData(QVariant::fromValue(entries[i]));
    }
    MenuItemEntryPoints->menuAction()->setVisible(!entries.isEmpty());
}
