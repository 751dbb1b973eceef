// The files a drop, a launch or OpenUri names: whatever list of addresses
// arrives gives plain paths, and the list made of those paths gives them back.
#include "widgets/filedrop.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QMimeData drop;
    drop.setData(QStringLiteral("text/uri-list"), QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QList<QByteArray> names = DroppedFileNames(&drop);
    for (const QByteArray& name : names)
        if (!name.startsWith('/') || name.contains('\0'))
            std::abort();
    QMimeData again;
    again.setData(QStringLiteral("text/uri-list"), FileUriList(names));
    if (DroppedFileNames(&again) != names)
        std::abort();
    return 0;
}
