#include "disc/mpegtiming.h"

#include <QList>

#include <cmath>

namespace {
// A packet of the video stream that carries a time: where its payload lies
// in the video bytes. The time belongs to the first picture whose bytes
// begin in that payload.
struct Stamp {
    qsizetype begin = 0;
    qsizetype end = 0;
    std::uint64_t time = 0;
};

struct Streams {
    QByteArray video; // the payloads of the first video stream, one after the other
    QList<Stamp> stamps;
    std::optional<std::uint64_t> firstVideo;
    std::optional<std::uint64_t> firstAudio;
};

struct PacketHeader {
    qsizetype payload = 0;
    std::optional<std::uint64_t> time;
};

bool startCodeAt(const unsigned char* p, qsizetype i)
{
    return p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1;
}

// Five bytes of a time stamp, marker bits and all.
std::optional<std::uint64_t> timeStamp(const unsigned char* p)
{
    if ((p[0] & 1) == 0 || (p[2] & 1) == 0 || (p[4] & 1) == 0)
        return std::nullopt;
    return (std::uint64_t(p[0] >> 1) & 7) << 30 | std::uint64_t(p[1]) << 22 | std::uint64_t(p[2] >> 1) << 15
        | std::uint64_t(p[3]) << 7 | std::uint64_t(p[4] >> 1);
}

// The header of a packet whose bytes after its length run from begin to
// end, in either generation of the format.
std::optional<PacketHeader> packetHeader(const unsigned char* p, qsizetype begin, qsizetype end)
{
    qsizetype i = begin;
    if (i < end && (p[i] & 0xC0) == 0x80) {
        // MPEG-2: two bytes of flags, then the length of the rest of the header.
        if (end - i < 3)
            return std::nullopt;
        const bool timed = p[i + 1] & 0x80;
        const qsizetype header = p[i + 2];
        const qsizetype payload = i + 3 + header;
        if (payload > end)
            return std::nullopt;
        PacketHeader h{payload, std::nullopt};
        if (timed && header >= 5)
            h.time = timeStamp(p + i + 3);
        return h;
    }
    // MPEG-1: stuffing, the decoder's buffer size, then the time stamps.
    for (int stuffing = 0; i < end && p[i] == 0xFF && stuffing < 16; ++stuffing)
        ++i;
    if (i < end && (p[i] & 0xC0) == 0x40)
        i += 2;
    if (i >= end)
        return std::nullopt;
    const unsigned kind = p[i] >> 4;
    if (kind == 2 || kind == 3) {
        const qsizetype stamps = kind == 2 ? 5 : 10;
        if (end - i < stamps)
            return std::nullopt;
        return PacketHeader{i + stamps, timeStamp(p + i)};
    }
    if (p[i] == 0x0F)
        return PacketHeader{i + 1, std::nullopt};
    return std::nullopt;
}

// The packs of a program stream taken apart: the packets of the first
// video stream, and the first times of sound and picture. Bytes between
// packs, such as a track's empty sectors, are passed over.
Streams demultiplex(const QByteArray& bytes)
{
    Streams s;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype size = bytes.size();
    int videoStream = -1;
    qsizetype i = 0;
    while (i + 4 <= size) {
        if (!startCodeAt(p, i)) {
            ++i;
            continue;
        }
        const unsigned code = p[i + 3];
        if (code == 0xBA) {
            // A pack header, of MPEG-2 with its stuffing or of MPEG-1.
            if (i + 5 > size)
                break;
            if (i + 14 <= size && (p[i + 4] & 0xC0) == 0x40)
                i += 14 + (p[i + 13] & 7);
            else
                i += (p[i + 4] & 0xF0) == 0x20 ? 12 : 4;
            continue;
        }
        if (code < 0xBB) {
            // An end code, or bytes out of step with the packs.
            i += code == 0xB9 ? 4 : 3;
            continue;
        }
        if (i + 6 > size)
            break;
        const qsizetype end = i + 6 + (qsizetype(p[i + 4]) << 8 | p[i + 5]);
        if (end > size)
            break; // cut off where the bytes end
        const bool audio = code >= 0xC0 && code <= 0xDF;
        const bool video = code >= 0xE0 && code <= 0xEF;
        if (audio || video) {
            const std::optional<PacketHeader> h = packetHeader(p, i + 6, end);
            if (h && audio && h->time && !s.firstAudio)
                s.firstAudio = h->time;
            if (h && video && videoStream < 0)
                videoStream = int(code);
            if (h && video && int(code) == videoStream) {
                if (h->time) {
                    if (!s.firstVideo)
                        s.firstVideo = h->time;
                    s.stamps.append(Stamp{s.video.size(), s.video.size() + (end - h->payload), *h->time});
                }
                s.video.append(bytes.constData() + h->payload, end - h->payload);
            }
        }
        i = end;
    }
    return s;
}

// The time of a picture at the frame rate a sequence header names.
double ticksOfRate(unsigned code)
{
    switch (code) {
    case 1:
        return 90000.0 * 1001 / 24000;
    case 2:
        return 90000.0 / 24;
    case 3:
        return 90000.0 / 25;
    case 4:
        return 90000.0 * 1001 / 30000;
    case 5:
        return 90000.0 / 30;
    case 6:
        return 90000.0 / 50;
    case 7:
        return 90000.0 * 1001 / 60000;
    case 8:
        return 90000.0 / 60;
    default:
        return 0;
    }
}

// The frame rate of the first sequence header in video, or 0.
double firstFrameTicks(const QByteArray& video)
{
    const auto* v = reinterpret_cast<const unsigned char*>(video.constData());
    for (qsizetype i = 0; i + 8 <= video.size(); ++i)
        if (startCodeAt(v, i) && v[i + 3] == 0xB3)
            return ticksOfRate(v[i + 7] & 15);
    return 0;
}

bool earlier(std::uint64_t a, std::uint64_t b)
{
    return (b - a) % mpegClockWrap < mpegClockWrap / 2 && a != b;
}

struct Picture {
    qsizetype unitStart = 0; // where its bytes begin: its own header, or the sequence and group headers before it
    int temporal = 0;        // its place in display order within its group
    int group = -1;          // -1 before the first group, 0 in it, 1 after it
};
} // namespace

std::optional<StreamStart> ReadStreamStart(const QByteArray& bytes)
{
    const Streams s = demultiplex(bytes);
    if (!s.firstAudio && !s.firstVideo)
        return std::nullopt;
    StreamStart start;
    if (s.firstAudio && s.firstVideo)
        start.time = earlier(*s.firstAudio, *s.firstVideo) ? *s.firstAudio : *s.firstVideo;
    else
        start.time = s.firstAudio ? *s.firstAudio : *s.firstVideo;
    start.frameTicks = firstFrameTicks(s.video);
    return start;
}

std::optional<std::uint64_t> GroupStartTime(const QByteArray& bytes, double frameTicks)
{
    const Streams s = demultiplex(bytes);
    const auto* v = reinterpret_cast<const unsigned char*>(s.video.constData());
    const qsizetype size = s.video.size();
    QList<Picture> pictures;
    qsizetype headers = -1; // where the headers before the next picture begin
    int group = -1;
    for (qsizetype i = 0; i + 4 <= size; ++i) {
        if (!startCodeAt(v, i))
            continue;
        const unsigned code = v[i + 3];
        if (code == 0xB3) {
            if (headers < 0)
                headers = i;
            if (group < 0 && i + 8 <= size && ticksOfRate(v[i + 7] & 15) > 0)
                frameTicks = ticksOfRate(v[i + 7] & 15);
        } else if (code == 0xB8) {
            if (headers < 0)
                headers = i;
            group = group < 0 ? 0 : 1;
        } else if (code == 0x00) {
            if (i + 6 > size)
                break;
            const int temporal = int(v[i + 4]) << 2 | v[i + 5] >> 6;
            pictures.append(Picture{headers < 0 ? i : headers, temporal, group});
            headers = -1;
        }
    }
    qsizetype next = 0;
    for (const Stamp& stamp : s.stamps) {
        while (next < pictures.size() && pictures[next].unitStart < stamp.begin)
            ++next;
        if (next == pictures.size())
            break;
        const Picture& picture = pictures[next];
        if (picture.unitStart >= stamp.end)
            continue; // a time with no picture of its own: the stream is damaged here
        if (picture.group < 0)
            continue; // a picture of the group before
        if (picture.group > 0)
            break;
        if (picture.temporal > 0 && frameTicks <= 0)
            return std::nullopt;
        const auto back = std::uint64_t(std::llround(picture.temporal * frameTicks)) % mpegClockWrap;
        return (stamp.time + mpegClockWrap - back) % mpegClockWrap;
    }
    return std::nullopt;
}

std::uint32_t ClockMs(std::uint64_t start, std::uint64_t time)
{
    const std::uint64_t ticks = (time - start) % mpegClockWrap;
    return ticks >= mpegClockWrap / 2 ? 0 : std::uint32_t(ticks / 90);
}
