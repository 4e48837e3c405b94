/*
 * Plays one local file at a time through Qt's media player and reports the outcome of each request
 * through a callback. Loading and starting take time, so their callbacks wait in a list until a
 * status or state change, an error or the shared time limit settles them; other requests complete
 * at once. Callbacks are always posted to the event loop. An empty path means no file is loaded,
 * the quiet flag holds back signals while the source is dropped, and after release further
 * requests are ignored.
 */
#include "view/doc/media/qt_audio_player.h"

#include <QAudio>
#include <QAudioOutput>
#include <QUrl>

namespace {

std::chrono::microseconds fromMs(qint64 ms) { return std::chrono::milliseconds(ms); }
// Rounds to the nearest millisecond for values from zero up: 1499 us gives 1 and 1500 us gives 2.
qint64 toMs(std::chrono::microseconds us) { return (us.count() + 500) / 1000; }

} // namespace

QtAudioPlayer::QtAudioPlayer(QObject *parent)
    : AudioPlayer(parent), m_player(new QMediaPlayer(this)), m_output(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_output);
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(kWaitLimitMs);
    connect(&m_waitLimit, &QTimer::timeout, this, [this] { failAll(tr("The player did not answer in time")); });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatus);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtAudioPlayer::onPlaybackState);
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (!m_quiet)
            emit durationChanged(fromMs(ms));
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        if (!m_quiet)
            emit positionChanged(fromMs(ms));
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { failAll(text.isEmpty() ? tr("The file cannot be played") : text); });
}

QtAudioPlayer::~QtAudioPlayer()
{
    // Nothing reaches a controller that is going away with its player.
    m_player->disconnect(this);
}

// Posting lets the caller return before its callback runs, so a callback may start another request
// without nesting. Release is checked on delivery, which also drops callbacks that were already
// queued.
void QtAudioPlayer::complete(Done done, const QString &error)
{
    QMetaObject::invokeMethod(
        this,
        [this, done = std::move(done), error] {
            if (!m_released && done)
                done(error);
        },
        Qt::QueuedConnection);
}

void QtAudioPlayer::wait(Wait kind, Done done)
{
    m_waiters.push_back({kind, std::move(done)});
    // One timer serves all waiters, and starting it again restarts the full limit, so the time
    // counts from the latest request.
    m_waitLimit.start();
}

// Splits the waiters by kind and completes the matching ones; an empty error means success. With
// one load and one play waiting, settling the load keeps the play in the list and the timer
// running.
void QtAudioPlayer::settle(Wait kind, const QString &error)
{
    std::vector<Waiter> waiting;
    std::vector<Waiter> rest;
    for (Waiter &w : m_waiters)
        (w.kind == kind ? waiting : rest).push_back(std::move(w));
    m_waiters = std::move(rest);
    if (m_waiters.empty())
        m_waitLimit.stop();
    for (Waiter &w : waiting)
        complete(std::move(w.done), error);
}

void QtAudioPlayer::failAll(const QString &error)
{
    settle(Wait::Loaded, error);
    settle(Wait::Playing, error);
}

bool QtAudioPlayer::isLoaded() const
{
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
           status == QMediaPlayer::BufferingMedia;
}

void QtAudioPlayer::setSource(const QString &path, Done done)
{
    if (m_released)
        return;
    // The same file is not loaded again, so its position is kept. The callback completes at once
    // or joins the load in progress.
    if (path == m_path && !m_path.isEmpty()) {
        if (isLoaded())
            complete(std::move(done));
        else
            wait(Wait::Loaded, std::move(done));
        return;
    }
    const QString superseded = tr("Another file was chosen");
    // Must come before the new waiter is added, or that one would be told it was superseded too.
    failAll(superseded);
    m_path = path;
    m_rateInEffect = 1.0; // a new source starts at 1x, whatever rate the media player reports
    // Registered first: the media player may report synchronously from setSource.
    wait(Wait::Loaded, std::move(done));
    m_player->setSource(QUrl::fromLocalFile(path));
    // Covers a status reached inside setSource. If the status handler has already settled the
    // waiter, this finds none and changes nothing.
    if (isLoaded())
        settle(Wait::Loaded);
    else if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        failAll(m_player->errorString().isEmpty() ? tr("The file cannot be decoded") : m_player->errorString());
}

// Chains load, optional seek and resume, each begun from the callback of the one before. The first
// error ends the chain and reaches the caller; without a start position the seek is skipped.
void QtAudioPlayer::play(const QString &path, std::optional<Micros> start, Done done)
{
    setSource(path, [this, start, done = std::move(done)](const QString &error) mutable {
        if (!error.isEmpty()) {
            done(error);
            return;
        }
        if (!start) {
            resume(std::move(done));
            return;
        }
        seek(*start, [this, done = std::move(done)](const QString &error) mutable {
            if (error.isEmpty())
                resume(std::move(done));
            else
                done(error);
        });
    });
}

void QtAudioPlayer::resume(Done done)
{
    if (m_released)
        return;
    if (m_path.isEmpty()) {
        complete(std::move(done), tr("No file is loaded"));
        return;
    }
    // Registered before play, which may report the new state before it returns.
    wait(Wait::Playing, std::move(done));
    m_player->play();
    // A player that is already playing reports no state change, so the waiter is settled here.
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        settle(Wait::Playing);
}

void QtAudioPlayer::pause(Done done)
{
    if (m_released)
        return;
    // A play request still waiting will no longer reach the playing state, so it fails now rather
    // than at the time limit.
    settle(Wait::Playing, tr("Paused before playing"));
    m_player->pause();
    complete(std::move(done));
}

void QtAudioPlayer::stop(Done done)
{
    if (m_released)
        return;
    settle(Wait::Playing, tr("Stopped before playing"));
    m_player->stop();
    // With no known rate in effect, the next playback sets the wanted one again.
    forgetRate();
    complete(std::move(done));
}

void QtAudioPlayer::seek(Micros position, Done done)
{
    if (m_released)
        return;
    // Completes once the position has been requested, without waiting for the player to report it.
    m_player->setPosition(toMs(position));
    complete(std::move(done));
}

void QtAudioPlayer::setPlaybackRate(double rate, Done done)
{
    if (m_released)
        return;
    // The wanted rate is remembered even when it cannot be applied yet; loading and the change to
    // playing both try again.
    m_rate = rate;
    applyRate();
    complete(std::move(done));
}

void QtAudioPlayer::applyRate()
{
    // A rate reaches the media only while a loaded source is playing or paused; set earlier,
    // the media player reports it but plays at 1x, and setting the same value again is ignored.
    if (!isLoaded() || m_player->playbackState() == QMediaPlayer::StoppedState || m_rateInEffect == m_rate)
        return;
    // A detour through another value makes the player take the rate: a wanted 1.5 that it already
    // reports is set as 1.0 and then 1.5, while a wanted 1.0 goes through 2.0.
    if (m_player->playbackRate() == m_rate)
        m_player->setPlaybackRate(m_rate == 1.0 ? 2.0 : 1.0);
    m_player->setPlaybackRate(m_rate);
    m_rateInEffect = m_rate;
}

void QtAudioPlayer::forgetRate() { m_rateInEffect.reset(); }

void QtAudioPlayer::setVolume(double level, Done done)
{
    if (m_released)
        return;
    // The level is on a scale that matches hearing, while the output expects a linear factor: 0.5
    // becomes about 0.15.
    m_output->setVolume(
        float(QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale)));
    complete(std::move(done));
}

void QtAudioPlayer::setEndMode(EndMode mode, Done done)
{
    if (m_released)
        return;
    m_mode = mode;
    // Only looping is left to the media player. The other modes play once, and releasing at the
    // end is done in onMediaStatus.
    m_player->setLoops(mode == EndMode::Loop ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    complete(std::move(done));
}

void QtAudioPlayer::release(Done done)
{
    if (m_released)
        return;
    // Requests still waiting are dropped without their callbacks being called.
    m_waiters.clear();
    m_waitLimit.stop();
    // Set before stopping, so that the stop and the emptied source send no signals and listeners
    // see only Released.
    m_quiet = true;
    m_player->stop();
    m_player->setSource(QUrl());
    m_path.clear();
    emit stateChanged(State::Released);
    m_released = true;
    m_player->disconnect(this);
    // Posted directly, because complete would drop the callback now that the player is released.
    if (done)
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
}

void QtAudioPlayer::onMediaStatus(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        applyRate();
        settle(Wait::Loaded);
        break;
    case QMediaPlayer::InvalidMedia:
        failAll(m_player->errorString().isEmpty() ? tr("The file cannot be decoded") : m_player->errorString());
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_mode == EndMode::ReleaseAtEnd && !m_path.isEmpty() && !m_quiet) {
            // Cleared before the signals go out, so a listener that plays the same file again
            // causes a fresh load. dropSourceAtEnd then finds a path set and leaves the new source
            // alone.
            m_path.clear();
            // Dropped after the media player has finished reporting the end.
            QMetaObject::invokeMethod(this, &QtAudioPlayer::dropSourceAtEnd, Qt::QueuedConnection);
            emit stateChanged(State::Completed);
            emit completed();
        }
        break;
    default:
        break;
    }
}

void QtAudioPlayer::onPlaybackState(QMediaPlayer::PlaybackState state)
{
    if (m_quiet)
        return;
    switch (state) {
    case QMediaPlayer::PlayingState:
        // The callbacks are only queued here, so directly connected listeners hear of the playing
        // state before the play request completes.
        settle(Wait::Playing);
        emit stateChanged(State::Playing);
        applyRate();
        break;
    case QMediaPlayer::PausedState:
        emit stateChanged(State::Paused);
        break;
    case QMediaPlayer::StoppedState:
        emit stateChanged(State::Stopped);
        break;
    }
}

void QtAudioPlayer::dropSourceAtEnd()
{
    if (m_released || !m_path.isEmpty())
        return; // a new source was set meanwhile
    // Emptying the source can change duration, position and state; the flag keeps those changes
    // from listeners, who have already been told of the completion.
    m_quiet = true;
    m_player->setSource(QUrl());
    m_quiet = false;
}
