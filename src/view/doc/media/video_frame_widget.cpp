#include "view/doc/media/video_frame_widget.h"

#include "core/media/video_rules.h"

#include <QPainter>
#include <QVideoSink>

VideoFrameWidget::VideoFrameWidget(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(tr("Video picture"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void VideoFrameWidget::follow(QVideoSink *sink)
{
    // The sink may signal from the media back end's thread; the widget as context queues it here.
    connect(sink, &QVideoSink::videoFrameChanged, this, &VideoFrameWidget::present);
}

void VideoFrameWidget::present(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QSize before = m_frame.size();
    m_frame = frame;
    ++m_framesReceived;
    if (frame.size() != before)
        emit frameSizeChanged(frame.size());
    update();
}

void VideoFrameWidget::paintEvent(QPaintEvent *)
{
    if (!m_frame.isValid())
        return;
    const QSize size = m_frame.size();
    const core::image::FitRect fit = core::media::fitAspectRatio(core::media::pictureAspectRatio(size.width(), size.height()),
                                                                 {0, 0, double(width()), double(height())});
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::transparent;
    options.aspectRatioMode = Qt::IgnoreAspectRatio; // already fitted above
    m_frame.paint(&painter, QRectF(fit.x, fit.y, fit.width, fit.height), options);
}
