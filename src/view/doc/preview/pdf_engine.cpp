/*
 * Picks the engine behind the PDF view and implements the in-process one, which posts its calls to
 * a render worker and passes the worker's answers on as its own signals. A small document takes a
 * detour on the way back: its opening is held, the sizes that follow are added to it, and a single
 * opened signal then carries the complete list. Posted calls run in the order they were made, so a
 * shutdown comes after the requests before it.
 */
#include "view/doc/preview/pdf_engine.h"

#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/pdf_render_worker.h"

PdfEngine *PdfEngine::start()
{
    // A missing client and one that reports itself unavailable both lead to the local worker.
    if (EngineClient *client = EngineClient::instance(); client && client->isAvailable())
        return client->newPdfEngine();
    return new LocalPdfEngine;
}

bool HeldOpening::hold(int pageCount, const QList<QSizeF> &leadingSizes)
{
    m_pageCount = pageCount;
    m_sizes = leadingSizes;
    // Both conditions must hold. A 5-page document within the limit that arrives with 1 size
    // waits; with all 5 sizes it goes straight out.
    m_held = pageCount <= PdfRenderWorker::kSizesBeforeFirstDisplay && leadingSizes.size() < pageCount;
    return m_held;
}

bool HeldOpening::add(int first, const QList<QSizeF> &sizes)
{
    // A batch has to continue the list exactly: with 3 sizes held, the next must start at index 3.
    // Others are ignored and the hold goes on.
    if (!m_held || first != m_sizes.size())
        return false;
    m_sizes.append(sizes);
    m_held = m_sizes.size() < m_pageCount;
    return !m_held;
}

LocalPdfEngine::LocalPdfEngine() : m_worker(PdfRenderWorker::start())
{
    connect(m_worker, &PdfRenderWorker::opened, this,
            [this](quint64 generation, int pageCount, const QList<QSizeF> &sizes) {
                // hold() also overwrites the count and sizes of the previous opening, so it runs
                // for each one, held or not.
                if (!m_held.hold(pageCount, sizes))
                    emit opened(generation, pageCount, sizes);
            });
    connect(m_worker, &PdfRenderWorker::failed, this, &PdfEngine::failed);
    connect(m_worker, &PdfRenderWorker::pageSizesRead, this,
            [this](quint64 generation, int first, const QList<QSizeF> &sizes) {
                // Sizes read during a hold are not announced separately; they reach the view
                // inside the delayed opened signal. Later batches go out as they come.
                if (!m_held.isHeld())
                    emit pageSizesRead(generation, first, sizes);
                else if (m_held.add(first, sizes))
                    emit opened(generation, m_held.pageCount(), m_held.sizes());
            });
    connect(m_worker, &PdfRenderWorker::rendered, this, &PdfEngine::rendered);
    connect(m_worker, &PdfRenderWorker::renderFailed, this,
            [this](quint64 generation, const PdfRenderJob &job) { emit pageFailed(generation, job.page); });
    connect(m_worker, &PdfRenderWorker::outlineRead, this, &PdfEngine::outlineRead);
    connect(m_worker, &PdfRenderWorker::textFound, this, &PdfEngine::textFound);
    connect(m_worker, &PdfRenderWorker::textSelected, this, &PdfEngine::textSelected);
}

void LocalPdfEngine::open(const QString &path, quint64 generation, QSizeF viewSize, qreal devicePixelRatio,
                          const QString &password)
{
    // The lambda copies the worker pointer and the arguments instead of capturing this, so it can
    // still run after this engine is gone.
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, path, generation, viewSize, devicePixelRatio, password] {
        worker->open(path, generation, viewSize, devicePixelRatio, true, password);
    }, Qt::QueuedConnection);
}

void LocalPdfEngine::setWanted(quint64 generation, const QList<PdfRenderJob> &jobs, quint64 seen)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, generation, jobs, seen] {
        worker->setWanted(generation, jobs, seen);
    }, Qt::QueuedConnection);
}

void LocalPdfEngine::readOutline(quint64 generation)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, generation] { worker->readOutline(generation); },
                              Qt::QueuedConnection);
}

void LocalPdfEngine::find(quint64 generation, quint64 request, const QString &text, int startPage)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, generation, request, text, startPage] {
        worker->find(generation, request, text, startPage);
    }, Qt::QueuedConnection);
}

void LocalPdfEngine::selectText(quint64 generation, quint64 request, int page, QPointF from, QPointF to,
                                bool wholePage)
{
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, generation, request, page, from, to, wholePage] {
        worker->selectText(generation, request, page, from, to, wholePage);
    }, Qt::QueuedConnection);
}

void LocalPdfEngine::shutdown()
{
    // The worker ends with its thread once its current rendering is done; nothing waits for it.
    disconnect(m_worker, nullptr, this, nullptr);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker] { worker->shutdown(); }, Qt::QueuedConnection);
    deleteLater();
}
