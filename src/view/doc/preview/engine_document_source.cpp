/*
 * Holds one document's end of a conversation with an engine process that may be replaced while
 * work is pending. Requests are stamped with the document's id, sent through the client and
 * remembered until answered; onMessage() and onRendered() strike them off and turn the answers
 * into signals. resend() replays what is remembered to the next engine, charge() gives up a single
 * unit, and refuseWaiting() answers what is pending with empty results or failures. open() comes
 * first, since resend() does nothing before it, and in the Failed phase other requests and
 * incoming answers are ignored.
 */
#include "view/doc/preview/engine_document_source.h"

#include "render/pdf_render_worker.h"

#include <algorithm>

using namespace core::engine;

EngineDocumentSource::EngineDocumentSource(EngineClient *client) : m_client(client)
{
    m_id = client->addDocument(this);
}

EngineDocumentSource::~EngineDocumentSource()
{
    // The pointer is null if the client was destroyed first or shutdown() has run, which has
    // already removed the document.
    if (m_client)
        m_client->removeDocument(m_id);
}

void EngineDocumentSource::open(const OpenDocument &request)
{
    if (!m_client)
        return;
    m_client->ensureEngine();
    // The whole request is kept, password included, because resend() needs it to open the document
    // in another engine.
    m_request = request;
    m_request.document = m_id;
    m_phase = DocumentPhase::Opening;
    m_client->send(m_request);
    // Set only after the send: a resend() before this point returns early, so the document is not
    // opened twice.
    m_asked = true;
}

void EngineDocumentSource::setWanted(const SetWanted &request)
{
    if (m_phase == DocumentPhase::Failed || !m_client)
        return;
    m_client->ensureEngine(); // a new engine is told what was wanted before, not this
    // The new list replaces the old one in the view's order, without pages that have failed. If
    // pages 3, 4 and 5 are wanted and 4 has failed, only 3 and 5 are asked for.
    m_outstanding.clear();
    for (const RenderJob &job : request.jobs)
        if (m_failedPages.count(job.page) == 0)
            m_outstanding.push_back(job);
    sendWanted();
}

void EngineDocumentSource::sendWanted()
{
    if (!m_client)
        return;
    // m_lastSequence runs on across engines, but an engine knows only its own count, so the base
    // is taken off. With a base of 40 and a last sequence of 43 the engine is told 3; just after a
    // replacement both are 40 and it is told 0.
    SetWanted message{m_id, m_lastSequence > m_sequenceBase ? m_lastSequence - m_sequenceBase : 0, m_outstanding};
    m_client->send(message);
}

void EngineDocumentSource::readOutline()
{
    if (m_phase == DocumentPhase::Failed || !m_client)
        return;
    m_client->ensureEngine();
    m_outlineWanted = true;
    m_client->send(ReadOutline{m_id});
}

void EngineDocumentSource::find(const FindText &request)
{
    if (m_phase == DocumentPhase::Failed || !m_client)
        return;
    m_client->ensureEngine();
    FindText message = request;
    message.document = m_id;
    message.startPage = std::max(0, message.startPage);
    // A blank search is still sent but counts as none under way, so late matches for the previous
    // search no longer fit m_findRequest and are dropped.
    m_findRequest = QString::fromStdString(request.text).trimmed().isEmpty() ? 0 : request.request;
    m_client->send(message);
}

void EngineDocumentSource::selectText(const SelectText &request)
{
    if (m_phase == DocumentPhase::Failed || !m_client || request.page < 0)
        return;
    m_client->ensureEngine();
    SelectText message = request;
    message.document = m_id;
    // Several selections may wait at once; each stays here under its request number so resend()
    // can ask for it again.
    m_selections[message.request] = message;
    m_client->send(message);
}

void EngineDocumentSource::shutdown()
{
    if (m_client)
        m_client->removeDocument(m_id);
    // With the client gone, later requests return at their first check and the destructor does not
    // remove the document a second time.
    m_client = nullptr;
    m_request.password.clear();
    deleteLater();
}

bool EngineDocumentSource::hasWork() const
{
    return m_phase == DocumentPhase::Opening || m_phase == DocumentPhase::AwaitingSizes ||
           (m_phase == DocumentPhase::Open && (!m_outstanding.empty() || m_outlineWanted || m_findRequest != 0 ||
                                               m_sizesOutstanding || !m_selections.empty()));
}

void EngineDocumentSource::releaseOpening()
{
    // The phase changes before the signal, so a slot called directly from it already finds the
    // document Open.
    m_phase = DocumentPhase::Open;
    emit opened(m_opened);
}

void EngineDocumentSource::onMessage(const Message &message)
{
    if (m_phase == DocumentPhase::Failed)
        return;
    // A word from the engine about this document ends the run of losses, so only losses with no
    // answer between them add up.
    m_unexplainedLosses = 0;
    if (const auto *m = std::get_if<Opened>(&message)) {
        if (m_phase != DocumentPhase::Opening)
            return; // a new engine's opening of a document already shown
        m_opened = *m;
        m_sizesOutstanding = m_request.readSizes && int(m->leadingSizes.size()) < m->pageCount;
        // A small document's first display waits for every page's size, so it shows the whole
        // document's cover scale from the start.
        if (m_sizesOutstanding && m->pageCount <= PdfRenderWorker::kSizesBeforeFirstDisplay)
            m_phase = DocumentPhase::AwaitingSizes;
        else
            releaseOpening();
    } else if (const auto *m = std::get_if<OpenFailed>(&message)) {
        m_phase = DocumentPhase::Failed;
        m_request.password.clear();
        emit failed(*m);
    } else if (const auto *m = std::get_if<PageSizes>(&message)) {
        // Counts the pages known from the start of the document: a batch with first 8 and 8 sizes
        // makes 16. Reading is over at the page count or at kMaxPagesSized, whichever is smaller.
        const int known = m->first + int(m->sizes.size());
        m_sizesOutstanding = known < std::min(m_opened.pageCount, PdfRenderWorker::kMaxPagesSized);
        if (m_phase == DocumentPhase::AwaitingSizes) {
            // Only a batch that begins where the held list ends is appended; any other would put
            // sizes on the wrong pages.
            if (m->first == int(m_opened.leadingSizes.size()))
                m_opened.leadingSizes.insert(m_opened.leadingSizes.end(), m->sizes.begin(), m->sizes.end());
            if (int(m_opened.leadingSizes.size()) >= m_opened.pageCount)
                releaseOpening();
        } else {
            emit pageSizesRead(*m);
        }
    } else if (const auto *m = std::get_if<PageFailed>(&message)) {
        failPage(m->job.page);
    } else if (const auto *m = std::get_if<TextFound>(&message)) {
        if (m->request != m_findRequest)
            return;
        // Cleared before the signal, so a new search started from a slot is not wiped out
        // afterwards.
        if (m->done)
            m_findRequest = 0;
        TextFound answer = *m;
        std::erase_if(answer.matches,
                      [this](const core::pdf::TextMatch &match) { return match.page >= m_opened.pageCount; });
        emit textFound(answer);
    } else if (const auto *m = std::get_if<TextSelected>(&message)) {
        m_selections.erase(m->request);
        if (m->page < m_opened.pageCount)
            emit textSelected(*m);
    } else if (const auto *m = std::get_if<OutlineRead>(&message)) {
        if (!m_outlineWanted)
            return;
        m_outlineWanted = false;
        OutlineRead answer = *m;
        // The engine's word on pages is checked against the count it gave.
        for (core::pdf::OutlineEntry &entry : answer.entries)
            entry.page = std::clamp(entry.page, 0, std::max(0, m_opened.pageCount - 1));
        emit outlineRead(answer);
    }
}

void EngineDocumentSource::onRendered(const PageRendered &answer, std::optional<QImage> image)
{
    if (m_phase == DocumentPhase::Failed)
        return;
    m_unexplainedLosses = 0;
    // A job that setWanted() has since dropped is simply not found here; its image is still passed
    // on.
    std::erase(m_outstanding, answer.job);
    // Numbering continues over engine changes: after 40 renderings from earlier engines, a new
    // engine's first is 41.
    m_lastSequence = m_sequenceBase + answer.sequence;
    if (image)
        emit rendered(answer.job, *image, m_lastSequence);
    else
        failPage(answer.job.page);
}

void EngineDocumentSource::failPage(int page)
{
    // From here on setWanted() skips the page, and all its waiting jobs go, not just the one that
    // failed.
    m_failedPages.insert(page);
    std::erase_if(m_outstanding, [page](const RenderJob &job) { return job.page == page; });
    emit pageFailed(page);
}

void EngineDocumentSource::fail(const std::string &details)
{
    m_phase = DocumentPhase::Failed;
    m_outstanding.clear();
    m_request.password.clear();
    emit failed({m_id, "The document could not be read", details, false});
}

// Gives up as little as the unit allows. Changes made to m_request here travel with the next
// resend(), which is how a new engine is kept from the same unit.
void EngineDocumentSource::charge(const WorkUnit &unit, EngineCharge why)
{
    if (m_phase == DocumentPhase::Failed)
        return;
    // Dividing by 1000.0 keeps fractions: 5000 ms reads "5" and 4500 ms reads "4.5".
    const std::string seconds = QString::number(EngineClient::stallLimitMs() / 1000.0).toStdString();
    switch (unit.kind) {
    case WorkKind::Open:
        fail(why == EngineCharge::Stalled
                 ? "Opening it kept the document engine busy for more than " + seconds + " seconds."
                 : std::string("The document engine stopped twice while opening it."));
        return;
    case WorkKind::Sizes:
        // What is shown stays; the sizes not read yet are not asked for again, and those pages
        // keep the size of the last page read.
        m_request.readSizes = false;
        m_sizesOutstanding = false;
        // No more sizes will come, so a document still held back for them has to be released now
        // or it would never be shown.
        if (m_phase == DocumentPhase::AwaitingSizes)
            releaseOpening();
        return;
    case WorkKind::Render: failPage(unit.page); return;
    case WorkKind::Frames:
        m_request.readFrames = false; // text stays where the renderer places it
        return;
    case WorkKind::Text:
        // The page's text is taken as empty from now on; its rendering is not blamed.
        if (std::find(m_request.textlessPages.begin(), m_request.textlessPages.end(), unit.page) ==
            m_request.textlessPages.end())
            m_request.textlessPages.push_back(unit.page);
        return;
    case WorkKind::Outline:
        m_outlineWanted = false;
        emit outlineRead({m_id, {}});
        return;
    case WorkKind::Picture: return;
    }
}

void EngineDocumentSource::refuseWaiting()
{
    // Nothing has been shown yet, so the document fails as a whole; an open one loses only what it
    // waits for.
    if (m_phase == DocumentPhase::Opening || m_phase == DocumentPhase::AwaitingSizes) {
        fail("The document engine could not be started.");
        return;
    }
    // The list is taken out first because failPage() edits m_outstanding, and a slot may call
    // setWanted() during the loop.
    const std::vector<RenderJob> waiting = std::exchange(m_outstanding, {});
    for (const RenderJob &job : waiting)
        failPage(job.page);
    if (std::exchange(m_outlineWanted, false))
        emit outlineRead({m_id, {}});
    for (const auto &[request, selection] : std::exchange(m_selections, {}))
        emit textSelected({m_id, request, selection.page, {}, {}});
    if (const quint64 request = std::exchange(m_findRequest, 0))
        emit textFound({m_id, request, m_opened.pageCount, true, {}});
}

void EngineDocumentSource::noteUnexplainedLoss()
{
    // Losses while nothing is waiting are not counted. The first two in a row pass, the third
    // refuses what waits and starts the count again.
    if (hasWork() && ++m_unexplainedLosses >= kUnexplainedLossesTolerated) {
        m_unexplainedLosses = 0;
        refuseWaiting();
    }
}

void EngineDocumentSource::resend()
{
    if (m_phase == DocumentPhase::Failed || !m_client || !m_asked)
        return;
    // Must precede sendWanted(), which would otherwise report the old engine's count to the new
    // one.
    m_sequenceBase = m_lastSequence;
    // A document already shown is opened again for what it still wants; page 1 is not
    // rendered ahead this time: what is wanted follows at once.
    OpenDocument request = m_request;
    if (m_phase == DocumentPhase::Open)
        request.viewSize = {};
    // onMessage() accepts Opened only while Opening; the new answer then replaces the sizes held
    // so far.
    if (m_phase == DocumentPhase::AwaitingSizes)
        m_phase = DocumentPhase::Opening;
    m_client->send(request);
    if (m_phase == DocumentPhase::Open) {
        // Sizes already known are not read again by this side; the engine reads from the start.
        m_sizesOutstanding = m_request.readSizes;
        sendWanted();
    }
    if (m_outlineWanted)
        m_client->send(ReadOutline{m_id});
    for (const auto &[request, selection] : m_selections)
        m_client->send(selection);
    // A search under way ends with what was found: starting it again would repeat its matches.
    if (const quint64 request = std::exchange(m_findRequest, 0))
        emit textFound({m_id, request, m_opened.pageCount, true, {}});
}
