#pragma once
#include <QSize>

#include <cstdint>
#include <memory>

struct xcb_connection_t;

// Memory for one picture that the X server reads itself, so that its pixels
// need not be sent through the connection. The segment is marked for removal
// as soon as both sides have attached it: it goes with the last of them,
// however the program ends.
class X11SharedImage {
public:
    // Lines of 32-bit pixels, each on a 64-byte boundary. Null when the
    // server does not attach the memory (one on another machine, or one
    // that may not read it); makes one round trip to the server.
    static std::unique_ptr<X11SharedImage> create(xcb_connection_t* connection, const QSize& size);
    // Detaches both sides; the server does so once it has done the requests sent before.
    ~X11SharedImage();
    X11SharedImage(const X11SharedImage&) = delete;
    X11SharedImage& operator=(const X11SharedImage&) = delete;

    std::uint32_t segment() const { return m_segment; }
    unsigned char* bits() const { return m_bits; }
    QSize size() const { return m_size; }
    int bytesPerLine() const { return m_bytesPerLine; }

private:
    X11SharedImage(xcb_connection_t* connection, std::uint32_t segment, unsigned char* bits, const QSize& size,
                   int bytesPerLine);

    xcb_connection_t* m_connection;
    std::uint32_t m_segment;
    unsigned char* m_bits;
    QSize m_size;
    int m_bytesPerLine;
};
