#pragma once
// State and logic of the audio viewer: the chosen file, its playback through one player,
// repeat and rate. Interface thread only. Each operation issues its player commands one
// after the other, each once the previous one has completed; a failing command ends the
// operation (pickAudio shows the titled bar). Once the close hook has run, or a newer pick
// has begun, a pick stops at its next step and touches the player no more.
#include "core/media/audio_rules.h"
#include "core/media/volume_level.h"
#include "shell/controller.h"
#include "view/doc/media/audio_player_interface.h"

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class AudioController : public shell::Controller
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool isRepeat READ isRepeat NOTIFY isRepeatChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(std::chrono::microseconds duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(std::chrono::microseconds position READ position NOTIFY positionChanged)

public:
    using Micros = std::chrono::microseconds;

    // Without a factory the controller takes the one set by setPlayerFactory, else QtAudioPlayer.
    explicit AudioController(AudioPlayerFactory factory = {}, QObject *parent = nullptr);
    ~AudioController() override;

    // Test seam: the factory of the players that controllers made without one drive; empty restores QtAudioPlayer.
    static void setPlayerFactory(AudioPlayerFactory factory);

    [[nodiscard]] AudioPlayer *player() const { return m_player; }
    [[nodiscard]] QString filePath() const { return m_filePath; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] bool isPlaying() const { return m_isPlaying; }
    [[nodiscard]] bool isRepeat() const { return m_isRepeat; }
    [[nodiscard]] double speed() const { return m_speed; }
    [[nodiscard]] Micros duration() const { return m_duration; }
    [[nodiscard]] Micros position() const { return m_position; }
    [[nodiscard]] core::media::VolumeLevel volume() const { return m_volume; }
    [[nodiscard]] static constexpr const auto &speeds() { return core::audio::kPlaybackRates; }

    [[nodiscard]] bool isFinished() const { return core::audio::isFinished(m_position, m_duration); }
    [[nodiscard]] double progress() const { return core::audio::progress(m_position, m_duration); }
    [[nodiscard]] static QString formatDuration(Micros d);

    void onInit() override;
    void onClose() override;

    // The dialog, then openAudio with the chosen path.
    void pickAudio();
    // Opens `path` and plays it from its start, as a pick does after the dialog.
    void openAudio(const QString &path);
    void playPause();
    void restart();
    void seekRelative(int seconds);
    void seekTo(double fraction);
    void setSpeed(double rate);
    void toggleRepeat();
    // The level holds for the controller's life, whatever file plays. Both work with no file.
    void changeVolume(int steps);
    void toggleMute();

    static inline const QString kLoadFailedMessage = QStringLiteral("Could not load audio file");

signals:
    void filePathChanged();
    void isLoadingChanged();
    void isPlayingChanged();
    void isRepeatChanged();
    void speedChanged();
    void durationChanged();
    void positionChanged();
    void volumeChanged();

private:
    using Step = std::function<void(AudioPlayer::Done)>;
    struct Run;
    // Runs `steps` one after the other while the controller is open and `goOn` holds; after
    // the last one `onDone`, on the first failure `onFailed` and nothing more.
    void runSteps(std::vector<Step> steps, std::function<bool()> goOn = {}, std::function<void()> onDone = {},
                  std::function<void()> onFailed = {});
    void advance(const std::shared_ptr<Run> &run);
    [[nodiscard]] bool goesOn(const Run &run) const;
    void _applyPlaybackMode(AudioPlayer::Done done);
    void failLoad();

    void setFilePath(const QString &path);
    void setLoading(bool loading);
    void setPlaying(bool playing);
    void setRepeat(bool repeat);
    void setSpeedValue(double speed);
    void setDuration(Micros duration);
    void setPosition(Micros position);
    void setVolumeLevel(core::media::VolumeLevel volume);

    AudioPlayer *m_player;
    QString m_filePath;
    bool m_isLoading = false;
    bool m_isPlaying = false;
    bool m_isRepeat = false;
    double m_speed = 1.0;
    Micros m_duration{0};
    Micros m_position{0};
    core::media::VolumeLevel m_volume;

    bool m_closed = false;
    int m_pick = 0; // the newest pick; older ones stop at their next step
};
