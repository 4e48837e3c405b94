#pragma once
// The picture surface of the QtMultimedia player: shows the latest frame that its sink
// delivered, turned upright, at the upright picture's aspect ratio, centred in whatever
// geometry it is given. Frames become pictures on a worker; painting only draws the newest
// picture, turned as the stream's metadata names.
//
// Formats the worker does not know are drawn by the toolkit. Qt 6.4's GStreamer sink marks
// each frame with a turn for the stream's orientation, and QVideoFrame::paint applies it
// (turning, then mirroring). The mark is half a turn off for mirrored streams, so then the
// widget turns what paint draws by whatever is left to reach the orientation the metadata names.
#include "core/image/picture_fit.h"

#include <QTransform>
#include <QVideoFrame>
#include <QWidget>

class QVideoSink;
class VideoFrameConverter;

class VideoFrameWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VideoFrameWidget(QWidget *parent = nullptr);

    // Frames from `sink` are shown as they arrive; the widget does not own the sink.
    void follow(QVideoSink *sink);
    // The orientation the stream's metadata names; upright until told.
    void setOrientation(const core::image::Orientation &orientation);
    [[nodiscard]] const core::image::Orientation &orientation() const { return m_orientation; }
    // The frame as stored, and as shown once turned upright; invalid before the first frame.
    [[nodiscard]] QSize frameSize() const { return m_frame.size(); }
    [[nodiscard]] QSize shownSize() const;
    [[nodiscard]] int framesReceived() const { return m_framesReceived; }

signals:
    // The shown size changed: a new frame size or a new orientation.
    void frameSizeChanged(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(const QVideoFrame &frame);
    void showPicture(const QImage &picture);
    [[nodiscard]] core::image::Orientation paintedTurn() const;
    [[nodiscard]] core::image::Orientation wantedTurn() const;
    void place();
    void convert();

    VideoFrameConverter *m_converter;
    QImage m_picture;
    bool m_toolkitDraws = false; // a pixel format the converter does not know
    QVideoFrame m_frame;
    core::image::Orientation m_orientation;
    // Where paint draws the frame as stored, and the turn about the picture's centre that sets it
    // upright; worked out when the frame's size or turn, the orientation or the geometry change.
    QTransform m_transform;
    QRectF m_target;
    int m_framesReceived = 0;
};
