/*
 * Drives an audio player through asynchronous commands and mirrors its state in observable values.
 * An operation is a list of steps: runSteps starts the first, and each step's callback starts the
 * next until the list ends, a step reports an error or the run is no longer wanted. The player's
 * signals, connected in onInit, feed the playing flag, the duration and the position back through
 * the setters. After onClose no pending run goes on.
 */
#include "view/doc/doc_viewer/audio_controller.h"

#include "shell/navigator.h"
#include "shell/pick_procedure.h"
#include "view/doc/media/qt_audio_player.h"

#include <QPointer>

namespace {

AudioPlayerFactory &installedFactory()
{
    static AudioPlayerFactory factory;
    return factory;
}

// The constructor's factory wins over the installed one, and QtAudioPlayer is the fallback. The
// caller must take ownership of the result.
AudioPlayer *makePlayer(const AudioPlayerFactory &given)
{
    if (given)
        return given();
    if (installedFactory())
        return installedFactory()();
    return new QtAudioPlayer;
}

} // namespace

// One command sequence in progress. The callback of the pending step shares ownership, so the
// steps live as long as an answer may still come.
struct AudioController::Run {
    std::vector<Step> steps;
    size_t next = 0;
    std::function<bool()> goOn;
    std::function<void()> onDone;
    std::function<void()> onFailed;
};

AudioController::AudioController(AudioPlayerFactory factory, QObject *parent)
    : Controller(parent), m_player(makePlayer(factory))
{
    m_player->setParent(this);
}

AudioController::~AudioController() = default;

// Counts for controllers built afterwards; an existing one keeps its player.
void AudioController::setPlayerFactory(AudioPlayerFactory factory) { installedFactory() = std::move(factory); }

QString AudioController::formatDuration(Micros d) { return QString::fromStdString(core::audio::formatDuration(d)); }

void AudioController::onInit()
{
    connect(m_player, &AudioPlayer::stateChanged, this,
            [this](AudioPlayer::State state) { setPlaying(state == AudioPlayer::State::Playing); });
    connect(m_player, &AudioPlayer::durationChanged, this, &AudioController::setDuration);
    connect(m_player, &AudioPlayer::positionChanged, this, &AudioController::setPosition);
    connect(m_player, &AudioPlayer::completed, this, [this] {
        if (m_isRepeat)
            return; // the player loops by itself
        setPlaying(false);
        // The last position report may fall short of the end, so the position is put there
        // explicitly.
        setPosition(m_duration);
    });
}

void AudioController::onClose()
{
    // Set first, so that a callback arriving during the release finds its run ended.
    m_closed = true;
    // Disconnected before the release, whose state changes must not reach the observers any more.
    m_player->disconnect(this);
    m_player->release({});
}

// --- Command sequences ---------------------------------------------------------------------

void AudioController::runSteps(std::vector<Step> steps, std::function<bool()> goOn, std::function<void()> onDone,
                               std::function<void()> onFailed)
{
    advance(std::make_shared<Run>(Run{std::move(steps), 0, std::move(goOn), std::move(onDone), std::move(onFailed)}));
}

// A run without goOn is stopped only by closing the controller.
bool AudioController::goesOn(const Run &run) const { return !m_closed && (!run.goOn || run.goOn()); }

// Starts one step per call. With two steps, the first call starts step 0, its callback starts step
// 1, and the third call finds next equal to 2 and runs onDone.
void AudioController::advance(const std::shared_ptr<Run> &run)
{
    if (!goesOn(*run))
        return;
    if (run->next == run->steps.size()) {
        if (run->onDone)
            run->onDone();
        return;
    }
    // next moves on before the step starts: a step may answer at once, and the nested advance must
    // then find the following step, not this one again.
    const Step &step = run->steps[run->next++];
    step([self = QPointer<AudioController>(this), run](const QString &error) {
        // The answer may come after the controller is gone, hence the QPointer. A run that is no
        // longer wanted ends without onDone or onFailed.
        if (!self || !self->goesOn(*run))
            return;
        // An error drops the remaining steps; without onFailed it passes silently.
        if (!error.isEmpty()) {
            if (run->onFailed)
                run->onFailed();
            return;
        }
        self->advance(run);
    });
}

void AudioController::_applyPlaybackMode(AudioPlayer::Done done)
{
    m_player->setEndMode(m_isRepeat ? AudioPlayer::EndMode::Loop : AudioPlayer::EndMode::ReleaseAtEnd, std::move(done));
}

// --- Operations ----------------------------------------------------------------------------

void AudioController::pickAudio()
{
    shell::PickProcedure::run(this, nullptr,
                              {.extensions = shell::dialogExtensions(core::DocumentKind::Audio),
                               .failure = shell::FailureReport::controllerError([this](const QString &) { failLoad(); })},
                              [this](const QString &path) { openAudio(path); });
}

void AudioController::openAudio(const QString &path)
{
    if (m_closed)
        return;
    // Numbers the picks. If file 2 is opened while file 1 still loads, the steps of 1 see m_pick
    // at 2 and stop, so they neither clear the loading flag nor report a failure that belongs to
    // the old file.
    const int pick = ++m_pick;
    setLoading(true);
    setFilePath(path);
    // Cleared at once, so that the old file's times do not stand beside the new name.
    setPosition(Micros::zero());
    setDuration(Micros::zero());
    // The old sound stops before the source changes, and mode and rate are applied before resume,
    // so playback begins with them. Both are read when their step runs, so a change made while the
    // file loads still counts.
    runSteps({[this](auto done) { m_player->stop(done); },
              [this, path](auto done) { m_player->setSource(path, done); },
              [this](auto done) { _applyPlaybackMode(done); },
              [this](auto done) { m_player->setPlaybackRate(m_speed, done); },
              [this](auto done) { m_player->resume(done); }},
             [this, pick] { return pick == m_pick; }, [this] { setLoading(false); }, [this] { failLoad(); });
}

void AudioController::failLoad()
{
    setLoading(false);
    shell::Navigator::showError(kLoadFailedMessage);
}

void AudioController::playPause()
{
    if (m_filePath.isEmpty())
        return;
    // Copied, because a later step may run after another file has been picked.
    const QString path = m_filePath;
    // Tested before the playing flag: at the end of the track the button starts it over instead of
    // pausing or going on from the last position.
    if (isFinished()) {
        setPosition(Micros::zero());
        runSteps({[this](auto done) { m_player->stop(done); },
                  [this, path](auto done) { m_player->play(path, std::nullopt, done); }});
    } else if (m_isPlaying) {
        runSteps({[this](auto done) { m_player->pause(done); }});
    } else {
        runSteps({[this, path, from = m_position](auto done) { m_player->play(path, from, done); }});
    }
}

void AudioController::restart()
{
    if (m_filePath.isEmpty())
        return;
    setPosition(Micros::zero());
    runSteps({[this](auto done) { m_player->stop(done); },
              [this, path = m_filePath](auto done) { m_player->play(path, std::nullopt, done); }});
}

void AudioController::seekRelative(int seconds)
{
    if (m_filePath.isEmpty())
        return;
    // The position follows the player's next report.
    const Micros target = core::audio::seekRelativeTarget(m_position, m_duration, seconds);
    runSteps({[this, target](auto done) { m_player->seek(target, done); }});
}

void AudioController::seekTo(double fraction)
{
    if (m_filePath.isEmpty())
        return;
    // Set at once, so that a dragged slider follows the pointer.
    const Micros target = core::audio::seekToTarget(m_duration, fraction);
    setPosition(target);
    runSteps({[this, target](auto done) { m_player->seek(target, done); }});
}

// Works without a file too: the stored rate is applied again by the next openAudio.
void AudioController::setSpeed(double rate)
{
    setSpeedValue(rate);
    runSteps({[this, rate](auto done) { m_player->setPlaybackRate(rate, done); }});
}

void AudioController::toggleRepeat()
{
    // Changed before the step runs, since _applyPlaybackMode reads m_isRepeat.
    setRepeat(!m_isRepeat);
    runSteps({[this](auto done) { _applyPlaybackMode(done); }}, {}, [this] {
        // A track that has already ended will not reach its end again by itself, so it is
        // restarted. The flag is tested again here because it may have been switched back
        // meanwhile.
        if (m_isRepeat && isFinished())
            restart();
    });
}

// --- Observable values ---------------------------------------------------------------------

void AudioController::setFilePath(const QString &path)
{
    // Like the setters below, it returns without a signal on an equal value, so repeated reports
    // from the player do not wake the observers.
    if (path == m_filePath)
        return;
    m_filePath = path;
    emit filePathChanged();
}

void AudioController::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void AudioController::setPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    emit isPlayingChanged();
}

void AudioController::changeVolume(int steps) { setVolumeLevel(m_volume.stepped(steps)); }

void AudioController::toggleMute() { setVolumeLevel(m_volume.toggledMute()); }

void AudioController::setVolumeLevel(core::media::VolumeLevel volume)
{
    if (volume == m_volume)
        return;
    m_volume = volume;
    emit volumeChanged();
    // The player gets heard(), not the stored level, and it is computed now so that the step sends
    // the value of this change.
    runSteps({[this, heard = volume.heard()](auto done) { m_player->setVolume(heard, done); }});
}

void AudioController::setRepeat(bool repeat)
{
    if (repeat == m_isRepeat)
        return;
    m_isRepeat = repeat;
    emit isRepeatChanged();
}

void AudioController::setSpeedValue(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    emit speedChanged();
}

void AudioController::setDuration(Micros duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationChanged();
}

// Fed both by the player's reports and by the operations here. After seekTo has set the target, a
// report of that same position emits nothing more.
void AudioController::setPosition(Micros position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged();
}
