#pragma once
// Turns the sink's frames into pictures of the size they are shown at, on a worker: the
// interface thread only draws them. One conversion runs at a time; a frame that arrives
// meanwhile waits in place of any older waiting one, so a slow conversion drops frames
// instead of queueing them.
#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QVideoFrame>
#include <optional>

class VideoFrameConverter : public QObject
{
    Q_OBJECT
public:
    explicit VideoFrameConverter(QObject *parent = nullptr);
    ~VideoFrameConverter() override;

    // `size` in device pixels; the picture keeps the frame's aspect ratio within it.
    void submit(const QVideoFrame &frame, const QSize &size);

    // The frame as a picture scaled into `size`; null for a pixel format it does not know.
    [[nodiscard]] static QImage convert(QVideoFrame frame, const QSize &size);

signals:
    // A null picture: the frame's format needs the toolkit's own drawing.
    void converted(const QImage &picture);

private:
    struct Job {
        QVideoFrame frame;
        QSize size;
    };
    void start(Job job);

    QFutureWatcher<QImage> m_watcher;
    std::optional<Job> m_waiting;
};
