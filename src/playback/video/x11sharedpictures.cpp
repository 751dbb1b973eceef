#include "playback/video/x11sharedpictures.h"
#include "playback/video/x11sharedimage.h"

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <utility>

#include <poll.h>
#include <sys/socket.h>

namespace {
// Buffers of one size at most: one on the screen (kept to be put again), one
// the server may still be reading, one being drawn into.
constexpr size_t buffersPerSize = 3;
// How long a picture waits for the server to be done with a buffer before it
// is sent some other way.
constexpr int freeBufferWaitMs = 100;

// Whether two connections lead to the same server: same maker, release and screens.
bool sameServer(xcb_connection_t* a, xcb_connection_t* b)
{
    const xcb_setup_t* sa = xcb_get_setup(a);
    const xcb_setup_t* sb = xcb_get_setup(b);
    if (sa->release_number != sb->release_number || sa->roots_len != sb->roots_len
        || xcb_setup_vendor_length(sa) != xcb_setup_vendor_length(sb)
        || std::memcmp(xcb_setup_vendor(sa), xcb_setup_vendor(sb), size_t(xcb_setup_vendor_length(sa))) != 0)
        return false;
    for (auto ia = xcb_setup_roots_iterator(sa), ib = xcb_setup_roots_iterator(sb); ia.rem && ib.rem;
         xcb_screen_next(&ia), xcb_screen_next(&ib)) {
        if (ia.data->root != ib.data->root || ia.data->width_in_pixels != ib.data->width_in_pixels
            || ia.data->height_in_pixels != ib.data->height_in_pixels || ia.data->root_depth != ib.data->root_depth)
            return false;
    }
    return true;
}

// Shared memory is this machine's: a server reached through the network has other memory.
bool onThisMachine(xcb_connection_t* connection)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return getsockname(xcb_get_file_descriptor(connection), reinterpret_cast<sockaddr*>(&address), &length) == 0
        && address.ss_family == AF_UNIX;
}
} // namespace

struct X11SharedPictures::Slot {
    std::unique_ptr<X11SharedImage> memory;
    // An image of the buffer is held (by the drawing thread, as its last picture).
    std::shared_ptr<std::atomic<bool>> lent = std::make_shared<std::atomic<bool>>(false);
    // Puts of the buffer the server has not answered yet, oldest first.
    std::deque<std::uint32_t> unanswered;

    bool isFree() const { return unanswered.empty() && !lent->load(); }
};

std::unique_ptr<X11SharedPictures> X11SharedPictures::open(xcb_connection_t* toolkit)
{
    // The toolkit's display is DISPLAY's, unless named on its command line:
    // the connection is only used when it leads to the same server.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || !sameServer(toolkit, connection) || !onThisMachine(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (!shm || !shm->present) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<X11SharedPictures>(
        new X11SharedPictures(connection, std::uint8_t(shm->first_event + XCB_SHM_COMPLETION)));
}

X11SharedPictures::X11SharedPictures(xcb_connection_t* connection, std::uint8_t completionEvent)
    : m_connection(connection)
    , m_completionEvent(completionEvent)
{
}

X11SharedPictures::~X11SharedPictures()
{
    m_slots.clear();
    for (const auto& [window, context] : m_contexts)
        xcb_free_gc(m_connection, context);
    xcb_disconnect(m_connection);
}

QImage X11SharedPictures::buffer(const QSize& size)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(freeBufferWaitMs);
    bool read = false;
    while (!m_broken) {
        if (Slot* slot = freeSlot(size))
            return lend(*slot);
        if (m_broken)
            break;
        // Answers already on the connection first, then a short wait for more.
        if (read) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                    - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !waitForAnswer(int(left.count())))
                break;
        }
        readAnswers(true);
        read = true;
    }
    return QImage();
}

X11SharedPictures::Slot* X11SharedPictures::freeSlot(const QSize& size)
{
    // Buffers of another size go once the server and the drawing thread are done with them.
    std::erase_if(m_slots, [&](const std::unique_ptr<Slot>& s) { return s->memory->size() != size && s->isFree(); });
    size_t ofSize = 0;
    for (const std::unique_ptr<Slot>& s : m_slots) {
        if (s->memory->size() != size)
            continue;
        if (s->isFree())
            return s.get();
        ++ofSize;
    }
    if (ofSize >= buffersPerSize)
        return nullptr;
    auto memory = X11SharedImage::create(m_connection, size);
    if (!memory) {
        m_broken = true;
        return nullptr;
    }
    m_slots.push_back(std::make_unique<Slot>());
    m_slots.back()->memory = std::move(memory);
    return m_slots.back().get();
}

QImage X11SharedPictures::lend(Slot& slot)
{
    slot.lent->store(true);
    // Given back when the last copy of the image goes, on whichever thread.
    auto* hold = new std::shared_ptr<std::atomic<bool>>(slot.lent);
    const X11SharedImage& memory = *slot.memory;
    return QImage(memory.bits(), memory.size().width(), memory.size().height(), memory.bytesPerLine(),
                  QImage::Format_RGB32,
                  [](void* info) {
                      auto* lent = static_cast<std::shared_ptr<std::atomic<bool>>*>(info);
                      (*lent)->store(false);
                      delete lent;
                  },
                  hold);
}

bool X11SharedPictures::holds(const QImage& image) const
{
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [&](const std::unique_ptr<Slot>& s) { return s->memory->bits() == image.constBits(); });
}

bool X11SharedPictures::put(std::uint32_t window, const QImage& image)
{
    if (m_broken)
        return false;
    const auto found = std::find_if(m_slots.begin(), m_slots.end(), [&](const std::unique_ptr<Slot>& s) {
        return s->memory->bits() == image.constBits() && s->memory->size() == image.size();
    });
    if (found == m_slots.end())
        return false;
    Slot& slot = **found;
    auto context = m_contexts.find(window);
    if (context == m_contexts.end()) {
        // The window is the toolkit's, known here by its id alone.
        const std::uint32_t id = xcb_generate_id(m_connection);
        xcb_create_gc(m_connection, id, window, 0, nullptr);
        context = m_contexts.emplace(window, id).first;
    }
    const X11SharedImage& memory = *slot.memory;
    const auto width = std::uint16_t(memory.size().width());
    const auto height = std::uint16_t(memory.size().height());
    // With an answer once the server is done reading the buffer.
    const xcb_void_cookie_t put = xcb_shm_put_image(
        m_connection, window, context->second, std::uint16_t(memory.bytesPerLine() / 4), height, 0, 0, width,
        height, 0, 0, 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, memory.segment(), 0);
    slot.unanswered.push_back(put.sequence);
    if (xcb_flush(m_connection) <= 0)
        m_broken = true;
    return !m_broken;
}

void X11SharedPictures::forget(std::uint32_t window)
{
    const auto found = m_contexts.find(window);
    if (found == m_contexts.end())
        return;
    xcb_free_gc(m_connection, found->second);
    m_contexts.erase(found);
    xcb_flush(m_connection);
}

int X11SharedPictures::descriptor() const
{
    return m_broken ? -1 : xcb_get_file_descriptor(m_connection);
}

int X11SharedPictures::takeAnswers(bool read)
{
    readAnswers(read);
    return std::exchange(m_reached, 0);
}

void X11SharedPictures::readAnswers(bool read)
{
    while (xcb_generic_event_t* event = read ? xcb_poll_for_event(m_connection)
                                             : xcb_poll_for_queued_event(m_connection)) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == m_completionEvent) {
            const auto* done = reinterpret_cast<const xcb_shm_completion_event_t*>(event);
            for (const std::unique_ptr<Slot>& s : m_slots) {
                if (s->memory->segment() == done->shmseg && !s->unanswered.empty()) {
                    s->unanswered.pop_front();
                    ++m_reached;
                    break;
                }
            }
        } else if (type == 0) {
            // A refused put (its window went meanwhile) gets this answer instead.
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            for (const std::unique_ptr<Slot>& s : m_slots)
                std::erase(s->unanswered, error->full_sequence);
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection)) {
        // Nothing more will be answered: the buffers are this side's again.
        m_broken = true;
        for (const std::unique_ptr<Slot>& s : m_slots)
            s->unanswered.clear();
    }
}

bool X11SharedPictures::waitForAnswer(int ms)
{
    pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    return poll(&readable, 1, ms) > 0;
}
