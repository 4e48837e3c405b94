#pragma once
// A stand-in video player: it records every command, holds back the completions a test asks
// for (completing or failing them on demand), and changes its value when told to.
#include "view/doc/media/video_player_interface.h"

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>
#include <vector>

class FakeVideoPlayer : public VideoPlayer
{
    Q_OBJECT
public:
    // Outlives the player, so a test can still read what happened to a deleted one.
    struct Record {
        QString file;
        QStringList commands;
        bool released = false;
        bool deleted = false;
    };

    FakeVideoPlayer(const QString &file, QObject *parent, std::shared_ptr<Record> record, QStringList held)
        : VideoPlayer(file, parent), record(std::move(record)), held(std::move(held)), m_picture(new QWidget)
    {
        m_picture->setAccessibleName(QStringLiteral("Video picture"));
    }
    ~FakeVideoPlayer() override
    {
        record->deleted = true;
        delete m_picture;
    }

    QString initialize(Done done) override
    {
        return issue(QStringLiteral("initialize"), [this, done](const QString &error) {
            if (error.isEmpty()) {
                m_value.isInitialized = true;
                m_value.duration = opensWith.duration;
                m_value.size = opensWith.size;
                emit changed();
            }
            done(error);
        });
    }
    QString setLooping(bool looping, Done done = {}) override
    {
        return issue(looping ? QStringLiteral("setLooping true") : QStringLiteral("setLooping false"), std::move(done));
    }
    QString play(Done done = {}) override
    {
        return issue(QStringLiteral("play"), std::move(done), [this] { m_value.isPlaying = true; });
    }
    QString pause(Done done = {}) override
    {
        return issue(QStringLiteral("pause"), std::move(done), [this] { m_value.isPlaying = false; });
    }
    QString seekTo(std::chrono::microseconds position, Done done = {}) override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
        return issue(QStringLiteral("seek %1").arg(ms), std::move(done), [this, position] { m_value.position = position; });
    }
    QString setVolume(double level) override { return issue(QStringLiteral("setVolume %1").arg(level), {}); }
    void release(std::function<void()> done = {}) override
    {
        record->released = true;
        m_value = {};
        emit changed();
        issue(QStringLiteral("release"), [done](const QString &) {
            if (done)
                done();
        });
    }

    [[nodiscard]] Value value() const override { return m_value; }
    [[nodiscard]] QWidget *picture() override { return m_picture; }

    // Runs the oldest held completion of `command`, with `error` (empty: success).
    bool complete(const QString &command, const QString &error = {})
    {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->first == command) {
                Done done = std::move(it->second);
                m_pending.erase(it);
                if (done)
                    done(error);
                return true;
            }
        }
        return false;
    }
    void setValue(const Value &value)
    {
        m_value = value;
        emit changed();
    }
    // The end of the video: stopped, with the position equal to the duration.
    void reachEnd()
    {
        m_value.isPlaying = false;
        m_value.position = m_value.duration;
        emit changed();
    }

    std::shared_ptr<Record> record;
    QStringList held;         // commands whose completion waits for complete()
    QHash<QString, QString> refuse; // command -> error raised while issuing it
    Value opensWith{.duration = std::chrono::seconds(60), .size = QSize(640, 360)}; // duration and size once open

private:
    QString issue(const QString &command, Done done, const std::function<void()> &effect = {})
    {
        const QString name = command.section(QLatin1Char(' '), 0, 0);
        if (refuse.contains(name))
            return refuse.value(name);
        record->commands << command;
        if (effect) {
            effect();
            emit changed();
        }
        if (held.contains(name))
            m_pending.emplace_back(name, std::move(done));
        else if (done)
            QTimer::singleShot(0, this, [done = std::move(done)] { done(QString()); });
        return {};
    }

    Value m_value;
    QWidget *m_picture;
    std::deque<std::pair<QString, Done>> m_pending;
};

// Installs the stand-in as the player factory for its lifetime and keeps every player it made.
class FakeVideoPlayers
{
public:
    FakeVideoPlayers()
    {
        VideoPlayer::setFactory([this](const QString &file, QObject *parent) {
            auto record = std::make_shared<FakeVideoPlayer::Record>();
            record->file = file;
            records.push_back(record);
            auto *player = new FakeVideoPlayer(file, parent, record, held);
            player->opensWith = opensWith;
            players.emplace_back(player);
            return player;
        });
    }
    ~FakeVideoPlayers() { VideoPlayer::setFactory({}); }

    [[nodiscard]] int count() const { return int(records.size()); }
    [[nodiscard]] FakeVideoPlayer *at(int i) const { return players.at(size_t(i)); }
    [[nodiscard]] FakeVideoPlayer *last() const { return players.empty() ? nullptr : players.back().data(); }

    QStringList held{QStringLiteral("initialize")}; // for players made from now on
    VideoPlayer::Value opensWith{.duration = std::chrono::seconds(60), .size = QSize(640, 360)}; // duration and size once open
    std::vector<std::shared_ptr<FakeVideoPlayer::Record>> records;
    std::vector<QPointer<FakeVideoPlayer>> players;
};
