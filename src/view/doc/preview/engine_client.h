#pragma once
// The app's end of the engine process: starts `pellory-engine` next to the app, speaks the
// engine messages over a local socket, and keeps the watchdog. A request without an answer
// by its deadline, or any end of the engine process, ends that process; a new one is started,
// the hung request fails, and the documents that stay open are opened in it again.
//
// Pixels come through files in a folder of this client's own (in memory where the system has
// /dev/shm): the engine writes each image to a new file and names it in its message; the app
// maps the file, removes its name at once and draws from the mapping, which lasts as long as
// the image. Files of an engine that ended before they were claimed are removed with it.
#include "core/engine/engine_messages.h"
#include "view/doc/preview/pdf_engine.h"
#include "view/doc/preview/picture_decoder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QProcess;
class RemotePdfEngine;

class EngineClient : public QObject
{
    Q_OBJECT
public:
    // The one client of this application, made on first use; null without an application.
    [[nodiscard]] static EngineClient *instance();
    [[nodiscard]] static QString helperPath();

    // Deadlines for one answer; 5 s each in the product, shorter in tests.
    static void setDeadlines(int openMs, int pageMs, int pictureMs);
    [[nodiscard]] static int openDeadlineMs();
    [[nodiscard]] static int pageDeadlineMs();
    [[nodiscard]] static int pictureDeadlineMs();
    // Engines started from now on obey the test messages.
    static void setTestCommandsEnabled(bool enabled);

    ~EngineClient() override;

    // False once the engine cannot be started; callers then work in this process.
    [[nodiscard]] bool isAvailable() const { return m_available; }
    // Starts the engine if none runs, so the first request does not wait for it.
    void warmUp();
    [[nodiscard]] qint64 helperProcessId() const;
    // Engines ended because they hung, crashed or exited.
    [[nodiscard]] int restarts() const { return m_restarts; }
    void sendTestCommand(core::engine::TestAction action, quint64 argument = 0);

    [[nodiscard]] PdfEngine *newPdfEngine();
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
    void helperStarted(qint64 processId);
    // An engine ended before it was asked to: it hung past a deadline, crashed or exited.
    void helperLost(const QString &reason);

private:
    friend class RemotePdfEngine;
    explicit EngineClient(QObject *parent);

    void startHelper();
    void stopHelper();
    void onConnection();
    void onHelperEnded(quint64 epoch, const QString &reason);
    void readMessages();
    void dispatch(const core::engine::Message &message);
    void send(const core::engine::Message &message);
    [[nodiscard]] std::optional<QImage> takePixels(const core::engine::Pixels &pixels);
    [[nodiscard]] std::optional<QImage> takeSlotPixels(const core::engine::Pixels &pixels);
    [[nodiscard]] std::shared_ptr<MappedSlot> mapSlot(const QString &name, quint64 bytes);

    // The watchdog: one deadline per document or picture request.
    void watch(quint64 id, int ms, bool renew);
    void unwatch(quint64 id);
    void armWatchdog();
    void onWatchdog();
    void replaceHelper();

    quint64 addDocument(RemotePdfEngine *engine);
    void removeDocument(quint64 id);
    void failPicture(quint64 id, const QString &error);

    bool m_available = true;
    QTemporaryDir m_pixelFolder;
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

    QHash<quint64, QPointer<RemotePdfEngine>> m_documents;
    QHash<QString, std::shared_ptr<MappedSlot>> m_slots; // the running engine's
    struct PictureRequest {
        QString path;
        uint32_t displayWidth = 0;
        uint32_t displayHeight = 0;
        QPointer<QObject> context;
        std::function<void(const DecodedPicture &)> done;
    };
    QHash<quint64, PictureRequest> m_pictures;

    QElapsedTimer m_clock;
    QHash<quint64, qint64> m_deadlines; // id -> m_clock time
    QTimer m_watchdog;
};

// A document in the engine process.
class RemotePdfEngine : public PdfEngine
{
    Q_OBJECT
public:
    explicit RemotePdfEngine(EngineClient *client);
    ~RemotePdfEngine() override;
    void open(const QString &path, quint64 generation, QSizeF viewSize, qreal devicePixelRatio,
              const QString &password = {}) override;
    void setWanted(quint64 generation, const QList<PdfRenderJob> &jobs, quint64 seen) override;
    void readOutline(quint64 generation) override;
    void find(quint64 generation, quint64 request, const QString &text, int startPage) override;
    void selectText(quint64 generation, quint64 request, int page, QPointF from, QPointF to, bool wholePage) override;
    void shutdown() override;

private:
    friend class EngineClient;
    void onMessage(const core::engine::Message &message);
    // The engine hung on this document's request past its deadline, or the engine ended.
    void blame(bool hung);
    // Opens the document again in a new engine, with what is still wanted.
    void resend();
    void fail(const QString &details);
    void failPage(int page);
    void progress();
    void sendWanted();
    void releaseOpening();
    [[nodiscard]] bool hasWork() const;

    QPointer<EngineClient> m_client;
    quint64 m_id = 0;
    quint64 m_generation = 0;
    QString m_path;
    QString m_password; // for opening again in a new engine; dies with this document
    qreal m_devicePixelRatio = 1;
    bool m_opening = false;
    bool m_opened = false;
    bool m_failed = false;
    bool m_asked = false; // a wish list went to the current engine
    bool m_outlineWanted = false; // asked for and not received yet
    quint64 m_findRequest = 0;    // a search under way; 0 for none
    bool m_readSizes = true; // false once reading the page sizes hung
    int m_textPage = -1; // the page whose text the engine says it is reading, or kReadingFrames; -1: none
    std::vector<std::int32_t> m_textlessPages; // their text stopped an engine: never read again
    bool m_readFrames = true; // false once reading the pages' frames stopped an engine
    int m_openEnds = 0; // engines that ended while this document was opening
    int m_pageCount = 0;
    int m_sizesKnown = 0;
    HeldOpening m_held;
    QList<PdfRenderJob> m_outstanding; // wanted and not yet received, in the view's order
    QSet<int> m_failedPages;
    quint64 m_sequenceBase = 0; // renderings received from earlier engines
    quint64 m_lastSequence = 0;
};
