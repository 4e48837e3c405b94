#include "view/doc/preview/pdf_view.h"

#include "core/pdf/fling.h"
#include "core/pdf/render_plan.h"
#include "kit/soft_theme.h"
#include "view/doc/preview/page_shadow.h"
#include "view/doc/preview/pdf_error_banner.h"
#include "view/doc/preview/engine_client.h"
#include "view/doc/preview/pdf_find_bar.h"
#include "view/doc/preview/pdf_outline_panel.h"
#include "view/doc/preview/pdf_page_field.h"
#include "view/doc/preview/pdf_page_label.h"
#include "core/pdf/page_navigation.h"
#include "core/pdf/text_search.h"

#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QStyleHints>
#include <cmath>
#include <unordered_set>

using namespace core::pdf;

namespace {
constexpr int kFlingTickMs = 16;
constexpr int kVelocityWindowMs = 80;
constexpr double kMinFlingSpeed = 100; // logical pixels per second
constexpr int kZoomSettleMs = 80;      // renders wait this long after a zoom change
constexpr double kScrollPixelsPerLine = 20;
constexpr int kLabelBottomGap = 16;
constexpr QRgb kMatchColour = 0x66FFEB3B;        // translucent yellow
constexpr QRgb kCurrentMatchColour = 0x99FF9800; // stronger orange
constexpr QRgb kSelectionColour = 0x552196F3;    // translucent blue

} // namespace

PdfView::PdfView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("PDF document"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);

    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setViewport(blended(m_animationFrom, m_animationTo, value.toDouble(), viewSize()));
    });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        updateCurrentPage();
        refreshPageLabel();
        scheduleRenders();
    });

    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &PdfView::requestRenders);
    m_flingTimer.setInterval(kFlingTickMs);
    connect(&m_flingTimer, &QTimer::timeout, this, &PdfView::flingStep);
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        m_repeatTimer.setInterval(kRepeatMs);
        act(m_repeating);
    });
    m_clock.start();

    m_pageLabel = new PdfPageLabel(this);
    connect(m_pageLabel, &PdfPageLabel::clicked, this, &PdfView::openPageField);
    m_pageField = new PdfPageField(this);
    connect(m_pageField, &PdfPageField::submitted, this, &PdfView::onPageFieldSubmitted);
    connect(m_pageField, &PdfPageField::closed, this, &PdfView::refreshPageLabel);
    m_outlinePanel = new PdfOutlinePanel(this);
    connect(m_outlinePanel, &PdfOutlinePanel::entryChosen, this, &PdfView::goToOutlineEntry);
    m_findBar = new PdfFindBar(this);
    connect(m_findBar, &PdfFindBar::textChanged, this, &PdfView::search);
    connect(m_findBar, &PdfFindBar::next, this, [this] { stepMatch(true); });
    connect(m_findBar, &PdfFindBar::previous, this, [this] { stepMatch(false); });
    connect(m_findBar, &PdfFindBar::closed, this, &PdfView::closeFind);
}

PdfView::~PdfView()
{
    blockSignals(true); // whoever listens may be half destroyed by now
    closeDocument();
}

void PdfView::setPath(const QString &path)
{
    if (path == m_path && m_source)
        return;
    closeDocument();
    m_path = path;
    setState(State::Opening);
    startEngine({});
}

void PdfView::openWithPassword(const QString &password)
{
    if (m_state != State::Failed || m_path.isEmpty())
        return;
    // The banner stays while the password is tried.
    closeDocument();
    startEngine(password);
}

void PdfView::startEngine(const QString &password)
{
    m_receivedSequence = 0;
    m_passwordTried = !password.isEmpty();
    m_source = sourceFactory()();
    connect(m_source, &PdfDocumentSource::opened, this, &PdfView::onOpened);
    connect(m_source, &PdfDocumentSource::failed, this, &PdfView::onFailed);
    connect(m_source, &PdfDocumentSource::pageSizesRead, this, &PdfView::onPageSizes);
    connect(m_source, &PdfDocumentSource::rendered, this, &PdfView::onRendered);
    connect(m_source, &PdfDocumentSource::pageFailed, this, &PdfView::onPageFailed);
    connect(m_source, &PdfDocumentSource::outlineRead, this, &PdfView::onOutline);
    connect(m_source, &PdfDocumentSource::textFound, this, &PdfView::onTextFound);
    connect(m_source, &PdfDocumentSource::textSelected, this, &PdfView::onTextSelected);
    // A view not shown yet has no real size: page 1 then waits for the first wish list instead
    // of being rendered ahead at a scale that would not be used.
    core::engine::OpenDocument request;
    request.path = m_path.toStdString();
    if (isVisible())
        request.viewSize = {double(width()), double(height())};
    request.devicePixelRatio = devicePixelRatioF();
    request.password = password.toStdString();
    m_source->open(request);
}

PdfDocumentSourceFactory &PdfView::sourceFactory()
{
    static PdfDocumentSourceFactory factory = [] { return EngineClient::instance()->newDocumentSource(); };
    return factory;
}

void PdfView::setSourceFactory(PdfDocumentSourceFactory factory)
{
    sourceFactory() = factory ? std::move(factory) : [] { return EngineClient::instance()->newDocumentSource(); };
}

void PdfView::closeDocument()
{
    stopMotion();
    m_renderTimer.stop();
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->shutdown();
        m_source = nullptr;
    }
    m_cache.clear();
    m_failedPages.clear();
    m_layout = {};
    m_current = 0;
    m_navigated = 0;
    m_sharp = false;
    m_firstDisplayPending = false;
    m_selecting = false;
    clearSelection();
    if (m_findBar->isVisible() || !m_matches.empty()) {
        m_findBar->hide();
        m_findBar->field()->clear(); // no engine now: nothing is asked for
    }
    if (!m_outline.empty()) {
        m_outline.clear();
        m_outlinePanel->clear();
        setOutlineShown(false);
        emit outlineChanged();
    }
}

void PdfView::setState(State state)
{
    if (m_banner) {
        m_banner->setVisible(state == State::Failed);
        m_banner->setGeometry(rect());
    }
    if (state != State::Shown) {
        m_findBar->hide();
        m_pageField->hide();
        m_pageLabel->hide();
        setOutlineShown(false);
    }
    if (m_state == state)
        return;
    m_state = state;
    update();
    emit stateChanged(state);
}

void PdfView::onOpened(const core::engine::Opened &answer)
{
    if (answer.leadingSizes.empty() || answer.pageCount <= 0)
        return;
    std::vector<SizeF> known;
    known.reserve(answer.leadingSizes.size());
    for (const core::engine::PointSize &s : answer.leadingSizes)
        known.push_back({s.width, s.height});
    m_layout = PageLayout::compute(known, answer.pageCount);
    setState(State::Shown);
    m_firstDisplayPending = true;
    showFirstDisplay();
    // The keys work at once, without a click into the page first.
    setFocus(Qt::OtherFocusReason);
    m_source->readOutline();
}

void PdfView::onFailed(const core::engine::OpenFailed &answer)
{
    const QString message = QString::fromStdString(answer.message);
    const QString details = QString::fromStdString(answer.details);
    const bool passwordRequired = answer.passwordRequired;
    if (!m_banner) { // made only when needed: most documents open
        m_banner = new PdfErrorBanner(this);
        connect(m_banner, &PdfErrorBanner::passwordEntered, this, &PdfView::openWithPassword);
    }
    // A wrong password keeps the first failure's words; the note under the field says why.
    if (!(passwordRequired && m_passwordTried))
        m_banner->setFailure(message, details);
    setState(State::Failed);
    m_banner->setPasswordEntry(passwordRequired, passwordRequired && m_passwordTried);
}

void PdfView::onPageSizes(const core::engine::PageSizes &answer)
{
    const int first = answer.first;
    if (first < 0 || first + qsizetype(answer.sizes.size()) > qsizetype(m_layout.pageCount()))
        return;
    const RectF before = m_layout.pageRect(m_current);
    const double beforeWidth = m_layout.documentSize().width;
    // Still at the first display's zoom: the document's real cover scale replaces it, as if
    // the sizes had been known from the start.
    const bool atCover = !m_firstDisplayPending && !isAnimating() && std::abs(m_viewport.zoom - m_scales.cover) < 1e-9;
    const RectF visibleBefore = m_viewport.visibleRect(viewSize());
    const PageLayout::Range topBefore = m_layout.pagesBetween(visibleBefore.y, visibleBefore.y);
    const int topPage = topBefore.isEmpty() ? m_current : topBefore.first;
    const RectF topRectBefore = m_layout.pageRect(topPage);
    std::vector<SizeF> read;
    read.reserve(answer.sizes.size());
    for (const core::engine::PointSize &s : answer.sizes)
        read.push_back({s.width, s.height});
    m_layout.addSizes(first, read);
    if (atCover) {
        recomputeScales();
        // The page at the view's top stays there, at the same place within it.
        const RectF topRect = m_layout.pageRect(topPage);
        const double within = topRectBefore.height > 0 ? (visibleBefore.y - topRectBefore.y) / topRectBefore.height : 0;
        Viewport rescaled{m_scales.cover, m_viewport.origin};
        rescaled.origin.y = topRect.y + within * topRect.height;
        rescaled.origin.x += (m_layout.documentSize().width - beforeWidth) / 2;
        setViewport(rescaled);
        return;
    }
    // Keep the current page where it was on screen.
    const RectF after = m_layout.pageRect(m_current);
    Viewport moved = m_viewport;
    moved.origin.y += after.y - before.y;
    moved.origin.x += (m_layout.documentSize().width - beforeWidth) / 2;
    recomputeScales();
    if (m_firstDisplayPending)
        return;
    if (isAnimating()) {
        m_animationFrom.origin.y += after.y - before.y;
        m_animationTo.origin.y += after.y - before.y;
    }
    setViewport(moved);
}

void PdfView::onRendered(const core::engine::RenderJob &job, const QImage &image, quint64 sequence)
{
    m_receivedSequence = sequence;
    m_cache.store(job.page, image, job.scale);
    // A rendering asked for before the view moved on may arrive after it: the budget holds then too.
    trimCache();
    refreshSharpness();
    update();
    emit pageRendered(job.page);
}

void PdfView::onPageFailed(int page)
{
    m_failedPages.insert(page);
    refreshSharpness();
    update();
}

void PdfView::onOutline(const core::engine::OutlineRead &answer)
{
    if (answer.entries.empty())
        return;
    m_outline = answer.entries;
    m_outlinePanel->setOutline(m_outline);
    emit outlineChanged();
}

void PdfView::setOutlineShown(bool shown)
{
    shown = shown && !m_outline.empty() && m_state == State::Shown;
    if (shown == isOutlineShown())
        return;
    m_outlinePanel->setVisible(shown);
    placeOverlays();
    if (shown)
        m_outlinePanel->raise();
    emit outlineShownChanged(shown);
}

bool PdfView::isOutlineShown() const { return m_outlinePanel->isVisible(); }

void PdfView::goToOutlineEntry(int index)
{
    if (m_state != State::Shown || m_layout.isEmpty() || index < 0 || index >= int(m_outline.size()))
        return;
    const core::pdf::OutlineEntry &entry = m_outline[size_t(index)];
    const int page = std::clamp(int(entry.page), 0, pageCount() - 1);
    PageTarget target = alignPage(m_layout, page, PageAlignment::Top, viewSize(), m_viewport.zoom);
    if (entry.hasPosition()) {
        // The entry's point at the top of the view; the page's own margin above page tops.
        const RectF rect = m_layout.pageRect(page);
        target.viewport.origin.y = rect.y + std::min(entry.y, rect.height);
    }
    m_current = page;
    m_navigated = page;
    recomputeScales();
    animateTo(target.viewport, kKeyAnimationMs);
}

void PdfView::openFind()
{
    if (m_state != State::Shown || m_layout.isEmpty())
        return;
    m_findBar->open();
    placeOverlays();
    // An empty field still tells the engine: it reads the pages' text ahead of the first keystroke.
    if (m_findBar->field()->text().isEmpty() || (m_matches.empty() && m_findRequest == 0))
        search(m_findBar->field()->text());
}

void PdfView::closeFind()
{
    m_findBar->hide();
    search({}); // stops the search and takes the highlights away
    setFocus(Qt::OtherFocusReason);
}

void PdfView::search(const QString &text)
{
    m_matches.clear();
    m_currentMatch = -1;
    m_searchDone = text.trimmed().isEmpty();
    m_locatingPage = -1;
    m_showWhenLocated = false;
    ++m_findRequest;
    if (m_source && m_state == State::Shown)
        m_source->find({0, m_findRequest, text.toStdString(), m_current});
    if (m_searchDone)
        m_findRequest = 0;
    refreshFindCount();
    update();
    emit matchesChanged();
}

void PdfView::onTextFound(const core::engine::TextFound &answer)
{
    const PdfTextMatches &matches = answer.matches;
    const bool done = answer.done;
    if (answer.request != m_findRequest || answer.request == 0)
        return;
    core::pdf::mergePageMatches(m_matches, matches, m_currentMatch);
    // A search again from a page, for its matches' places, keeps the count it had.
    m_searchDone = m_searchDone || done;
    const bool first = m_currentMatch < 0 && !m_matches.empty();
    if (first)
        m_currentMatch = core::pdf::firstMatchFrom(m_matches, m_current);
    const bool located = m_showWhenLocated && m_currentMatch >= 0 && !m_matches[size_t(m_currentMatch)].rects.empty();
    refreshFindCount();
    if (first || located)
        showMatch(m_currentMatch);
    else if (!matches.empty())
        update();
    if (!first)
        locateMatchesOnCurrentPage();
    emit matchesChanged();
}

void PdfView::locateMatchesOnCurrentPage()
{
    if (m_matches.empty() || m_current == m_locatingPage || !m_source || m_state != State::Shown)
        return;
    const auto first = std::lower_bound(m_matches.begin(), m_matches.end(), m_current,
                                        [](const core::pdf::TextMatch &m, int p) { return m.page < p; });
    if (first == m_matches.end() || first->page != m_current || !first->rects.empty())
        return;
    // The engine gives places to the matches on the page a search starts from: search again
    // from this one. Its text is kept there, so this costs little beyond the places.
    m_locatingPage = m_current;
    m_source->find({0, ++m_findRequest, m_findBar->field()->text().toStdString(), m_current});
}

void PdfView::stepMatch(bool forward)
{
    if (m_matches.empty())
        return;
    m_currentMatch = core::pdf::steppedMatch(m_currentMatch, int(m_matches.size()), forward);
    refreshFindCount();
    showMatch(m_currentMatch);
    emit matchesChanged();
}

void PdfView::refreshFindCount()
{
    m_findBar->setCount(m_currentMatch + 1, int(m_matches.size()));
}

void PdfView::showMatch(int index)
{
    update();
    if (index < 0 || index >= int(m_matches.size()) || m_layout.isEmpty())
        return;
    const core::pdf::TextMatch &match = m_matches[size_t(index)];
    m_showWhenLocated = false;
    if (match.page >= pageCount())
        return;
    if (match.rects.empty()) {
        // Its place on the page is not known yet: the page first, the match once placed.
        const PageTarget target = alignPage(m_layout, match.page, PageAlignment::Top, viewSize(), m_viewport.zoom);
        m_current = match.page;
        m_navigated = match.page;
        recomputeScales();
        animateTo(target.viewport, kKeyAnimationMs);
        m_showWhenLocated = true;
        locateMatchesOnCurrentPage();
        return;
    }
    const RectF page = m_layout.pageRect(match.page);
    RectF bounds = match.rects.front();
    for (const RectF &r : match.rects) {
        const double right = std::max(bounds.right(), r.right()), bottom = std::max(bounds.bottom(), r.bottom());
        bounds.x = std::min(bounds.x, r.x);
        bounds.y = std::min(bounds.y, r.y);
        bounds.width = right - bounds.x;
        bounds.height = bottom - bounds.y;
    }
    const RectF target{page.x + bounds.x, page.y + bounds.y, bounds.width, bounds.height};
    const RectF visible = (isAnimating() ? m_animationTo : m_viewport).visibleRect(viewSize());
    if (target.intersected(visible) == target)
        return; // in view already: it only changes colour
    // As going to a page aligns it: the match's line a margin below the view's top, the page
    // centred across, unless the match would then lie outside; the zoom stays.
    Viewport v = m_viewport;
    v.origin.y = target.y - kPageMargin;
    v.origin.x = page.center().x - visible.width / 2;
    if (target.x < v.origin.x || target.right() > v.origin.x + visible.width)
        v.origin.x = target.x - kPageMargin;
    m_current = match.page;
    m_navigated = match.page;
    recomputeScales();
    animateTo(v, kKeyAnimationMs);
}

void PdfView::selectPage()
{
    if (m_state != State::Shown || !m_source || m_layout.isEmpty())
        return;
    clearSelection();
    wantSelection({{m_current, true, {}, {}}});
}

std::vector<PdfTextSelection> PdfView::selection() const
{
    std::vector<PdfTextSelection> parts;
    for (const auto &[page, part] : m_selectionParts)
        if (part.answer.page >= 0)
            parts.push_back(part.answer);
    return parts;
}

QString PdfView::selectedText() const
{
    QStringList texts;
    for (const auto &[page, part] : m_selectionParts)
        if (!part.answer.text.isEmpty())
            texts << part.answer.text;
    return texts.join(QLatin1Char('\n'));
}

void PdfView::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void PdfView::clearSelection()
{
    ++m_selectRequest; // an answer on its way is dropped
    if (m_selectionParts.empty())
        return;
    m_selectionParts.clear();
    update();
    emit selectionChanged();
}

void PdfView::wantSelection(const std::vector<core::pdf::PageSelection> &parts)
{
    bool dropped = false;
    for (auto it = m_selectionParts.begin(); it != m_selectionParts.end();) {
        const bool kept = std::any_of(parts.begin(), parts.end(), [&](const auto &p) { return p.page == it->first; });
        dropped = dropped || !kept;
        it = kept ? std::next(it) : m_selectionParts.erase(it);
    }
    for (const core::pdf::PageSelection &wanted : parts) {
        if (wanted.page < 0 || wanted.page >= pageCount())
            continue;
        auto [it, added] = m_selectionParts.try_emplace(wanted.page);
        if (added)
            it->second.answer.page = -1;
        it->second.wanted = wanted;
        askSelectionPart(wanted.page);
    }
    if (dropped) {
        update();
        emit selectionChanged();
    }
}

void PdfView::askSelectionPart(int page)
{
    const auto it = m_selectionParts.find(page);
    if (it == m_selectionParts.end() || !m_source)
        return;
    SelectionPart &part = it->second;
    // One request per page at a time: a drag moves faster than pages' text is read.
    if (part.request != 0 || (part.answer.page >= 0 && part.asked == part.wanted))
        return;
    part.asked = part.wanted;
    part.request = ++m_selectRequest;
    m_source->selectText({0, part.request, page, {part.asked.from.x, part.asked.from.y},
                          {part.asked.to.x, part.asked.to.y}, part.asked.whole});
}

void PdfView::onTextSelected(const core::engine::TextSelected &answer)
{
    const quint64 request = answer.request;
    const PdfTextSelection selection{answer.page, QString::fromStdString(answer.text), answer.rects};
    const auto it = m_selectionParts.find(selection.page);
    if (it == m_selectionParts.end() || it->second.request != request)
        return;
    it->second.request = 0;
    it->second.answer = selection;
    if (!(it->second.asked == it->second.wanted))
        askSelectionPart(selection.page);
    update();
    emit selectionChanged();
}

void PdfView::paintMatches(QPainter &painter, int page, const RectF &pageRect)
{
    const auto first = std::lower_bound(m_matches.begin(), m_matches.end(), page,
                                        [](const core::pdf::TextMatch &m, int p) { return m.page < p; });
    for (auto it = first; it != m_matches.end() && it->page == page; ++it) {
        const bool current = int(it - m_matches.begin()) == m_currentMatch;
        for (const RectF &r : it->rects) {
            const PointF topLeft = m_viewport.toView({pageRect.x + r.x, pageRect.y + r.y});
            painter.fillRect(QRectF(topLeft.x, topLeft.y, r.width * m_viewport.zoom, r.height * m_viewport.zoom),
                             QColor::fromRgba(current ? kCurrentMatchColour : kMatchColour));
        }
    }
}

SizeF PdfView::viewSize() const { return {double(width()), double(height())}; }

void PdfView::recomputeScales()
{
    if (m_layout.isEmpty())
        return;
    m_scales = zoomScales(viewSize(), m_layout.documentSize(), {m_layout.pageRect(m_current).width,
                                                                m_layout.pageRect(m_current).height});
    m_stops = core::pdf::zoomStops(m_scales);
}

void PdfView::showFirstDisplay()
{
    if (!m_firstDisplayPending || m_layout.isEmpty() || width() <= 0 || height() <= 0)
        return;
    m_firstDisplayPending = false;
    m_current = 0;
    m_navigated = 0;
    recomputeScales();
    const PageTarget target = alignPage(m_layout, 0, PageAlignment::Top, viewSize(), m_scales.cover);
    setViewport({m_scales.cover, target.viewport.origin});
}

void PdfView::setViewport(const Viewport &viewport)
{
    m_viewport = constrained(viewport, viewSize(), m_layout.documentSize(), m_scales.minimum);
    if (!isAnimating())
        updateCurrentPage();
    locateMatchesOnCurrentPage();
    refreshPageLabel();
    refreshSharpness();
    scheduleRenders();
    update();
    emit viewportChanged();
}

void PdfView::updateCurrentPage()
{
    if (m_layout.isEmpty())
        return;
    const int current = core::pdf::currentPage(m_layout, m_viewport.visibleRect(viewSize()), m_navigated);
    if (current != m_current) {
        m_current = current;
        recomputeScales();
    }
}

void PdfView::stopMotion()
{
    m_animation.stop();
    m_flingTimer.stop();
}

void PdfView::animateTo(const Viewport &target, int durationMs)
{
    stopMotion();
    m_animationFrom = m_viewport;
    m_animationTo = constrained(target, viewSize(), m_layout.documentSize(), m_scales.minimum);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.start();
    // The destination's pages are asked for now, before the first frame is painted.
    if (m_state == State::Shown && !m_firstDisplayPending) {
        m_renderTimer.stop();
        requestRenders();
    }
}

void PdfView::goToPage(int n)
{
    if (m_state != State::Shown || m_layout.isEmpty())
        return;
    const PageTarget target = core::pdf::goToPage(m_layout, n, viewSize(), m_viewport.zoom);
    m_current = target.page;
    m_navigated = target.page;
    recomputeScales();
    animateTo(target.viewport, kKeyAnimationMs);
}

void PdfView::zoomTo(double zoom)
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    animateTo(zoomedAbout(m_viewport, zoom, {centre.x(), centre.y()}), kKeyAnimationMs);
}

void PdfView::panBy(double dxView, double dyView)
{
    Viewport v = m_viewport;
    v.origin.x += dxView / v.zoom;
    v.origin.y += dyView / v.zoom;
    setViewport(v);
}

void PdfView::act(PdfKeyAction action)
{
    if (m_state != State::Shown || m_layout.isEmpty())
        return;
    switch (action) {
    case PdfKeyAction::None: return;
    case PdfKeyAction::PreviousPage: goToPage(m_current); return; // m_current is 0-based
    case PdfKeyAction::NextPage: goToPage(m_current + 2); return;
    case PdfKeyAction::FirstPage: goToPage(1); return;
    case PdfKeyAction::LastPage: goToPage(pageCount()); return;
    case PdfKeyAction::ZoomIn: zoomTo(nextZoomStop(m_stops, m_viewport.zoom)); return;
    case PdfKeyAction::ZoomOut: zoomTo(previousZoomStop(m_stops, m_viewport.zoom)); return;
    default: break;
    }
    stopMotion();
    const double step = kArrowStep * m_viewport.zoom; // in view pixels
    switch (action) {
    case PdfKeyAction::ScrollDown: panBy(0, step); break;
    case PdfKeyAction::ScrollUp: panBy(0, -step); break;
    case PdfKeyAction::ScrollRight: panBy(step, 0); break;
    case PdfKeyAction::ScrollLeft: panBy(-step, 0); break;
    default: break;
    }
}

void PdfView::openPageField()
{
    if (m_state != State::Shown || m_layout.isEmpty())
        return;
    m_pageLabel->hide();
    m_pageField->open(currentPage(), pageCount());
    placeOverlays();
}

void PdfView::onPageFieldSubmitted(const QString &text)
{
    const std::optional<int> page = parsePageNumber(text.toStdString(), pageCount());
    if (!page) {
        m_pageField->refuse();
        return;
    }
    setFocus(Qt::OtherFocusReason);
    m_pageField->close(); // also where the window is not active and no focus change arrives
    goToPage(*page);
}

void PdfView::refreshPageLabel()
{
    if (m_state != State::Shown || m_layout.isEmpty() || m_firstDisplayPending || m_pageField->isVisible())
        return;
    m_pageLabel->setPage(currentPage(), pageCount());
    m_pageLabel->noteMovement();
    placeOverlays();
}

void PdfView::placeOverlays()
{
    m_outlinePanel->setGeometry(0, 0, std::min(PdfOutlinePanel::kWidth, width()), height());
    m_findBar->move(width() - m_findBar->width() - PdfFindBar::kMargin, PdfFindBar::kMargin);
    for (QWidget *overlay : {static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_pageField)}) {
        const QSize size = overlay->size();
        overlay->move((width() - size.width()) / 2, height() - kLabelBottomGap - size.height());
    }
}

void PdfView::scheduleRenders()
{
    if (m_state != State::Shown || m_firstDisplayPending)
        return;
    // An animation's destination is known: ask for it at once. A zoom that moves by gesture
    // waits to settle; plain scrolling asks at once.
    const double deviceScale = (isAnimating() ? m_animationTo.zoom : m_viewport.zoom) * devicePixelRatioF();
    const bool zoomMoved = !sameScale(m_plannedScale, deviceScale);
    if (zoomMoved && m_plannedScale > 0 && !isAnimating()) {
        m_renderTimer.start(kZoomSettleMs);
    } else if (!m_renderTimer.isActive()) {
        m_renderTimer.start(0);
    }
}

void PdfView::requestRenders()
{
    if (!m_source || m_state != State::Shown)
        return;
    const double deviceScale = (isAnimating() ? m_animationTo.zoom : m_viewport.zoom) * devicePixelRatioF();
    m_plannedScale = deviceScale;
    // While the view glides somewhere, the pages where it will stop come first.
    const Viewport &destination = isAnimating() ? m_animationTo : m_viewport;
    const RectF visible = destination.visibleRect(viewSize());
    const std::vector<RenderRequest> plan = planRenders(m_layout, visible, deviceScale);
    std::vector<core::engine::RenderJob> jobs;
    m_plannedPages.clear();
    for (const RenderRequest &request : plan) {
        m_plannedPages.insert(request.page);
        if (m_failedPages.count(request.page) > 0)
            continue;
        const PdfPageCache::Entry *have = m_cache.find(request.page);
        if (have && sameScale(have->scale, request.scale))
            continue;
        jobs.push_back({request.page, request.scale, request.inView});
    }
    m_plannedCentre = visible.center().y;
    trimCache();
    m_source->setWanted({0, m_receivedSequence, std::move(jobs)});
}

void PdfView::trimCache()
{
    m_cache.trim([this](int page) { return std::abs(m_layout.pageRect(page).center().y - m_plannedCentre); },
                 [this](int page) { return m_plannedPages.count(page) > 0; });
}

void PdfView::refreshSharpness()
{
    bool sharp = m_state == State::Shown && !m_layout.isEmpty() && !m_firstDisplayPending;
    if (sharp) {
        const RectF visible = m_viewport.visibleRect(viewSize());
        const double deviceScale = m_viewport.zoom * devicePixelRatioF();
        const PageLayout::Range range = m_layout.pagesBetween(visible.y, visible.bottom());
        for (int i = range.first; sharp && i <= range.last; ++i) {
            const RectF page = m_layout.pageRect(i);
            if (page.intersected(visible).area() <= 0)
                continue;
            if (m_failedPages.count(i) > 0)
                continue; // nothing sharper will come
            const PdfPageCache::Entry *have = m_cache.find(i);
            const double wanted = std::min(deviceScale, std::sqrt(kMaxInViewPagePixels / page.area()));
            sharp = have && sameScale(have->scale, wanted);
        }
    }
    m_sharp = sharp;
}

void PdfView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kit::colors::kGrey500));
    if (m_state != State::Shown || m_layout.isEmpty() || m_firstDisplayPending) {
        emit painted(false);
        return;
    }
    const RectF visible = m_viewport.visibleRect(viewSize());
    const PageLayout::Range range = m_layout.pagesBetween(visible.y, visible.bottom());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = range.first; i <= range.last; ++i) {
        const RectF page = m_layout.pageRect(i);
        const PointF topLeft = m_viewport.toView({page.x, page.y});
        const PdfPageCache::Entry *rendering = m_cache.find(i);
        RectF placed{topLeft.x, topLeft.y, page.width * m_viewport.zoom, page.height * m_viewport.zoom};
        if (rendering)
            placed = core::pdf::renderingRect(placed, rendering->image.width(), rendering->image.height(),
                                              devicePixelRatioF());
        const QRectF sheet(placed.x, placed.y, placed.width, placed.height);
        PageShadow::paint(painter, sheet);
        painter.fillRect(sheet, QColor::fromRgba(kit::colors::kWhite));
        if (rendering) {
            painter.drawImage(sheet, rendering->image);
            if (!m_matches.empty())
                paintMatches(painter, i, page);
            if (const auto part = m_selectionParts.find(i); part != m_selectionParts.end()) {
                for (const RectF &r : part->second.answer.rects) {
                    const PointF at = m_viewport.toView({page.x + r.x, page.y + r.y});
                    painter.fillRect(QRectF(at.x, at.y, r.width * m_viewport.zoom, r.height * m_viewport.zoom),
                                     QColor::fromRgba(kSelectionColour));
                }
            }
        } else if (m_failedPages.count(i) > 0) {
            painter.setPen(QColor::fromRgba(kit::colors::kGrey500));
            painter.setFont(font());
            // In the middle of the sheet's visible part, so a tall page shows it wherever it is.
            painter.drawText(sheet.intersected(QRectF(rect())), Qt::AlignCenter | Qt::TextWordWrap, kPageFailedText);
        }
    }
    emit painted(m_sharp);
}

void PdfView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_banner)
        m_banner->setGeometry(rect());
    placeOverlays();
    if (m_state != State::Shown || m_layout.isEmpty())
        return;
    if (m_firstDisplayPending) {
        showFirstDisplay();
        return;
    }
    recomputeScales();
    // Hold the view inside the document at once, then glide back to the current page.
    setViewport(m_viewport);
    const PageTarget target = alignPage(m_layout, m_current, PageAlignment::Top, viewSize(), m_viewport.zoom);
    m_navigated = m_current;
    animateTo(target.viewport, kResizeAnimationMs);
}

void PdfView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    stopMotion();
    if (event->modifiers().testFlag(Qt::ShiftModifier) && m_state == State::Shown && !m_layout.isEmpty()) {
        const PointF at = m_viewport.toDocument({event->position().x(), event->position().y()});
        if (const std::optional<PagePoint> on = pagePointAt(m_layout, at)) {
            clearSelection();
            m_selecting = true;
            m_selectPage = on->page;
            m_selectFrom = on->at;
            return;
        }
    }
    clearSelection();
    m_dragging = true;
    m_lastDragPos = event->position();
    m_samples = {{m_clock.elapsed(), event->position()}};
}

void PdfView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting) {
        // The page under the pointer, or the nearest one when it is in a margin or past the ends.
        const PointF at = m_viewport.toDocument({event->position().x(), event->position().y()});
        const core::pdf::PageLayout::Range near = m_layout.pagesBetween(at.y, at.y);
        int page = at.y < 0 ? 0 : pageCount() - 1;
        if (!near.isEmpty())
            page = at.y <= m_layout.pageRect(near.first).bottom() ? near.first : near.last;
        wantSelection(core::pdf::selectionParts(m_selectPage, m_selectFrom, page, pointOnPage(m_layout, page, at)));
        return;
    }
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - m_lastDragPos;
    m_lastDragPos = event->position();
    panBy(-delta.x(), -delta.y());
    const qint64 now = m_clock.elapsed();
    m_samples.push_back({now, event->position()});
    while (m_samples.size() > 2 && now - m_samples.front().ms > kVelocityWindowMs)
        m_samples.erase(m_samples.begin());
}

void PdfView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting && event->button() == Qt::LeftButton) {
        m_selecting = false;
        return;
    }
    if (!m_dragging || event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    const qint64 now = m_clock.elapsed();
    if (m_samples.size() < 2 || now - m_samples.back().ms > kVelocityWindowMs)
        return;
    const DragSample &first = m_samples.front();
    const double seconds = std::max<qint64>(1, m_samples.back().ms - first.ms) / 1000.0;
    const QPointF velocity = (m_samples.back().pos - first.pos) / seconds;
    if (std::hypot(velocity.x(), velocity.y()) < kMinFlingSpeed)
        return;
    m_flingVelocity = velocity;
    m_flingLastMs = now;
    m_flingTimer.start();
}

void PdfView::flingStep()
{
    const qint64 now = m_clock.elapsed();
    const double seconds = (now - m_flingLastMs) / 1000.0;
    m_flingLastMs = now;
    const QPointF moved(flingDistance(m_flingVelocity.x(), seconds), flingDistance(m_flingVelocity.y(), seconds));
    m_flingVelocity = {flingVelocityAfter(m_flingVelocity.x(), seconds),
                       flingVelocityAfter(m_flingVelocity.y(), seconds)};
    const Viewport before = m_viewport;
    panBy(-moved.x(), -moved.y());
    const bool stuck = m_viewport == before && seconds > 0;
    if (stuck || std::hypot(m_flingVelocity.x(), m_flingVelocity.y()) < kFlingStopSpeed)
        m_flingTimer.stop();
}

void PdfView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (m_state != State::Shown)
        return;
    stopMotion();
    const bool touchpad = !event->pixelDelta().isNull() && event->phase() != Qt::NoScrollPhase;
    if (touchpad) {
        panBy(-event->pixelDelta().x(), -event->pixelDelta().y());
        return;
    }
    // The wheel's scroll distance: the system's lines per notch, in logical pixels.
    const double perNotch = QApplication::wheelScrollLines() * kScrollPixelsPerLine;
    const QPointF distance = QPointF(event->angleDelta()) / 120.0 * perNotch;
    panBy(-distance.x() * kWheelFactor, -distance.y() * kWheelFactor);
}

bool PdfView::isOwnShortcut(const QKeyEvent *key) const
{
    if (!key->modifiers().testFlag(Qt::ControlModifier))
        return false;
    switch (key->key()) {
    case Qt::Key_G:
    case Qt::Key_F:
    case Qt::Key_C:
    case Qt::Key_A: return true;
    default: return false;
    }
}

void PdfView::keyPressEvent(QKeyEvent *event)
{
    if (isOwnShortcut(event)) {
        event->accept();
        switch (event->key()) {
        case Qt::Key_G: openPageField(); break;
        case Qt::Key_F: openFind(); break;
        case Qt::Key_C: copySelection(); break;
        default: selectPage(); break;
        }
        return;
    }
    const PdfKeyAction action = pdfKeyAction(event->key(), event->modifiers());
    if (action == PdfKeyAction::None)
        return QWidget::keyPressEvent(event);
    event->accept();
    // Our own timer repeats, at the view's own pace: a further press of a key still held is
    // a repeat, whether or not the platform marks it as one.
    if (event->isAutoRepeat() || m_heldKeys.contains(event->key()))
        return;
    m_heldKeys.insert(event->key());
    act(action);
    m_repeating = action;
    m_repeatKey = event->key();
    m_repeatTimer.start(kFirstRepeatMs);
}

void PdfView::keyReleaseEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat()) {
        m_heldKeys.remove(event->key());
        if (event->key() == m_repeatKey)
            m_repeatTimer.stop();
    }
    QWidget::keyReleaseEvent(event);
}

void PdfView::focusOutEvent(QFocusEvent *event)
{
    m_repeatTimer.stop();
    m_heldKeys.clear(); // their releases go elsewhere
    QWidget::focusOutEvent(event);
}

bool PdfView::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        handleGesture(static_cast<QGestureEvent *>(event));
        return true;
    }
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture && m_state == State::Shown) {
            stopMotion();
            const QPointF at = gesture->position();
            setViewport(zoomedAbout(m_viewport, m_viewport.zoom * (1 + gesture->value()), {at.x(), at.y()}));
            return true;
        }
    }
    // Tab must not leave the view while it takes keys; Space and arrows are ours.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (pdfKeyAction(key->key(), key->modifiers()) != PdfKeyAction::None || isOwnShortcut(key)) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PdfView::handleGesture(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch || m_state != State::Shown)
        return;
    event->accept(pinch);
    stopMotion();
    if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged)) {
        const QPointF at = mapFromGlobal(pinch->centerPoint());
        setViewport(zoomedAbout(m_viewport, m_viewport.zoom * pinch->scaleFactor(), {at.x(), at.y()}));
    }
}
