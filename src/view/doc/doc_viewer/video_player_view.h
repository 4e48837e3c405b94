#pragma once
// The video viewer: the shared frame, the chosen video's picture at its aspect ratio, a thin
// progress bar and three buttons (10 s back, play/pause/replay, 10 s forward). There is no
// controller: the screen's state object holds the file, the player and the loading flag and
// carries out every operation.
//
// Every player the state makes is released when it is replaced or the screen closes. Only
// the newest choice is ever shown or started: a newer choice releases the player an older
// opening is still waiting on, and an older opening that completes late is dropped.
#include "core/media/video_rules.h"
#include "core/media/volume_level.h"
#include "shell/viewer_screen.h"
#include "view/doc/media/no_sound_notice.h"

#include <functional>
#include <memory>

class LevelFlash;
class VideoPlayer;
class VideoPictureArea;
struct MediaKeyBinding;
class VideoProgressBar;
namespace kit {
class SoftIconButton;
}

class _VideoViewerScreenState : public QObject
{
    Q_OBJECT
public:
    // Messages go to `screen`'s plain message bar; the state lives no longer than the screen.
    explicit _VideoViewerScreenState(shell::Screen *screen);
    ~_VideoViewerScreenState() override;

    // The file whose player opened last; empty for none. Set together with the player.
    [[nodiscard]] const QString &videoFile() const { return _videoFile; }
    [[nodiscard]] VideoPlayer *videoPlayer() const { return _videoPlayer; }
    [[nodiscard]] bool isLoading() const { return _isLoading; }
    [[nodiscard]] bool isReady() const;
    [[nodiscard]] double progress() const;

    void pickVideo();
    // A path chosen some other way (command line, drop), handled as a dialog's choice.
    void openFile(const QString &path);
    void initializeVideo(const QString &file);
    void seekRelative(int seconds);
    void seekToStart();
    void seekToEnd();
    void playPause();
    // The level holds across files; each newly opened video starts at it.
    [[nodiscard]] core::media::VolumeLevel volume() const { return m_volume; }
    void changeVolume(int steps);
    void toggleMute();

    static inline const QString kPickErrorPrefix = QStringLiteral("Error picking video: ");
    static inline const QString kLoadErrorPrefix = QStringLiteral("Error loading video: ");
    static inline const QString kSeekErrorPrefix = QStringLiteral("Error seeking: ");
    static inline const QString kPlayPauseErrorPrefix = QStringLiteral("Error playing/pausing: ");
    static constexpr int kMessageMs = 4000;

signals:
    // Anything the screen shows may have changed.
    void changed();

private:
    void pickFailed(const QString &text);
    void makePlayer(int run, const QString &file);
    void initialized(VideoPlayer *player, const QString &error);
    void loopingSet(VideoPlayer *player, const QString &error);
    void openingFailed(VideoPlayer *player, const QString &error);
    void startFailed(const QString &error);
    // Releases `player` and deletes it once released; `then` runs after that.
    void discard(VideoPlayer *player, std::function<void()> then = {});
    void report(const QString &text);
    using Micros = std::chrono::microseconds;
    // Seeks to where `target` puts it from the position and the duration; nothing unless ready.
    void seekWith(const std::function<Micros(Micros position, Micros duration)> &target);
    void setVolume(core::media::VolumeLevel volume);

    QString _videoFile;
    VideoPlayer *_videoPlayer = nullptr;
    bool _isLoading = true;

    shell::Screen *m_screen;
    VideoPlayer *m_opening = nullptr; // the newest choice's player until it is shown or fails
    int m_runs = 0;                   // openings started; only the newest may go on
    bool m_openingUnderWay = false;
    NoSoundNotice m_noSound;
    core::media::VolumeLevel m_volume;
};

class VideoViewerScreen : public shell::ViewerScreen
{
    Q_OBJECT
public:
    explicit VideoViewerScreen(QWidget *parent = nullptr);
    ~VideoViewerScreen() override;

    void openFile(const QString &path) override;
    // Leaves full screen first; only then back.
    void goBack() override;

    // The picture alone fills the window. Only while there is a video.
    [[nodiscard]] bool isFullScreen() const { return m_fullScreen; }
    void toggleFullScreen();

    [[nodiscard]] _VideoViewerScreenState *state() const { return m_state.get(); }
    [[nodiscard]] VideoPictureArea *pictureArea() const { return m_pictureArea; }
    // The progress bar and the button row, shown only while there is a file.
    [[nodiscard]] QWidget *controls() const { return m_controls; }
    [[nodiscard]] VideoProgressBar *progressBar() const { return m_progress; }
    [[nodiscard]] kit::SoftIconButton *skipBackButton() const { return m_skipBack; }
    [[nodiscard]] kit::SoftIconButton *playButton() const { return m_play; }
    [[nodiscard]] kit::SoftIconButton *skipForwardButton() const { return m_skipForward; }
    [[nodiscard]] core::media::PlayIcon playIcon() const { return m_playIcon; }
    [[nodiscard]] LevelFlash *levelFlash() const { return m_levelFlash; }

    static constexpr int kBarSideMargin = 16;
    static constexpr int kBarVerticalMargin = 8;
    static constexpr int kButtonGap = 16;
    static constexpr int kButtonRowMargin = 12;

protected:
    void pickFile() override;

private:
    void build();
    void showPlayIcon(core::media::PlayIcon icon);
    void onKey(const MediaKeyBinding &binding);
    void setFullScreen(bool on);

    std::unique_ptr<_VideoViewerScreenState> m_state;
    VideoPictureArea *m_pictureArea = nullptr;
    QWidget *m_controls = nullptr;
    VideoProgressBar *m_progress = nullptr;
    kit::SoftIconButton *m_skipBack = nullptr;
    kit::SoftIconButton *m_play = nullptr;
    kit::SoftIconButton *m_skipForward = nullptr;
    core::media::PlayIcon m_playIcon = core::media::PlayIcon::Play;
    LevelFlash *m_levelFlash = nullptr;
    bool m_fullScreen = false;
    Qt::WindowStates m_windowBeforeFullScreen;
};
