#pragma once
// A stand-in audio player: records each command as a line of text in a log that outlives the
// player, completes commands on the next turn of the event loop or holds them until the test
// completes them, and fails the commands it is told to. Events are fired by the test with
// `emit player->stateChanged(...)` and the like.
#include "view/doc/media/audio_player_interface.h"

#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>

class FakeAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    struct Log {
        QStringList commands;         // "stop", "setSource /a.mp3", "play /a.mp3 from 83000ms", ...
        QStringList afterRelease;     // commands issued to a released player
        QSet<QString> failing;        // command names ("setSource", "resume", ...) that fail
        bool hold = false;            // keep completions until completeNext()
        std::deque<std::pair<QString, Done>> pending;
        QPointer<FakeAudioPlayer> player;

        // Completes the oldest held command; false when none is held.
        bool completeNext(const QString &error = {})
        {
            if (pending.empty())
                return false;
            auto [name, done] = std::move(pending.front());
            pending.pop_front();
            if (done)
                done(error.isEmpty() && failing.contains(name) ? QStringLiteral("fake failure") : error);
            return true;
        }
        void completeAll()
        {
            while (completeNext()) {
            }
        }
    };

    explicit FakeAudioPlayer(std::shared_ptr<Log> log) : m_log(std::move(log)) { m_log->player = this; }

    // A factory whose players all write to `log`.
    static AudioPlayerFactory factory(const std::shared_ptr<Log> &log)
    {
        return [log] { return new FakeAudioPlayer(log); };
    }

    static QString ms(Micros t) { return QString::number(double(t.count()) / 1000.0) + QStringLiteral("ms"); }

    void setSource(const QString &path, Done done) override { record(QStringLiteral("setSource"), path, std::move(done)); }
    void play(const QString &path, std::optional<Micros> start, Done done) override
    {
        record(QStringLiteral("play"), start ? path + QStringLiteral(" from ") + ms(*start) : path, std::move(done));
    }
    void resume(Done done) override { record(QStringLiteral("resume"), {}, std::move(done)); }
    void pause(Done done) override { record(QStringLiteral("pause"), {}, std::move(done)); }
    void stop(Done done) override { record(QStringLiteral("stop"), {}, std::move(done)); }
    void seek(Micros position, Done done) override { record(QStringLiteral("seek"), ms(position), std::move(done)); }
    void setPlaybackRate(double rate, Done done) override
    {
        record(QStringLiteral("setPlaybackRate"), QString::number(rate), std::move(done));
    }
    void setEndMode(EndMode mode, Done done) override
    {
        record(QStringLiteral("setEndMode"), mode == EndMode::Loop ? QStringLiteral("loop") : QStringLiteral("release"),
               std::move(done));
    }
    void setVolume(double level, Done done) override
    {
        record(QStringLiteral("setVolume"), QString::number(level), std::move(done));
    }
    void release(Done done) override
    {
        record(QStringLiteral("release"), {}, std::move(done));
        m_released = true;
    }
    [[nodiscard]] bool isReleased() const { return m_released; }

private:
    void record(const QString &name, const QString &argument, Done done)
    {
        const QString line = argument.isEmpty() ? name : name + QLatin1Char(' ') + argument;
        m_log->commands << line;
        if (m_released)
            m_log->afterRelease << line;
        if (m_log->hold) {
            m_log->pending.emplace_back(name, std::move(done));
            return;
        }
        const QString error = m_log->failing.contains(name) ? QStringLiteral("fake failure") : QString();
        // No context object: a completion may outlive the player, as a platform's may.
        QTimer::singleShot(0, [done = std::move(done), error] {
            if (done)
                done(error);
        });
    }

    std::shared_ptr<Log> m_log;
    bool m_released = false;
};
