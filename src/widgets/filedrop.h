#pragma once
#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>

class QMimeData;
class QWidget;

// The local files a drag carries, as path bytes: the file:// addresses of its
// URI list with their escapes undone byte by byte, so that a name that is not
// UTF-8 stays the name it is and a long name stays whole. Addresses of other
// kinds or of other hosts are left out.
QList<QByteArray> DroppedFileNames(const QMimeData* data);

// Those of them that are plain files (links followed): a folder, a FIFO or a
// device is no movie, and reading a FIFO would hang the player.
QList<QByteArray> UsableDroppedFiles(const QMimeData* data);

// The files as a drag would carry them: a URI list of file:// addresses,
// escaped byte by byte, so that no name changes on the way.
QByteArray FileUriList(const QList<QByteArray>& paths);

// Makes a window take drops of local files. A drag that carries no usable
// file is refused, so the cursor says so and nothing changes. The handler runs
// from the event loop once the drop is over, with a copy of what was dropped.
class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget* window, std::function<void(const QMimeData*)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QMimeData*)> onDrop_;
};
