/*
 * Turns the URI list of a drag into local path bytes and feeds drops on a window to a handler.
 * DroppedFileNames splits the list and localPath decodes each address; UsableDroppedFiles then
 * keeps the regular files. FileDropTarget filters the window's events and asks the same question
 * on enter, move and drop, so the cursor and the drop follow one rule. The handler is called later
 * through a timer, with data of its own.
 */
#include "widgets/filedrop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char UriList[] = "text/uri-list";

bool isLocalHost(const QByteArray& host)
{
    if (host.isEmpty() || host.compare("localhost", Qt::CaseInsensitive) == 0)
        return true;
    // The zeroed array is one byte longer than the size passed on, so the name ends in a zero even
    // if it was cut short.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 && host.compare(name, Qt::CaseInsensitive) == 0;
}

// The path of one file: address, or nothing.
std::optional<QByteArray> localPath(QByteArray uri)
{
    if (uri.left(5).toLower() != "file:")
        return std::nullopt;
    uri.remove(0, 5);
    if (uri.startsWith("//")) {
        const qsizetype slash = uri.indexOf('/', 2);
        if (slash < 0 || !isLocalHost(uri.mid(2, slash - 2)))
            return std::nullopt;
        uri.remove(0, slash);
    }
    // A query or a fragment has no place in a file's address.
    if (!uri.startsWith('/') || uri.contains('?') || uri.contains('#'))
        return std::nullopt;
    // Decoding comes after the test for '?' and '#', so a name holding them as %3F or %23 is still
    // accepted. A zero byte can only be looked for afterwards, as %00 hides it until then; it
    // would cut the path short in stat.
    const QByteArray path = QByteArray::fromPercentEncoding(uri);
    if (path.contains('\0'))
        return std::nullopt;
    return path;
}

bool isPlainFile(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// The URI list as it came. Some drag sources only hand it over as addresses;
// those keep a name that is not UTF-8 in its escaped form.
QByteArray uriListOf(const QMimeData* data)
{
    QByteArray list = data->data(QLatin1String(UriList));
    if (list.isEmpty())
        for (const QUrl& url : data->urls())
            list += url.toEncoded() + "\r\n";
    return list;
}

} // namespace

QList<QByteArray> DroppedFileNames(const QMimeData* data)
{
    QList<QByteArray> names;
    if (!data || !data->hasFormat(QLatin1String(UriList)))
        return names;
    for (QByteArray line : uriListOf(data).split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        // Lines starting with '#' are comments in a URI list.
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (const std::optional<QByteArray> path = localPath(line))
            names.append(*path);
    }
    return names;
}

QList<QByteArray> UsableDroppedFiles(const QMimeData* data)
{
    QList<QByteArray> names = DroppedFileNames(data);
    names.removeIf([](const QByteArray& name) { return !isPlainFile(name); });
    return names;
}

QByteArray FileUriList(const QList<QByteArray>& paths)
{
    QByteArray list;
    for (const QByteArray& path : paths)
        list += "file://" + path.toPercentEncoding("/") + "\r\n";
    return list;
}

FileDropTarget::FileDropTarget(QWidget* window, std::function<void(const QMimeData*)> onDrop)
    : QObject(window), onDrop_(std::move(onDrop))
{
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt's drag enter and move events derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        if (UsableDroppedFiles(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (UsableDroppedFiles(drop->mimeData()).isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The handler may play or show a box: the drag source is released first.
        auto copy = std::make_shared<QMimeData>();
        // The event's data does not outlive the drop, so the list is copied. Only the URI list
        // goes along; other formats are not passed on.
        copy->setData(QLatin1String(UriList), uriListOf(drop->mimeData()));
        // With this as context, the call is dropped if the window and its filter are gone by then.
        // The lambda's share keeps the copy alive until the handler returns.
        QTimer::singleShot(0, this, [this, copy] { onDrop_(copy.get()); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
