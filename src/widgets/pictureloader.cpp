/*
 * Runs DecodePicture through a background job and passes each result the job delivers on as the
 * finished signal.
 */
#include "widgets/pictureloader.h"

PictureLoader::PictureLoader(QObject* parent) : QObject(parent) {}

void PictureLoader::request(const QByteArray& fileName, QSize bound)
{
    job_.start([fileName, bound] { return DecodePicture(fileName, bound); },
               [this](const DecodedPicture& picture) { emit finished(picture); });
}

void PictureLoader::cancel()
{
    job_.cancel();
}
