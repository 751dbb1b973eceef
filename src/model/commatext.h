#pragma once
#include <QByteArray>
#include <QList>

// Comma text: the record form of a movie link and of every line of a ".mls"
// file. The rules bind existing files byte for byte, so both directions work
// on raw bytes; each byte is one character.

// Fields joined with ","; a field holding a byte 0x20 or below, a double
// quote or a comma is quoted with inner quotes doubled. One empty field
// gives "" so that the line still splits back into one field.
QByteArray JoinCommaText(const QList<QByteArray>& fields);

// Splits line into fields (replacing what fields held). A byte 0 ends the
// line; an empty or blank line gives no fields at all.
void SplitCommaText(const QByteArray& line, QList<QByteArray>& fields);
QList<QByteArray> SplitCommaText(const QByteArray& line);

// Field number index of line as SplitCommaText would give it, without
// splitting the rest; empty when the line has fewer fields.
QByteArray CommaTextField(const QByteArray& line, int index);
