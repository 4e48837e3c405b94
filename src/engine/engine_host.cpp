#include "engine/engine_host.h"

#include "engine/pixel_slots.h"

#include "render/pdf_render_worker.h"
#include "render/picture_decoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLocalSocket>
#include <QPainter>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

using namespace core::engine;

namespace {

constexpr int kConnectMs = 5000;
constexpr qint64 kProgressEveryMs = 100;
// Units are announced this long after they start, unless an answer goes out sooner: well within
// any stall limit, and most units end first and are never announced at all.
constexpr int kAnnounceAfterMs = 50;

std::string utf8(const QString &text) { return text.toStdString(); }

QString newPixelFileName()
{
    static std::atomic<quint64> count{0};
    return QStringLiteral("%1-%2.px").arg(QCoreApplication::applicationPid()).arg(++count);
}

std::optional<Pixels> writePixelFile(const QString &folder, const QImage &source)
{
    // Colour tables do not travel: such pictures go over as plain 32-bit pixels.
    QImage image = source;
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono ||
        image.format() == QImage::Format_MonoLSB)
        image =
            image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;
    const QString name = newPixelFileName();
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::nullopt;
    const qint64 bytes = image.sizeInBytes();
    if (file.write(reinterpret_cast<const char *>(image.constBits()), bytes) != bytes) {
        file.remove();
        return std::nullopt;
    }
    file.close();
    return Pixels{uint32_t(image.width()), uint32_t(image.height()), uint32_t(image.bytesPerLine()),
                  uint32_t(image.format()), utf8(name)};
}

void layOnWhite(QImage &sheet, const QImage &page)
{
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.drawImage(0, 0, page);
}

// A rendered page, laid on its white sheet, so the app copies opaque pixels to the screen
// instead of blending every one of them. The sheet is a pixel slot, or else kept per render
// thread: fresh memory for every page costs more in page faults than the compositing itself.
std::optional<Pixels> writePagePixels(const QString &folder, PixelSlots &pixelSlots, const QImage &page)
{
    if (page.isNull())
        return std::nullopt;
    const qsizetype bytesPerLine = qsizetype(page.width()) * 4;
    if (std::optional<PixelSlots::Lease> slot = pixelSlots.acquire(qint64(bytesPerLine) * page.height())) {
        QImage sheet(slot->data, page.width(), page.height(), bytesPerLine, QImage::Format_RGB32);
        layOnWhite(sheet, page);
        return Pixels{uint32_t(page.width()),         uint32_t(page.height()), uint32_t(bytesPerLine),
                      uint32_t(QImage::Format_RGB32), utf8(slot->name),        uint64_t(slot->bytes)};
    }
    thread_local QImage sheet;
    if (sheet.size() != page.size())
        sheet = QImage(page.size(), QImage::Format_RGB32);
    if (sheet.isNull())
        return writePixelFile(folder, page);
    layOnWhite(sheet, page);
    return writePixelFile(folder, sheet);
}

// A picture decoded straight into a new file in the pixel folder, so its pixels reach the app
// without being copied on the way.
struct SharedTarget {
    QString folder;
    QString name;
    std::unique_ptr<QFile> file;
    const uchar *data = nullptr;
    qsizetype bytesPerLine = 0;

    QImage make(QSize size, QImage::Format format)
    {
        bytesPerLine = (qsizetype(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
        const qint64 bytes = qint64(bytesPerLine) * size.height();
        name = newPixelFileName();
        file = std::make_unique<QFile>(QDir(folder).filePath(name));
        uchar *mapped = nullptr;
        if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly) && file->resize(bytes))
            mapped = file->map(0, bytes);
        if (!mapped) {
            drop();
            return {};
        }
        data = mapped;
        return QImage(mapped, size.width(), size.height(), bytesPerLine, format);
    }
    void drop()
    {
        if (file) {
            file->remove();
            file.reset();
        }
        data = nullptr;
    }
    // The pixels, when the picture landed here; otherwise the file goes.
    std::optional<Pixels> take(DecodedPicture &result)
    {
        if (!data || !result.ok() || result.image.constBits() != data) {
            drop();
            return std::nullopt;
        }
        Pixels pixels{uint32_t(result.image.width()), uint32_t(result.image.height()), uint32_t(bytesPerLine),
                      uint32_t(result.image.format()), utf8(name)};
        result.image = {}; // let go of the mapping before the file closes
        file.reset();
        return pixels;
    }
};

// An upright JPEG's rows written to a new file as they are decoded: the write path costs far
// less than faulting in a fresh mapping of the whole picture.
struct StreamTarget {
    QString folder;
    QFile file;

    PictureStream stream(QSize displayArea)
    {
        PictureStream stream;
        stream.displayArea = displayArea;
        stream.begin = [this](QSize) {
            file.setFileName(QDir(folder).filePath(newPixelFileName()));
            return file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        };
        stream.write = [this](const uchar *rows, qsizetype bytes) {
            return file.write(reinterpret_cast<const char *>(rows), bytes) == bytes;
        };
        return stream;
    }
    // The pixels, when the picture went to the stream; otherwise its file goes.
    std::optional<Pixels> take(const DecodedPicture &result)
    {
        if (!file.isOpen())
            return std::nullopt;
        if (!result.streamed.isValid()) {
            file.remove();
            return std::nullopt;
        }
        file.close();
        return Pixels{uint32_t(result.streamed.width()), uint32_t(result.streamed.height()),
                      uint32_t(result.streamed.width()) * 4, uint32_t(QImage::Format_RGB32),
                      utf8(QFileInfo(file.fileName()).fileName())};
    }
};

} // namespace

EngineHost::EngineHost(const QString &serverName, const QString &pixelFolder, bool testCommands, qint64 spareSlotBytes)
    : m_serverName(serverName), m_pixelFolder(pixelFolder), m_testCommands(testCommands)
{
    QPointer<EngineHost> self(this);
    m_slots = std::make_shared<PixelSlots>(pixelFolder, kSlotBudgetBytes, spareSlotBytes,
                                           [self](const QString &name, qint64 bytes) {
                                               QMetaObject::invokeMethod(
                                                   qApp,
                                                   [self, name, bytes] {
                                                       if (self)
                                                           self->send(PixelsOffered{utf8(name), uint64_t(bytes)});
                                                   },
                                                   Qt::QueuedConnection);
                                           });
    m_spare = PdfRenderWorker::start();
    QMetaObject::invokeMethod(
        m_spare, [worker = m_spare, folder = pixelFolder] { worker->warmUp(folder); }, Qt::QueuedConnection);
    m_announceTimer.setSingleShot(true);
    m_announceTimer.setInterval(kAnnounceAfterMs);
    connect(&m_announceTimer, &QTimer::timeout, this, [this] {
        writeAnnouncements();
        m_socket->flush();
    });
    m_heartbeat.setInterval(kHeartbeatMs);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] { send(Heartbeat{}); });
}

EngineHost::~EngineHost()
{
    QList<PdfRenderWorker *> workers = m_workers.values();
    if (m_spare)
        workers.append(m_spare);
    for (PdfRenderWorker *worker : std::as_const(workers))
        QMetaObject::invokeMethod(
            worker, [worker] { worker->shutdown(); }, Qt::QueuedConnection);
}

bool EngineHost::connectToApp()
{
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_serverName);
    if (!m_socket->waitForConnected(kConnectMs))
        return false;
    connect(m_socket, &QLocalSocket::readyRead, this, &EngineHost::readMessages);
    // The app is gone or has let this engine go: nothing is left to do, and nobody is left to
    // claim the pixels, so their folder goes too.
    connect(
        m_socket, &QLocalSocket::disconnected, this,
        [this] {
            m_heartbeat.stop();
            removePixelFolder();
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    m_heartbeat.start();
    send(Heartbeat{});
    prepareSpareSlot();
    readMessages();
    return true;
}

void EngineHost::readMessages()
{
    const QByteArray bytes = m_socket->readAll();
    m_reader.append(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
    while (std::optional<Message> message = m_reader.next())
        handle(*message);
    if (m_reader.failed()) {
        qWarning("pellory-engine: %s", m_reader.error().c_str());
        QCoreApplication::exit(2);
    }
}

void EngineHost::handle(const Message &message)
{
    // Requests for a document go to its worker's thread as they are.
    const auto forward = [this](quint64 document, auto request, auto call) {
        if (PdfRenderWorker *worker = m_workers.value(document))
            QMetaObject::invokeMethod(
                worker, [worker, request = std::move(request), call] { (worker->*call)(request); },
                Qt::QueuedConnection);
    };
    if (const auto *m = std::get_if<OpenDocument>(&message)) {
        open(*m);
    } else if (const auto *m = std::get_if<FindText>(&message)) {
        forward(m->document, *m, &PdfRenderWorker::find);
    } else if (const auto *m = std::get_if<SelectText>(&message)) {
        forward(m->document, *m, &PdfRenderWorker::selectText);
    } else if (const auto *m = std::get_if<ReadOutline>(&message)) {
        forward(m->document, *m, &PdfRenderWorker::readOutline);
    } else if (const auto *m = std::get_if<SetWanted>(&message)) {
        forward(m->document, *m, &PdfRenderWorker::setWanted);
    } else if (const auto *m = std::get_if<CloseDocument>(&message)) {
        close(m->document);
    } else if (const auto *m = std::get_if<DecodePicture>(&message)) {
        decode(*m);
    } else if (const auto *m = std::get_if<ReleasePixels>(&message)) {
        m_slots->release(QString::fromStdString(m->file));
        prepareSpareSlot();
    } else if (const auto *m = std::get_if<TestCommand>(&message)) {
        if (m_testCommands)
            runTestCommand(*m);
    }
    // Answers from the engine's own side are not expected here and are ignored.
}

void EngineHost::open(const OpenDocument &request)
{
    close(request.document);
    PdfRenderWorker *worker = m_spare ? std::exchange(m_spare, nullptr) : PdfRenderWorker::start();
    m_workers.insert(request.document, worker);
    const auto sendAnswer = [this](const auto &answer) { send(answer); };
    connect(worker, &PdfRenderWorker::opened, this, sendAnswer);
    connect(worker, &PdfRenderWorker::failed, this, sendAnswer);
    connect(worker, &PdfRenderWorker::pageSizesRead, this, sendAnswer);
    connect(worker, &PdfRenderWorker::renderFailed, this, sendAnswer);
    connect(worker, &PdfRenderWorker::textFound, this, sendAnswer);
    connect(worker, &PdfRenderWorker::textSelected, this, sendAnswer);
    connect(worker, &PdfRenderWorker::outlineRead, this, sendAnswer);
    connect(worker, &PdfRenderWorker::workStarted, this, [this](const WorkUnit &unit) { announce(WorkStarted{unit}); });
    connect(worker, &PdfRenderWorker::workEnded, this, [this](const WorkUnit &unit) { announce(WorkEnded{unit}); });
    // The pixels are written on the render thread, before its next unit of work, so the
    // rendering reaches the app without waiting for this thread.
    const QString folder = m_pixelFolder;
    connect(
        worker, &PdfRenderWorker::rendered, worker,
        [this, folder, pixelSlots = m_slots](quint64 doc, const RenderJob &job, const QImage &image, quint64 sequence) {
            std::optional<Pixels> pixels = writePagePixels(folder, *pixelSlots, image);
            QMetaObject::invokeMethod(
                this,
                [this, folder, doc, job, sequence, pixels] {
                    if (!m_workers.contains(doc)) {
                        if (pixels && pixels->slotBytes > 0)
                            m_slots->release(QString::fromStdString(pixels->file));
                        else if (pixels)
                            QFile::remove(QDir(folder).filePath(QString::fromStdString(pixels->file)));
                        return;
                    }
                    if (pixels && pixels->slotBytes > 0)
                        prepareSpareSlot();
                    if (pixels)
                        send(PageRendered{doc, job, sequence, *pixels});
                    else
                        send(PageFailed{doc, job});
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    QMetaObject::invokeMethod(
        worker, [worker, request] { worker->open(request); }, Qt::QueuedConnection);
}

void EngineHost::prepareSpareSlot()
{
    if (m_slots->spareWanted())
        QThreadPool::globalInstance()->start([pixelSlots = m_slots] { pixelSlots->prepareSpare(); });
}

void EngineHost::close(quint64 document)
{
    PdfRenderWorker *worker = m_workers.take(document);
    if (!worker)
        return;
    // Its answers are not wanted any more, but the end of the unit it may be doing is: until
    // then the app keeps watching that unit.
    disconnect(worker, nullptr, this, nullptr);
    connect(worker, &PdfRenderWorker::workEnded, this, [this](const WorkUnit &unit) { announce(WorkEnded{unit}); });
    QMetaObject::invokeMethod(
        worker, [worker] { worker->shutdown(); }, Qt::QueuedConnection);
}

void EngineHost::decode(const DecodePicture &request)
{
    QPointer<EngineHost> self(this);
    const QString path = QString::fromStdString(request.path);
    const quint64 id = request.request;
    const QString folder = m_pixelFolder;
    const QSize area(int(std::min<std::uint32_t>(request.displayWidth, INT_MAX)),
                     int(std::min<std::uint32_t>(request.displayHeight, INT_MAX)));
    QThreadPool::globalInstance()->start([self, path, id, folder, area] {
        const WorkUnit unit{id, WorkKind::Picture, -1};
        const auto tell = [self](Message message) {
            QMetaObject::invokeMethod(
                qApp,
                [self, message = std::move(message)] {
                    if (self)
                        self->announce(message);
                },
                Qt::QueuedConnection);
        };
        tell(WorkStarted{unit});
        PdfRenderWorker::trapIfAsked(unit);
        // Progress goes out a few times a second at most, however often the decoder reports.
        QElapsedTimer sinceTold;
        sinceTold.start();
        const PictureProgress progress = [&] {
            if (sinceTold.elapsed() >= kProgressEveryMs) {
                sinceTold.restart();
                tell(WorkProgress{unit});
            }
        };
        SharedTarget target{folder};
        StreamTarget streamed{folder, {}};
        const PictureStream stream = streamed.stream(area);
        DecodedPicture result = decodePicture(
            path, [&](QSize size, QImage::Format format) { return target.make(size, format); }, &stream, progress);
        std::optional<Pixels> shared = streamed.take(result);
        if (std::optional<Pixels> mapped = target.take(result); !shared)
            shared = mapped;
        std::optional<Pixels> preview;
        if (!result.preview.isNull())
            preview = writePixelFile(folder, result.preview);
        QMetaObject::invokeMethod(
            qApp,
            [self, id, unit, folder, result = std::move(result), shared, preview] {
                if (!self) {
                    if (preview)
                        QFile::remove(QDir(folder).filePath(QString::fromStdString(preview->file)));
                    return;
                }
                std::optional<Pixels> pixels = shared;
                if (!pixels && result.ok())
                    pixels = self->writePixels(result.image);
                if (pixels) {
                    self->send(PictureDecoded{id, *pixels, preview});
                } else {
                    if (preview)
                        QFile::remove(QDir(folder).filePath(QString::fromStdString(preview->file)));
                    self->send(PictureFailed{id, result.ok() ? "the decoded picture could not be handed over"
                                                             : utf8(result.error)});
                }
                self->announce(WorkEnded{unit});
            },
            Qt::QueuedConnection);
    });
}

void EngineHost::removePixelFolder()
{
    // Only this engine's own folder; its parent goes too once no other engine uses it.
    QDir folder(m_pixelFolder);
    folder.removeRecursively();
    QDir parent = QFileInfo(m_pixelFolder).dir();
    parent.rmdir(parent.path());
}

std::optional<Pixels> EngineHost::writePixels(const QImage &image) { return writePixelFile(m_pixelFolder, image); }

void EngineHost::announce(const Message &message)
{
    // A unit that ends before its start went out is never told: most units are short, and each
    // message wakes the app while the renderer works.
    if (const auto *ended = std::get_if<WorkEnded>(&message)) {
        const auto started = std::find_if(m_unannounced.begin(), m_unannounced.end(), [&](const Message &m) {
            const auto *s = std::get_if<WorkStarted>(&m);
            return s && s->unit == ended->unit;
        });
        if (started != m_unannounced.end()) {
            m_unannounced.erase(started);
            return;
        }
    }
    m_unannounced.push_back(message);
    if (!m_announceTimer.isActive())
        m_announceTimer.start();
}

void EngineHost::writeAnnouncements()
{
    m_announceTimer.stop();
    for (const Message &message : std::exchange(m_unannounced, {})) {
        const std::vector<std::uint8_t> bytes = encode(message);
        m_socket->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    }
}

void EngineHost::send(const Message &message)
{
    writeAnnouncements(); // in order, before any answer
    const std::vector<std::uint8_t> bytes = encode(message);
    m_socket->write(reinterpret_cast<const char *>(bytes.data()), qint64(bytes.size()));
    m_socket->flush();
}

void EngineHost::runTestCommand(const TestCommand &command)
{
    switch (command.action) {
    case TestAction::HangNow:
        for (;;)
            QThread::sleep(1);
    case TestAction::Crash: std::abort();
    case TestAction::Exit: std::_Exit(int(command.argument));
    case TestAction::Allocate: {
        // Touched, so the pages are really taken; past the limit the allocation throws and
        // nothing catches it.
        auto *block = new char[command.argument];
        std::memset(block, 1, command.argument);
        volatile char sink = block[command.argument / 2];
        Q_UNUSED(sink)
        delete[] block;
        return;
    }
    case TestAction::Stall:
    case TestAction::Slow:
    case TestAction::CrashIn: PdfRenderWorker::trapUnits(command.action, command.argument); return;
    case TestAction::Garbage: {
        const QByteArray garbage(64, '\xEE');
        m_socket->write(garbage);
        m_socket->flush();
        return;
    }
    }
}
