#pragma once
// Movies that the engine cannot read from a path: Video CD tracks, read by
// our own raw-sector reader and handed to the engine through a protocol that
// exists only on the engine of the device that plays them.
#include "playback/mci/mci.h"
#include "disc/videocddisc.h"

#include <QByteArray>

#include <memory>

struct mpv_handle;

class DiscStream {
public:
    // What a movie device plays for the (absolute) element path: a disc
    // file read by us, or null. Null with *error 0 means an ordinary file
    // that the engine reads itself; null with an error means the element
    // named a disc that cannot be played.
    static std::unique_ptr<DiscStream> forElement(const QByteArray& path, MCIERROR* error);

    // Makes the stream known to the engine; load uri() afterwards.
    bool attach(mpv_handle* mpv);
    QByteArray uri() const;

    const QByteArray& source() const { return m_source; }
    const DiscFile& file() const { return m_file; }

private:
    DiscStream(QByteArray source, DiscFile file);
    static int openStream(void* self, char* uri, void* info);

    QByteArray m_source;
    DiscFile m_file;
};

MCIERROR mciErrorOf(DiscError error);
