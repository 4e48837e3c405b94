#pragma once
// The audio player the audio controller drives, told by what the controller relies on.
// Interface thread only. Every command completes later, never inside the call that issued
// it: `done` receives an empty text on success and the error's text on failure. After
// release() no event is emitted and no pending or later command completes.
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    enum class State { Playing, Paused, Stopped, Completed, Released };
    Q_ENUM(State)
    // Looping starts the track again at once at its end; release-at-end stops there and frees
    // the loaded source, so that the next play sets it again. A new player releases at end.
    enum class EndMode { Loop, ReleaseAtEnd };
    Q_ENUM(EndMode)

    using Micros = std::chrono::microseconds;
    using Done = std::function<void(const QString &error)>;

    using QObject::QObject;

    // Loads a local file so that it can be played from its start; fails when it cannot be opened or decoded.
    virtual void setSource(const QString &path, Done done) = 0;
    // Sets the source, moves to `start` when given, then resumes.
    virtual void play(const QString &path, std::optional<Micros> start, Done done) = 0;
    // Starts or continues playing from the current position.
    virtual void resume(Done done) = 0;
    // Holds the position and the loaded source.
    virtual void pause(Done done) = 0;
    // Returns the position to the start.
    virtual void stop(Done done) = 0;
    virtual void seek(Micros position, Done done) = 0;
    virtual void setPlaybackRate(double rate, Done done) = 0;
    virtual void setEndMode(EndMode mode, Done done) = 0;
    // 0 (silent) to 1 (full), on the scale a listener hears; it holds across sources.
    virtual void setVolume(double level, Done done) = 0;
    // Stops and frees the player for good.
    virtual void release(Done done) = 0;

signals:
    void stateChanged(AudioPlayer::State state);
    void durationChanged(std::chrono::microseconds duration);
    // Repeatedly while playing, and after each seek or stop.
    void positionChanged(std::chrono::microseconds position);
    void completed();
};

// Makes the player that one audio controller drives; the controller owns what it returns.
using AudioPlayerFactory = std::function<AudioPlayer *()>;
