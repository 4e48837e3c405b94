#include "view/doc/media/video_frame_widget.h"

#include "core/media/video_rules.h"
#include "view/doc/media/video_frame_converter.h"

#include <QPainter>
#include <QVideoSink>

VideoFrameWidget::VideoFrameWidget(QWidget *parent) : QWidget(parent), m_converter(new VideoFrameConverter(this))
{
    connect(m_converter, &VideoFrameConverter::converted, this, &VideoFrameWidget::showPicture);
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
    if (m_toolkitDraws)
        return update();
    // Converting takes longer than a frame lasts on some machines: never here.
    m_converter->submit(frame, (pictureRect().size() * devicePixelRatioF()).toSize());
}

void VideoFrameWidget::showPicture(const QImage &picture)
{
    m_toolkitDraws = picture.isNull();
    m_picture = picture;
    update();
}

void VideoFrameWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A paused video gets its picture at the new size too.
    if (m_frame.isValid() && !m_toolkitDraws)
        m_converter->submit(m_frame, (pictureRect().size() * devicePixelRatioF()).toSize());
}

QRectF VideoFrameWidget::pictureRect() const
{
    const QSize size = m_frame.size();
    const core::image::FitRect fit = core::media::fitAspectRatio(core::media::pictureAspectRatio(size.width(), size.height()),
                                                                 {0, 0, double(width()), double(height())});
    return {fit.x, fit.y, fit.width, fit.height};
}

void VideoFrameWidget::paintEvent(QPaintEvent *)
{
    if (!m_frame.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_toolkitDraws) {
        if (!m_picture.isNull())
            painter.drawImage(pictureRect(), m_picture);
        return;
    }
    const QRectF fit = pictureRect();
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::transparent;
    options.aspectRatioMode = Qt::IgnoreAspectRatio; // already fitted above
    m_frame.paint(&painter, fit, options);
}
