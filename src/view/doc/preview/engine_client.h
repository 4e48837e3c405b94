#pragma once
// The app's end of the engine process: starts `pellory-engine` next to the app, speaks the
// engine messages over a local socket, and watches it. The engine announces every unit of work
// before it starts it; the watchdog (core::engine::EngineWatchdog) says when a unit stalls or
// the engine as a whole stops answering, and charge() decides who pays. Whatever else was
// waiting is sent again to a new engine. Nothing is ever decoded in the app's own process: when
// no engine can be started, files are refused with a message.
//
// Pixels come through files in a folder of each engine's own (in memory where the system has
// /dev/shm): the engine writes each image to a file and names it in its message; the app
// maps the file, removes its name at once and draws from the mapping, which lasts as long as
// the image. An engine's folder goes with it, however it ended.
#include "core/engine/engine_watchdog.h"
#include "view/doc/preview/pdf_document_source.h"
#include "render/picture_decoder.h"
#include "shell/run_folder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

class QLocalServer;
class QLocalSocket;
class QProcess;
class EngineDocumentSource;

// Why a unit is charged to its owner.
enum class EngineCharge {
    Stalled,    // it ran without progress past the stall limit
    EndedTwice, // two engines ended while it ran
};

class EngineClient : public QObject
{
    Q_OBJECT
public:
    // The one client of this application, made on first use; null without an application.
    [[nodiscard]] static EngineClient *instance();
    [[nodiscard]] static QString enginePath();

    // How long a unit may go without progress, and the engine without a word; 5 s and 4 s in
    // the product, shorter in tests.
    static void setLimits(int stallMs, int silenceMs);
    [[nodiscard]] static int stallLimitMs();
    // Engines started from now on obey the test messages, and are each sent these first.
    static void setTestCommandsEnabled(bool enabled);
    static void setStartupTestCommands(std::vector<core::engine::TestCommand> commands);

    ~EngineClient() override;

    // Starts the engine if none runs, so the first request does not wait for it.
    void warmUp();
    [[nodiscard]] qint64 engineProcessId() const;
    // Engines ended because a unit stalled, or they crashed, exited or stopped answering.
    [[nodiscard]] int restarts() const { return m_restarts; }
    void sendTestCommand(core::engine::TestAction action, quint64 argument = 0);
    // The folder that holds every engine's pixel folder.
    [[nodiscard]] QString pixelFolder() const { return m_pixelFolder.path(); }

    [[nodiscard]] PdfDocumentSource *newDocumentSource();
    struct MappedSlot;
    // Hands a pixel slot back to the engine that lent it, if that engine still runs.
    void releaseSlot(quint64 epoch, const QString &name);
    [[nodiscard]] int mappedSlotCount() const { return int(m_slots.size()); }
    // Decodes in the engine; `done` runs on the interface thread unless `context` is gone first.
    // `displayArea`: where the picture is fitted, in device pixels; a much larger picture comes
    // with a reduced copy for showing it there.
    void decodePicture(const QString &path, QSize displayArea, QObject *context,
                       std::function<void(const DecodedPicture &)> done);

signals:
    void engineStarted(qint64 processId);
    // An engine was ended before it was asked to: a unit stalled, or it crashed, exited or
    // stopped answering.
    void engineLost(const QString &reason);

private:
    friend class EngineDocumentSource;
    explicit EngineClient(QObject *parent);

    void startEngine();
    void ensureEngine();
    void stopEngine();
    void onConnection();
    void onEngineEnded(quint64 epoch, const QString &reason);
    void readMessages();
    void dispatch(const core::engine::Message &message);
    void send(const core::engine::Message &message);
    [[nodiscard]] std::optional<QImage> takePixels(const core::engine::Pixels &pixels);
    [[nodiscard]] std::optional<QImage> takeSlotPixels(const core::engine::Pixels &pixels);
    [[nodiscard]] std::shared_ptr<MappedSlot> mapSlot(const QString &name, quint64 bytes);
    [[nodiscard]] QString engineFolder(quint64 epoch) const;

    void armHealthCheck();
    void checkHealth();
    // An engine was lost with units under way: each gets one more try in the next engine.
    void loseEngine(const QString &reason);
    // The one place that decides who pays for a unit the engine did not finish.
    void charge(const core::engine::WorkUnit &unit, EngineCharge why);
    // Starts the next engine and sends it what is still wanted, or refuses it all when engines
    // keep ending before they answer.
    void replaceEngine();

    quint64 addDocument(EngineDocumentSource *source);
    void removeDocument(quint64 id);
    void refusePicture(quint64 id, const QString &error);
    [[nodiscard]] bool hasWork() const;

    shell::RunFolder m_pixelFolder;
    QLocalServer *m_server = nullptr;
    QProcess *m_process = nullptr;
    QLocalSocket *m_socket = nullptr;
    QByteArray m_unsent; // written before the engine connected
    core::engine::FrameReader m_reader;
    quint64 m_epoch = 0;
    bool m_answered = false; // the running engine has answered something
    int m_silentEnds = 0;    // engines in a row that ended before their first answer
    int m_restarts = 0;
    quint64 m_nextId = 0;

    core::engine::EngineWatchdog m_watchdog;
    QElapsedTimer m_clock;
    QTimer m_healthCheck;
    // Units that were under way when an engine ended, by owner, kind and page: how often.
    std::map<std::tuple<quint64, int, int>, int> m_tries;

    QHash<quint64, QPointer<EngineDocumentSource>> m_documents;
    QHash<QString, std::shared_ptr<MappedSlot>> m_slots; // the running engine's
    struct PictureRequest {
        QString path;
        uint32_t displayWidth = 0;
        uint32_t displayHeight = 0;
        QPointer<QObject> context;
        std::function<void(const DecodedPicture &)> done;
    };
    QHash<quint64, PictureRequest> m_pictures;
};
