#pragma once
#include <QByteArray>

// The options file: the executable's path with the extension ".ini", read
// only, opened anew by every read. Sections "Options" and "AMovie Setup".

QByteArray OptionsFileName();
// Tests point the readers at a file of their own; empty restores the default.
void SetOptionsFileName(const QByteArray& path);

// An integer option: "0x"/"0X" and at least one more character read as
// hexadecimal (32 bits), otherwise decimal with an optional sign; anything
// else gives `fallback`.
qint32 ParseOptionInteger(const QByteArray& text, qint32 fallback);
qint32 ReadOptionInteger(const QByteArray& section, const QByteArray& key, qint32 fallback);

// "Options" / "BreakOnError": report a missing movie file and stop.
bool ReadBreakOnError();
// Starts "AMovie Setup" / "CmdLine" without waiting; true when it started.
bool RunDriverInstaller();
// "Options" / "VideoCDList": the list or movie to look for on a Video CD.
QByteArray ReadVideoCDList();
// "Options" / "VideoCDAuto", asked only when the program runs from a
// CD-ROM drive (`ownDriveIsCdRom`, the caller's drive test).
bool VideoCDAutoEnabled(bool ownDriveIsCdRom);
