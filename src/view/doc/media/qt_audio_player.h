#pragma once
// The audio player on QtMultimedia (QMediaPlayer with a QAudioOutput). Interface thread only.
// Loading and starting to play are confirmed by the media player's own reports; a command
// that waits for one is failed by a newer source, a stop or a pause, an error, or after 15 s.
// The playback rate is kept here and applied whenever a loaded source starts to play, since
// the media player drops a rate set while it is stopped or loading.
#include "view/doc/media/audio_player_interface.h"

#include <QMediaPlayer>
#include <QTimer>
#include <vector>

class QAudioOutput;

class QtAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    void setSource(const QString &path, Done done) override;
    void play(const QString &path, std::optional<Micros> start, Done done) override;
    void resume(Done done) override;
    void pause(Done done) override;
    void stop(Done done) override;
    void seek(Micros position, Done done) override;
    void setPlaybackRate(double rate, Done done) override;
    void setEndMode(EndMode mode, Done done) override;
    void setVolume(double level, Done done) override;
    void release(Done done) override;

    static constexpr int kWaitLimitMs = 15000;

private:
    enum class Wait { Loaded, Playing };
    struct Waiter {
        Wait kind;
        Done done;
    };

    void complete(Done done, const QString &error = {});
    void wait(Wait kind, Done done);
    void settle(Wait kind, const QString &error = {});
    void failAll(const QString &error);
    void onMediaStatus(QMediaPlayer::MediaStatus status);
    void onPlaybackState(QMediaPlayer::PlaybackState state);
    void dropSourceAtEnd();
    void applyRate();
    void forgetRate();
    [[nodiscard]] bool isLoaded() const;

    QMediaPlayer *m_player;
    QAudioOutput *m_output;
    QString m_path; // the source set last; empty while none is loaded
    EndMode m_mode = EndMode::ReleaseAtEnd;
    double m_rate = 1.0;
    std::optional<double> m_rateInEffect; // what the loaded source plays at; none when unknown (after a stop)
    std::vector<Waiter> m_waiters;
    QTimer m_waitLimit;
    bool m_released = false;
    bool m_quiet = false; // dropping the source at the end reports nothing
};
