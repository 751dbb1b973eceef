/*
 * A host for tests of the model: each override turns its call into a short text, and one private
 * function appends that to a list the tests compare.
 */
#pragma once
#include "model/movielisthost.h"
#include "platform/exception.h"

#include <QStringList>

// Records the calls the model makes, in order; one call can be made to throw.
class RecordingHost : public MovieListHost {
public:
    QStringList calls;
    // Compared with the whole recorded text, so "UpdateList" does not match "UpdateList(reload)";
    // empty matches no call.
    QString throwIn;

    void StopCommand() override { record(QStringLiteral("Stop")); }
    void PauseCommand() override { record(QStringLiteral("Pause")); }
    void UpdateControls() override { record(QStringLiteral("UpdateControls")); }
    void UpdateList(bool reload) override { record(reload ? QStringLiteral("UpdateList(reload)") : QStringLiteral("UpdateList")); }
    void ShowCoverPreview() override { record(QStringLiteral("ShowCoverPreview")); }
    void ClearPreviewPicture() override { record(QStringLiteral("ClearPreviewPicture")); }
    void RefuseNames(const QList<QByteArray>& names) override {
        refused += names;
        record(QStringLiteral("RefuseNames"));
    }
    // Adds up over several calls; take() leaves it alone.
    QList<QByteArray> refused;

    QStringList take() {
        QStringList out = calls;
        calls.clear();
        return out;
    }

private:
    void record(const QString& call) {
        calls << call;
        // The call is recorded before the throw, so a failing call still shows in the list.
        if (call == throwIn)
            throw Exception("host failed in " + call.toStdString());
    }
};
