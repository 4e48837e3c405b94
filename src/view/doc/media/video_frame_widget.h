#pragma once
// The picture surface of the QtMultimedia player: shows the latest frame that its sink
// delivered, turned upright, at the upright picture's aspect ratio, centred in whatever
// geometry it is given.
//
// Qt 6.4's GStreamer sink marks each frame with the turn the stream's orientation asks for,
// and QVideoFrame::paint applies it; what this widget adds is the upright size. Until the
// first frame it goes by the orientation the stream's metadata names.
#include "core/image/picture_fit.h"

#include <QVideoFrame>
#include <QWidget>

class QVideoSink;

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
    [[nodiscard]] core::image::Orientation frameTurn() const;
    void place();

    QVideoFrame m_frame;
    core::image::Orientation m_orientation;
    QRectF m_target; // where paint draws the upright frame, worked out when its size or the geometry change
    int m_framesReceived = 0;
};
