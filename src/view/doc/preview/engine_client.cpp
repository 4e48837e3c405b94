/*
 * Runs a separate engine process on demand and talks to it over a local socket, mapping the pixel
 * files it writes straight into images. Requests go through send, which starts an engine if there
 * is none and queues bytes until it connects; answers go from readMessages through the watchdog to
 * dispatch, then to a document or a picture callback. When an engine ends, stalls or falls silent
 * it is replaced, and a new one is told again of all that is still open or waiting. m_epoch
 * changes at each start and stop, so late callbacks from an earlier engine are ignored.
 */
#include "view/doc/preview/engine_client.h"

#include "view/doc/preview/engine_document_source.h"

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

int g_stallLimitMs = 5000;
// Four heartbeats' worth of silence by default, so one late beat does not condemn the engine.
int g_silenceLimitMs = 4 * kHeartbeatMs;
constexpr int kStartLimitMs = 10000;
bool g_testCommands = false;
std::vector<TestCommand> g_startupCommands;

// Engines in a row that may end without any answer but heartbeats before waiting requests are
// refused.
constexpr int kSilentEndsBeforeGivingUp = 3;
// A unit is charged when the second engine ends while working on it; the first loss only costs a
// retry.
constexpr int kTriesPerUnit = 2;
constexpr int kExitWaitMs = 1000;
// 2 GiB. The shift is done in 64 bits because 1 << 31 does not fit an int.
constexpr qint64 kMaxImageBytes = qint64(1) << 31;

QPointer<EngineClient> &theClient()
{
    // A QPointer, since the application owns the client and deletes it: the pointer then reads
    // null instead of dangling.
    static QPointer<EngineClient> client;
    return client;
}

QString pixelFolderBase()
{
    // Files there are only ever page-cache memory; /dev/shm keeps them off the disk.
    const QDir shm(QStringLiteral("/dev/shm"));
    return shm.exists() && QFileInfo(shm.path()).isWritable() ? shm.path() : QDir::tempPath();
}

const QString kPixelFolderPrefix = QStringLiteral("pellory-pixels-");

QString fromUtf8(const std::string &text) { return QString::fromStdString(text); }

// About what a page as wide as the widest screen takes, portrait: the engine makes a pixel slot
// of this size before the first page.
qint64 spareSlotBytes()
{
    // The floor, kept when there is no GUI application to ask for screens. It gives 1280 x 1920 x
    // 4 = 9,830,400 bytes; a screen 1920 wide at ratio 2 gives 3840 x 5760 x 4 = 88,473,600.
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
    // Owns the mapping: destroying the QFile unmaps it, so `data` is valid only as long as this
    // lives.
    std::unique_ptr<QFile> file;
    const uchar *data = nullptr;
    qint64 bytes = 0;
};

namespace {

// Held by an image drawn from a slot; hands the slot back when the image goes.
struct SlotHold {
    // Shares ownership with m_slots, so pixels stay mapped after stopEngine has cleared that list.
    std::shared_ptr<EngineClient::MappedSlot> slot;
    QPointer<EngineClient> client;
    // The engine that owns the slot; a release for any other epoch is dropped.
    quint64 epoch = 0;
};

void releaseSlotHold(void *info)
{
    auto *hold = static_cast<SlotHold *>(info);
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application there is no event loop to post to and no engine to tell, so only the
    // mapping is let go.
    if (!app) {
        delete hold;
        return;
    }
    // Images may go on any thread; the socket lives on the interface thread.
    QMetaObject::invokeMethod(
        app,
        [hold] {
            // The client may have been deleted while the call was queued; it is looked at only
            // here, on the interface thread.
            if (hold->client)
                hold->client->releaseSlot(hold->epoch, hold->slot->name);
            delete hold;
        },
        Qt::QueuedConnection);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// EngineClient

EngineClient *EngineClient::instance()
{
    // Returns null when there is no application, and makes a new client if an earlier one was
    // deleted with its application.
    QPointer<EngineClient> &client = theClient();
    if (!client && QCoreApplication::instance())
        client = new EngineClient(QCoreApplication::instance());
    return client;
}

QString EngineClient::enginePath()
{
#ifdef Q_OS_WIN
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pellory-engine.exe");
#else
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pellory-engine");
#endif
}

// Kept in the globals for a client made later and passed on to one that exists. The start limit is
// not adjustable.
void EngineClient::setLimits(int stallMs, int silenceMs)
{
    g_stallLimitMs = stallMs;
    g_silenceLimitMs = silenceMs;
    if (EngineClient *client = theClient())
        client->m_watchdog.setLimits({stallMs, silenceMs, kStartLimitMs});
}

void EngineClient::setStartupTestCommands(std::vector<TestCommand> commands)
{
    g_startupCommands = std::move(commands);
}

int EngineClient::stallLimitMs() { return g_stallLimitMs; }
void EngineClient::setTestCommandsEnabled(bool enabled) { g_testCommands = enabled; }

EngineClient::EngineClient(QObject *parent)
    : QObject(parent), m_pixelFolder(pixelFolderBase(), kPixelFolderPrefix),
      m_watchdog({g_stallLimitMs, g_silenceLimitMs, kStartLimitMs})
{
    // Folders of runs that were killed together with their engine.
    QThreadPool::globalInstance()->start(
        [base = pixelFolderBase()] { shell::RunFolder::sweepLeftovers(base, kPixelFolderPrefix); });
    m_server = new QLocalServer(this);
    // Must be set before listen, which creates the socket with these access rights: only the same
    // user may connect.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &EngineClient::onConnection);
    m_healthCheck.setSingleShot(true);
    connect(&m_healthCheck, &QTimer::timeout, this, &EngineClient::checkHealth);
    m_clock.start();
}

EngineClient::~EngineClient()
{
    // Sources may outlive the client; with a null m_client they can tell that it is gone.
    for (const QPointer<EngineDocumentSource> &source : std::as_const(m_documents))
        if (source)
            source->m_client = nullptr;
    // Remembered because stopEngine clears m_process. The bounded wait lets the killed process
    // finish, which also runs the folder removal connected to its end.
    QProcess *process = m_process;
    stopEngine();
    if (process)
        process->waitForFinished(kExitWaitMs);
}

void EngineClient::warmUp() { ensureEngine(); }

void EngineClient::ensureEngine()
{
    // This also ends a recursion: send calls ensureEngine, and the sends below happen after
    // startEngine has set m_process.
    if (m_process)
        return;
    startEngine();
    // A new engine knows nothing: it is told every document still open, and what they wait for.
    for (const QPointer<EngineDocumentSource> &source : m_documents.values())
        if (source)
            source->resend();
    for (auto it = m_pictures.cbegin(); it != m_pictures.cend(); ++it)
        send(DecodePicture{it.key(), it->path.toStdString(), it->displayWidth, it->displayHeight});
}

qint64 EngineClient::engineProcessId() const { return m_process ? m_process->processId() : 0; }

QString EngineClient::engineFolder(quint64 epoch) const
{
    return QDir(m_pixelFolder.path()).filePath(QStringLiteral("engine-%1").arg(epoch));
}

void EngineClient::startEngine()
{
    // Raised before anything is named, as the folder, the socket name and the callbacks all carry
    // it. The first engine gets 1; stopping it makes 2, so its successor gets 3.
    ++m_epoch;
    m_answered = false;
    m_reader = FrameReader();
    m_watchdog.engineStarted(m_clock.elapsed());
    armHealthCheck();
    const QString folder = engineFolder(m_epoch);
    const QString name = QStringLiteral("pellory-engine-%1-%2-%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(m_epoch)
                             .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    m_server->close();
    QLocalServer::removeServer(name);
    const bool ready = m_pixelFolder.isValid() && QFileInfo(enginePath()).isExecutable() && QDir().mkpath(folder) &&
                       m_server->listen(name);
    m_process = new QProcess(this);
    const quint64 epoch = m_epoch;
    // m_process is already set, though never started, so callers go on as if an engine were coming
    // and their messages queue up. The failure is reported from the event loop, after they have
    // returned, and takes the same path as an engine that ended.
    if (!ready) {
        qWarning().noquote() << "Document engine: cannot start:" << m_server->errorString();
        QMetaObject::invokeMethod(
            this, [this, epoch] { onEngineEnded(epoch, QStringLiteral("The document engine could not be started.")); },
            Qt::QueuedConnection);
        return;
    }
    m_process->setProgram(enginePath());
    QStringList arguments{QStringLiteral("--server"),     name,
                          QStringLiteral("--pixels"),     folder,
                          QStringLiteral("--slot-bytes"), QString::number(spareSlotBytes())};
    if (g_testCommands)
        arguments << QStringLiteral("--test-commands");
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(m_process, &QProcess::finished, this, [this, epoch](int code, QProcess::ExitStatus status) {
        onEngineEnded(epoch, status == QProcess::CrashExit
                                 ? QStringLiteral("The document engine crashed.")
                                 : QStringLiteral("The document engine exited (status %1).").arg(code));
    });
    // A process that fails to start never emits finished; other errors are left to that signal, so
    // an end is not judged here twice.
    connect(m_process, &QProcess::errorOccurred, this, [this, epoch](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            onEngineEnded(epoch, QStringLiteral("The document engine could not be started."));
    });
    m_process->start();
    // No socket exists yet, so these go to the front of the queue, ahead of the documents that
    // ensureEngine resends.
    if (g_testCommands)
        for (const TestCommand &command : g_startupCommands)
            send(command);
    emit engineStarted(m_process->processId());
}

void EngineClient::stopEngine()
{
    // Taken before the epoch is raised, as the folder's name depends on it.
    const QString folder = engineFolder(m_epoch);
    ++m_epoch; // whatever the old engine still says is not heard
    m_watchdog.engineStopped();
    m_healthCheck.stop();
    if (m_socket) {
        // Disconnected first: abort would otherwise emit disconnected and report the end of an
        // engine being stopped on purpose.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // Nothing is lost by this: ensureEngine tells the next engine about every open document and
    // pending picture.
    m_unsent.clear();
    m_slots.clear(); // images still showing a slot keep its mapping
    m_server->close();
    // Its folder goes now, and again once it has surely ended, in case it was still writing;
    // pixels the app has mapped live on without a name.
    QDir(folder).removeRecursively();
    if (QProcess *process = std::exchange(m_process, nullptr)) {
        process->disconnect(this);
        const auto sweep = [process, folder] {
            QDir(folder).removeRecursively();
            process->deleteLater();
        };
        if (process->state() == QProcess::NotRunning) {
            sweep();
        } else {
            // The process is its own context, so the sweep still runs after the client's
            // connections were cut above. It is connected before kill so that the end cannot be
            // missed.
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
    // A second connection, or one arriving with no engine wanted, is turned away.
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
            [this, epoch] { onEngineEnded(epoch, QStringLiteral("The document engine closed its connection.")); });
    // The queue is written before any later send can reach the socket, which keeps messages in the
    // order they were issued.
    if (!m_unsent.isEmpty()) {
        m_socket->write(m_unsent);
        m_unsent.clear();
    }
    m_server->close(); // one engine, one connection
}

void EngineClient::send(const Message &message)
{
    // Any message can therefore start an engine; callers that must not do so check m_process
    // first.
    ensureEngine();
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
    // Handling a message may replace the engine, which also resets m_reader. The loop then stops,
    // and the checks after it leave the new engine alone.
    const quint64 epoch = m_epoch;
    const QByteArray bytes = m_socket->readAll();
    m_reader.append(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
    while (epoch == m_epoch) {
        std::optional<Message> message = m_reader.next();
        if (!message)
            break;
        const qint64 now = m_clock.elapsed();
        m_watchdog.heard(now);
        // Heartbeats show that the engine lives, not that it can work: one that only beats and
        // then ends still counts as a silent end.
        if (!std::holds_alternative<Heartbeat>(*message)) {
            m_answered = true;
            m_silentEnds = 0;
        }
        dispatch(*message);
    }
    if (epoch == m_epoch && m_reader.failed())
        onEngineEnded(epoch, QStringLiteral("The document engine sent a malformed message (%1).")
                                 .arg(QString::fromStdString(m_reader.error())));
    else if (epoch == m_epoch)
        armHealthCheck();
}

void EngineClient::dispatch(const Message &message)
{
    const qint64 now = m_clock.elapsed();
    if (const auto *m = std::get_if<WorkStarted>(&message)) {
        m_watchdog.workStarted(m->unit, now);
    } else if (const auto *m = std::get_if<WorkProgress>(&message)) {
        m_watchdog.workProgressed(m->unit, now);
    } else if (const auto *m = std::get_if<WorkEnded>(&message)) {
        m_watchdog.workEnded(m->unit);
        // A finished unit starts from zero tries again, so two losses far apart do not add up.
        m_tries.erase({m->unit.owner, int(m->unit.kind), m->unit.page});
    } else if (std::holds_alternative<Heartbeat>(message)) {
        // heard already
    } else if (const auto *m = std::get_if<PageRendered>(&message)) {
        // A closed document's page: only its pixels are let go.
        std::optional<QImage> image = takePixels(m->pixels);
        // Looking up an unknown id gives a null pointer; the image then goes out of scope, which
        // releases its pixels.
        if (EngineDocumentSource *source = m_documents.value(m->document))
            source->onRendered(*m, std::move(image));
    } else if (const auto *m = std::get_if<PictureDecoded>(&message)) {
        // Pixels are taken even if the request is gone, so that their slot or file is freed.
        std::optional<QImage> image = takePixels(m->pixels);
        std::optional<QImage> preview = m->preview ? takePixels(*m->preview) : std::nullopt;
        const auto it = m_pictures.find(m->request);
        if (it == m_pictures.end())
            return;
        // Moved out and erased before the callback runs, so that `done` may issue or cancel
        // requests without invalidating the iterator in use.
        PictureRequest request = std::move(*it);
        m_pictures.erase(it);
        DecodedPicture result;
        if (image)
            result.image = *image;
        // Only a copy that fits what it copies is kept.
        if (image && preview && preview->width() <= image->width() && preview->height() <= image->height())
            result.preview = *preview;
        else if (!image)
            result.error = QStringLiteral("the decoded picture could not be taken over");
        if (request.context)
            request.done(result);
    } else if (const auto *m = std::get_if<PictureFailed>(&message)) {
        const auto it = m_pictures.find(m->request);
        if (it == m_pictures.end())
            return;
        PictureRequest request = std::move(*it);
        m_pictures.erase(it);
        if (request.context)
            request.done(DecodedPicture{{}, fromUtf8(m->error)});
    } else if (const auto *m = std::get_if<PixelsOffered>(&message)) {
        if (std::shared_ptr<MappedSlot> slot = mapSlot(fromUtf8(m->file), m->bytes)) {
            // Its pages are faulted in here too, off the interface thread, before pixels come.
            QThreadPool::globalInstance()->start([slot] {
                // volatile keeps the compiler from dropping reads whose result is unused. One byte
                // per 4096 is enough: 10,000 bytes are touched at 0, 4096 and 8192. The captured
                // pointer keeps the mapping alive meanwhile.
                volatile uchar sink = 0;
                for (qint64 at = 0; at < slot->bytes; at += 4096)
                    sink = sink + slot->data[at];
            });
        }
    } else {
        // Every other answer belongs to a document.
        const quint64 owner = std::visit(
            [](const auto &m) -> quint64 {
                // Chosen at compile time for each message type; those without a `document` member
                // yield 0.
                if constexpr (requires { m.document; })
                    return m.document;
                else
                    return 0;
            },
            message);
        if (EngineDocumentSource *source = m_documents.value(owner))
            source->onMessage(message);
    }
}

std::shared_ptr<EngineClient::MappedSlot> EngineClient::mapSlot(const QString &name, quint64 bytes)
{
    // A slot is mapped once, and its file name is removed then, so later uses must find it here. A
    // size other than the one first mapped is refused.
    if (std::shared_ptr<MappedSlot> known = m_slots.value(name))
        return known->bytes == qint64(bytes) ? known : nullptr;
    if (bytes == 0 || bytes > quint64(kMaxImageBytes))
        return nullptr;
    auto slot = std::make_shared<MappedSlot>();
    slot->name = name;
    slot->bytes = qint64(bytes);
    const QString path = QDir(engineFolder(m_epoch)).filePath(name);
    slot->file = std::make_unique<QFile>(path);
    const bool opened = slot->file->open(QIODevice::ReadOnly);
    QFile::remove(path); // the mapping keeps it
    // Reading a mapping beyond the end of its file faults, so the size must match exactly before
    // anything is mapped.
    if (!opened || slot->file->size() != qint64(bytes) || !(slot->data = slot->file->map(0, qint64(bytes))))
        return nullptr;
    m_slots.insert(name, slot);
    return slot;
}

void EngineClient::releaseSlot(quint64 epoch, const QString &name)
{
    // Checking m_process keeps send from starting an engine merely to hand back a slot.
    if (epoch == m_epoch && m_process)
        send(ReleasePixels{name.toStdString()});
}

std::optional<QImage> EngineClient::takePixels(const Pixels &pixels)
{
    // Pixels without a slot size come in a file of their own, used for one image and then
    // unmapped.
    if (pixels.slotBytes > 0)
        return takeSlotPixels(pixels);
    const QString path = QDir(engineFolder(m_epoch)).filePath(fromUtf8(pixels.file));
    auto file = std::make_unique<QFile>(path);
    const bool opened = file->open(QIODevice::ReadOnly);
    // The mapping keeps the pixels; the name is not needed any more. (Windows refuses to remove
    // an open file: there the folder would be emptied when the engine ends; not done yet.)
    QFile::remove(path);
    const auto format = QImage::Format(pixels.format);
    // The range is checked before the format is used to look up its bits per pixel. Indexed and
    // mono formats need a colour table, which is not passed along here.
    if (!opened || pixels.format <= QImage::Format_Invalid || pixels.format >= QImage::NImageFormats ||
        format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB)
        return std::nullopt;
    // Rounded up to whole bytes: 101 pixels at 24 bits are 2424 bits, so 303 bytes. QImage needs
    // lines aligned to 4 bytes, so such a line must take at least 304.
    const quint64 minLine = (quint64(pixels.width) * QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8;
    const quint64 bytes = pixels.byteCount();
    if (pixels.bytesPerLine < minLine || pixels.bytesPerLine % 4 != 0 || pixels.width > INT_MAX ||
        pixels.height > INT_MAX || bytes > quint64(kMaxImageBytes) || quint64(file->size()) != bytes)
        return std::nullopt;
    const uchar *data = file->map(0, qint64(bytes));
    if (!data)
        return std::nullopt;
    // Ownership passes to the image's cleanup function, which deletes the file, and with it the
    // mapping, when the last image sharing the pixels goes. The const data makes QImage copy
    // before any write to the read-only mapping.
    QFile *owner = file.release();
    return QImage(
        data, int(pixels.width), int(pixels.height), qsizetype(pixels.bytesPerLine), format,
        [](void *info) { delete static_cast<QFile *>(info); }, owner);
}

std::optional<QImage> EngineClient::takeSlotPixels(const Pixels &pixels)
{
    const QString name = fromUtf8(pixels.file);
    const std::shared_ptr<MappedSlot> slot = mapSlot(name, pixels.slotBytes);
    const auto format = QImage::Format(pixels.format);
    const quint64 minLine = pixels.format == QImage::Format_RGB32 ? quint64(pixels.width) * 4 : 0;
    // Pages come as opaque 32-bit pixels only.
    if (!slot || format != QImage::Format_RGB32 || pixels.bytesPerLine < minLine || pixels.bytesPerLine % 4 != 0 ||
        pixels.width > INT_MAX || pixels.height > INT_MAX || pixels.byteCount() > quint64(slot->bytes)) {
        // A refused slot is handed back at once, since no image will exist to do it later.
        releaseSlot(m_epoch, name);
        return std::nullopt;
    }
    // Deleted by releaseSlotHold when the last image sharing these pixels goes; until then the
    // engine is not told that the slot is free.
    auto *hold = new SlotHold{slot, this, m_epoch};
    return QImage(slot->data, int(pixels.width), int(pixels.height), qsizetype(pixels.bytesPerLine), format,
                  releaseSlotHold, hold);
}

void EngineClient::onEngineEnded(quint64 epoch, const QString &reason)
{
    // One end can be reported several ways: process finished, socket closed, bad message. The
    // first report replaces the engine and so changes the epoch; the others stop here.
    if (epoch != m_epoch)
        return;
    if (m_socket && m_socket->bytesAvailable() > 0)
        readMessages(); // its last answers still count
    // Reading the last answers can itself have replaced the engine.
    if (epoch != m_epoch)
        return;
    if (!m_answered)
        ++m_silentEnds;
    loseEngine(reason);
}

void EngineClient::armHealthCheck()
{
    const std::optional<std::int64_t> next = m_watchdog.nextCheck(m_clock.elapsed());
    if (!next) {
        m_healthCheck.stop();
        return;
    }
    // The watchdog gives a point on m_clock, the timer wants a delay: a check due at 12000 ms,
    // seen at 7500, waits 4500. A time already past becomes 0.
    m_healthCheck.start(int(std::clamp<qint64>(*next - m_clock.elapsed(), 0, INT_MAX)));
}

void EngineClient::checkHealth()
{
    // What has arrived counts before any verdict: the app may have been the one that was busy.
    if (m_socket && m_socket->bytesAvailable() > 0)
        readMessages();
    const WatchVerdict verdict = m_watchdog.check(m_clock.elapsed());
    switch (verdict.health) {
    case EngineHealth::Starting:
    case EngineHealth::Answering: armHealthCheck(); return;
    case EngineHealth::Stalled:
        qWarning("Document engine stalled (work of kind %d, page %d); it is replaced", int(verdict.unit.kind),
                 int(verdict.unit.page));
        ++m_restarts;
        emit engineLost(QStringLiteral("The document engine stalled."));
        // A stall has a known culprit, so that unit is charged at once without a second try; other
        // waiting work goes to the next engine.
        charge(verdict.unit, EngineCharge::Stalled);
        replaceEngine();
        return;
    case EngineHealth::Unresponsive:
        if (!m_answered)
            ++m_silentEnds;
        loseEngine(QStringLiteral("The document engine stopped answering."));
        return;
    }
}

void EngineClient::loseEngine(const QString &reason)
{
    qWarning().noquote() << "Document engine lost:" << reason;
    ++m_restarts;
    emit engineLost(reason);
    // Whatever it was doing may or may not have been the cause: one more try each, and a unit
    // that was under way when a second engine ended pays for it.
    const std::vector<WorkUnit> suspects = m_watchdog.unitsInProgress();
    // If page 7 is under way when an engine ends, its count becomes 1 and it may be tried again;
    // if the next engine ends with it under way too, the count reaches 2 and the page is charged.
    for (const WorkUnit &unit : suspects)
        if (++m_tries[{unit.owner, int(unit.kind), unit.page}] >= kTriesPerUnit)
            charge(unit, EngineCharge::EndedTwice);
    // An engine may end before it could say what it was doing: a document that keeps waiting
    // through such ends stops waiting.
    for (const QPointer<EngineDocumentSource> &source : m_documents.values())
        if (source &&
            std::none_of(suspects.begin(), suspects.end(), [&](const WorkUnit &u) { return u.owner == source->m_id; }))
            source->noteUnexplainedLoss();
    replaceEngine();
}

void EngineClient::charge(const WorkUnit &unit, EngineCharge why)
{
    m_tries.erase({unit.owner, int(unit.kind), unit.page});
    // An owner is either a picture request or a document. Both draw their ids from m_nextId, so
    // one id cannot mean both.
    if (m_pictures.contains(unit.owner)) {
        refusePicture(unit.owner,
                      why == EngineCharge::Stalled
                          ? QStringLiteral("Decoding it kept the document engine busy for more than %1 seconds.")
                                .arg(g_stallLimitMs / 1000.0)
                          : QStringLiteral("The document engine stopped while decoding it."));
        return;
    }
    // A document closed since pays nothing: its unit is simply not sent again.
    if (EngineDocumentSource *source = m_documents.value(unit.owner))
        source->charge(unit, why);
}

void EngineClient::replaceEngine()
{
    stopEngine();
    if (m_silentEnds >= kSilentEndsBeforeGivingUp) {
        // Engines keep ending before they answer anything: what waits now is refused, and the
        // next request tries a fresh engine.
        m_silentEnds = 0;
        // A copy of the keys, because refusePicture erases from the map and its callbacks may
        // change it further.
        const QList<quint64> pictures = m_pictures.keys();
        for (quint64 id : pictures)
            refusePicture(id, QStringLiteral("The document engine could not be started."));
        for (const QPointer<EngineDocumentSource> &source : m_documents.values())
            if (source)
                source->refuseWaiting();
        return;
    }
    if (hasWork())
        ensureEngine(); // otherwise the next request starts one
}

bool EngineClient::hasWork() const
{
    if (!m_pictures.isEmpty())
        return true;
    return std::any_of(m_documents.cbegin(), m_documents.cend(),
                       [](const QPointer<EngineDocumentSource> &source) { return source && source->hasWork(); });
}

PdfDocumentSource *EngineClient::newDocumentSource() { return new EngineDocumentSource(this); }

quint64 EngineClient::addDocument(EngineDocumentSource *source)
{
    const quint64 id = ++m_nextId;
    m_documents.insert(id, source);
    return id;
}

void EngineClient::removeDocument(quint64 id)
{
    // Without an engine there is nobody to tell: the next one only hears of documents still
    // listed.
    if (m_documents.remove(id) > 0 && m_process)
        send(CloseDocument{id});
}

void EngineClient::decodePicture(const QString &path, QSize displayArea, QObject *context,
                                 std::function<void(const DecodedPicture &)> done)
{
    const quint64 id = ++m_nextId;
    const auto width = uint32_t(std::max(0, displayArea.width()));
    const auto height = uint32_t(std::max(0, displayArea.height()));
    // Recorded before sending, so that the request is known whenever an answer comes or an engine
    // has to be replaced. Negative sizes were raised to 0, as the message carries unsigned
    // numbers.
    m_pictures.insert(id, {path, width, height, context, std::move(done)});
    send(DecodePicture{id, path.toStdString(), width, height});
}

void EngineClient::refusePicture(quint64 id, const QString &error)
{
    const auto it = m_pictures.find(id);
    if (it == m_pictures.end())
        return;
    PictureRequest request = std::move(*it);
    m_pictures.erase(it);
    if (request.context) {
        DecodedPicture refused{{}, error};
        // Tells the caller that the client gave up on the picture, as opposed to the engine
        // reporting that decoding failed.
        refused.refused = true;
        request.done(refused);
    }
}
