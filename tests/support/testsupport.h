#pragma once
#include <QByteArray>
#include <QColor>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QTest>

// Folder of the generated clips and pictures.
inline QString mediaDir() { return QStringLiteral(MERLO_MEDIA_DIR); }
inline QByteArray mediaPath(const char* name) { return QByteArray(MERLO_MEDIA_DIR "/") + name; }
inline QString binDir() { return QStringLiteral(MERLO_BIN_DIR); }

// Whether a pixel shows the colour, give or take what a movie's coding
// and scaling change in each channel.
inline bool isColour(QRgb pixel, QRgb expected, int tolerance = 60)
{
    return qAbs(qRed(pixel) - qRed(expected)) < tolerance && qAbs(qGreen(pixel) - qGreen(expected)) < tolerance
        && qAbs(qBlue(pixel) - qBlue(expected)) < tolerance;
}

// Points the settings file, the runtime and data folders of this test process
// at a fresh temporary folder, and the session bus nowhere, so that tests
// never read or write the user's.
void isolateUserFolders();

// Writes bytes to path, replacing what was there; a failure ends the test run.
void writeTestFile(const QByteArray& path, const QByteArray& bytes);

// A check that nothing happens: true when `holds` stays true, looked at
// every 10 ms with the event loop running, for the whole `ms` (so it waits
// that long by design), false at the first look where it does not.
template <class Predicate>
bool holdsFor(int ms, Predicate holds)
{
    QDeadlineTimer deadline(ms);
    do {
        if (!holds())
            return false;
        QTest::qWait(10);
    } while (!deadline.hasExpired());
    return holds();
}
// Processes as /proc shows them, for tests that look at a child from outside.
// A child of this process running program (its name as the kernel keeps
// it, the first 15 bytes), or 0.
int childRunning(const QByteArray& program);
// The soft limit of a resource as /proc/PID/limits shows it ("unlimited",
// or a number).
QByteArray limitOf(int pid, const QByteArray& name);
// A field of /proc/PID/status ("Seccomp"), its value without blanks.
QByteArray statusOf(int pid, const QByteArray& field);
// The fields of /proc/PID/stat after the name (state, ppid, pgrp, session...).
QList<QByteArray> statOf(int pid);
// The process is gone, or a zombie that nothing will run again.
bool processEnded(int pid);
