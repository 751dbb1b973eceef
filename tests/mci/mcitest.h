/*
 * Sends single MCI commands for the tests, each with a fresh parameter record. The id that mciOpen
 * stores is what status, play and close take. Error codes can be turned into text, which keeps a
 * failed compare readable.
 */
#pragma once
// Small helpers shared by the device-layer tests.
#include "playback/mci/mci.h"

#include <QByteArray>
#include <QString>

inline QString mciErrorText(MCIERROR err)
{
    char buffer[150] = {};
    if (!mciGetErrorStringA(err, buffer, sizeof buffer))
        return QStringLiteral("<no text for %1>").arg(err);
    return QString::fromLatin1(buffer);
}

inline MCIERROR mciOpen(const QByteArray& type, const QByteArray& element, MCIDEVICEID* id)
{
    MCI_OPEN_PARMS open;
    open.lpstrDeviceType = type.constData();
    open.lpstrElementName = element.constData();
    // A null element opens the device type alone; an empty but non-null one still sets
    // MCI_OPEN_ELEMENT.
    const std::uint32_t flags = MCI_OPEN_TYPE | (element.isNull() ? 0 : MCI_OPEN_ELEMENT);
    const MCIERROR err = mciSendCommandA(0, MCI_OPEN, flags | MCI_WAIT, &open);
    *id = err ? 0 : open.wDeviceID;
    return err;
}

inline std::uint32_t mciStatus(MCIDEVICEID id, std::uint32_t item, MCIERROR* err = nullptr)
{
    MCI_STATUS_PARMS status;
    status.dwItem = item;
    const MCIERROR e = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, &status);
    if (err)
        *err = e;
    // All ones stands for a failed query; pass err to tell it from a real answer.
    return e ? 0xFFFFFFFFu : status.dwReturn;
}

inline MCIERROR mciClose(MCIDEVICEID id)
{
    return mciSendCommandA(id, MCI_CLOSE, 0, nullptr);
}

inline MCIERROR mciPlay(MCIDEVICEID id, std::uint32_t from, std::uint32_t to)
{
    MCI_PLAY_PARMS play;
    play.dwFrom = from;
    play.dwTo = to;
    return mciSendCommandA(id, MCI_PLAY, MCI_FROM | MCI_TO, &play);
}

// Compares error codes by their texts, so that a failure names both.
#define QCOMPARE_MCI(actual, expected) QCOMPARE(mciErrorText(actual), mciErrorText(expected))
