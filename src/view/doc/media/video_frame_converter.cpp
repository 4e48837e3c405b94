/*
 * Converts video frames to images on a thread pool and hands each result back by signal. submit()
 * starts a job or parks it in the single waiting slot; when the watcher finishes, the result is
 * emitted and the parked job started. convert() maps the frame, takes the YUV path or a plain
 * copy, then scales, and uses no member state.
 */
#include "view/doc/media/video_frame_converter.h"

#include "core/media/yuv_picture.h"

#include <QtConcurrent/QtConcurrentRun>

namespace {

using core::media::YuvPlane;

// The frame must be mapped already, as the planes are read through bits(); a missing plane gives a
// null image.
QImage fromYuv420(QVideoFrame &frame)
{
    const QVideoFrameFormat format = frame.surfaceFormat();
    const auto pixels = format.pixelFormat();
    const bool interleaved = pixels == QVideoFrameFormat::Format_NV12 || pixels == QVideoFrameFormat::Format_NV21;
    const bool swapped = pixels == QVideoFrameFormat::Format_YV12 || pixels == QVideoFrameFormat::Format_NV21;
    const YuvPlane y{frame.bits(0), frame.bytesPerLine(0)};
    YuvPlane u{frame.bits(1), frame.bytesPerLine(1)};
    // NV12 stores U and V as alternating bytes in one plane, so V starts one byte in and both
    // advance by 2. NV21 and YV12 hold V first, which the swap below puts right.
    YuvPlane v = interleaved ? YuvPlane{frame.bits(1) + 1, frame.bytesPerLine(1)}
                             : YuvPlane{frame.bits(2), frame.bytesPerLine(2)};
    if (swapped)
        std::swap(u, v);
    if (!y.data || !u.data || !v.data)
        return {};
    QImage image(frame.size(), QImage::Format_RGB32);
    // An unstated colour space is judged by height: 720 lines and up take BT.709, 480 lines
    // BT.601.
    const auto matrix =
        format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709 ||
                (format.colorSpace() == QVideoFrameFormat::ColorSpace_Undefined && frame.height() >= 720)
            ? core::media::YuvMatrix::Bt709
            : core::media::YuvMatrix::Bt601;
    const auto range = format.colorRange() == QVideoFrameFormat::ColorRange_Full ? core::media::YuvRange::Full
                                                                                 : core::media::YuvRange::Limited;
    // The last argument is the row length in pixels, four bytes each: 7680 bytes make 1920.
    core::media::yuv420ToArgb(y, u, v, interleaved ? 2 : 1, frame.width(), frame.height(), matrix, range,
                              reinterpret_cast<std::uint32_t *>(image.bits()), int(image.bytesPerLine() / 4));
    return image;
}

} // namespace

VideoFrameConverter::VideoFrameConverter(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] {
        emit converted(m_watcher.result());
        if (m_waiting)
            start(*std::exchange(m_waiting, std::nullopt));
    });
}

VideoFrameConverter::~VideoFrameConverter()
{
    // A conversion still running finishes on its own; its frame and picture are its copies.
    m_watcher.disconnect(this);
}

void VideoFrameConverter::submit(const QVideoFrame &frame, const QSize &size)
{
    if (m_watcher.isRunning())
        m_waiting = Job{frame, size};
    else
        start({frame, size});
}

void VideoFrameConverter::start(Job job)
{
    // The job moves into the task, so the worker does not depend on this object's lifetime.
    m_watcher.setFuture(QtConcurrent::run([job = std::move(job)]() mutable { return convert(job.frame, job.size); }));
}

QImage VideoFrameConverter::convert(QVideoFrame frame, const QSize &size)
{
    if (!frame.isValid() || size.isEmpty() || !frame.map(QVideoFrame::ReadOnly))
        return {};
    QImage picture;
    switch (frame.pixelFormat()) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_NV21: picture = fromYuv420(frame); break;
    default:
        // The QImage only wraps the mapped memory, which unmap() gives up, hence the deep copy.
        if (const QImage::Format rgb = QVideoFrameFormat::imageFormatFromPixelFormat(frame.pixelFormat());
            rgb != QImage::Format_Invalid)
            picture = QImage(frame.bits(0), frame.width(), frame.height(), frame.bytesPerLine(0), rgb).copy();
        break;
    }
    frame.unmap();
    if (picture.isNull() || picture.size() == size)
        return picture;
    // A 1920x1080 picture asked for at 800x800 comes out as 800x450.
    return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}
