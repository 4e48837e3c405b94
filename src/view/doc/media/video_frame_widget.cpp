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

core::image::Orientation VideoFrameWidget::paintedTurn() const
{
    if (!m_frame.isValid())
        return {};
    return core::media::mirrorFirst(int(m_frame.rotationAngle()), m_frame.mirrored());
}

core::image::Orientation VideoFrameWidget::wantedTurn() const
{
    // Frames marked without any metadata are taken as marked.
    return m_orientation == core::image::Orientation{} ? paintedTurn() : m_orientation;
}

QSize VideoFrameWidget::shownSize() const
{
    if (!m_frame.isValid())
        return {};
    const core::image::PixelSize upright = core::image::orientedSize({m_frame.width(), m_frame.height()}, wantedTurn());
    return {upright.width, upright.height};
}

void VideoFrameWidget::present(const QVideoFrame &frame)
{
    if (!frame.isValid())
        return;
    const QSize before = shownSize();
    const bool turnChanged = !m_frame.isValid() || frame.rotationAngle() != m_frame.rotationAngle() ||
                             frame.mirrored() != m_frame.mirrored();
    m_frame = frame;
    ++m_framesReceived;
    if (turnChanged || shownSize() != before)
        place();
    if (shownSize() != before)
        emit frameSizeChanged(shownSize());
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
    const int rest = core::media::turnBetween(paintedTurn(), wantedTurn()).value_or(0);
    // Paint fills its rectangle with the frame as it turns it; the rest of the turn is about the centre.
    const QPointF centre(fit.x + fit.width / 2, fit.y + fit.height / 2);
    const QSizeF painted = rest % 180 == 0 ? QSizeF(fit.width, fit.height) : QSizeF(fit.height, fit.width);
    m_target =
        QRectF(centre.x() - painted.width() / 2, centre.y() - painted.height() / 2, painted.width(), painted.height());
    m_transform = QTransform().translate(centre.x(), centre.y()).rotate(rest).translate(-centre.x(), -centre.y());
}

void VideoFrameWidget::paintEvent(QPaintEvent *)
{
    if (!m_frame.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_transform);
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::transparent;
    options.aspectRatioMode = Qt::IgnoreAspectRatio; // already fitted
    m_frame.paint(&painter, m_target, options);
}
