#include "view/doc/preview/engine_client.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRandomGenerator>
#include <QScreen>
#include <QThreadPool>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

using namespace core::engine;

namespace {

int g_openDeadlineMs = 5000;
int g_pageDeadlineMs = 5000;
int g_pictureDeadlineMs = 5000;
bool g_testCommands = false;

constexpr int kSilentEndsBeforeGivingUp = 3;
constexpr int kExitWaitMs = 1000;
constexpr qint64 kMaxImageBytes = qint64(1) << 31;

QPointer<EngineClient> &theClient()
{
    static QPointer<EngineClient> client;
    return client;
}

QString pixelFolderTemplate()
{
    // Files there are only ever page-cache memory; /dev/shm keeps them off the disk.
    const QDir shm(QStringLiteral("/dev/shm"));
    const QString base = shm.exists() && QFileInfo(shm.path()).isWritable() ? shm.path() : QDir::tempPath();
    return base + QStringLiteral("/pellory-pixels-XXXXXX");
}

QString fromUtf8(const std::string &text) { return QString::fromStdString(text); }

PdfRenderJob toQt(const RenderJob &job) { return {int(job.page), job.scale, job.inView}; }
RenderJob fromQt(const PdfRenderJob &job) { return {job.page, job.scale, job.inView}; }

// About what a page as wide as the widest screen takes, portrait: the engine makes a pixel slot
// of this size before the first page.
qint64 spareSlotBytes()
{
    qint64 width = 1280;
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        for (const QScreen *screen : QGuiApplication::screens())
            width = std::max(width, qint64(std::lround(screen->geometry().width() * screen->devicePixelRatio())));
    return width * (width * 3 / 2) * 4;
}

} // namespace

// A pixel slot of the running engine, mapped once for as long as the engine runs or an image
// shows its pixels.
struct EngineClient::MappedSlot {
    QString name;
    std::unique_ptr<QFile> file;
    const uchar *data = nullptr;
    qint64 bytes = 0;
};

namespace {

// Held by an image drawn from a slot; hands the slot back when the image goes.
struct SlotHold {
    std::shared_ptr<EngineClient::MappedSlot> slot;
    QPointer<EngineClient> client;
    quint64 epoch = 0;
};

void releaseSlotHold(void *info)
{
    auto *hold = static_cast<SlotHold *>(info);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        delete hold;
        return;
    }
    // Images may go on any thread; the socket lives on the interface thread.
    QMetaObject::invokeMethod(app, [hold] {
        if (hold->client)
            hold->client->releaseSlot(hold->epoch, hold->slot->name);
        delete hold;
    }, Qt::QueuedConnection);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EngineClient

EngineClient *EngineClient::instance()
{
    QPointer<EngineClient> &client = theClient();
    if (!client && QCoreApplication::instance())
        client = new EngineClient(QCoreApplication::instance());
    return client;
}

QString EngineClient::helperPath()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pellory-engine.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pellory-engine");
#endif
}

void EngineClient::setDeadlines(int openMs, int pageMs, int pictureMs)
{
    g_openDeadlineMs = openMs;
    g_pageDeadlineMs = pageMs;
    g_pictureDeadlineMs = pictureMs;
}

int EngineClient::openDeadlineMs() { return g_openDeadlineMs; }
int EngineClient::pageDeadlineMs() { return g_pageDeadlineMs; }
int EngineClient::pictureDeadlineMs() { return g_pictureDeadlineMs; }
void EngineClient::setTestCommandsEnabled(bool enabled) { g_testCommands = enabled; }

EngineClient::EngineClient(QObject *parent) : QObject(parent), m_pixelFolder(pixelFolderTemplate())
{
    m_available = QFileInfo(helperPath()).isExecutable() && m_pixelFolder.isValid();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &EngineClient::onConnection);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &EngineClient::onWatchdog);
    m_clock.start();
}

EngineClient::~EngineClient()
{
    for (const QPointer<RemotePdfEngine> &engine : std::as_const(m_documents))
        if (engine)
            engine->m_client = nullptr;
    QProcess *process = m_process;
    stopHelper();
    if (process)
        process->waitForFinished(kExitWaitMs);
}

void EngineClient::warmUp()
{
    if (m_available && !m_process)
        startHelper();
}

qint64 EngineClient::helperProcessId() const { return m_process ? m_process->processId() : 0; }

void EngineClient::startHelper()
{
    ++m_epoch;
    m_answered = false;
    m_reader = FrameReader();
    const QString name = QStringLiteral("pellory-engine-%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(m_epoch)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_server->close();
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        qWarning().noquote() << "Document engine: cannot listen:" << m_server->errorString();
        m_available = false;
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(helperPath());
    QStringList arguments{QStringLiteral("--server"), name, QStringLiteral("--pixels"), m_pixelFolder.path(),
                          QStringLiteral("--slot-bytes"), QString::number(spareSlotBytes())};
    if (g_testCommands)
        arguments << QStringLiteral("--test-commands");
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    const quint64 epoch = m_epoch;
    connect(m_process, &QProcess::finished, this, [this, epoch](int code, QProcess::ExitStatus status) {
        onHelperEnded(epoch, status == QProcess::CrashExit ? QStringLiteral("The document engine crashed.")
                                                           : QStringLiteral("The document engine exited (status %1).").arg(code));
    });
    connect(m_process, &QProcess::errorOccurred, this, [this, epoch](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onHelperEnded(epoch, QStringLiteral("The document engine could not be started."));
    });
    m_process->start();
    emit helperStarted(m_process->processId());
}

void EngineClient::stopHelper()
{
    ++m_epoch; // whatever the old engine still says is not heard
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    m_unsent.clear();
    m_slots.clear(); // images still showing a slot keep its mapping
    m_server->close();
    if (QProcess *process = std::exchange(m_process, nullptr)) {
        process->disconnect(this);
        const QString folder = m_pixelFolder.path();
        const qint64 pid = process->processId();
        // Its unclaimed pixel files go once it is gone; claimed ones have no name any more.
        auto sweep = [process, folder, pid] {
            const QDir dir(folder);
            for (const QString &file : dir.entryList({QStringLiteral("%1-*.px").arg(pid)}, QDir::Files))
                QFile::remove(dir.filePath(file));
            process->deleteLater();
        };
        if (process->state() == QProcess::NotRunning) {
            sweep();
        } else {
            connect(process, &QProcess::finished, process, sweep);
            process->kill();
        }
    }
}

void EngineClient::onConnection()
{
    QLocalSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    if (m_socket || !m_process) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_socket = socket;
    m_socket->setParent(this);
    const quint64 epoch = m_epoch;
    connect(m_socket, &QLocalSocket::readyRead, this, &EngineClient::readMessages);
    connect(m_socket, &QLocalSocket::disconnected, this,
            [this, epoch] { onHelperEnded(epoch, QStringLiteral("The document engine closed its connection.")); });
    if (!m_unsent.isEmpty()) {
        m_socket->write(m_unsent);
        m_unsent.clear();
    }
    m_server->close(); // one engine, one connection
}

void EngineClient::send(const Message &message)
{
    if (!m_available)
        return;
    if (!m_process)
        startHelper();
    const std::vector<std::uint8_t> bytes = encode(message);
    if (m_socket)
        m_socket->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    else
        m_unsent.append(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

void EngineClient::sendTestCommand(TestAction action, quint64 argument) { send(TestCommand{action, argument}); }

void EngineClient::readMessages()
{
    if (!m_socket)
        return;
    const quint64 epoch = m_epoch;
    const QByteArray bytes = m_socket->readAll();
    m_reader.append(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
    while (epoch == m_epoch) {
        std::optional<Message> message = m_reader.next();
        if (!message)
            break;
        m_answered = true;
        m_silentEnds = 0;
        dispatch(*message);
    }
    if (epoch == m_epoch && m_reader.failed())
        onHelperEnded(epoch, QStringLiteral("The document engine sent a malformed message (%1).")
                                 .arg(QString::fromStdString(m_reader.error())));
}

void EngineClient::dispatch(const Message &message)
{
    const auto toDocument = [&](quint64 id) {
        if (RemotePdfEngine *engine = m_documents.value(id))
            engine->onMessage(message);
    };
    if (const auto *m = std::get_if<Opened>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<OpenFailed>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<PageSizes>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<PageRendered>(&message)) {
        if (m_documents.value(m->document))
            toDocument(m->document);
        else
            (void)takePixels(m->pixels); // a closed document's page: only its file is let go
    } else if (const auto *m = std::get_if<PageFailed>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<OutlineRead>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<TextFound>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<TextReading>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<TextSelected>(&message)) {
        toDocument(m->document);
    } else if (const auto *m = std::get_if<PictureDecoded>(&message)) {
        std::optional<QImage> image = takePixels(m->pixels);
        std::optional<QImage> preview = m->preview ? takePixels(*m->preview) : std::nullopt;
        const auto it = m_pictures.find(m->request);
        if (it == m_pictures.end())
            return;
        PictureRequest request = std::move(*it);
        m_pictures.erase(it);
        unwatch(m->request);
        DecodedPicture result;
        if (image)
            result.image = *image;
        // Only a copy that fits what it copies is kept.
        if (image && preview && preview->width() <= image->width() && preview->height() <= image->height())
            result.preview = *preview;
        else
            result.error = QStringLiteral("the decoded picture could not be taken over");
        if (request.context)
            request.done(result);
    } else if (const auto *m = std::get_if<PictureFailed>(&message)) {
        failPicture(m->request, fromUtf8(m->error));
    } else if (const auto *m = std::get_if<PixelsOffered>(&message)) {
        if (std::shared_ptr<MappedSlot> slot = mapSlot(fromUtf8(m->file), m->bytes)) {
            // Its pages are faulted in here too, off the interface thread, before pixels come.
            QThreadPool::globalInstance()->start([slot] {
                volatile uchar sink = 0;
                for (qint64 at = 0; at < slot->bytes; at += 4096)
                    sink = sink + slot->data[at];
            });
        }
    }
}

std::shared_ptr<EngineClient::MappedSlot> EngineClient::mapSlot(const QString &name, quint64 bytes)
{
    if (std::shared_ptr<MappedSlot> known = m_slots.value(name))
        return known->bytes == qint64(bytes) ? known : nullptr;
    if (bytes == 0 || bytes > quint64(kMaxImageBytes))
        return nullptr;
    auto slot = std::make_shared<MappedSlot>();
    slot->name = name;
    slot->bytes = qint64(bytes);
    const QString path = QDir(m_pixelFolder.path()).filePath(name);
    slot->file = std::make_unique<QFile>(path);
    const bool opened = slot->file->open(QIODevice::ReadOnly);
    QFile::remove(path); // the mapping keeps it
    if (!opened || slot->file->size() != qint64(bytes) || !(slot->data = slot->file->map(0, qint64(bytes))))
        return nullptr;
    m_slots.insert(name, slot);
    return slot;
}

void EngineClient::releaseSlot(quint64 epoch, const QString &name)
{
    if (epoch == m_epoch && m_process)
        send(ReleasePixels{name.toStdString()});
}

std::optional<QImage> EngineClient::takePixels(const Pixels &pixels)
{
    if (pixels.slotBytes > 0)
        return takeSlotPixels(pixels);
    const QString path = QDir(m_pixelFolder.path()).filePath(fromUtf8(pixels.file));
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::ReadOnly);
    // The mapping keeps the pixels; the name is not needed any more. (Windows refuses to remove
    // an open file: there the folder would be emptied when the engine ends; not done yet.)
    QFile::remove(path);
    const auto format = QImage::Format(pixels.format);
    if (!opened || pixels.format <= QImage::Format_Invalid || pixels.format >= QImage::NImageFormats
        || format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        return std::nullopt;
    const quint64 minLine = (quint64(pixels.width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    const quint64 bytes = pixels.byteCount();
    if (pixels.bytesPerLine < minLine || pixels.bytesPerLine % 4 != 0 || pixels.width > INT_MAX
        || pixels.height > INT_MAX || bytes > quint64(kMaxImageBytes) || quint64(file->size()) != bytes)
        return std::nullopt;
    const uchar *data = file->map(0, qint64(bytes));
    if (!data)
        return std::nullopt;
    QFile *owner = file.release();
    return QImage(data, int(pixels.width), int(pixels.height), qsizetype(pixels.bytesPerLine), format,
                  [](void *info) { delete static_cast<QFile *>(info); }, owner);
}

std::optional<QImage> EngineClient::takeSlotPixels(const Pixels &pixels)
{
    const QString name = fromUtf8(pixels.file);
    const std::shared_ptr<MappedSlot> slot = mapSlot(name, pixels.slotBytes);
    const auto format = QImage::Format(pixels.format);
    const quint64 minLine = pixels.format == QImage::Format_RGB32 ? quint64(pixels.width) * 4 : 0;
    // Pages come as opaque 32-bit pixels only.
    if (!slot || format != QImage::Format_RGB32 || pixels.bytesPerLine < minLine || pixels.bytesPerLine % 4 != 0
        || pixels.width > INT_MAX || pixels.height > INT_MAX || pixels.byteCount() > quint64(slot->bytes)) {
        releaseSlot(m_epoch, name);
        return std::nullopt;
    }
    auto *hold = new SlotHold{slot, this, m_epoch};
    return QImage(slot->data, int(pixels.width), int(pixels.height), qsizetype(pixels.bytesPerLine), format,
                  releaseSlotHold, hold);
}

void EngineClient::onHelperEnded(quint64 epoch, const QString &reason)
{
    if (epoch != m_epoch)
        return;
    if (m_socket && m_socket->bytesAvailable() > 0)
        readMessages(); // its last answers still count
    if (epoch != m_epoch)
        return;
    qWarning().noquote() << "Document engine ended:" << reason;
    const bool startable = m_process && m_process->error() != QProcess::FailedToStart;
    if (!m_answered)
        ++m_silentEnds;
    if (!startable || m_silentEnds >= kSilentEndsBeforeGivingUp)
        m_available = false;
    ++m_restarts;
    emit helperLost(reason);
    // Every request in flight has lost its answer: documents take the blame in their own way,
    // pictures fail.
    const QList<quint64> pictures = m_pictures.keys();
    for (quint64 id : pictures)
        failPicture(id, reason);
    for (const QPointer<RemotePdfEngine> &engine : m_documents.values())
        if (engine)
            engine->blame(false);
    replaceHelper();
}

void EngineClient::onWatchdog()
{
    const qint64 now = m_clock.elapsed();
    QList<quint64> expired;
    for (auto it = m_deadlines.cbegin(); it != m_deadlines.cend(); ++it)
        if (it.value() <= now)
            expired.append(it.key());
    if (expired.isEmpty()) {
        armWatchdog();
        return;
    }
    qWarning() << "Document engine hung; it is replaced";
    ++m_restarts;
    emit helperLost(QStringLiteral("The document engine stopped answering."));
    for (quint64 id : expired) {
        m_deadlines.remove(id);
        if (m_pictures.contains(id))
            failPicture(id, QStringLiteral("the picture kept the decoder busy for too long"));
        else if (RemotePdfEngine *engine = m_documents.value(id))
            engine->blame(true);
    }
    replaceHelper();
}

void EngineClient::replaceHelper()
{
    stopHelper();
    if (!m_available) {
        // Nothing can answer any more: what is still waiting fails now.
        for (const QPointer<RemotePdfEngine> &engine : m_documents.values())
            if (engine && (engine->m_opening || engine->hasWork()))
                engine->fail(QStringLiteral("The document engine could not be started."));
        const QList<quint64> pictures = m_pictures.keys();
        for (quint64 id : pictures)
            failPicture(id, QStringLiteral("the document engine could not be started"));
        m_deadlines.clear();
        m_watchdog.stop();
        return;
    }
    startHelper();
    for (const QPointer<RemotePdfEngine> &engine : m_documents.values())
        if (engine)
            engine->resend();
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it) {
        send(DecodePicture{it.key(), it->path.toStdString(), it->displayWidth, it->displayHeight});
        watch(it.key(), g_pictureDeadlineMs, true);
    }
}

void EngineClient::watch(quint64 id, int ms, bool renew)
{
    if (!renew && m_deadlines.contains(id))
        return;
    m_deadlines.insert(id, m_clock.elapsed() + ms);
    armWatchdog();
}

void EngineClient::unwatch(quint64 id)
{
    if (m_deadlines.remove(id) > 0 && m_deadlines.isEmpty())
        m_watchdog.stop();
}

void EngineClient::armWatchdog()
{
    if (m_deadlines.isEmpty()) {
        m_watchdog.stop();
        return;
    }
    qint64 first = std::numeric_limits<qint64>::max();
    for (qint64 deadline : std::as_const(m_deadlines))
        first = std::min(first, deadline);
    m_watchdog.start(int(std::max<qint64>(0, first - m_clock.elapsed())));
}

PdfEngine *EngineClient::newPdfEngine() { return new RemotePdfEngine(this); }

quint64 EngineClient::addDocument(RemotePdfEngine *engine)
{
    const quint64 id = ++m_nextId;
    m_documents.insert(id, engine);
    return id;
}

void EngineClient::removeDocument(quint64 id)
{
    if (m_documents.remove(id) > 0) {
        unwatch(id);
        if (m_process)
            send(CloseDocument{id});
    }
}

void EngineClient::decodePicture(const QString &path, QSize displayArea, QObject *context,
                                 std::function<void(const DecodedPicture &)> done)
{
    const quint64 id = ++m_nextId;
    const auto width = uint32_t(std::max(0, displayArea.width()));
    const auto height = uint32_t(std::max(0, displayArea.height()));
    m_pictures.insert(id, {path, width, height, context, std::move(done)});
    send(DecodePicture{id, path.toStdString(), width, height});
    watch(id, g_pictureDeadlineMs, true);
}

void EngineClient::failPicture(quint64 id, const QString &error)
{
    const auto it = m_pictures.find(id);
    if (it == m_pictures.end())
        return;
    PictureRequest request = std::move(*it);
    m_pictures.erase(it);
    unwatch(id);
    if (request.context)
        request.done(DecodedPicture{{}, error});
}

// ---------------------------------------------------------------------------------------------
// RemotePdfEngine

RemotePdfEngine::RemotePdfEngine(EngineClient *client) : m_client(client) { m_id = client->addDocument(this); }

RemotePdfEngine::~RemotePdfEngine()
{
    if (m_client)
        m_client->removeDocument(m_id);
}

void RemotePdfEngine::open(const QString &path, quint64 generation, QSizeF viewSize, qreal devicePixelRatio,
                           const QString &password)
{
    m_path = path;
    m_password = password;
    m_generation = generation;
    m_devicePixelRatio = devicePixelRatio;
    m_opening = true;
    if (!m_client)
        return;
    m_client->send(OpenDocument{m_id, path.toStdString(), {viewSize.width(), viewSize.height()}, devicePixelRatio,
                                true, password.toStdString()});
    m_client->watch(m_id, EngineClient::openDeadlineMs(), true);
}

void RemotePdfEngine::setWanted(quint64 generation, const QList<PdfRenderJob> &jobs, quint64)
{
    if (generation != m_generation || m_failed)
        return;
    m_outstanding.clear();
    for (const PdfRenderJob &job : jobs)
        if (!m_failedPages.contains(job.page))
            m_outstanding.append(job);
    sendWanted();
    if (m_client && !m_outstanding.isEmpty())
        m_client->watch(m_id, EngineClient::pageDeadlineMs(), false);
}

void RemotePdfEngine::sendWanted()
{
    if (!m_client)
        return;
    m_asked = true;
    SetWanted message{m_id, m_lastSequence > m_sequenceBase ? m_lastSequence - m_sequenceBase : 0, {}};
    message.jobs.reserve(size_t(m_outstanding.size()));
    for (const PdfRenderJob &job : std::as_const(m_outstanding))
        message.jobs.push_back(fromQt(job));
    m_client->send(message);
}

void RemotePdfEngine::shutdown()
{
    if (m_client)
        m_client->removeDocument(m_id);
    m_client = nullptr;
    deleteLater();
}

bool RemotePdfEngine::hasWork() const
{
    // Past the held opening, the engine reads the other page sizes only once pages have been
    // asked for.
    return !m_failed
        && (!m_outstanding.isEmpty() || m_held.isHeld() || (m_asked && m_sizesKnown < m_pageCount)
            || m_textPage != -1);
}

void RemotePdfEngine::releaseOpening()
{
    m_held.release();
    m_opened = true;
    emit opened(m_generation, m_held.pageCount(), m_held.sizes());
}

void RemotePdfEngine::progress()
{
    if (!m_client)
        return;
    if (m_opening)
        return; // the opening's own deadline stands
    if (hasWork())
        m_client->watch(m_id, EngineClient::pageDeadlineMs(), true);
    else
        m_client->unwatch(m_id);
}

void RemotePdfEngine::readOutline(quint64 generation)
{
    if (generation != m_generation || m_failed || !m_client)
        return;
    m_outlineWanted = true;
    m_client->send(ReadOutline{m_id});
}

void RemotePdfEngine::find(quint64 generation, quint64 request, const QString &text, int startPage)
{
    if (generation != m_generation || m_failed || !m_client)
        return;
    m_findRequest = text.trimmed().isEmpty() ? 0 : request;
    m_client->send(FindText{m_id, request, text.toStdString(), std::max(0, startPage)});
}

void RemotePdfEngine::selectText(quint64 generation, quint64 request, int page, QPointF from, QPointF to,
                                 bool wholePage)
{
    if (generation != m_generation || m_failed || !m_client || page < 0)
        return;
    m_client->send(SelectText{m_id, request, page, {from.x(), from.y()}, {to.x(), to.y()}, wholePage});
}

void RemotePdfEngine::onMessage(const Message &message)
{
    if (m_failed)
        return;
    if (const auto *m = std::get_if<Opened>(&message)) {
        if (!m_opening)
            return;
        m_opening = false;
        if (!m_opened && !m_held.isHeld()) {
            m_pageCount = m->pageCount;
            m_sizesKnown = int(m->leadingSizes.size());
            QList<QSizeF> sizes;
            sizes.reserve(qsizetype(m->leadingSizes.size()));
            for (const PointSize &s : m->leadingSizes)
                sizes.append(QSizeF(s.width, s.height));
            if (!m_readSizes || !m_held.hold(m->pageCount, sizes)) {
                m_opened = true;
                emit opened(m_generation, m->pageCount, sizes);
            }
        }
        progress();
    } else if (const auto *m = std::get_if<OpenFailed>(&message)) {
        m_opening = false;
        m_failed = true;
        if (m_client)
            m_client->unwatch(m_id);
        m_password.clear();
        emit failed(m_generation, fromUtf8(m->message), fromUtf8(m->details), m->passwordRequired);
    } else if (const auto *m = std::get_if<PageSizes>(&message)) {
        QList<QSizeF> sizes;
        sizes.reserve(qsizetype(m->sizes.size()));
        for (const PointSize &s : m->sizes)
            sizes.append(QSizeF(s.width, s.height));
        m_sizesKnown = std::max(m_sizesKnown, int(m->first + sizes.size()));
        if (!m_held.isHeld())
            emit pageSizesRead(m_generation, m->first, sizes);
        else if (m_held.add(m->first, sizes))
            releaseOpening();
        progress();
    } else if (const auto *m = std::get_if<PageRendered>(&message)) {
        const PdfRenderJob job = toQt(m->job);
        m_outstanding.removeAll(job);
        std::optional<QImage> image = m_client ? m_client->takePixels(m->pixels) : std::nullopt;
        m_lastSequence = m_sequenceBase + m->sequence;
        if (image)
            emit rendered(m_generation, job, *image, m_lastSequence);
        else
            failPage(job.page);
        progress();
    } else if (const auto *m = std::get_if<PageFailed>(&message)) {
        failPage(m->job.page);
        progress();
    } else if (const auto *m = std::get_if<TextFound>(&message)) {
        if (m->request != m_findRequest)
            return;
        if (m->done)
            m_findRequest = 0;
        PdfTextMatches matches = m->matches;
        std::erase_if(matches, [this](const core::pdf::TextMatch &match) { return match.page >= m_pageCount; });
        emit textFound(m_generation, m->request, m->pagesSearched, m->done, matches);
        progress(); // a search's slices come between renderings: the engine is not stuck
    } else if (const auto *m = std::get_if<TextReading>(&message)) {
        m_textPage = m->page;
        progress(); // each page's text read has a page's deadline
    } else if (const auto *m = std::get_if<TextSelected>(&message)) {
        if (m->page < m_pageCount)
            emit textSelected(m_generation, m->request, PdfTextSelection{m->page, fromUtf8(m->text), m->rects});
    } else if (const auto *m = std::get_if<OutlineRead>(&message)) {
        if (!m_outlineWanted)
            return;
        m_outlineWanted = false;
        PdfOutline outline = m->entries;
        // The engine's word on pages is checked against the count it gave.
        for (core::pdf::OutlineEntry &entry : outline)
            entry.page = std::min(entry.page, std::max(0, m_pageCount - 1));
        emit outlineRead(m_generation, outline);
    }
}

void RemotePdfEngine::failPage(int page)
{
    m_failedPages.insert(page);
    m_outstanding.removeIf([page](const PdfRenderJob &job) { return job.page == page; });
    emit pageFailed(m_generation, page);
}

void RemotePdfEngine::fail(const QString &details)
{
    m_opening = false;
    m_failed = true;
    m_outstanding.clear();
    if (m_client)
        m_client->unwatch(m_id);
    emit failed(m_generation, QStringLiteral("The document could not be read"), details, false);
}

void RemotePdfEngine::blame(bool hung)
{
    if (m_failed)
        return;
    if (m_opening) {
        // A hang in the opening is the document's own; an end of the engine may have been
        // something else's, so the document gets one more try.
        if (hung || ++m_openEnds >= 2)
            fail(hung ? QStringLiteral("Opening it kept the document engine busy for more than %1 seconds.")
                            .arg(EngineClient::openDeadlineMs() / 1000.0)
                      : QStringLiteral("The document engine stopped twice while opening it."));
        return;
    }
    if (m_textPage == kReadingFrames) {
        // Text is left where the renderer places it from now on.
        m_readFrames = false;
        m_textPage = -1;
        return;
    }
    if (m_textPage >= 0) {
        // The engine said it was reading this page's text and said nothing since: the page's
        // text is taken as empty from now on, and no rendering takes the blame.
        m_textlessPages.push_back(std::exchange(m_textPage, -1));
        return;
    }
    if (m_held.isHeld() || (m_asked && m_sizesKnown < m_pageCount)) {
        // Reading the other page sizes comes between renderings and is the likelier culprit:
        // what is shown stays, the sizes not read yet are not asked for again, and those pages
        // keep the size of the last page read. Had a page been at fault, the next engine stops
        // on it again and the page takes the blame then.
        m_readSizes = false;
        m_sizesKnown = m_pageCount;
        if (m_held.isHeld())
            releaseOpening(); // shown with the sizes read, the others provisional
        return;
    }
    // Pages in view are rendered first, so the first of them still wanted is the one at fault.
    auto inView = std::find_if(m_outstanding.cbegin(), m_outstanding.cend(), [](const PdfRenderJob &j) { return j.inView; });
    if (inView != m_outstanding.cend())
        failPage(inView->page);
    else if (!m_outstanding.isEmpty())
        failPage(m_outstanding.front().page);
}

void RemotePdfEngine::resend()
{
    if (m_failed || !m_client || m_path.isEmpty())
        return;
    m_sequenceBase = m_lastSequence;
    m_opening = true;
    m_asked = false;
    m_textPage = -1;
    // Page 1 is not rendered ahead this time: what is wanted follows at once.
    m_client->send(OpenDocument{m_id, m_path.toStdString(), {}, m_devicePixelRatio, m_readSizes,
                                m_password.toStdString(), m_textlessPages, m_readFrames});
    if (m_opened)
        sendWanted();
    if (m_outlineWanted)
        m_client->send(ReadOutline{m_id});
    // A search under way ends with what was found: starting it again would repeat its matches.
    if (const quint64 request = std::exchange(m_findRequest, 0))
        emit textFound(m_generation, request, m_pageCount, true, {});
    m_client->watch(m_id, EngineClient::openDeadlineMs(), true);
}
