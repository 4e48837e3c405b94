/*
 * Runs the video viewer as two halves: a state object that owns the players, and a screen that
 * redraws itself from that state. A chosen path passes through openFile, initializeVideo,
 * makePlayer, initialized and loopingSet, the last two started by the player's callbacks; a
 * failure on the way ends in openingFailed. Only loopingSet moves a player from m_opening to
 * _videoPlayer, where seeking, volume and play/pause can reach it. The state announces changes
 * through one signal, and the screen's build answers by reading the state afresh. Buttons and
 * media keys call the same state operations.
 */
#include "view/doc/doc_viewer/video_player_view.h"

#include "core/files/file_kinds.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_surface.h"
#include "shell/pick_procedure.h"
#include "view/doc/media/level_flash.h"
#include "view/doc/media/media_keys.h"
#include "view/doc/media/qt_video_player.h"
#include "view/doc/media/video_picture_area.h"
#include "view/doc/media/video_player_interface.h"
#include "view/doc/media/video_progress_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

using core::media::PlayIcon;

_VideoViewerScreenState::_VideoViewerScreenState(shell::Screen *screen) : m_screen(screen), m_noSound(screen) {}

_VideoViewerScreenState::~_VideoViewerScreenState()
{
    // Closing releases whatever is open or opening; players already being released are
    // children and go with the state.
    for (VideoPlayer *player : {std::exchange(m_opening, nullptr), std::exchange(_videoPlayer, nullptr)}) {
        // Either slot may be empty: a shown video has nothing opening, and a fresh screen has
        // neither.
        if (!player)
            continue;
        // Cut the signals before the release, so that nothing the player emits while closing
        // reaches a state being torn down.
        disconnect(player, nullptr, this, nullptr);
        player->release();
        delete player;
    }
}

// The gate for seeking, play/pause and progress: it is false while a file opens, because
// initializeVideo empties _videoPlayer and the new player sits in m_opening until loopingSet.
bool _VideoViewerScreenState::isReady() const { return _videoPlayer && _videoPlayer->value().isInitialized; }

double _VideoViewerScreenState::progress() const
{
    if (!isReady())
        return 0;
    const VideoPlayer::Value v = _videoPlayer->value();
    return core::media::videoProgress(true, v.position, v.duration);
}

void _VideoViewerScreenState::report(const QString &text) { m_screen->showPlainMessage(text, kMessageMs); }

// Both outcomes come back to this object: a chosen path takes the same route as a dropped file,
// and an error text goes to pickFailed.
void _VideoViewerScreenState::pickVideo()
{
    shell::PickProcedure::run(
        this, m_screen,
        {.extensions = shell::dialogExtensions(core::DocumentKind::Video), .extensionTest = false,
         .failure = shell::FailureReport::controllerError([this](const QString &text) { pickFailed(text); },
                                                          kPickErrorPrefix)},
        [this](const QString &path) { openFile(path); });
}

void _VideoViewerScreenState::pickFailed(const QString &text)
{
    // A file still opening keeps the picture area waiting for it.
    if (!m_openingUnderWay)
        _isLoading = false;
    emit changed();
    report(text);
}

// An empty path leaves the current video as it is. Otherwise the loading flag goes up before any
// player is touched, so the picture area is already blank while the old player is released.
void _VideoViewerScreenState::openFile(const QString &path)
{
    if (path.isEmpty())
        return;
    _isLoading = true;
    emit changed();
    initializeVideo(QFileInfo(path).absoluteFilePath());
}

// Lets one opening at a time go forward. Example: A is shown and B is chosen, so B gets run 2 and
// waits for A's release. If C is chosen meanwhile it gets run 3, finds no player in either slot
// and starts at once; when A's release ends, B's callback carries 2, no longer equals m_runs, and
// makePlayer drops it.
void _VideoViewerScreenState::initializeVideo(const QString &file)
{
    const int run = ++m_runs;
    // Set apart from m_opening, which is still null while the old player is being released;
    // pickFailed needs to know about that stretch too.
    m_openingUnderWay = true;
    // A newer choice replaces an opening still under way: its player goes at once.
    if (m_opening)
        discard(std::exchange(m_opening, nullptr));
    if (_videoPlayer) {
        // A released player is never asked anything again, so the buttons do nothing until
        // the new file has opened.
        VideoPlayer *old = std::exchange(_videoPlayer, nullptr);
        // Emitted while _videoPlayer is already null, so build shows an unready player and asks
        // the old one nothing. The old file name stays until the new opening succeeds or fails.
        emit changed();
        // The new player is made only in the release callback, so the old one has let go first.
        // The QPointer covers a callback that arrives after this object is gone.
        discard(old, [this, alive = QPointer(this), run, file] {
            if (alive)
                makePlayer(run, file);
        });
        return;
    }
    makePlayer(run, file);
}

void _VideoViewerScreenState::makePlayer(int run, const QString &file)
{
    if (run != m_runs)
        return; // a newer choice came while the old player was being released
    VideoPlayer *player = VideoPlayer::create(file, this);
    // Stored before initialize is called, because the callback recognises its own opening by
    // comparing against m_opening.
    m_opening = player;
    // A command can fail in two ways: the returned text says it could not be issued, the
    // callback's text says it failed later. Both lead to openingFailed, and a callback for a
    // player no longer in m_opening is ignored.
    const QString issued = player->initialize([this, alive = QPointer(this), player](const QString &error) {
        if (alive && player == m_opening)
            initialized(player, error);
    });
    if (!issued.isEmpty())
        openingFailed(player, issued);
}

// Second step of an opening. Looping is switched off before the video is shown, so it stops at its
// end, and the player stays in m_opening until that has been confirmed.
void _VideoViewerScreenState::initialized(VideoPlayer *player, const QString &error)
{
    if (!error.isEmpty())
        return openingFailed(player, error);
    const QString issued = player->setLooping(false, [this, alive = QPointer(this), player](const QString &error) {
        if (alive && player == m_opening)
            loopingSet(player, error);
    });
    if (!issued.isEmpty())
        openingFailed(player, issued);
}

// Last step of an opening: the player becomes the shown one and starts playing.
void _VideoViewerScreenState::loopingSet(VideoPlayer *player, const QString &error)
{
    if (!error.isEmpty())
        return openingFailed(player, error);
    // Connected only now, so changes the player signals while opening do not redraw the screen.
    connect(player, &VideoPlayer::changed, this, &_VideoViewerScreenState::changed);
    // These fields change together before the signal, since build reads the file, the player and
    // the loading flag in one pass and would otherwise show a mixture of old and new.
    m_opening = nullptr;
    m_openingUnderWay = false;
    _videoPlayer = player;
    _videoFile = player->file();
    _isLoading = false;
    emit changed();
    // A level equal to the default-constructed one is not sent; a level changed earlier, even with
    // no video open, is handed over here before playback begins.
    if (m_volume != core::media::VolumeLevel{})
        player->setVolume(m_volume.heard());
    // Every newly opened video plays at once from its beginning.
    const QString issued = player->play([this, alive = QPointer(this), player](const QString &error) {
        if (alive && !error.isEmpty() && player == _videoPlayer)
            startFailed(error);
    });
    // An empty text means only that the command was issued; a later failure still reaches
    // startFailed through the callback, provided this player is still the shown one.
    if (!issued.isEmpty())
        startFailed(issued);
    else
        m_noSound.playbackStarted();
}

// Ends an opening at whichever step failed. Clearing m_opening first makes any late callback of
// this player miss its comparison.
void _VideoViewerScreenState::openingFailed(VideoPlayer *player, const QString &error)
{
    m_opening = nullptr;
    m_openingUnderWay = false;
    discard(player);
    _isLoading = false;
    // The previous file's player was released when this opening began: with no player left
    // there is nothing for the file-name line, the bar or the buttons to stand for.
    if (!_videoPlayer)
        _videoFile.clear();
    emit changed();
    report(kLoadErrorPrefix + error);
}

void _VideoViewerScreenState::startFailed(const QString &error)
{
    // The video stays shown, paused; the play button can start it again.
    emit changed();
    report(kLoadErrorPrefix + error);
}

// Signals are cut first so that a player on its way out cannot trigger a redraw. Deletion is
// deferred with deleteLater because the callback may be running inside the player's own code.
void _VideoViewerScreenState::discard(VideoPlayer *player, std::function<void()> then)
{
    disconnect(player, nullptr, this, nullptr);
    player->release([player, then = std::move(then)] {
        player->deleteLater();
        if (then)
            then();
    });
}

void _VideoViewerScreenState::seekRelative(int seconds)
{
    seekWith([seconds](Micros position, Micros duration) {
        return core::media::relativeSeekTarget(position, duration, seconds);
    });
}

void _VideoViewerScreenState::seekToStart()
{
    seekWith([](Micros, Micros) { return Micros::zero(); });
}

void _VideoViewerScreenState::seekToEnd()
{
    seekWith([](Micros, Micros duration) { return duration; });
}

// Shared by the relative, start and end seeks: the target is worked out from a single snapshot of
// position and duration. The redraw follows whether or not the seek was accepted, so the bar shows
// where the player really is.
void _VideoViewerScreenState::seekWith(const std::function<Micros(Micros, Micros)> &target)
{
    if (!isReady())
        return;
    const VideoPlayer::Value v = _videoPlayer->value();
    const QString error = _videoPlayer->seekTo(target(v.position, v.duration));
    if (!error.isEmpty())
        report(kSeekErrorPrefix + error);
    emit changed();
}

void _VideoViewerScreenState::changeVolume(int steps) { setVolume(m_volume.stepped(steps)); }

void _VideoViewerScreenState::toggleMute() { setVolume(m_volume.toggledMute()); }

// The level is kept here rather than in the player, so it survives a change of file. An unchanged
// level sends nothing.
void _VideoViewerScreenState::setVolume(core::media::VolumeLevel volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    // A player not open yet takes the level when it opens.
    if (isReady())
        _videoPlayer->setVolume(volume.heard());
}

// The action depends on position and duration as well as on isPlaying, so one button serves as
// pause, play and replay.
void _VideoViewerScreenState::playPause()
{
    if (!isReady())
        return;
    const VideoPlayer::Value v = _videoPlayer->value();
    QString error;
    switch (core::media::playPauseStep(true, v.position, v.duration, v.isPlaying)) {
    case core::media::PlayPauseStep::Nothing: break;
    case core::media::PlayPauseStep::Pause: error = _videoPlayer->pause(); break;
    case core::media::PlayPauseStep::Play: error = _videoPlayer->play(); break;
    // Playing follows only if the seek was accepted; otherwise the seek's error is the one
    // reported and the video is not started from the wrong place.
    case core::media::PlayPauseStep::RestartFromZero:
        error = _videoPlayer->seekTo(std::chrono::microseconds::zero());
        if (error.isEmpty())
            error = _videoPlayer->play();
        break;
    }
    if (!error.isEmpty())
        report(kPlayPauseErrorPrefix + error);
    emit changed();
}

// The screen.

namespace {
constexpr qreal kIconSize = 24;
constexpr QRgb kIconColor = kit::colors::kBlack54;

// An icon's resource name and its untranslated label; the label goes through tr() and serves as
// both tooltip and accessible name.
struct IconLook {
    const char *icon;
    const char *name;
};
IconLook playLook(PlayIcon icon)
{
    switch (icon) {
    case PlayIcon::Pause: return {"filled/pause", "Pause"};
    case PlayIcon::Replay: return {"filled/replay", "Replay"};
    case PlayIcon::Play: break;
    }
    // Play is answered after the switch, so the function returns a look whatever value it is
    // given.
    return {"filled/play_arrow", "Play"};
}
} // namespace

VideoViewerScreen::VideoViewerScreen(QWidget *parent)
    : ViewerScreen(shell::frames::video(), parent), m_state(std::make_unique<_VideoViewerScreenState>(this))
{
    // While the user is still in the dialog, not after the choice.
    QTimer::singleShot(0, this, [] { QtVideoPlayer::warmUp(); });
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pictureArea = new VideoPictureArea(body);
    column->addWidget(m_pictureArea, 1);

    m_controls = new QWidget(body);
    auto *controls = new QVBoxLayout(m_controls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(0);
    auto *barRow = new QHBoxLayout;
    barRow->setContentsMargins(kBarSideMargin, kBarVerticalMargin, kBarSideMargin, kBarVerticalMargin);
    m_progress = new VideoProgressBar(m_controls);
    barRow->addWidget(m_progress);
    controls->addLayout(barRow);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, kButtonRowMargin, 0, kButtonRowMargin);
    buttons->setSpacing(0);
    auto button = [this](const QString &icon, const QString &name) {
        auto *b = new kit::SoftIconButton(icon, name, {}, m_controls);
        b->setIconSpec(icon, kIconSize, QColor::fromRgba(kIconColor));
        return b;
    };
    // Built from m_playIcon's initial value, so the button already agrees with the field;
    // showPlayIcon skips an icon equal to that field and would never correct a mismatch.
    const IconLook play = playLook(m_playIcon);
    m_skipBack = button(QStringLiteral("filled/replay_10"), tr("10 seconds back"));
    m_play = button(QString::fromLatin1(play.icon), tr(play.name));
    m_skipForward = button(QStringLiteral("filled/forward_10"), tr("10 seconds forward"));
    buttons->addStretch(1);
    buttons->addWidget(m_skipBack);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(m_play);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(m_skipForward);
    buttons->addStretch(1);
    controls->addLayout(buttons);
    column->addWidget(m_controls);
    frame()->setBody(body);

    connect(m_skipBack, &QAbstractButton::clicked, this, [this] { m_state->seekRelative(-core::media::kSkipSeconds); });
    connect(m_play, &QAbstractButton::clicked, this, [this] { m_state->playPause(); });
    connect(m_skipForward, &QAbstractButton::clicked, this, [this] { m_state->seekRelative(core::media::kSkipSeconds); });
    connect(m_state.get(), &_VideoViewerScreenState::changed, this, &VideoViewerScreen::build);
    connect(m_pictureArea, &VideoPictureArea::doubleClicked, this, &VideoViewerScreen::toggleFullScreen);
    m_levelFlash = new LevelFlash(m_pictureArea);
    new MediaKeys(this, MediaScreen::Video, [this](const MediaKeyBinding &b) { onKey(b); });
    // The first drawing comes once the widgets exist. The loading flag starts out true, so the
    // picture area is blank rather than showing a failure before anything has been chosen.
    build();
}

VideoViewerScreen::~VideoViewerScreen()
{
    // The window belongs to more than this screen, so it gets back the state it had before full
    // screen.
    if (m_fullScreen)
        window()->setWindowState(m_windowBeforeFullScreen);
    // Players go first, while the widgets showing their pictures still stand.
    disconnect(m_state.get(), nullptr, this, nullptr);
    m_state.reset();
}

void VideoViewerScreen::pickFile() { m_state->pickVideo(); }

void VideoViewerScreen::goBack()
{
    if (m_fullScreen)
        return setFullScreen(false);
    ViewerScreen::goBack();
}

void VideoViewerScreen::toggleFullScreen() { setFullScreen(!m_fullScreen); }

// Does nothing when the mode is already right or when there is no video to enlarge. A maximized
// window is remembered as maximized, gains the full-screen flag, and returns to maximized
// afterwards.
void VideoViewerScreen::setFullScreen(bool on)
{
    if (on == m_fullScreen || (on && m_state->videoFile().isEmpty()))
        return;
    // Changed before build runs, because build hides the controls by this flag. When build itself
    // calls here after the file has gone, the nested build finds the flag cleared and goes no
    // deeper.
    m_fullScreen = on;
    if (on) {
        m_windowBeforeFullScreen = window()->windowState();
        // The minimized flag is dropped, since a window carrying it would stay hidden instead of
        // filling the display.
        window()->setWindowState((m_windowBeforeFullScreen & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        window()->setWindowState(m_windowBeforeFullScreen);
    }
    frame()->header()->setVisible(!on);
    build();
}

void VideoViewerScreen::onKey(const MediaKeyBinding &binding)
{
    // The operations the buttons call, with their clamping and their messages.
    _VideoViewerScreenState &s = *m_state;
    switch (binding.action) {
    case MediaKeyAction::PlayPause: s.playPause(); return;
    case MediaKeyAction::SeekBy: s.seekRelative(binding.amount); return;
    case MediaKeyAction::SeekToStart: s.seekToStart(); return;
    case MediaKeyAction::SeekToEnd: s.seekToEnd(); return;
    case MediaKeyAction::ToggleFullScreen: toggleFullScreen(); return;
    case MediaKeyAction::LeaveFullScreen: setFullScreen(false); return;
    // The volume actions break out of the switch instead of returning, which takes them to the
    // level display below.
    case MediaKeyAction::VolumeBy: s.changeVolume(binding.amount); break;
    case MediaKeyAction::ToggleMute: s.toggleMute(); break;
    }
    // Shown even when the level did not change, so a key press at the end of the range still gets
    // an answer.
    m_levelFlash->flash(QString::fromStdString(s.volume().text()));
}

void VideoViewerScreen::openFile(const QString &path) { m_state->openFile(path); }

// Redraws from the state alone and keeps no history, so it may run after any change and in any
// order.
void VideoViewerScreen::build()
{
    const _VideoViewerScreenState &s = *m_state;
    if (frame()->currentFile() != s.videoFile())
        frame()->setCurrentFile(s.videoFile());

    const bool ready = s.isReady();
    // The player is asked for its value only when ready; otherwise an empty value stands in for
    // the calculations below.
    const VideoPlayer::Value v = ready ? s.videoPlayer()->value() : VideoPlayer::Value{};
    if (s.isLoading())
        m_pictureArea->showNothing();
    else if (ready)
        m_pictureArea->showPicture(s.videoPlayer()->picture(),
                                   core::media::pictureAspectRatio(v.size.width(), v.size.height()));
    else
        m_pictureArea->showFailed();

    // Tied to the file name rather than to readiness: the bar and buttons stay in place while a
    // second file opens, and remain hidden while the first one does.
    m_controls->setVisible(!s.videoFile().isEmpty() && !m_fullScreen);
    // A failed later file leaves nothing to show full screen.
    if (m_fullScreen && s.videoFile().isEmpty())
        setFullScreen(false);
    m_progress->setFraction(s.progress());
    showPlayIcon(core::media::playIcon(ready, v.position, v.duration, v.isPlaying));
}

// Build calls this on each change, so an unchanged icon returns early and the button is not set
// again.
void VideoViewerScreen::showPlayIcon(PlayIcon icon)
{
    if (icon == m_playIcon)
        return;
    m_playIcon = icon;
    const IconLook look = playLook(icon);
    m_play->setIconSpec(QString::fromLatin1(look.icon), kIconSize, QColor::fromRgba(kIconColor));
    m_play->setAccessibleName(tr(look.name));
    m_play->setToolTip(tr(look.name));
}
