#pragma once
// Decoding picture files off the UI thread for one control.
#include "platform/backgroundjob.h"
#include "widgets/picturedecode.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

// One picture wanted at a time: a new request makes every earlier one
// stale. A stale request that has not started is never decoded, and the
// result of one that was running is dropped; only the wanted picture is
// reported, on the loader's thread.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PictureLoader(QObject* parent = nullptr);

    void request(const QByteArray& fileName, QSize bound);
    void cancel();
    // A request is on its way.
    bool busy() const { return job_.busy(); }

signals:
    void finished(const DecodedPicture& picture);

private:
    // Short work on the processor: the shared pool.
    BackgroundJob job_{this, BackgroundJob::Runs::InThePool};
};
