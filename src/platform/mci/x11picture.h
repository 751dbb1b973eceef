#pragma once
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>

struct xcb_connection_t;

// Puts pictures drawn on the CPU straight into a native X window, from the
// thread that draws them, over Qt's own connection to the X server (which
// may be used from any thread). Spares the window's thread a paint and a
// copy of every picture.
class X11Picture {
public:
    // Null where the program does not run on X11, or the screen's pixels are
    // not the 32-bit ones the pictures are drawn in.
    static std::unique_ptr<X11Picture> create();
    ~X11Picture();

    // Puts image at the window's top left corner; the window clips what
    // lies beyond it (the padding at the end of the image's lines).
    void put(std::uint32_t window, const QImage& image);
    // Frees what was kept for a window that is no longer drawn into.
    void forget(std::uint32_t window);

private:
    explicit X11Picture(xcb_connection_t* connection);

    xcb_connection_t* m_connection;
    std::uint32_t m_maxRequestBytes;
    std::map<std::uint32_t, std::uint32_t> m_contexts; // window -> its graphics context
};
