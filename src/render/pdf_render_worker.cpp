#include "render/pdf_render_worker.h"

#include "core/engine/engine_messages.h"
#include "core/pdf/outline_reader.h"
#include "core/pdf/pdf_zoom.h"
#include "core/pdf/render_plan.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QTemporaryFile>
#include <QPointer>
#include <QRecursiveMutex>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <atomic>
#include <map>
#include <mutex>

namespace {

constexpr unsigned long kExitWaitMs = 3000;

struct LoadFailure {
    QString message;
    QString details;
};

LoadFailure describe(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound:
        return {QStringLiteral("File not found"), QStringLiteral("The file could not be opened for reading.")};
    case QPdfDocument::Error::InvalidFileFormat:
        return {QStringLiteral("Invalid file format"),
                QStringLiteral("The file is not a PDF document, or it is damaged.")};
    case QPdfDocument::Error::IncorrectPassword:
        // Nothing was typed yet: the first words say what the document needs, not that a try failed.
        return {QStringLiteral("This document is protected by a password"),
                QStringLiteral("It opens with its password, typed below.")};
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return {QStringLiteral("Unsupported security scheme"),
                QStringLiteral("The document is encrypted in a way that cannot be read.")};
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown:
    case QPdfDocument::Error::None:
        break;
    }
    return {QStringLiteral("Unknown error"), QStringLiteral("The document could not be opened.")};
}

// Render threads still running when the application ends; it waits for them briefly, so a
// rendering in flight does not outlive the renderer's own globals.
QList<QPointer<QThread>> &runningThreads()
{
    static QList<QPointer<QThread>> threads;
    return threads;
}

void waitForRenderThreads()
{
    for (const QPointer<QThread> &thread : std::as_const(runningThreads()))
        if (thread) {
            thread->quit();
            thread->wait(kExitWaitMs);
        }
}

// The renderer runs one call at a time, whatever the document: units take this first, so the
// unit announced is the one really running, and a document waiting behind a stalled one is
// not blamed for it.
QRecursiveMutex &rendererLock()
{
    static QRecursiveMutex lock;
    return lock;
}

std::atomic<std::uint64_t> g_stall{0};
std::atomic<std::uint64_t> g_crash{0};
std::atomic<std::uint64_t> g_slow{0};

core::engine::RenderJob takeFirst(std::vector<core::engine::RenderJob> &queue)
{
    const core::engine::RenderJob job = queue.front();
    queue.erase(queue.begin());
    return job;
}

} // namespace

using core::engine::WorkKind;
using core::engine::WorkUnit;

// Announces a unit of work for as long as it lives. A unit inside another hides the outer one
// until it ends, so only the innermost unit under way is ever announced.
class PdfRenderWorker::UnitScope
{
public:
    UnitScope(PdfRenderWorker &worker, WorkKind kind, int page = -1)
        : m_worker(worker), m_unit{worker.m_generation, kind, page}
    {
        if (!worker.m_units.empty() && worker.m_units.back() == m_unit) {
            m_nested = true; // the same unit again: it is already announced
            return;
        }
        if (worker.m_units.empty())
            rendererLock().lock();
        else
            emit worker.workEnded(worker.m_units.back());
        worker.m_units.push_back(m_unit);
        emit worker.workStarted(m_unit);
        trapIfAsked(m_unit);
    }
    ~UnitScope()
    {
        if (m_nested)
            return;
        m_worker.m_units.pop_back();
        emit m_worker.workEnded(m_unit);
        if (m_worker.m_units.empty())
            rendererLock().unlock();
        else
            emit m_worker.workStarted(m_worker.m_units.back());
    }
    UnitScope(const UnitScope &) = delete;
    UnitScope &operator=(const UnitScope &) = delete;

private:
    PdfRenderWorker &m_worker;
    WorkUnit m_unit;
    bool m_nested = false;
};

void PdfRenderWorker::trapUnits(core::engine::TestAction action, std::uint64_t argument)
{
    (action == core::engine::TestAction::CrashIn ? g_crash
     : action == core::engine::TestAction::Slow  ? g_slow
                                                 : g_stall)
        .store(argument);
}

void PdfRenderWorker::trapIfAsked(const WorkUnit &unit)
{
    if (const std::uint64_t crash = g_crash.load(); crash != 0 && core::engine::stallMatches(crash, unit)) {
        QThread::msleep(200); // some way into the unit, once it has been announced
        std::abort();
    }
    if (const std::uint64_t slow = g_slow.load(); slow != 0 && core::engine::stallMatches(slow, unit))
        QThread::msleep(core::engine::slowedMsOf(slow));
    if (const std::uint64_t stall = g_stall.load(); stall != 0 && core::engine::stallMatches(stall, unit))
        for (;;)
            QThread::sleep(1);
}

PdfRenderWorker *PdfRenderWorker::start()
{
    static const bool hooked = [] {
        qAddPostRoutine(waitForRenderThreads);
        return true;
    }();
    Q_UNUSED(hooked)
    auto *thread = new QThread;
    runningThreads().removeAll(nullptr);
    runningThreads().append(thread);
    thread->setObjectName(QStringLiteral("pdf-render"));
    auto *worker = new PdfRenderWorker;
    worker->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return worker;
}

PdfRenderWorker::~PdfRenderWorker() = default;

void PdfRenderWorker::open(const core::engine::OpenDocument &request)
{
    const quint64 generation = request.document;
    const QString path = QString::fromStdString(request.path);
    const QString password = QString::fromStdString(request.password);
    const bool readFrames = request.readFrames;
    m_generation = generation;
    m_queue.clear();
    m_wishesKnown = false;
    m_outlineWanted = false;
    m_search.reset();
    m_textBoxes.clear();
    m_readAheadFrom = -1;
    m_path = path;
    m_readFrames = readFrames;
    m_password = password;
    m_framesRead = false;
    m_frames.clear();
    m_sizesRead = 0;
    m_pageCount = 0;
    QSizeF first;
    {
        const UnitScope unit(*this, WorkKind::Open);
        m_document = std::make_unique<QPdfDocument>();
        if (!password.isEmpty())
            m_document->setPassword(password);
        const QPdfDocument::Error error = m_document->load(path);
        if (error != QPdfDocument::Error::None) {
            m_document.reset();
            m_password.clear();
            const LoadFailure failure = describe(error);
            emit failed({generation, failure.message.toStdString(), failure.details.toStdString(),
                         error == QPdfDocument::Error::IncorrectPassword});
            return;
        }
        m_pageCount = m_document->pageCount();
        if (m_pageCount <= 0) {
            m_document.reset();
            m_password.clear();
            emit failed({generation, "No pages",
                         "The document has no pages that can be shown; its page tree may be damaged.", false});
            return;
        }
        first = m_document->pagePointSize(0);
    }
    const int leading = request.readSizes && m_pageCount <= kSizesBeforeFirstDisplay ? m_pageCount : 1;
    std::vector<core::engine::PointSize> sizes;
    sizes.reserve(size_t(leading));
    sizes.push_back({first.width(), first.height()});
    // The opening is answered before the other leading sizes are read: a damaged page that
    // stalls the size read then stalls only those sizes, not the document.
    emit opened({generation, m_pageCount, sizes});
    if (leading > 1) {
        const UnitScope unit(*this, WorkKind::Sizes, 1);
        for (int page = 1; page < leading; ++page) {
            const QSizeF size = m_document->pagePointSize(page);
            sizes.push_back({size.width(), size.height()});
        }
        emit pageSizesRead({generation, 1, {sizes.begin() + 1, sizes.end()}});
    }
    // However many pages a document claims, only so many sizes are read; the others take the
    // last one read.
    m_sizesWanted = request.readSizes ? std::min(m_pageCount, kMaxPagesSized) : 0;
    m_sizesRead = std::min(leading, m_sizesWanted);
    m_textless.clear();
    for (const int page : request.textlessPages)
        if (page >= 0 && page < m_pageCount)
            m_textless.insert(page);
    m_readAheadFrom = 0;
    m_readAheadChecked = 0;
    m_readAheadEnd = std::min(m_pageCount, kMaxPagesReadAhead);
    const QSizeF viewSize(request.viewSize.width, request.viewSize.height);
    if (!viewSize.isEmpty() && !first.isEmpty()) {
        // The first display shows page 1 at the cover scale, as the view will ask.
        std::vector<core::pdf::SizeF> known;
        known.reserve(sizes.size());
        for (const core::engine::PointSize &s : sizes)
            known.push_back({s.width, s.height});
        const core::pdf::PageLayout layout = core::pdf::PageLayout::compute(known, m_pageCount);
        const core::pdf::SizeF page = known.front();
        const double cover = core::pdf::zoomScales({viewSize.width(), viewSize.height()}, layout.documentSize(), page).cover;
        const double cap = std::sqrt(core::pdf::kMaxInViewPagePixels / (first.width() * first.height()));
        render({0, std::min(cover * request.devicePixelRatio, cap), true});
    }
    // The other sizes are read once the view has asked for its first pages.
}

void PdfRenderWorker::warmUp(const QString &scratchFolder)
{
    // Without a cross-reference table: the renderer rebuilds it, as it does for many real files.
    static constexpr char kPage[] =
        "%PDF-1.4\n"
        "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 120 40]/Resources<</Font<</F1 4 0 R>>>>"
        "/Contents 5 0 R>>endobj\n"
        "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
        "5 0 obj<</Length 40>>stream\n"
        "BT /F1 12 Tf 4 14 Td (Warm up 123) Tj ET\n"
        "endstream endobj\n"
        "trailer<</Root 1 0 R>>\n"
        "%%EOF\n";
    QTemporaryFile file(scratchFolder + QStringLiteral("/warm-XXXXXX.pdf"));
    if (!file.open() || file.write(kPage, sizeof kPage - 1) != qint64(sizeof kPage - 1))
        return;
    file.close();
    const std::lock_guard lock(rendererLock());
    QPdfDocument document;
    if (document.load(file.fileName()) == QPdfDocument::Error::None && document.pageCount() > 0)
        document.render(0, QSize(240, 80));
}

void PdfRenderWorker::setWanted(const core::engine::SetWanted &request)
{
    if (request.document != m_generation || !m_document)
        return;
    m_wishesKnown = true;
    while (!m_sent.empty() && m_sent.front().sequence <= request.seen)
        m_sent.pop_front();
    m_queue.clear();
    for (const core::engine::RenderJob &job : request.jobs) {
        const bool onItsWay = std::any_of(m_sent.begin(), m_sent.end(), [&](const Sent &s) {
            return s.job.page == job.page && s.job.scale == job.scale;
        });
        if (!onItsWay)
            m_queue.push_back(job);
    }
    post();
}

void PdfRenderWorker::readOutline(const core::engine::ReadOutline &request)
{
    if (request.document != m_generation || !m_document)
        return;
    // Read once the pages in view are: it parses the file again.
    m_outlineWanted = true;
    post();
}

void PdfRenderWorker::readOutlineNow()
{
    m_outlineWanted = false;
    PdfOutline outline;
    {
        const UnitScope unit(*this, WorkKind::Outline);
        // Read from the file itself: the renderer's bookmark model loops for good on items that
        // point back at each other. The password is kept with the document for this.
        outline = core::pdf::readOutline(m_path.toStdString(), m_pageCount, m_password.toStdString());
    }
    emit outlineRead({m_generation, std::move(outline)});
}

void PdfRenderWorker::find(const core::engine::FindText &find)
{
    if (find.document != m_generation || !m_document)
        return;
    m_search.reset();
    const QString text = QString::fromStdString(find.text);
    const quint64 request = find.request;
    const int start = std::clamp(int(find.startPage), 0, m_pageCount - 1);
    if (text.trimmed().isEmpty()) {
        // The find field has opened or emptied: the next search will want every page's text.
        m_readAheadFrom = start;
        m_readAheadChecked = 0;
        m_readAheadEnd = std::min(m_pageCount, kMaxPagesReadAhead);
        post();
        return;
    }
    m_search = Search{request, text.toCaseFolded().toStdU16String(), start};
    post();
}

const std::u16string &PdfRenderWorker::pageText(int page)
{
    if (m_textGeneration != m_generation) {
        m_textGeneration = m_generation;
        m_pageTexts.clear();
        m_textChars = 0;
    }
    static const std::u16string kNone;
    if (m_textless.count(page) > 0)
        return kNone;
    if (const auto known = m_pageTexts.find(page); known != m_pageTexts.end())
        return known->second;
    std::u16string text;
    {
        const UnitScope unit(*this, WorkKind::Text, page);
        text = m_document->getAllText(page).text().toCaseFolded().toStdU16String();
    }
    if (m_textChars + text.size() > kMaxTextChars) {
        m_uncachedText = std::move(text);
        return m_uncachedText;
    }
    m_textChars += text.size();
    return m_pageTexts.emplace(page, std::move(text)).first->second;
}

void PdfRenderWorker::selectText(const core::engine::SelectText &select)
{
    const quint64 generation = select.document;
    const quint64 request = select.request;
    const int page = select.page;
    const bool wholePage = select.wholePage;
    QPointF from(select.from.width, select.from.height);
    QPointF to(select.to.width, select.to.height);
    if (generation != m_generation || !m_document || page < 0 || page >= m_pageCount)
        return;
    if (m_textless.count(page) > 0) {
        emit textSelected({generation, request, page, {}, {}});
        return;
    }
    readFrames();
    const UnitScope unit(*this, WorkKind::Text, page);
    const double height = m_document->pagePointSize(page).height();
    const bool fromStart = !wholePage && (from.y() < 0 || to.y() < 0);
    const bool toEnd = !wholePage && (from.y() > height || to.y() > height);
    if (!wholePage) {
        // Above the page: its first character, just inside the first text box; below: its last.
        // Boxes are in the renderer's places, as the points it is given.
        const auto resolved = [&](QPointF point) {
            if (point.y() >= 0 && point.y() <= height)
                return rendererPoint(page, point);
            const std::vector<core::pdf::RectF> &boxes = textBoxes(page).boxes;
            if (boxes.empty())
                return rendererPoint(page, point);
            const core::pdf::RectF &box = point.y() < 0 ? boxes.front() : boxes.back();
            const double inset = std::min(0.5, box.width / 2);
            return QPointF(point.y() < 0 ? box.x + inset : box.right() - inset, box.y + box.height / 2);
        };
        from = resolved(from);
        to = resolved(to);
    }
    QPdfSelection selection = wholePage ? m_document->getAllText(page) : m_document->getSelection(page, from, to);
    if (!wholePage && selection.text().isEmpty()) {
        // The renderer only starts a selection on a character: points beside the text are
        // moved onto the nearest one.
        const std::vector<core::pdf::RectF> &boxes = textBoxes(page).boxes;
        const core::pdf::PointF a = core::pdf::snappedToText(boxes, {from.x(), from.y()});
        const core::pdf::PointF b = core::pdf::snappedToText(boxes, {to.x(), to.y()});
        selection = m_document->getSelection(page, QPointF(a.x, a.y), QPointF(b.x, b.y));
    }
    // To the page's end or from its start by index: a point only picks a character when it lies
    // on its right half, and the last box's edge may not hold the last character.
    if (!selection.text().isEmpty() && fromStart != toEnd) {
        const int start = selection.startIndex();
        selection = toEnd ? m_document->getSelectionAtIndex(page, start, std::max(0, textBoxes(page).chars - start))
                          : m_document->getSelectionAtIndex(page, 0, start + int(selection.text().size()));
    }
    // Held well inside one engine message.
    constexpr int kMaxChars = 1 << 20;
    constexpr int kMaxRects = 20000;
    core::engine::TextSelected result{generation, request, page, selection.text().left(kMaxChars).toStdString(), {}};
    for (const QPolygonF &polygon : selection.bounds().mid(0, kMaxRects))
        result.rects.push_back(shownRect(page, polygon.boundingRect()));
    emit textSelected(result);
}

const PdfRenderWorker::PageText &PdfRenderWorker::textBoxes(int page)
{
    const auto kept = std::find_if(m_textBoxes.begin(), m_textBoxes.end(), [page](const PageText &p) { return p.page == page; });
    if (kept != m_textBoxes.end())
        return *kept;
    const UnitScope unit(*this, WorkKind::Text, page);
    const QPdfSelection all = m_document->getAllText(page);
    PageText text{page, {}, int(all.text().size())};
    for (const QPolygonF &polygon : all.bounds()) {
        const QRectF r = polygon.boundingRect();
        text.boxes.push_back({r.x(), r.y(), r.width(), r.height()});
    }
    m_textBoxes.push_front(std::move(text));
    if (m_textBoxes.size() > kTextBoxPagesKept)
        m_textBoxes.pop_back();
    return m_textBoxes.front();
}

void PdfRenderWorker::searchSlice()
{
    QElapsedTimer slice;
    slice.start();
    Search &search = *m_search;
    std::map<int, PdfTextMatches> answer; // a page's matches once, as last known
    // A page's text is searched at once. Rectangles cost a text lookup each: those of the start
    // page's and the first found page's matches, likely in view, are read one by one before
    // further pages, so a slice ends on time even on a page full of matches. At least one unit
    // per slice, however slow.
    do {
        if (!search.locating.empty()) {
            Search::Located &located = search.locating.front();
            const core::pdf::TextRange range = located.ranges[located.next];
            core::pdf::TextMatch &match = located.matches[located.next++];
            readFrames();
            const UnitScope unit(*this, WorkKind::Text, match.page);
            const QPdfSelection selection =
                m_document->getSelectionAtIndex(match.page, int(range.start), int(range.length));
            for (const QPolygonF &polygon : selection.bounds())
                match.rects.push_back(shownRect(match.page, polygon.boundingRect()));
            if (located.next < located.ranges.size())
                continue;
            const int page = located.matches.front().page;
            answer[page] = std::move(located.matches);
            search.locating.pop_front();
            continue;
        }
        if (search.searched >= m_pageCount) {
            // Every page counted: now the few placed ahead.
            search.locating.push_back(std::move(search.later.front()));
            search.later.pop_front();
            continue;
        }
        const int page = core::pdf::searchedPage(search.searched++, search.start, m_pageCount);
        Search::Located located{core::pdf::findInText(pageText(page), search.query), {}, 0};
        if (located.ranges.empty())
            continue;
        located.matches.assign(located.ranges.size(), core::pdf::TextMatch{page, {}});
        const bool first = page == search.start || !search.found;
        search.found = true;
        if (first) {
            search.locating.push_back(std::move(located));
            continue;
        }
        // Counted first, placed once every page is counted; only so many, and a page's places
        // come whole or not at all: the view asks for the others' by searching again from there.
        answer[page] = located.matches;
        if (int(located.ranges.size()) > search.eagerLeft) {
            search.eagerLeft = 0;
            continue;
        }
        search.eagerLeft -= int(located.ranges.size());
        search.later.push_back(std::move(located));
    } while ((search.searched < m_pageCount || !search.locating.empty() || !search.later.empty())
             && slice.elapsed() < kSearchSliceMs);
    // A page part located is sent with the rectangles it has so far.
    if (!search.locating.empty() && search.locating.front().next > 0)
        answer[search.locating.front().matches.front().page] = search.locating.front().matches;
    PdfTextMatches matches;
    for (auto &[page, found] : answer)
        matches.insert(matches.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    const bool done = search.searched >= m_pageCount && search.locating.empty() && search.later.empty();
    const quint64 request = search.request;
    const int searched = search.searched;
    if (done)
        m_search.reset();
    emit textFound({m_generation, request, searched, done, std::move(matches)});
}

void PdfRenderWorker::readFrames()
{
    if (std::exchange(m_framesRead, true) || !m_readFrames)
        return;
    // A unit of its own: should the reader stall, the next engine goes without frames.
    const UnitScope unit(*this, WorkKind::Frames);
    // Frames for as many pages as have their sizes read: past them, text stays where the
    // renderer places it, and a claimed page count does not decide the work.
    m_frames = core::pdf::readPageFrames(m_path.toStdString(), std::size_t(std::min(m_pageCount, kMaxPagesSized)),
                                         m_password.toStdString());
}

const core::pdf::PageFrame *PdfRenderWorker::frameOf(int page)
{
    readFrames();
    if (page < 0 || std::size_t(page) >= m_frames.size())
        return nullptr;
    const core::pdf::PageFrame &frame = m_frames[std::size_t(page)];
    // Two readers of a damaged file may rebuild it differently: only a frame of the size the
    // renderer shows is trusted.
    const QSizeF shown = m_document->pagePointSize(page);
    const core::pdf::SizeF size = frame.displayedSize();
    if (std::abs(size.width - shown.width()) > 1 || std::abs(size.height - shown.height()) > 1)
        return nullptr;
    return &frame;
}

core::pdf::RectF PdfRenderWorker::shownRect(int page, const QRectF &rendererRect)
{
    const QRectF &r = rendererRect;
    const core::pdf::PageFrame *frame = frameOf(page);
    if (!frame)
        return {r.x(), r.y(), r.width(), r.height()};
    const double height = m_document->pagePointSize(page).height();
    return frame->toPage(core::pdf::RectF{r.x(), height - r.bottom(), r.width(), r.height()});
}

QPointF PdfRenderWorker::rendererPoint(int page, QPointF shown)
{
    const core::pdf::PageFrame *frame = frameOf(page);
    if (!frame)
        return shown;
    const core::pdf::PointF user = frame->toUser({shown.x(), shown.y()});
    return {user.x, m_document->pagePointSize(page).height() - user.y};
}

void PdfRenderWorker::readAheadSlice()
{
    readFrames();
    QElapsedTimer slice;
    slice.start();
    do {
        const int page = core::pdf::searchedPage(m_readAheadChecked++, m_readAheadFrom, m_pageCount);
        pageText(page);
        if (m_textChars >= kMaxTextChars)
            m_readAheadChecked = m_readAheadEnd;
    } while (m_readAheadChecked < m_readAheadEnd && slice.elapsed() < kReadAheadSliceMs);
    if (m_readAheadChecked >= m_readAheadEnd)
        m_readAheadFrom = -1;
}

void PdfRenderWorker::shutdown()
{
    m_queue.clear();
    m_search.reset();
    const std::lock_guard lock(rendererLock());
    m_document.reset();
    m_password.clear();
    thread()->quit();
}

void PdfRenderWorker::post()
{
    if (m_posted)
        return;
    m_posted = true;
    QMetaObject::invokeMethod(this, &PdfRenderWorker::step, Qt::QueuedConnection);
}

void PdfRenderWorker::step()
{
    m_posted = false;
    if (!m_document)
        return;
    // Pages in view come first; then the remaining page sizes; then the outline; then a slice of
    // a search; then the pages near the view.
    if (!m_queue.empty() && m_queue.front().inView) {
        render(takeFirst(m_queue));
    } else if (!m_wishesKnown && !m_search) {
        // Nothing is read ahead before the view has said what it shows: that comes first, and
        // asks again for whatever waits here.
        return;
    } else if (m_sizesRead < m_sizesWanted) {
        const int first = m_sizesRead;
        const int end = std::min(m_sizesWanted, first + kSizeBatch);
        core::engine::PageSizes answer{m_generation, first, {}};
        answer.sizes.reserve(size_t(end - first));
        {
            const UnitScope unit(*this, WorkKind::Sizes, first);
            for (int page = first; page < end; ++page) {
                const QSizeF size = m_document->pagePointSize(page);
                answer.sizes.push_back({size.width(), size.height()});
            }
        }
        m_sizesRead = end;
        emit pageSizesRead(answer);
    } else if (m_outlineWanted) {
        readOutlineNow();
    } else if (m_search) {
        searchSlice();
    } else if (!m_queue.empty()) {
        render(takeFirst(m_queue));
    } else if (m_readAheadFrom >= 0) {
        readAheadSlice();
    }
    if (!m_queue.empty() || m_sizesRead < m_sizesWanted || m_outlineWanted || m_search || m_readAheadFrom >= 0)
        post();
}

void PdfRenderWorker::render(const core::engine::RenderJob &job)
{
    if (job.page < 0 || job.page >= m_pageCount) {
        emit renderFailed({m_generation, job});
        return;
    }
    QImage image;
    {
        const UnitScope unit(*this, WorkKind::Render, job.page);
        const QSizeF points = m_document->pagePointSize(job.page);
        const QSize whole(std::max(1, int(std::lround(points.width() * job.scale))),
                          std::max(1, int(std::lround(points.height() * job.scale))));
        QPdfDocumentRenderOptions options;
        options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
        image = m_document->render(job.page, whole, options);
    }
    if (image.isNull()) {
        emit renderFailed({m_generation, job});
        return;
    }
    m_sent.push_back({++m_sequence, job});
    if (m_sent.size() > kSentKept)
        m_sent.pop_front();
    emit rendered(m_generation, job, image, m_sequence);
}
