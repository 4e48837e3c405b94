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

void VideoFrameWidget::setOrientation(const core::image::Orientation &orientation)
{
    if (orientation == m_orientation)
        return;
    const QSize before = shownSize();
    m_orientation = orientation;
    place();
    if (shownSize() != before)
        emit frameSizeChanged(shownSize());
    convert();
    update();
}

core::image::Orientation VideoFrameWidget::paintedTurn() const
{
    // The worker's pictures come as stored; only the toolkit's drawing follows the frame's marks.
    if (!m_frame.isValid() || !m_toolkitDraws)
        return {};
    return core::media::mirrorFirst(int(m_frame.rotationAngle()), m_frame.mirrored());
}

core::image::Orientation VideoFrameWidget::wantedTurn() const
{
    // Frames marked without any metadata are taken as marked.
    if (m_orientation == core::image::Orientation{} && m_frame.isValid())
        return core::media::mirrorFirst(int(m_frame.rotationAngle()), m_frame.mirrored());
    return m_orientation;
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
    if (m_toolkitDraws)
        return update();
    convert();
}

void VideoFrameWidget::convert()
{
    // Converting takes longer than a frame lasts on some machines: never here.
    // Before the widget has a size there is nothing to convert for; an empty picture would read
    // as a format the worker does not know.
    const QSize size = (m_target.size() * devicePixelRatioF()).toSize();
    if (m_frame.isValid() && !m_toolkitDraws && !size.isEmpty())
        m_converter->submit(m_frame, size);
}

void VideoFrameWidget::showPicture(const QImage &picture)
{
    const bool wasToolkit = m_toolkitDraws;
    m_toolkitDraws = picture.isNull();
    m_picture = picture;
    if (wasToolkit != m_toolkitDraws)
        place();
    update();
}

void VideoFrameWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
    convert(); // a paused video gets its picture at the new size too
}

void VideoFrameWidget::place()
{
    const QSize upright = shownSize();
    const core::image::FitRect fit = core::media::fitAspectRatio(
        core::media::pictureAspectRatio(upright.width(), upright.height()), {0, 0, double(width()), double(height())});
    const core::image::Orientation from = paintedTurn(), to = wantedTurn();
    // The worker's picture needs the whole turn, mirror included; the toolkit's drawing only the
    // rest of it. Either fills its rectangle, which the turn about the centre sets upright.
    const bool mirror = !m_toolkitDraws && to.mirror;
    const int rest = m_toolkitDraws ? core::media::turnBetween(from, to).value_or(0) : to.clockwiseDegrees;
    const QPointF centre(fit.x + fit.width / 2, fit.y + fit.height / 2);
    const QSizeF drawn = rest % 180 == 0 ? QSizeF(fit.width, fit.height) : QSizeF(fit.height, fit.width);
    m_target = QRectF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2, drawn.width(), drawn.height());
    m_transform = QTransform()
                      .translate(centre.x(), centre.y())
                      .rotate(rest)
                      .scale(mirror ? -1 : 1, 1)
                      .translate(-centre.x(), -centre.y());
}

void VideoFrameWidget::paintEvent(QPaintEvent *)
{
    if (!m_frame.isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(m_transform);
    if (!m_toolkitDraws) {
        if (!m_picture.isNull())
            painter.drawImage(m_target, m_picture);
        return;
    }
    QVideoFrame::PaintOptions options;
    options.backgroundColor = Qt::transparent;
    options.aspectRatioMode = Qt::IgnoreAspectRatio; // already fitted
    m_frame.paint(&painter, m_target, options);
}
