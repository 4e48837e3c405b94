#pragma once
// The video player on QtMultimedia: a QMediaPlayer with its sound output and a video sink
// whose frames a VideoFrameWidget shows, turned upright by the orientation the stream carries
// (value().size is the upright size). Opening completes once the media is loaded and fails
// on invalid media, on an error or after kOpenTimeoutMs, so it never hangs.
#include "view/doc/media/video_player_interface.h"

#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <vector>

class QAudioOutput;
class QVideoSink;
class VideoFrameWidget;

class QtVideoPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    static constexpr int kOpenTimeoutMs = 15000;
    static constexpr int kCommandTimeoutMs = 5000;

    explicit QtVideoPlayer(const QString &file, QObject *parent = nullptr);
    ~QtVideoPlayer() override;

    // Loads the media back end once per process, so that the first opening does not pay for it.
    static void warmUp();

    QString initialize(Done done) override;
    QString setLooping(bool looping, Done done = {}) override;
    QString play(Done done = {}) override;
    QString pause(Done done = {}) override;
    QString seekTo(std::chrono::microseconds position, Done done = {}) override;
    QString setVolume(double level) override;
    void release(std::function<void()> done = {}) override;

    [[nodiscard]] Value value() const override;
    [[nodiscard]] QWidget *picture() override;

private:
    struct Waiting {
        QMediaPlayer::PlaybackState state;
        Done done;
    };
    QString refusal() const;
    void later(Done done, const QString &error = {});
    void mediaStatusChanged(QMediaPlayer::MediaStatus status);
    void playbackStateChanged(QMediaPlayer::PlaybackState state);
    void failed(const QString &error);
    void finishOpening(const QString &error);
    void waitFor(QMediaPlayer::PlaybackState state, Done done);
    void failWaiting(const QString &error);
    [[nodiscard]] QSize uprightResolution() const;

    QMediaPlayer *m_player;
    QAudioOutput *m_audio;
    QVideoSink *m_sink;
    QPointer<VideoFrameWidget> m_picture;
    QSize m_resolution; // as stored, from the media's metadata, until a frame tells
    Done m_opening;
    QTimer m_openTimeout;
    std::vector<Waiting> m_waiting;
    QTimer m_commandTimeout;
    bool m_initialized = false;
    bool m_released = false;
    bool m_atEnd = false; // the back end's last position report may fall short of the duration
};
