#pragma once
#include <QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct xcb_connection_t;
class X11SharedImage;

// Pictures put into X windows through memory shared with the server, over a
// connection of their own to the toolkit's server: the server's answer to
// each picture (that it is done reading it) comes to the thread that draws,
// which reads it when it suits it, instead of waking the toolkit's reader.
// A few buffers are drawn into in turn; one is drawn into again only once
// the server has answered for it, and nothing waits for the server per
// picture. Used by one thread.
class X11SharedPictures {
public:
    // Null when no connection of its own to the toolkit's server can be made
    // (the display is not DISPLAY's), the server is not on this machine, or it
    // has no shared memory.
    static std::unique_ptr<X11SharedPictures> open(xcb_connection_t* toolkit);
    ~X11SharedPictures();
    X11SharedPictures(const X11SharedPictures&) = delete;
    X11SharedPictures& operator=(const X11SharedPictures&) = delete;

    // A buffer of size to draw the next picture into, held until the last
    // copy of the image goes. Null when none is free within a short wait, the
    // server refused the memory or the connection broke.
    QImage buffer(const QSize& size);
    // Whether image lies in one of the buffers.
    bool holds(const QImage& image) const;
    // Puts a buffer at the window's top left corner; it reaches the window
    // once takeAnswers() counts it. False: image is no buffer, or the
    // connection broke.
    bool put(std::uint32_t window, const QImage& image);
    void forget(std::uint32_t window);

    // The connection's descriptor, readable when the server has answered.
    int descriptor() const;
    // Takes the server's answers, those already read and, with read, those
    // waiting on the connection; how many pictures reached their windows.
    int takeAnswers(bool read);
    // The connection is gone, or the server would not share memory: pictures
    // must be sent some other way.
    bool broken() const { return m_broken; }

private:
    struct Slot;

    X11SharedPictures(xcb_connection_t* connection, std::uint8_t completionEvent);
    Slot* freeSlot(const QSize& size);
    QImage lend(Slot& slot);
    void readAnswers(bool read);
    bool waitForAnswer(int ms);

    xcb_connection_t* m_connection;
    std::uint8_t m_completionEvent;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::map<std::uint32_t, std::uint32_t> m_contexts; // window -> its graphics context
    int m_reached = 0; // pictures answered for since takeAnswers()
    bool m_broken = false;
};
