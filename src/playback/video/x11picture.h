#pragma once
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>

struct xcb_connection_t;
class X11SharedPictures;

// Puts pictures drawn on the CPU straight into a native X window, from the
// thread that draws them: through memory shared with the server, over a
// connection of that thread's own, where the server is on this machine and
// has shared memory; else by sending the pixels over the toolkit's own
// connection (which may be used from any thread). Either way the window's
// thread paints and copies nothing.
class X11Picture {
public:
    // Null where the program does not run on X11, or the screen's pixels are
    // not the 32-bit ones the pictures are drawn in.
    static std::unique_ptr<X11Picture> create();
    ~X11Picture();

    // The drawing thread, from here on.
    // Opens the connection of its own, ahead of the first picture.
    void prepare();
    // An image of size to draw a picture into, that put() shows without
    // sending its pixels. Null where the server shares no memory, or none is
    // free in time. Such an image must not outlive this object.
    QImage buffer(const QSize& size);
    // Whether image is one of those: copy it before handing it to another thread.
    bool shares(const QImage& image) const;
    // Puts image at the window's top left corner. True: it is there now;
    // false: once takeDrawn() counts it.
    bool put(std::uint32_t window, const QImage& image);
    // Frees what was kept for a window that is no longer drawn into.
    void forget(std::uint32_t window);
    // The descriptor that becomes readable when the server answers, -1 for none.
    int descriptor() const;
    // How many pictures put reached their windows since last asked; read:
    // also reads the answers waiting on the connection.
    int takeDrawn(bool read);

    // Any thread: sends what the toolkit asked of the server so far (a
    // window shown, moved or resized), ahead of pictures put into it over
    // the other connection.
    void sendToolkitRequests() const;

private:
    explicit X11Picture(xcb_connection_t* connection);
    bool sharing() const;
    void send(std::uint32_t window, const QImage& image);

    xcb_connection_t* m_connection; // the toolkit's
    std::uint32_t m_maxRequestBytes;
    std::map<std::uint32_t, std::uint32_t> m_contexts; // window -> its graphics context
    std::unique_ptr<X11SharedPictures> m_shared;
    bool m_prepared = false;
};
