#pragma once
// Hostile playlists that the tests and the benchmarks share.
#include <QByteArray>

// An XSPF whose document type declares entities of ten of the one before,
// twelve deep: a title of 2 * 10^12 characters, were they expanded.
inline QByteArray BillionLaughsXspf()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE playlist [\n<!ENTITY l0 \"ha\">\n";
    for (int i = 1; i <= 12; ++i) {
        text += "<!ENTITY l" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += "&l" + QByteArray::number(i - 1) + ';';
        text += "\">\n";
    }
    return text + "]>\n<playlist xmlns=\"http://xspf.org/ns/0/\" version=\"1\"><trackList><track>"
                  "<location>/m/a.mpg</location><title>&l12;</title></track></trackList></playlist>\n";
}
