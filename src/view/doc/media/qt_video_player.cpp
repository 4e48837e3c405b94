/*
 * Drives a QMediaPlayer and turns its signals into the callbacks of the player interface. Opening
 * keeps one pending callback, settled by the first loaded, invalid, error, timeout or release
 * report; play and pause leave callbacks waiting for a playback state. A refused command returns
 * its reason as text and drops its callback, while an accepted one returns an empty string and
 * reports from the event loop through later(). Listeners hear of changes through changed() and
 * then read value() afresh.
 */
#include "view/doc/media/qt_video_player.h"

#include "core/media/video_rules.h"
#include "view/doc/media/video_frame_widget.h"

#include <QAudio>
#include <QAudioOutput>
#include <QMediaMetaData>
#include <QUrl>
#include <QVideoSink>

using std::chrono::microseconds;
using std::chrono::milliseconds;

namespace {

// The GStreamer back end of Qt 6.4 hands on the stream's "image-orientation" tag as text;
// later back ends give clockwise degrees.
core::image::Orientation orientationOf(const QVariant &value)
{
    // The type is tested before toInt(), since QVariant would convert a numeric text as well.
    if (value.typeId() == QMetaType::QString)
        return core::media::orientationFromTag(value.toString().toStdString());
    bool ok = false;
    const int degrees = value.toInt(&ok);
    // Without the tag the QVariant is invalid, toInt() clears ok, and the picture keeps the
    // default orientation.
    return ok ? core::media::orientationFromDegrees(degrees) : core::image::Orientation{};
}

} // namespace

// The picture gets no parent, so the destructor deletes it unless a widget that adopted it did so
// first; the QPointer then reads null.
QtVideoPlayer::QtVideoPlayer(const QString &file, QObject *parent)
    : VideoPlayer(file, parent), m_player(new QMediaPlayer(this)), m_audio(new QAudioOutput(this)),
      m_sink(new QVideoSink(this)), m_picture(new VideoFrameWidget)
{
    m_player->setAudioOutput(m_audio);
    m_player->setVideoSink(m_sink);
    m_picture->follow(m_sink);
    connect(m_picture, &VideoFrameWidget::frameSizeChanged, this, &VideoPlayer::changed);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtVideoPlayer::mediaStatusChanged);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtVideoPlayer::playbackStateChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &text) { failed(text); });
    connect(m_player, &QMediaPlayer::positionChanged, this, &VideoPlayer::changed);
    connect(m_player, &QMediaPlayer::durationChanged, this, &VideoPlayer::changed);
    connect(m_player, &QMediaPlayer::metaDataChanged, this, [this] {
        const QMediaMetaData meta = m_player->metaData();
        m_resolution = meta.value(QMediaMetaData::Resolution).toSize();
        if (m_picture)
            m_picture->setOrientation(orientationOf(meta.value(QMediaMetaData::Orientation)));
        emit changed();
    });
    m_openTimeout.setSingleShot(true);
    m_openTimeout.setInterval(kOpenTimeoutMs);
    connect(&m_openTimeout, &QTimer::timeout, this, [this] { finishOpening(tr("The video did not open in time")); });
    m_commandTimeout.setSingleShot(true);
    m_commandTimeout.setInterval(kCommandTimeoutMs);
    connect(&m_commandTimeout, &QTimer::timeout, this, [this] { failWaiting(tr("The player did not respond")); });
}

void QtVideoPlayer::warmUp()
{
    static bool done = false;
    // exchange() returns the old flag, so the first call goes on and later ones leave here.
    if (std::exchange(done, true))
        return;
    // Constructing and connecting these is enough; they are destroyed on return without playing
    // anything.
    QMediaPlayer player;
    QVideoSink sink;
    QAudioOutput output;
    player.setVideoSink(&sink);
    player.setAudioOutput(&output);
}

QtVideoPlayer::~QtVideoPlayer()
{
    // The pipeline stops before the sink and surface it feeds; the surface may sit in someone
    // else's layout, and it goes with the player all the same.
    m_player->disconnect(this);
    // Its signals were cut first, so whatever it emits while going down does not reach this
    // half-destroyed object.
    delete m_player;
    delete m_picture;
}

QString QtVideoPlayer::refusal() const
{
    // Tested first because release() also clears m_initialized; otherwise a released player would
    // say that it is not open.
    if (m_released)
        return tr("The player has been released");
    if (!m_initialized)
        return tr("The video is not open");
    return {};
}

void QtVideoPlayer::later(Done done, const QString &error)
{
    // The zero timer runs the callback after the current call has returned, so it may call back
    // into the player. With this object as context, a callback still due when the player is
    // destroyed is dropped.
    if (done)
        QTimer::singleShot(0, this, [done = std::move(done), error] { done(error); });
}

QString QtVideoPlayer::initialize(Done done)
{
    if (m_released)
        return tr("The player has been released");
    if (m_opening || m_initialized)
        return tr("The video is already open");
    // A non-empty m_opening is what marks an opening in progress, so a missing callback is
    // replaced by one that does nothing.
    m_opening = done ? std::move(done) : Done([](const QString &) {});
    m_openTimeout.start();
    // The timer is already running here, because a report made inside setSource() may settle the
    // opening and stop it.
    m_player->setSource(QUrl::fromLocalFile(file()));
    // A source the back end refuses at once has already said so.
    if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia)
        finishOpening(m_player->errorString());
    return {};
}

void QtVideoPlayer::finishOpening(const QString &error)
{
    // Only the first report settles an opening. Later ones, such as buffering during playback or
    // an error after loading, leave m_initialized as it is.
    if (!m_opening)
        return;
    m_openTimeout.stop();
    m_initialized = error.isEmpty();
    later(std::exchange(m_opening, {}), error);
    emit changed();
}

void QtVideoPlayer::mediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        finishOpening({});
        break;
    case QMediaPlayer::InvalidMedia: {
        const QString error = m_player->errorString();
        finishOpening(error.isEmpty() ? tr("The file cannot be played") : error);
        break;
    }
    // From here value() gives the full duration as the position, until play() or a seek before the
    // end clears the flag.
    case QMediaPlayer::EndOfMedia:
        m_atEnd = true;
        break;
    default:
        break;
    }
    emit changed();
}

void QtVideoPlayer::playbackStateChanged(QMediaPlayer::PlaybackState state)
{
    // Callbacks for the reached state are taken out and the rest keep waiting: with play and pause
    // both pending, a change to playing completes the first and leaves the second with the timer
    // running.
    std::vector<Waiting> reached;
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->state == state) {
            reached.push_back(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    if (m_waiting.empty())
        m_commandTimeout.stop();
    for (Waiting &w : reached)
        later(std::move(w.done));
    emit changed();
}

void QtVideoPlayer::failed(const QString &error)
{
    const QString text = error.isEmpty() ? tr("The player failed") : error;
    finishOpening(text);
    failWaiting(text);
    emit changed();
}

void QtVideoPlayer::waitFor(QMediaPlayer::PlaybackState state, Done done)
{
    // The state may have been reached already, before the command or inside it. No further signal
    // would come then, and waiting would end in a timeout.
    if (m_player->playbackState() == state) {
        later(std::move(done));
        return;
    }
    m_waiting.push_back({state, done ? std::move(done) : Done([](const QString &) {})});
    // One timer serves all waiting commands. Each new one restarts it, so the limit counts from
    // the newest, and when it runs out they all fail together.
    m_commandTimeout.start();
}

void QtVideoPlayer::failWaiting(const QString &error)
{
    m_commandTimeout.stop();
    // The list is emptied by the exchange before the callbacks are scheduled, so none can be
    // completed twice.
    for (Waiting &w : std::exchange(m_waiting, {}))
        later(std::move(w.done), error);
}

QString QtVideoPlayer::setLooping(bool looping, Done done)
{
    if (QString error = refusal(); !error.isEmpty())
        return error;
    // The player is not asked to confirm this, so the callback is scheduled at once.
    m_player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    later(std::move(done));
    return {};
}

QString QtVideoPlayer::play(Done done)
{
    if (QString error = refusal(); !error.isEmpty())
        return error;
    m_atEnd = false;
    m_player->play();
    waitFor(QMediaPlayer::PlayingState, std::move(done));
    emit changed();
    return {};
}

QString QtVideoPlayer::pause(Done done)
{
    if (QString error = refusal(); !error.isEmpty())
        return error;
    m_player->pause();
    waitFor(QMediaPlayer::PausedState, std::move(done));
    emit changed();
    return {};
}

QString QtVideoPlayer::seekTo(microseconds position, Done done)
{
    if (QString error = refusal(); !error.isEmpty())
        return error;
    const qint64 duration = m_player->duration();
    const qint64 target = std::chrono::duration_cast<milliseconds>(position).count();
    // A target of 5000 ms in a 5000 ms video counts as the end; with a duration of 0, still
    // unknown, no target does. The cast above cuts to whole milliseconds, 1999 µs becoming 1 ms.
    m_atEnd = duration > 0 && target >= duration;
    m_player->setPosition(target);
    later(std::move(done));
    emit changed();
    return {};
}

QString QtVideoPlayer::setVolume(double level)
{
    if (QString error = refusal(); !error.isEmpty())
        return error;
    // QAudioOutput takes a linear gain, while the level is on a logarithmic scale: 0.5 becomes
    // about 0.15.
    m_audio->setVolume(float(QAudio::convertVolume(level, QAudio::LogarithmicVolumeScale, QAudio::LinearVolumeScale)));
    return {};
}

void QtVideoPlayer::release(std::function<void()> done)
{
    if (!m_released) {
        // Set before anything else, so commands issued by listeners during the teardown are
        // refused. Waiting callbacks fail before stop(), whose state change then finds none left.
        // A second release skips all this but still gets its callback.
        m_released = true;
        m_initialized = false;
        const QString error = tr("The player has been released");
        finishOpening(error);
        failWaiting(error);
        m_player->stop();
        m_player->setSource(QUrl());
        emit changed();
    }
    if (done)
        QTimer::singleShot(0, this, std::move(done));
}

VideoPlayer::Value QtVideoPlayer::value() const
{
    Value v;
    v.isInitialized = m_initialized;
    if (!m_initialized)
        return v;
    v.duration = milliseconds(std::max<qint64>(0, m_player->duration()));
    const microseconds position = milliseconds(std::max<qint64>(0, m_player->position()));
    // With a duration of 5000 ms, a reported 5020 gives 5000, and 4960 gives 5000 once the end was
    // reached. While the duration is 0 the position passes unclamped.
    v.position = m_atEnd ? v.duration : v.duration > microseconds::zero() ? std::min(position, v.duration) : position;
    v.isPlaying = m_player->playbackState() == QMediaPlayer::PlayingState;
    // The size of a delivered frame wins; until there is one, the metadata's resolution stands in.
    v.size = m_picture && m_picture->shownSize().isValid() ? m_picture->shownSize() : uprightResolution();
    return v;
}

QSize QtVideoPlayer::uprightResolution() const
{
    if (!m_resolution.isValid() || !m_picture)
        return m_resolution;
    // A stored 1920x1080 with a quarter turn becomes 1080x1920.
    const core::image::PixelSize upright =
        core::image::orientedSize({m_resolution.width(), m_resolution.height()}, m_picture->orientation());
    return {upright.width, upright.height};
}

QWidget *QtVideoPlayer::picture() { return m_picture; }
