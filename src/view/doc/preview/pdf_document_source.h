#pragma once
// Where the PDF view's document comes from: one open document, answered through signals on the
// interface thread. The engine process serves it in the product (EngineDocumentSource); tests
// may hand the view a stand-in. Requests and answers are the engine's own messages; the
// `document` fields of requests are filled in by the source.
#include "render/engine_metatypes.h"

#include <QImage>
#include <QObject>

class PdfDocumentSource : public QObject
{
    Q_OBJECT
public:
    // With the view's size known, page 1 is rendered at once at the first display's scale.
    // The password is held only while this source lives and is never logged.
    virtual void open(const core::engine::OpenDocument &request) = 0;
    virtual void setWanted(const core::engine::SetWanted &request) = 0;
    // Answered by outlineRead (empty for none).
    virtual void readOutline() = 0;
    // Answered by textFound, slice by slice; a new request replaces the one under way and an
    // empty text only stops it.
    virtual void find(const core::engine::FindText &request) = 0;
    // Answered by textSelected.
    virtual void selectText(const core::engine::SelectText &request) = 0;
    // Closes the document; the source deletes itself and sends nothing more.
    virtual void shutdown() = 0;

signals:
    // `leadingSizes`: the first pages' sizes, page 1's at least; the others come later.
    void opened(const core::engine::Opened &answer);
    // `passwordRequired`: protected, and opened without a password or with a wrong one.
    void failed(const core::engine::OpenFailed &answer);
    void pageSizesRead(const core::engine::PageSizes &answer);
    void rendered(const core::engine::RenderJob &job, const QImage &image, quint64 sequence);
    // The page cannot be shown (its rendering failed, or stalled, or ended two engines); it is
    // not asked for again.
    void pageFailed(int page);
    void outlineRead(const core::engine::OutlineRead &answer);
    void textSelected(const core::engine::TextSelected &answer);
    void textFound(const core::engine::TextFound &answer);

protected:
    using QObject::QObject;
};

// Makes the source for each document a view opens; the engine's in the product.
using PdfDocumentSourceFactory = std::function<PdfDocumentSource *()>;
