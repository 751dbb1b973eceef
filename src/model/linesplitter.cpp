#include "model/linesplitter.h"

#include <cstring>

namespace {
constexpr char kBom[] = "\xEF\xBB\xBF";
}

bool LineSplitter::feed(const char* p, qsizetype n) {
    const char* end = p + n;
    const char* nul = static_cast<const char*>(memchr(p, 0, size_t(n)));
    if (nul)
        end = nul;
    if (m_bomPending) {
        // A UTF-8 byte-order mark before the first line (lists written
        // on Windows) is no part of it.
        while (p != end && m_bomSeen < 3 && *p == kBom[m_bomSeen]) {
            ++p;
            ++m_bomSeen;
        }
        if (m_bomSeen == 3)
            m_bomPending = false;
        else if (p != end)
            keepPartialBom();
    }
    if (m_skipLF && p != end && *p == '\n')
        ++p;
    m_skipLF = false;
    while (p != end) {
        // The line ends at the first CR or LF, whichever comes first.
        const char* lf = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        const char* limit = lf ? lf : end;
        const char* cr = static_cast<const char*>(memchr(p, '\r', size_t(limit - p)));
        const char* e = cr ? cr : limit;
        if (e == end) {
            m_partial.append(p, end - p);
            m_hasPartial = true;
            break;
        }
        if (m_hasPartial) {
            m_partial.append(p, e - p);
            emitPartial();
        } else {
            // A view of the piece: the sink copies what it keeps.
            m_sink(QByteArray::fromRawData(p, e - p));
        }
        if (*e == '\r') {
            if (e + 1 != end && e[1] == '\n')
                ++e;
            else if (e + 1 == end && !nul)
                m_skipLF = true;  // the LF may open the next piece
        }
        p = e + 1;
    }
    return !nul;
}

void LineSplitter::finish() {
    if (m_bomPending)
        keepPartialBom();
    if (m_hasPartial)
        emitPartial();
}

// The bytes taken for the start of a mark were text after all.
void LineSplitter::keepPartialBom() {
    if (m_bomSeen > 0) {
        m_partial.append(kBom, m_bomSeen);
        m_hasPartial = true;
    }
    m_bomPending = false;
}

void LineSplitter::emitPartial() {
    const QByteArray line = std::move(m_partial);
    m_partial = QByteArray();
    m_hasPartial = false;
    m_sink(line);
}
