#pragma once
// A player for one local video file, as the video viewer uses it. Made closed; initialize
// opens the file. Commands are asynchronous: each returns the error raised while issuing it
// (empty when issued), and an issued command's `done` runs later, once, on the interface
// thread, with an empty error on success. A deleted player runs no more completions.
#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <functional>

class QWidget;

class VideoPlayer : public QObject
{
    Q_OBJECT
public:
    struct Value {
        std::chrono::microseconds position{0};
        std::chrono::microseconds duration{0};
        bool isPlaying = false;
        bool isInitialized = false;
        QSize size; // as shown, turned upright; invalid while the player knows none
    };
    using Done = std::function<void(const QString &error)>;
    using Factory = std::function<VideoPlayer *(const QString &file, QObject *parent)>;

    explicit VideoPlayer(QString file, QObject *parent = nullptr) : QObject(parent), m_file(std::move(file)) {}

    [[nodiscard]] const QString &file() const { return m_file; }

    // Opens the file; on success the value reports initialised, with duration and size.
    virtual QString initialize(Done done) = 0;
    // Off: playback stops at the end, with the position equal to the duration.
    virtual QString setLooping(bool looping, Done done = {}) = 0;
    virtual QString play(Done done = {}) = 0;
    virtual QString pause(Done done = {}) = 0;
    virtual QString seekTo(std::chrono::microseconds position, Done done = {}) = 0;
    // 0 (silent) to 1 (full), on the scale a listener hears.
    virtual QString setVolume(double level) = 0;
    // Stops and frees the player's media for good; it cannot fail. The object itself is its
    // owner's to delete, afterwards.
    virtual void release(std::function<void()> done = {}) = 0;

    [[nodiscard]] virtual Value value() const = 0;
    // The surface showing the current frame, drawn in whatever geometry it is given. The
    // player owns it and deletes it with itself; whoever shows it only reparents it.
    [[nodiscard]] virtual QWidget *picture() = 0;

    // Makes a closed player for `file` with the installed factory (the QtMultimedia one by default).
    [[nodiscard]] static VideoPlayer *create(const QString &file, QObject *parent);
    // Test seam; an empty factory restores the default.
    static void setFactory(Factory factory);

signals:
    // Any part of the value changed: repeatedly while playing, and on every change of state.
    void changed();

private:
    QString m_file;
};
