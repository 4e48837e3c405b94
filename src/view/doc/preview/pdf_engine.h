#pragma once
// What the PDF view opens documents and renders pages with. The engine usually lives in the
// engine process (RemotePdfEngine, through the EngineClient); when that process cannot be
// started, the in-process render worker stands in (LocalPdfEngine). The calls return at once
// and their answers come as signals on the interface thread.
#include "view/doc/preview/pdf_render_job.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>

class PdfEngine : public QObject
{
    Q_OBJECT
public:
    // A new engine for one document; shutdown() ends it.
    [[nodiscard]] static PdfEngine *start();

    // With the view's size known, page 1 is rendered at once at the first display's scale.
    // `password`: empty for none; kept only while this engine lives, and never logged.
    virtual void open(const QString &path, quint64 generation, QSizeF viewSize, qreal devicePixelRatio,
                      const QString &password = {}) = 0;
    // `seen` is the sequence number of the last rendering the view has received.
    virtual void setWanted(quint64 generation, const QList<PdfRenderJob> &jobs, quint64 seen) = 0;
    // Asks for the outline, answered by outlineRead (empty for none).
    virtual void readOutline(quint64 generation) = 0;
    // Searches the text from `startPage` (0-based) on, wrapping; answered by textFound, slice by
    // slice. A new request replaces the one under way; an empty text only stops it.
    virtual void find(quint64 generation, quint64 request, const QString &text, int startPage) = 0;
    // The text on `page` between two points (points from its top-left), or all of the page's;
    // answered by textSelected.
    virtual void selectText(quint64 generation, quint64 request, int page, QPointF from, QPointF to,
                            bool wholePage) = 0;
    // Closes the document; the engine deletes itself and sends nothing more.
    virtual void shutdown() = 0;

signals:
    // `leadingSizes`: the first pages' sizes, page 1's at least; the others come later.
    void opened(quint64 generation, int pageCount, const QList<QSizeF> &leadingSizes);
    // `passwordRequired`: protected, and opened without a password or with a wrong one.
    void failed(quint64 generation, const QString &message, const QString &details, bool passwordRequired);
    void pageSizesRead(quint64 generation, int first, const QList<QSizeF> &sizes);
    void rendered(quint64 generation, const PdfRenderJob &job, const QImage &image, quint64 sequence);
    // The page cannot be shown (its rendering failed or hung); it is not asked for again.
    void pageFailed(quint64 generation, int page);
    void outlineRead(quint64 generation, const PdfOutline &outline);
    void textSelected(quint64 generation, quint64 request, const PdfTextSelection &selection);
    // The matches on the pages searched since the last answer; `done` once all were searched.
    void textFound(quint64 generation, quint64 request, int pagesSearched, bool done, const PdfTextMatches &matches);

protected:
    using QObject::QObject;
};

// A small document's opening, held until every page's size has arrived, so that its first
// display shows the whole document's cover scale.
class HeldOpening
{
public:
    // Whether an opening with these sizes waits for the others.
    bool hold(int pageCount, const QList<QSizeF> &leadingSizes);
    // Adds sizes read; true when the opening is complete and no longer held.
    bool add(int first, const QList<QSizeF> &sizes);
    // Ends the hold with what has arrived.
    void release() { m_held = false; }
    [[nodiscard]] bool isHeld() const { return m_held; }
    [[nodiscard]] int pageCount() const { return m_pageCount; }
    [[nodiscard]] const QList<QSizeF> &sizes() const { return m_sizes; }

private:
    bool m_held = false;
    int m_pageCount = 0;
    QList<QSizeF> m_sizes;
};

// The render worker on a thread of this process.
class PdfRenderWorker;
class LocalPdfEngine : public PdfEngine
{
    Q_OBJECT
public:
    LocalPdfEngine();
    void open(const QString &path, quint64 generation, QSizeF viewSize, qreal devicePixelRatio,
              const QString &password = {}) override;
    void setWanted(quint64 generation, const QList<PdfRenderJob> &jobs, quint64 seen) override;
    void readOutline(quint64 generation) override;
    void find(quint64 generation, quint64 request, const QString &text, int startPage) override;
    void selectText(quint64 generation, quint64 request, int page, QPointF from, QPointF to, bool wholePage) override;
    void shutdown() override;

private:
    PdfRenderWorker *m_worker;
    HeldOpening m_held;
};
