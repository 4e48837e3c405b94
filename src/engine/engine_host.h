#pragma once
// The engine process's side of the conversation: reads requests from the app's socket, opens
// documents on render workers (one thread each), decodes pictures on the thread pool, and
// answers with messages whose pixels lie in files in the app's pixel folder.
#include "core/engine/engine_messages.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class PdfRenderWorker;
class PixelSlots;
class QImage;
class QLocalSocket;

class EngineHost : public QObject
{
    Q_OBJECT
public:
    // `spareSlotBytes`: the size of the pixel slot made ahead of the first page, about what a
    // page filling the screen's width takes.
    EngineHost(const QString &serverName, const QString &pixelFolder, bool testCommands, qint64 spareSlotBytes);
    ~EngineHost() override;
    [[nodiscard]] bool connectToApp();

private:
    void readMessages();
    void handle(const core::engine::Message &message);
    void open(const core::engine::OpenDocument &request);
    void close(quint64 document);
    void decode(const core::engine::DecodePicture &request);
    void runTestCommand(const core::engine::TestCommand &command);
    void send(const core::engine::Message &message);
    // Work started, moving or ended: written with the next answer, or shortly after.
    void announce(const core::engine::Message &message);
    void writeAnnouncements();
    void prepareSpareSlot();
    void removePixelFolder();
    // Writes the image's rows to a new file in the pixel folder; nothing when that fails.
    [[nodiscard]] std::optional<core::engine::Pixels> writePixels(const QImage &image);

    QString m_serverName;
    QString m_pixelFolder;
    bool m_testCommands = false;
    QLocalSocket *m_socket = nullptr;
    core::engine::FrameReader m_reader;
    QHash<quint64, PdfRenderWorker *> m_workers;
    static constexpr qint64 kSlotBudgetBytes = 96LL * 1024 * 1024;
    std::shared_ptr<PixelSlots> m_slots; // shared with the render and pool threads
    // Started and warmed up before the first document, which then finds its thread waiting.
    PdfRenderWorker *m_spare = nullptr;
    QTimer m_heartbeat;
    QTimer m_announceTimer;
    std::vector<core::engine::Message> m_unannounced;
};
