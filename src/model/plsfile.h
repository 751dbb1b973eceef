#pragma once
#include "model/playlistentry.h"

#include <QByteArray>
#include <deque>
#include <vector>

// PLS playlists: "FileN=" the location of entry N (a path, relative to the
// playlist's folder, or an address), "TitleN=" its title, in any order and
// any letter case; entries are taken by their numbers, and a number given
// twice keeps its last value. "NumberOfEntries" and "LengthN" are not
// needed and not read, so a count the file claims makes nothing of its size.
class PlsReader {
public:
    void line(const QByteArray& line);
    // The entries found, by their numbers.
    void finish(PlaylistLines& out);

private:
    // Values are kept one after another in pieces of text, not one
    // allocation each, and a piece goes once its values are taken: a long
    // playlist of short lines, in order, costs little more than its lines.
    struct Value {
        qint64 number;
        quint32 piece;
        quint32 offset;
        qint32 size;
        bool isTitle;
    };
    QByteArray take(const Value& value);

    std::vector<QByteArray> m_pieces;
    std::vector<qsizetype> m_uses;   // values not yet taken, by piece
    // Grown by blocks, not by copies to twice the size.
    std::deque<Value> m_values;
};

// The lines of the file (see ReadTextFileLines) through a PlsReader; false
// when it cannot be opened or read.
bool ReadPlsFile(const QByteArray& fileName, PlaylistLines& out);
