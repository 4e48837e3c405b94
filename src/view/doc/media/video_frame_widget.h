#pragma once
// The picture surface of the QtMultimedia player: shows the latest frame that its sink
// delivered, at the frame's own aspect ratio, centred in whatever geometry it is given.
// Frames become pictures on a worker; painting only draws the newest picture.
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
    [[nodiscard]] QSize frameSize() const { return m_frame.size(); }
    [[nodiscard]] int framesReceived() const { return m_framesReceived; }

signals:
    void frameSizeChanged(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void present(const QVideoFrame &frame);
    void showPicture(const QImage &picture);
    [[nodiscard]] QRectF pictureRect() const;

    VideoFrameConverter *m_converter;
    QImage m_picture;
    bool m_toolkitDraws = false; // a pixel format the converter does not know
    QVideoFrame m_frame;
    int m_framesReceived = 0;
};
