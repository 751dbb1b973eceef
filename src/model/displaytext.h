#pragma once
#include <QByteArray>
#include <QString>

// List lines, titles and paths are bytes; the windows show them as text.
// Bytes that are valid UTF-8 are read as UTF-8. Others come, as a rule, from
// lists written on Windows, and are read through the legacy Windows code
// page of the user's language (Windows-1252 when the locale says nothing).
QString DisplayText(const QByteArray& bytes);

// A title as a window shows it, on one line: its first ShownTitleLength
// characters, far wider than any screen. Laying text out costs time and
// memory with its whole length, and a list may hold a title of megabytes;
// the list itself keeps the whole title.
constexpr qsizetype ShownTitleLength = 1024;
QString ShownTitle(const QByteArray& title);

// The legacy code page for a locale name as in LANG ("ru_RU.UTF-8",
// "sr_RS@latin"), by its iconv name ("CP1251"); "CP1252" for C, POSIX and
// languages without one.
QByteArray LegacyCodePageFor(const QByteArray& localeName);
// The one of the current locale (LC_ALL, else LC_CTYPE, else LANG).
QByteArray LegacyCodePage();
// Bytes read through a code page; a byte the code page lacks becomes U+FFFD.
QString DecodeCodePage(const QByteArray& bytes, const QByteArray& codePage);
