#pragma once
#include <QByteArray>
#include <QString>

// Folder of the generated clips and pictures.
inline QString mediaDir() { return QStringLiteral(MERLO_MEDIA_DIR); }
inline QByteArray mediaPath(const char* name) { return QByteArray(MERLO_MEDIA_DIR "/") + name; }
inline QString binDir() { return QStringLiteral(MERLO_BIN_DIR); }

// Points the settings file, the runtime and data folders of this test process
// at a fresh temporary folder, and the session bus nowhere, so that tests
// never read or write the user's.
void isolateUserFolders();

// Writes bytes to path, replacing what was there; a failure ends the test run.
void writeTestFile(const QByteArray& path, const QByteArray& bytes);
