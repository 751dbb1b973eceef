// The entry points of the playing track: read when a movie opens, marked on
// the track bar, listed in the picture's menu and stepped through with Page
// Down and Page Up.
#include "main/formmain.h"

#include "main/entrymarks.h"
#include "disc/entrypointlookup.h"
#include "model/entrypointplaces.h"
#include "model/moviepaths.h"
#include "widgets/menukeys.h"

#include <QAction>
#include <QMenu>
#include <QSlider>

#include <algorithm>

namespace {
EntrySpan spanOf(qint32 startSec, qint32 stopMs)
{
    return {std::uint32_t(std::max(startSec, 0)) * 1000u, std::uint32_t(std::max(stopMs, 0))};
}
} // namespace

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
    connect(MenuItemEntryPoints, &QMenu::triggered, this, [this](QAction* item) {
        const QVariant place = item->data();
        if (place.isValid() && isEnabled())
            SeekTo(place.value<std::uint32_t>());
    });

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
    connect(next, &QAction::triggered, this, [this] { NextEntryPoint(); });
    connect(prior, &QAction::triggered, this, [this] { PriorEntryPoint(); });
    connect(MenuItemEntryPoints->menuAction(), &QAction::visibleChanged, this, [this, next, prior] {
        next->setEnabled(MenuItemEntryPoints->menuAction()->isVisible());
        prior->setEnabled(MenuItemEntryPoints->menuAction()->isVisible());
    });

    entryMarks_ = new EntryMarks(TrackBar);
    entryLookup_ = new EntryPointLookup(this);
    connect(entryLookup_, &EntryPointLookup::found, this,
            [this](const QByteArray& path, const QList<std::uint32_t>& entries) { EntryPointsFound(path, entries); });
    connect(this, &TFormMain::ControlsUpdated, this, [this] { FollowOpenMovie(); });
    connect(TrackBar, &QSlider::rangeChanged, this, [this] { ShowEntryPoints(); });
}

void TFormMain::FollowOpenMovie()
{
    const MCIDEVICEID device = PlayerState == psClosed ? 0 : DeviceID();
    if (device != entriesDevice_) {
        // Another movie, or none: what was read belongs to the one before.
        entriesDevice_ = device;
        trackEntries_.clear();
        entriesPath_.clear();
        entryLookup_->cancel();
        if (device != 0 && model.CurrentIndex() >= 0) {
            entriesPath_ = ResolveMovieFile(model.GetMovieField(model.CurrentIndex(), mfFile));
            entryLookup_->request(entriesPath_);
        }
    }
    ShowEntryPoints();
}

void TFormMain::EntryPointsFound(const QByteArray& path, const QList<std::uint32_t>& entries)
{
    if (entriesDevice_ == 0 || path != entriesPath_)
        return;
    trackEntries_ = entries;
    ShowEntryPoints();
}

QList<std::uint32_t> TFormMain::EntryPoints() const
{
    if (entriesDevice_ == 0 || PlayerState == psClosed)
        return {};
    return EntryPointsWithin(trackEntries_, spanOf(SelStartSec, SelStopMs));
}

void TFormMain::ShowEntryPoints()
{
    const QList<std::uint32_t> entries = EntryPoints();
    QList<double> places;
    for (std::uint32_t entry : entries)
        places.append(EntryMarkPlace(entry, SelStartSec, TrackBar->maximum()));
    places.removeIf([](double place) { return place < 0; });
    entryMarks_->SetPlaces(places);

    // Rebuilt only when the entry points change: the menu may be open.
    const bool same = std::equal(entries.cbegin(), entries.cend(), listedEntries_.cbegin(), listedEntries_.cend());
    if (same && MenuItemEntryPoints->menuAction()->isVisible() == !entries.isEmpty())
        return;
    listedEntries_ = entries;
    MenuItemEntryPoints->clear();
    const QString format = MenuItemEntryPoint->text();
    const std::uint32_t start = spanOf(SelStartSec, SelStopMs).startMs;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* item = MenuItemEntryPoints->addAction(EntryPointLabel(format, int(i + 1), entries[i], start));
        item->setData(QVariant::fromValue(entries[i]));
    }
    MenuItemEntryPoints->menuAction()->setVisible(!entries.isEmpty());
}

void TFormMain::NextEntryPoint()
{
    if (!isEnabled())
        return;
    const QList<std::uint32_t> entries = EntryPoints();
    if (entries.isEmpty())
        return;
    const EntryJump jump = NextEntryJumpWithin(entries, spanOf(SelStartSec, SelStopMs), DevicePlaceMs());
    if (jump.kind == EntryJump::Seek)
        SeekTo(jump.ms);
    else if (jump.kind == EntryJump::NextMovie)
        player_->Press(PlayerButton::Next);
}

void TFormMain::PriorEntryPoint()
{
    if (!isEnabled())
        return;
    const QList<std::uint32_t> entries = EntryPoints();
    const EntryJump jump = PreviousEntryJumpWithin(entries, spanOf(SelStartSec, SelStopMs), DevicePlaceMs());
    if (jump.kind == EntryJump::Seek)
        SeekTo(jump.ms);
}
