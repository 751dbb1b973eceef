/*
 * Shows CPU-drawn pictures in X windows by one of two routes. put() tries the shared memory of
 * X11SharedPictures first and falls back to send(), which writes the pixels over the toolkit's
 * connection. Its result tells the caller which route was taken, and so whether to wait for
 * takeDrawn() to count the picture. Graphics contexts for the second route are kept per window
 * until forget() or the destructor.
 */
#include "playback/video/x11picture.h"
#include "playback/video/x11sharedpictures.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

std::unique_ptr<X11Picture> X11Picture::create()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    // The pictures are 32-bit pixels (blue, green, red, unused) for a screen of
    // depth 24, least significant byte first as on this machine.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
    if ((setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != littleEndian)
        return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen || screen->root_depth != 24)
        return nullptr;
    bool format = false;
    // Depth and storage size are separate things: a server may keep depth 24 in 24-bit pixels,
    // which would not match the 4 bytes per pixel used here.
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        format = format || (it.data->depth == 24 && it.data->bits_per_pixel == 32);
    if (!format)
        return nullptr;
    return std::unique_ptr<X11Picture>(new X11Picture(connection));
}

X11Picture::X11Picture(xcb_connection_t* connection)
    : m_connection(connection)
    // In 4-byte units, with big requests where the server has them.
    , m_maxRequestBytes(xcb_get_maximum_request_length(connection) * 4)
{
}

X11Picture::~X11Picture()
{
    m_shared.reset();
    // The contexts were made on the toolkit's connection, which is not closed here, so they have
    // to be freed one by one.
    for (const auto& [window, context] : m_contexts)
        xcb_free_gc(m_connection, context);
    xcb_flush(m_connection);
}

void X11Picture::prepare()
{
    if (m_prepared)
        return;
    // Set before the attempt, so that a server without shared memory is asked once and not again
    // for every picture.
    m_prepared = true;
    m_shared = X11SharedPictures::open(m_connection);
}

bool X11Picture::sharing() const
{
    // Asked anew each time: once sharing breaks, buffer() returns null images and put() sends the
    // pixels instead.
    return m_shared && !m_shared->broken();
}

QImage X11Picture::buffer(const QSize& size)
{
    prepare();
    return sharing() ? m_shared->buffer(size) : QImage();
}

bool X11Picture::shares(const QImage& image) const
{
    // Tests m_shared alone, not sharing(), so an image handed out earlier is still recognised
    // after sharing has broken.
    return m_shared && m_shared->holds(image);
}

bool X11Picture::put(std::uint32_t window, const QImage& image)
{
    // Nothing is drawn for such an image, and true keeps the caller from waiting for an answer
    // that will not come.
    if (image.isNull() || image.format() != QImage::Format_RGB32)
        return true;
    prepare();
    if (sharing() && m_shared->put(window, image))
        return false;
    // A picture drawn elsewhere (the last one scaled for a new size) is
    // copied into a buffer rather than sent.
    if (sharing() && !m_shared->holds(image)) {
        QImage copy = m_shared->buffer(image.size());
        if (!copy.isNull()) {
            const size_t line = size_t(image.width()) * 4;
            // Line by line, since the two images may pad their lines differently.
            for (int y = 0; y < image.height(); ++y)
                std::memcpy(copy.scanLine(y), image.constScanLine(y), line);
            if (m_shared->put(window, copy))
                return false;
        }
    }
    send(window, image);
    return true;
}

// Whole lines, as many to a request as the server takes; the image's own
// line length (padding included) is the width sent.
void X11Picture::send(std::uint32_t window, const QImage& image)
{
    auto found = m_contexts.find(window);
    // A context is made at the first picture sent to a window and reused for the following ones.
    if (found == m_contexts.end()) {
        const std::uint32_t context = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, context, window, 0, nullptr);
        found = m_contexts.emplace(window, context).first;
    }
    const int stride = int(image.bytesPerLine());
    const int header = 64;
    // With a limit of 262140 bytes and lines of 7680 bytes, 262076 / 7680 gives 34 lines to a
    // request; a picture of 1080 lines then takes 32 requests, the last with 26 lines.
    const int linesPerRequest = std::max(1, int((m_maxRequestBytes - header) / std::uint32_t(stride)));
    for (int y = 0; y < image.height(); y += linesPerRequest) {
        const int lines = std::min(linesPerRequest, image.height() - y);
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, found->second, std::uint16_t(stride / 4),
                      std::uint16_t(lines), 0, std::int16_t(y), 0, 24, std::uint32_t(stride * lines),
                      image.constScanLine(y));
    }
    xcb_flush(m_connection);
}

void X11Picture::forget(std::uint32_t window)
{
    if (m_shared)
        m_shared->forget(window);
    const auto found = m_contexts.find(window);
    if (found == m_contexts.end())
        return;
    xcb_free_gc(m_connection, found->second);
    m_contexts.erase(found);
    xcb_flush(m_connection);
}

int X11Picture::descriptor() const
{
    return m_shared ? m_shared->descriptor() : -1;
}

int X11Picture::takeDrawn(bool read)
{
    // Pictures that went through send() are not waited for here: put() has already returned true
    // for them.
    return m_shared ? m_shared->takeAnswers(read) : 0;
}

void X11Picture::sendToolkitRequests() const
{
    xcb_flush(m_connection);
}
