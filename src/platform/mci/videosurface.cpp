#include "platform/mci/videosurface.h"

#include <QPainter>

VideoSurface::VideoSurface(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
}

void VideoSurface::showFrame(const void* owner, const QImage& frame, const QRect& destination)
{
    m_owner = owner;
    m_frame = frame;
    m_destination = destination;
    update();
    emit frameShown();
}

void VideoSurface::clearFrame(const void* owner)
{
    if (owner != m_owner)
        return;
    m_owner = nullptr;
    m_frame = QImage();
    m_destination = QRect();
    update();
}

void VideoSurface::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_frame.isNull() && m_destination.isValid())
        painter.drawImage(m_destination, m_frame); // stretched, aspect not kept
}
