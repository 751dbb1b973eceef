#pragma once
// Decoding picture files off the UI thread for one control.
#include "widgets/picturedecode.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <memory>

// One picture wanted at a time: a new request makes every earlier one
// stale. A stale request that has not started is never decoded, and the
// result of one that was running is dropped; only the wanted picture is
// reported, on the loader's thread.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    explicit PictureLoader(QObject* parent = nullptr);
    ~PictureLoader() override;

    void request(const QByteArray& fileName, QSize bound);
    void cancel();
    // A request is on its way.
    bool busy() const { return busy_; }

signals:
    void finished(const DecodedPicture& picture);

private:
    struct Channel;
    void deliver(quint64 generation, const DecodedPicture& picture);

    std::shared_ptr<Channel> channel_;
    quint64 generation_ = 0;
    bool busy_ = false;
};
