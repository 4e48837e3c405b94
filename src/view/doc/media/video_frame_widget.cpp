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

void VideoFrameWidget::setOrientation(const core::image::Orientation &orientation)
{
    if (orientation == m_orientation)
        return;
    const QSize before = shownSize();
    m_orientation = orientation;
    place();
    if (shownSize() != before)
        emit frameSizeChanged(shownSize());
    update();
}

core::image::Orientation VideoFrameWidget::frameTurn() const
{
    // A frame marked with a turn is painted turned; an unmarked one follows the metadata.
    if (m_frame.isValid() && (m_frame.rotationAngle() != QVideoFrame::Rotation0 || m_frame.mirrored()))
        return {m_frame.mirrored(), int(m_frame.rotationAngle())};
    return m_orientation;
}

QSize VideoFrameWidget::shownSize() const
{
    if (!m_frame.isValid())
        return {};
    const core::image::PixelSize upright = core::image::orientedSize({m_frame.width(), m_frame.height()}, frameTurn());
    return {upright.width, upright.height};
}

void VideoFrameWidget::present(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QSize before = shownSize();
    m_frame = frame;
    ++m_framesReceived;
    if (shownSize() != before) {
        place();
        emit frameSizeChanged(shownSize());
    }
    update();
}

void VideoFrameWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void VideoFrameWidget::place()
{
    const QSize upright = shownSize();
    const core::image::FitRect fit = core::media::fitAspectRatio(
        core::media::pictureAspectRatio(upright.width(), upright.height()), {0, 0, double(width()), double(height())});
    m_target = QRectF(fit.x, fit.y, fit.width, fit.height);
}

void VideoFrameWidget::paintEvent(QPaintEvent *)
{
    if (!m_frame.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::transparent;
    options.aspectRatioMode = Qt::IgnoreAspectRatio; // already fitted
    m_frame.paint(&painter, m_target, options);
}
