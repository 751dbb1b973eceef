#pragma once
#include <QByteArray>

#include <functional>

// Cuts text that arrives in pieces into lines: a line ends at CR, at LF or
// at CR LF (a pair may be split between two pieces), a last line without an
// end still counts, and a byte 0 ends the text. A UTF-8 byte-order mark at
// the very start is no part of the first line.
class LineSplitter {
public:
    // Each line as it is cut: a view of the bytes fed, valid only for the
    // call, so a sink copies what it keeps.
    using Sink = std::function<void(const QByteArray& line)>;

    explicit LineSplitter(Sink sink) : m_sink(std::move(sink)) {}

    // Returns false once a byte 0 has ended the text.
    bool feed(const char* p, qsizetype n);
    // The last line, when it had no end.
    void finish();

private:
    void keepPartialBom();
    void emitPartial();

    Sink m_sink;
    QByteArray m_partial;
    bool m_hasPartial = false;
    bool m_skipLF = false;
    bool m_bomPending = true;
    int m_bomSeen = 0;
};
