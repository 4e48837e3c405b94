#include "engine/engine_host.h"

#include "engine/pixel_slots.h"

#include "view/doc/preview/pdf_render_worker.h"
#include "view/doc/preview/picture_decoder.h"

#include <QCoreApplication>
#include <QDir>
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
    if (image.format() == QImage::Format_Indexed8 || image.format() == QImage::Format_Mono
        || image.format() == QImage::Format_MonoLSB)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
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
        return Pixels{uint32_t(page.width()), uint32_t(page.height()), uint32_t(bytesPerLine),
                      uint32_t(QImage::Format_RGB32), utf8(slot->name), uint64_t(slot->bytes)};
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

PdfRenderJob toQt(const RenderJob &job) { return {int(job.page), job.scale, job.inView}; }
RenderJob fromQt(const PdfRenderJob &job) { return {job.page, job.scale, job.inView}; }

} // namespace

EngineHost::EngineHost(const QString &serverName, const QString &pixelFolder, bool testCommands, qint64 spareSlotBytes)
    : m_serverName(serverName), m_pixelFolder(pixelFolder), m_testCommands(testCommands)
{
    QPointer<EngineHost> self(this);
    m_slots = std::make_shared<PixelSlots>(pixelFolder, kSlotBudgetBytes, spareSlotBytes,
                                           [self](const QString &name, qint64 bytes) {
        QMetaObject::invokeMethod(qApp, [self, name, bytes] {
            if (self)
                self->send(PixelsOffered{utf8(name), uint64_t(bytes)});
        }, Qt::QueuedConnection);
    });
    m_spare = PdfRenderWorker::start();
    QMetaObject::invokeMethod(m_spare, [worker = m_spare, folder = pixelFolder] { worker->warmUp(folder); },
                              Qt::QueuedConnection);
}

EngineHost::~EngineHost()
{
    QList<PdfRenderWorker *> workers = m_workers.values();
    if (m_spare)
        workers.append(m_spare);
    for (PdfRenderWorker *worker : std::as_const(workers))
        QMetaObject::invokeMethod(worker, [worker] { worker->shutdown(); }, Qt::QueuedConnection);
}

bool EngineHost::connectToApp()
{
    m_socket = new QLocalSocket(this);
    m_socket->connectToServer(m_serverName);
    if (!m_socket->waitForConnected(kConnectMs))
        return false;
    connect(m_socket, &QLocalSocket::readyRead, this, &EngineHost::readMessages);
    // The app is gone or has let this engine go: nothing is left to do.
    connect(m_socket, &QLocalSocket::disconnected, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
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
    if (const auto *m = std::get_if<OpenDocument>(&message)) {
        open(*m);
    } else if (const auto *m = std::get_if<FindText>(&message)) {
        if (PdfRenderWorker *worker = m_workers.value(m->document)) {
            const quint64 document = m->document, request = m->request;
            const QString text = QString::fromStdString(m->text);
            const int start = m->startPage;
            QMetaObject::invokeMethod(worker, [worker, document, request, text, start] {
                worker->find(document, request, text, start);
            }, Qt::QueuedConnection);
        }
    } else if (const auto *m = std::get_if<SelectText>(&message)) {
        if (PdfRenderWorker *worker = m_workers.value(m->document)) {
            const quint64 document = m->document, request = m->request;
            const int page = m->page;
            const QPointF from(m->from.width, m->from.height), to(m->to.width, m->to.height);
            const bool whole = m->wholePage;
            QMetaObject::invokeMethod(worker, [worker, document, request, page, from, to, whole] {
                worker->selectText(document, request, page, from, to, whole);
            }, Qt::QueuedConnection);
        }
    } else if (const auto *m = std::get_if<ReadOutline>(&message)) {
        if (PdfRenderWorker *worker = m_workers.value(m->document)) {
            const quint64 document = m->document;
            QMetaObject::invokeMethod(worker, [worker, document] { worker->readOutline(document); },
                                      Qt::QueuedConnection);
        }
    } else if (const auto *m = std::get_if<SetWanted>(&message)) {
        PdfRenderWorker *worker = m_workers.value(m->document);
        if (!worker)
            return;
        QList<PdfRenderJob> jobs;
        jobs.reserve(qsizetype(m->jobs.size()));
        for (const RenderJob &job : m->jobs)
            jobs.append(toQt(job));
        QMetaObject::invokeMethod(worker, [worker, document = m->document, jobs, seen = m->seen] {
            worker->setWanted(document, jobs, seen);
        }, Qt::QueuedConnection);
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
    if (m_hangOpens)
        return;
    PdfRenderWorker *worker = m_spare ? std::exchange(m_spare, nullptr) : PdfRenderWorker::start();
    m_workers.insert(request.document, worker);
    if (m_hangTextPage != -1 && m_hangTextDocument == 0)
        m_hangTextDocument = request.document;
    const quint64 document = request.document;
    connect(worker, &PdfRenderWorker::opened, this, [this](quint64 doc, int pageCount, const QList<QSizeF> &sizes) {
        Opened m{doc, pageCount, {}};
        m.leadingSizes.reserve(size_t(sizes.size()));
        for (const QSizeF &s : sizes)
            m.leadingSizes.push_back({s.width(), s.height()});
        send(m);
    });
    connect(worker, &PdfRenderWorker::failed, this,
            [this](quint64 doc, const QString &message, const QString &details, bool passwordRequired) {
                send(OpenFailed{doc, utf8(message), utf8(details), passwordRequired});
            });
    connect(worker, &PdfRenderWorker::pageSizesRead, this, [this](quint64 doc, int first, const QList<QSizeF> &sizes) {
        if (m_hangSizes)
            return;
        PageSizes m{doc, first, {}};
        m.sizes.reserve(size_t(sizes.size()));
        for (const QSizeF &s : sizes)
            m.sizes.push_back({s.width(), s.height()});
        send(m);
    });
    // The pixels are written on the render thread, before its next unit of work, so the
    // rendering reaches the app without waiting for this thread.
    const QString folder = m_pixelFolder;
    connect(worker, &PdfRenderWorker::rendered, worker,
            [this, folder, pixelSlots = m_slots](quint64 doc, const PdfRenderJob &job, const QImage &image, quint64 sequence) {
                std::optional<Pixels> pixels = writePagePixels(folder, *pixelSlots, image);
                QMetaObject::invokeMethod(this, [this, folder, doc, job, sequence, pixels] {
                    if (m_hangRenders || !m_workers.contains(doc)) {
                        if (pixels && pixels->slotBytes > 0)
                            m_slots->release(QString::fromStdString(pixels->file));
                        else if (pixels)
                            QFile::remove(QDir(folder).filePath(QString::fromStdString(pixels->file)));
                        return;
                    }
                    if (pixels && pixels->slotBytes > 0)
                        prepareSpareSlot();
                    if (pixels)
                        send(PageRendered{doc, fromQt(job), sequence, *pixels});
                    else
                        send(PageFailed{doc, fromQt(job)});
                }, Qt::QueuedConnection);
            }, Qt::DirectConnection);
    connect(worker, &PdfRenderWorker::textFound, this,
            [this](quint64 doc, quint64 request, int searched, bool done, const PdfTextMatches &matches) {
                send(TextFound{doc, request, searched, done, matches});
            });
    connect(worker, &PdfRenderWorker::textReading, this, [this](quint64 doc, int page) {
        send(TextReading{doc, page});
        if (page != -1 && page == m_hangTextPage && doc == m_hangTextDocument)
            for (;;)
                QThread::sleep(1);
    });
    connect(worker, &PdfRenderWorker::textSelected, this,
            [this](quint64 doc, quint64 request, const PdfTextSelection &selection) {
                send(TextSelected{doc, request, selection.page, utf8(selection.text), selection.rects});
            });
    connect(worker, &PdfRenderWorker::outlineRead, this, [this](quint64 doc, const PdfOutline &outline) {
        send(OutlineRead{doc, outline});
    });
    connect(worker, &PdfRenderWorker::renderFailed, this, [this](quint64 doc, const PdfRenderJob &job) {
        if (!m_hangRenders)
            send(PageFailed{doc, fromQt(job)});
    });
    const QString path = QString::fromStdString(request.path);
    const QSizeF view(request.viewSize.width, request.viewSize.height);
    const qreal dpr = request.devicePixelRatio;
    const bool sizes = request.readSizes;
    const QString password = QString::fromStdString(request.password);
    const QList<int> textless(request.textlessPages.begin(), request.textlessPages.end());
    const bool frames = request.readFrames;
    QMetaObject::invokeMethod(worker, [worker, path, document, view, dpr, sizes, password, textless, frames] {
        worker->open(path, document, view, dpr, sizes, password, textless, frames);
    }, Qt::QueuedConnection);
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
    disconnect(worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(worker, [worker] { worker->shutdown(); }, Qt::QueuedConnection);
}

void EngineHost::decode(const DecodePicture &request)
{
    if (m_hangPictures)
        return;
    QPointer<EngineHost> self(this);
    const QString path = QString::fromStdString(request.path);
    const quint64 id = request.request;
    const QString folder = m_pixelFolder;
    const QSize area(int(std::min<std::uint32_t>(request.displayWidth, INT_MAX)),
                     int(std::min<std::uint32_t>(request.displayHeight, INT_MAX)));
    QThreadPool::globalInstance()->start([self, path, id, folder, area] {
        SharedTarget target{folder};
        StreamTarget streamed{folder, {}};
        const PictureStream stream = streamed.stream(area);
        DecodedPicture result = decodePicture(path, [&](QSize size, QImage::Format format) {
            return target.make(size, format);
        }, &stream);
        std::optional<Pixels> shared = streamed.take(result);
        if (std::optional<Pixels> mapped = target.take(result); !shared)
            shared = mapped;
        std::optional<Pixels> preview;
        if (!result.preview.isNull())
            preview = writePixelFile(folder, result.preview);
        QMetaObject::invokeMethod(qApp, [self, id, folder, result = std::move(result), shared, preview] {
            const auto dropPreview = [&] {
                if (preview)
                    QFile::remove(QDir(folder).filePath(QString::fromStdString(preview->file)));
            };
            if (!self || self->m_hangPictures) {
                dropPreview();
                return;
            }
            if (shared) {
                self->send(PictureDecoded{id, *shared, preview});
            } else if (!result.ok()) {
                dropPreview();
                self->send(PictureFailed{id, utf8(result.error)});
            } else if (std::optional<Pixels> pixels = self->writePixels(result.image)) {
                self->send(PictureDecoded{id, *pixels, preview});
            } else {
                dropPreview();
                self->send(PictureFailed{id, "the decoded picture could not be handed over"});
            }
        }, Qt::QueuedConnection);
    });
}

std::optional<Pixels> EngineHost::writePixels(const QImage &image) { return writePixelFile(m_pixelFolder, image); }

void EngineHost::send(const Message &message)
{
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
    case TestAction::Crash:
        std::abort();
    case TestAction::Exit:
        std::_Exit(int(command.argument));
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
    case TestAction::HangOpens: m_hangOpens = true; return;
    case TestAction::HangRenders: m_hangRenders = true; return;
    case TestAction::HangPictures: m_hangPictures = true; return;
    case TestAction::HangSizes: m_hangSizes = true; return;
    case TestAction::HangText: m_hangTextPage = int(command.argument); return;
    }
}
