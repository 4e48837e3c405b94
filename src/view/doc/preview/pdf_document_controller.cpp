/*
 * Runs the conversation with one document source at a time and keeps what its answers bring.
 * open() drops the old source, connects a new one and sends the request; the answers come back as
 * signals to the on... slots, which update the state before they tell the view. Wish lists flow
 * the other way: requestRenders() plans from the layout and the cache, while find and selection
 * requests carry numbers that their answers are matched against. close() resets what belongs to
 * the document but keeps the path, so that a password can be tried on it.
 */
#include "view/doc/preview/pdf_document_controller.h"

#include "core/pdf/render_plan.h"
#include "core/pdf/text_search.h"
#include "view/doc/preview/engine_client.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

using namespace core::pdf;

namespace {
PdfDocumentSourceFactory engineFactory()
{
    // The client is looked up when a document is started, not when the factory is made.
    return [] { return EngineClient::instance()->newDocumentSource(); };
}

std::vector<SizeF> sizesOf(const std::vector<core::engine::PointSize> &sizes)
{
    std::vector<SizeF> out;
    out.reserve(sizes.size());
    for (const core::engine::PointSize &s : sizes)
        out.push_back({s.width, s.height});
    return out;
}

// selectionRects() returns a reference, so its empty result needs an object that outlives the
// call.
const std::vector<RectF> kNoRects;
} // namespace

PdfDocumentController::PdfDocumentController(QObject *parent) : QObject(parent) {}

PdfDocumentController::~PdfDocumentController()
{
    // Whoever listens may be half destroyed by now: the source goes without a word.
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->shutdown();
    }
}

PdfDocumentSourceFactory &PdfDocumentController::sourceFactory()
{
    static PdfDocumentSourceFactory factory = engineFactory();
    return factory;
}

void PdfDocumentController::setSourceFactory(PdfDocumentSourceFactory factory)
{
    sourceFactory() = factory ? std::move(factory) : engineFactory();
}

void PdfDocumentController::open(const QString &path, core::engine::PointSize viewSize, double devicePixelRatio)
{
    close();
    m_path = path;
    setState(State::Opening);
    start({}, viewSize, devicePixelRatio);
}

void PdfDocumentController::openWithPassword(const QString &password, core::engine::PointSize viewSize,
                                             double devicePixelRatio)
{
    // m_path still holds the path from open(), since close() leaves it alone. The state is not
    // touched here either, so a second wrong password goes from Failed to Failed.
    if (m_state != State::Failed || m_path.isEmpty())
        return;
    close();
    start(password, viewSize, devicePixelRatio);
}

void PdfDocumentController::start(const QString &password, core::engine::PointSize viewSize, double devicePixelRatio)
{
    // The number is sent back with each wish list, and one received from the previous source means
    // nothing to the new one.
    m_receivedSequence = 0;
    m_passwordTried = !password.isEmpty();
    m_source = sourceFactory()();
    // Connected before open() is called, so that no answer can come too early to be heard.
    connect(m_source, &PdfDocumentSource::opened, this, &PdfDocumentController::onOpened);
    connect(m_source, &PdfDocumentSource::failed, this, &PdfDocumentController::onFailed);
    connect(m_source, &PdfDocumentSource::pageSizesRead, this, &PdfDocumentController::onPageSizes);
    connect(m_source, &PdfDocumentSource::rendered, this, &PdfDocumentController::onRendered);
    connect(m_source, &PdfDocumentSource::pageFailed, this, &PdfDocumentController::onPageFailed);
    connect(m_source, &PdfDocumentSource::outlineRead, this, &PdfDocumentController::onOutline);
    connect(m_source, &PdfDocumentSource::textFound, this, &PdfDocumentController::onTextFound);
    connect(m_source, &PdfDocumentSource::textSelected, this, &PdfDocumentController::onTextSelected);
    core::engine::OpenDocument request;
    request.path = m_path.toStdString();
    request.viewSize = viewSize;
    request.devicePixelRatio = devicePixelRatio;
    request.password = password.toStdString();
    m_source->open(request);
}

void PdfDocumentController::close()
{
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->shutdown();
        // The source is told to shut down and let go, not deleted here. With the pointer null,
        // isOpen() is false and the request methods send nothing.
        m_source = nullptr;
    }
    m_cache.clear();
    m_failedPages.clear();
    m_layout = {};
    // Whether the last search had finished stays as it was: it says nothing without one.
    m_findText.clear();
    // Zero stands for no search: hasSearch() turns false and onTextFound() ignores answers.
    m_findRequest = 0;
    m_matches.clear();
    m_currentMatch = -1;
    m_locatingPage = -1;
    // This may signal, so it comes after the layout, cache and matches are reset; a listener does
    // not see the old ones.
    clearSelection();
    if (!m_outline.empty()) {
        m_outline.clear();
        emit outlineChanged();
    }
}

void PdfDocumentController::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void PdfDocumentController::onOpened(const core::engine::Opened &answer)
{
    if (answer.leadingSizes.empty() || answer.pageCount <= 0)
        return;
    // The layout must be in place before the two signals, because their listeners may read it at
    // once.
    m_layout = PageLayout::compute(sizesOf(answer.leadingSizes), answer.pageCount);
    setState(State::Shown);
    emit opened();
    // A listener may have closed the document during the signals, which leaves the pointer null.
    if (m_source)
        m_source->readOutline();
}

void PdfDocumentController::onFailed(const core::engine::OpenFailed &answer)
{
    // setState() is not used because it would signal before openFailed. When a password is refused
    // after an earlier failure, openFailed is still sent but stateChanged is not.
    const bool changed = m_state != State::Failed;
    m_state = State::Failed;
    // The view sets up its banner before it tells of the new state.
    emit openFailed(answer, m_passwordTried);
    if (changed)
        emit stateChanged(m_state);
}

void PdfDocumentController::onPageSizes(const core::engine::PageSizes &answer)
{
    const int first = answer.first;
    // A batch that does not fit the document is dropped whole: with 10 pages, 3 sizes from page 8
    // would end at 11. The sum is made in qsizetype so that it is not limited to the range of int.
    if (first < 0 || first + qsizetype(answer.sizes.size()) > qsizetype(m_layout.pageCount()))
        return;
    const std::vector<SizeF> read = sizesOf(answer.sizes);
    // Listeners to this signal still see the old layout, and those to the next one the new, so a
    // view can compare positions across the change.
    emit pageSizesArriving();
    m_layout.addSizes(first, read);
    emit pageSizesArrived();
}

void PdfDocumentController::onRendered(const core::engine::RenderJob &job, const QImage &image, quint64 sequence)
{
    m_receivedSequence = sequence;
    m_cache.store(job.page, image, job.scale);
    // A rendering asked for before the view moved on may arrive after it: the budget holds then too.
    trimCache();
    emit pageRendered(job.page);
}

void PdfDocumentController::onPageFailed(int page)
{
    // requestRenders() leaves the page out from now on, until close() clears the set.
    m_failedPages.insert(page);
    emit pageFailed(page);
}

void PdfDocumentController::onOutline(const core::engine::OutlineRead &answer)
{
    if (answer.entries.empty())
        return;
    m_outline = answer.entries;
    emit outlineChanged();
}

void PdfDocumentController::requestRenders(const RectF &visible, double deviceScale)
{
    if (!m_source || m_state != State::Shown)
        return;
    m_plannedScale = deviceScale;
    const std::vector<RenderRequest> plan = planRenders(m_layout, visible, deviceScale);
    std::vector<core::engine::RenderJob> jobs;
    m_plannedPages.clear();
    for (const RenderRequest &request : plan) {
        // Entered before the two checks below, so the set also holds pages that need no new
        // rendering; trimCache() must know that a cached page is still wanted.
        m_plannedPages.insert(request.page);
        if (m_failedPages.count(request.page) > 0)
            continue;
        const PdfPageCache::Entry *have = m_cache.find(request.page);
        // A page cached at another scale is asked for again, as after a zoom.
        if (have && sameScale(have->scale, request.scale))
            continue;
        jobs.push_back({request.page, request.scale, request.inView});
    }
    // trimCache() measures from this centre, so it has to be set first.
    m_plannedCentre = visible.center().y;
    trimCache();
    m_source->setWanted({0, m_receivedSequence, std::move(jobs)});
}

void PdfDocumentController::trimCache()
{
    // The cache is given each page's vertical distance from the centre of the last plan, and
    // whether that plan wanted the page. With the centre at 500, a page centred at 900 is 400
    // away.
    m_cache.trim([this](int page) { return std::abs(m_layout.pageRect(page).center().y - m_plannedCentre); },
                 [this](int page) { return m_plannedPages.count(page) > 0; });
}

void PdfDocumentController::find(const QString &text, int fromPage)
{
    m_findText = text;
    m_matches.clear();
    m_currentMatch = -1;
    m_searchDone = text.trimmed().isEmpty();
    m_locatingPage = -1;
    // With a new number, late answers to the search just replaced no longer match in
    // onTextFound().
    ++m_findRequest;
    // An empty text still goes out: it stops a search, and the engine reads the pages' text
    // ahead of the first keystroke.
    if (m_source && m_state == State::Shown)
        m_source->find({0, m_findRequest, text.toStdString(), fromPage});
    if (m_searchDone)
        m_findRequest = 0;
}

void PdfDocumentController::onTextFound(const core::engine::TextFound &answer)
{
    if (answer.request != m_findRequest || answer.request == 0)
        return;
    mergePageMatches(m_matches, answer.matches, m_currentMatch);
    // A search again from a page, for its matches' places, keeps the count it had.
    m_searchDone = m_searchDone || answer.done;
    emit matchesFound(answer.matches);
}

void PdfDocumentController::locateMatchesOn(int page)
{
    if (m_matches.empty() || page == m_locatingPage || !m_source || m_state != State::Shown)
        return;
    // The search by halves relies on the matches being in document order. It finds the page's
    // first match, and if that one has its places there is nothing to ask.
    const auto first = std::lower_bound(m_matches.begin(), m_matches.end(), page,
                                        [](const TextMatch &m, int p) { return m.page < p; });
    if (first == m_matches.end() || first->page != page || !first->rects.empty())
        return;
    // The page's text is kept by the engine, so this costs little beyond the places.
    m_locatingPage = page;
    // Unlike find(), this keeps the matches and the current one, and the answers are merged into
    // them. The raised number means that answers still due from the earlier request are ignored.
    m_source->find({0, ++m_findRequest, m_findText.toStdString(), page});
}

void PdfDocumentController::clearSelection()
{
    ++m_selectRequest; // an answer on its way is dropped
    if (m_selectionParts.empty())
        return;
    m_selectionParts.clear();
    emit selectionChanged();
}

void PdfDocumentController::wantSelection(const std::vector<PageSelection> &parts)
{
    bool dropped = false;
    // Parts on pages outside the new selection go at once, and an answer still due for them finds
    // no part and is dropped.
    for (auto it = m_selectionParts.begin(); it != m_selectionParts.end();) {
        const bool kept = std::any_of(parts.begin(), parts.end(), [&](const auto &p) { return p.page == it->first; });
        dropped = dropped || !kept;
        it = kept ? std::next(it) : m_selectionParts.erase(it);
    }
    for (const PageSelection &wanted : parts) {
        if (wanted.page < 0 || wanted.page >= m_layout.pageCount())
            continue;
        // A part that exists is kept with its last answer, so the old selection stays visible
        // until the new answer arrives.
        auto [it, added] = m_selectionParts.try_emplace(wanted.page);
        // Marks the part as not answered yet; 0 would be a real page.
        if (added)
            it->second.answer.page = -1;
        it->second.wanted = wanted;
        askSelectionPart(wanted.page);
    }
    if (dropped)
        emit selectionChanged();
}

void PdfDocumentController::askSelectionPart(int page)
{
    const auto it = m_selectionParts.find(page);
    if (it == m_selectionParts.end() || !m_source)
        return;
    SelectionPart &part = it->second;
    // One request per page at a time, and none when the answer at hand is for what is wanted. If a
    // drag wants A, then B, then C while A is awaited, only C is asked for after A's answer; B is
    // never sent.
    if (part.request != 0 || (part.answer.page >= 0 && part.asked == part.wanted))
        return;
    part.asked = part.wanted;
    part.request = ++m_selectRequest;
    m_source->selectText({0,
                          part.request,
                          page,
                          {part.asked.from.x, part.asked.from.y},
                          {part.asked.to.x, part.asked.to.y},
                          part.asked.whole});
}

void PdfDocumentController::onTextSelected(const core::engine::TextSelected &answer)
{
    const auto it = m_selectionParts.find(answer.page);
    if (it == m_selectionParts.end() || it->second.request != answer.request)
        return;
    // Cleared before askSelectionPart(), which returns early while a request is awaited. The
    // answer is stored and signalled even when the wish has moved on, so the selection follows a
    // drag in steps.
    it->second.request = 0;
    it->second.answer = {answer.page, QString::fromStdString(answer.text), answer.rects};
    if (!(it->second.asked == it->second.wanted))
        askSelectionPart(answer.page);
    emit selectionChanged();
}

std::vector<PdfTextSelection> PdfDocumentController::selection() const
{
    std::vector<PdfTextSelection> parts;
    // The map is ordered by page, and so is the result.
    for (const auto &[page, part] : m_selectionParts)
        if (part.answer.page >= 0)
            parts.push_back(part.answer);
    return parts;
}

QString PdfDocumentController::selectedText() const
{
    QStringList texts;
    // A part without text adds no blank line: "a", nothing and "b" on three pages give two lines.
    for (const auto &[page, part] : m_selectionParts)
        if (!part.answer.text.isEmpty())
            texts << part.answer.text;
    return texts.join(QLatin1Char('\n'));
}

// The reference points into the page's part, so it must not be kept across a change of the
// selection.
const std::vector<RectF> &PdfDocumentController::selectionRects(int page) const
{
    const auto it = m_selectionParts.find(page);
    return it == m_selectionParts.end() ? kNoRects : it->second.answer.rects;
}
