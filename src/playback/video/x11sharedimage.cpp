/*
 * Creates a System V shared memory segment for one picture and attaches it both to this process
 * and to the X server. Each failure on the way undoes the steps before it, so a returned object
 * holds both attachments until its destructor gives them up.
 */
#include "playback/video/x11sharedimage.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>

std::unique_ptr<X11SharedImage> X11SharedImage::create(xcb_connection_t* connection, const QSize& size)
{
    if (size.isEmpty())
        return nullptr;
    constexpr int alignment = 64;
    // Rounded up to the next multiple of 64: a width of 854 needs 3416 bytes and gets 3456.
    const int bytesPerLine = (size.width() * 4 + alignment - 1) / alignment * alignment;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* bits = shmat(id, nullptr, 0);
    if (bits == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    // The server only reads the pictures.
    const std::uint32_t segment = xcb_generate_id(connection);
    // The checked request waits for the server's verdict, so a refusal shows here, before a
    // picture relies on the segment.
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
    // Removed once both have let go, even if this process is killed.
    shmctl(id, IPC_RMID, nullptr);
    // A lost connection may leave no error object, hence the second test; free() accepts null.
    if (error || xcb_connection_has_error(connection)) {
        std::free(error);
        shmdt(bits);
        return nullptr;
    }
    return std::unique_ptr<X11SharedImage>(
        new X11SharedImage(connection, segment, static_cast<unsigned char*>(bits), size, bytesPerLine));
}

X11SharedImage::X11SharedImage(xcb_connection_t* connection, std::uint32_t segment, unsigned char* bits,
                               const QSize& size, int bytesPerLine)
    : m_connection(connection)
    , m_segment(segment)
    , m_bits(bits)
    , m_size(size)
    , m_bytesPerLine(bytesPerLine)
{
}

X11SharedImage::~X11SharedImage()
{
    xcb_shm_detach(m_connection, m_segment);
    shmdt(m_bits);
}
