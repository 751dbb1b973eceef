/*
 * Wraps lists of file names as a drop's URI list, so that by default they take the same path as
 * dropped files.
 */
#include "playback/playercontrol.h"

#include "widgets/filedrop.h"

#include <QMimeData>

namespace {
// The files as a drop of them.
void asDrop(const QList<QByteArray>& files, const std::function<void(const QMimeData*)>& take)
{
    QMimeData drop;
    drop.setData(QStringLiteral("text/uri-list"), FileUriList(files));
    // The drop ends with this call: take must not keep the pointer.
    take(&drop);
}
} // namespace

void PlayerControl::AddFiles(const QList<QByteArray>& files)
{
    asDrop(files, [this](const QMimeData* drop) { AddDroppedFiles(drop); });
}

void PlayerControl::PlayFiles(const QList<QByteArray>& files)
{
    asDrop(files, [this](const QMimeData* drop) { PlayDroppedFiles(drop); });
}
