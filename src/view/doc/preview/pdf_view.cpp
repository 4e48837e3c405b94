/*
 * Shows a PDF as a scrolling column of pages and turns keys, mouse, wheel and gestures into
 * movements of one viewport, kept in document points. Movements end in setViewport, directly or
 * through the frames of animateTo; it constrains the position, then refreshes current page,
 * labels, sharpness and renders. The controller opens documents and delivers renderings, matches
 * and selections, and its signals come back to the handlers here. Code that jumps to a page sets
 * m_current and m_navigated and calls recomputeScales before animateTo, because the scales depend
 * on the current page and limit the target.
 */
#include "view/doc/preview/pdf_view.h"

#include "core/pdf/fling.h"
#include "core/pdf/render_plan.h"
#include "kit/soft_theme.h"
#include "view/doc/preview/page_shadow.h"
#include "view/doc/preview/pdf_error_banner.h"
#include "kit/find_bar.h"
#include "view/doc/preview/pdf_outline_panel.h"
#include "view/doc/preview/pdf_page_field.h"
#include "view/doc/preview/pdf_page_label.h"
#include "view/doc/preview/pdf_zoom_label.h"
#include "core/pdf/page_navigation.h"
#include "core/pdf/text_search.h"

#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QContextMenuEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QStyleHints>
#include <cmath>

using namespace core::pdf;

namespace {
constexpr int kFlingTickMs = 16;
// Used twice: drag samples older than this are dropped, and a release this long after the last
// movement starts no fling.
constexpr int kVelocityWindowMs = 80;
constexpr double kMinFlingSpeed = 100; // logical pixels per second
constexpr int kZoomSettleMs = 80;      // renders wait this long after a zoom change
constexpr double kScrollPixelsPerLine = 20;
constexpr int kLabelBottomGap = 16;
constexpr int kBadgeGap = 8; // between the page label and the zoom label
// QRgb is 0xAARRGGBB, so an alpha of 0x66 is 102 of 255, 40 % opaque: the text under a highlight
// stays readable.
constexpr QRgb kMatchColour = 0x66FFEB3B;        // translucent yellow
constexpr QRgb kCurrentMatchColour = 0x99FF9800; // stronger orange
constexpr QRgb kSelectionColour = 0x552196F3;    // translucent blue

} // namespace

PdfView::PdfView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("PDF document"));
    // Qt no longer clears the widget before painting, so paintEvent has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_AcceptTouchEvents);
    grabGesture(Qt::PinchGesture);

    // The animation carries only progress from 0 to 1; the positions are blended from
    // m_animationFrom and m_animationTo at each tick. That lets afterPageSizes shift both ends
    // while it runs.
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        setViewport(blended(m_animationFrom, m_animationTo, value.toDouble(), viewSize()));
    });
    // While animating, setViewport leaves the current page alone, so it is worked out here, at the
    // end. QVariantAnimation does not emit finished when it is stopped early; then the next
    // setViewport catches up.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        updateCurrentPage();
        refreshPageLabel();
        scheduleRenders();
    });

    m_renderTimer.setSingleShot(true);
    connect(&m_renderTimer, &QTimer::timeout, this, &PdfView::requestRenders);
    m_flingTimer.setInterval(kFlingTickMs);
    connect(&m_flingTimer, &QTimer::timeout, this, &PdfView::flingStep);
    // The first timeout comes after kFirstRepeatMs, set in keyPressEvent; from then on the timer
    // runs at kRepeatMs. It is stopped by the key's release or by losing focus.
    connect(&m_repeatTimer, &QTimer::timeout, this, [this] {
        m_repeatTimer.setInterval(kRepeatMs);
        act(m_repeating);
    });
    m_clock.start();

    m_pageLabel = new PdfPageLabel(this);
    connect(m_pageLabel, &PdfPageLabel::clicked, this, &PdfView::openPageField);
    m_zoomLabel = new PdfZoomLabel(this);
    buildZoomMenu();
    m_pageField = new PdfPageField(this);
    connect(m_pageField, &PdfPageField::submitted, this, &PdfView::onPageFieldSubmitted);
    connect(m_pageField, &PdfPageField::closed, this, &PdfView::refreshPageLabel);
    m_outlinePanel = new PdfOutlinePanel(this);
    connect(m_outlinePanel, &PdfOutlinePanel::entryChosen, this, &PdfView::goToOutlineEntry);
    m_findBar = new kit::FindBar(QStringLiteral("Find"), this);
    m_findBar->setCountText(QStringLiteral("0 of 0"));
    connect(m_findBar, &kit::FindBar::textChanged, this, &PdfView::search);
    connect(m_findBar, &kit::FindBar::next, this, [this] { stepMatch(true); });
    connect(m_findBar, &kit::FindBar::previous, this, [this] { stepMatch(false); });
    connect(m_findBar, &kit::FindBar::closeRequested, this, &PdfView::closeFind);

    PdfDocumentController *c = &m_controller;
    connect(c, &PdfDocumentController::stateChanged, this, &PdfView::onStateChanged);
    connect(c, &PdfDocumentController::opened, this, &PdfView::onOpened);
    connect(c, &PdfDocumentController::openFailed, this, &PdfView::onOpenFailed);
    connect(c, &PdfDocumentController::pageSizesArriving, this, &PdfView::beforePageSizes);
    connect(c, &PdfDocumentController::pageSizesArrived, this, &PdfView::afterPageSizes);
    // Sharpness comes before the repaint, because paintEvent reports m_sharp with its painted
    // signal.
    connect(c, &PdfDocumentController::pageRendered, this, [this](int page) {
        refreshSharpness();
        update();
        emit pageRendered(page);
    });
    // A failed page no longer counts as waiting for a sharper image, so the view can become sharp
    // through a failure too.
    connect(c, &PdfDocumentController::pageFailed, this, [this] {
        refreshSharpness();
        update();
    });
    connect(c, &PdfDocumentController::outlineChanged, this, &PdfView::onOutlineChanged);
    connect(c, &PdfDocumentController::matchesFound, this, &PdfView::onMatchesFound);
    connect(c, &PdfDocumentController::selectionChanged, this, [this] {
        update();
        emit selectionChanged();
    });
}

PdfView::~PdfView()
{
    blockSignals(true); // whoever listens may be half destroyed by now
    closeDocument();
}

void PdfView::setPath(const QString &path)
{
    // Setting the path of the document already open changes nothing and keeps the reading place.
    // The same path is opened again if it is not open now, for instance after a failure.
    if (path == m_controller.path() && m_controller.isOpen())
        return;
    closeDocument();
    m_controller.open(path, openingViewSize(), devicePixelRatioF());
}

void PdfView::openWithPassword(const QString &password)
{
    // A password is tried only after a failed opening, and the path is the one the controller
    // still holds.
    if (state() != State::Failed || m_controller.path().isEmpty())
        return;
    // The banner stays while the password is tried.
    closeDocument();
    m_controller.openWithPassword(password, openingViewSize(), devicePixelRatioF());
}

core::engine::PointSize PdfView::openingViewSize() const
{
    // A view not shown yet has no real size: page 1 then waits for the first wish list instead
    // of being rendered ahead at a scale that would not be used.
    if (!isVisible())
        return {};
    return {double(width()), double(height())};
}

// Ends movement and pending renders before the controller lets the document go, then resets the
// per-document state. It runs before each opening and from the destructor, so it has to work with
// no document open as well.
void PdfView::closeDocument()
{
    stopMotion();
    m_renderTimer.stop();
    // Read before the controller closes: a change to a state other than Shown hides the find bar
    // in applyState, and the answer would then be lost.
    const bool findShown = m_findBar->isVisible() || !matches().empty();
    m_controller.close();
    m_current = 0;
    m_navigated = 0;
    m_sharp = false;
    m_firstDisplayPending = false;
    m_selecting = false;
    if (findShown) {
        m_findBar->hide();
        m_findBar->field()->clear(); // no document now: nothing is asked for
    }
}

// Brings the child widgets in line with the state. The banner exists only after a first failure,
// hence the null check; the other overlays are hidden outside Shown and come back through their
// own open or refresh methods.
void PdfView::applyState(State state)
{
    if (m_banner) {
        m_banner->setVisible(state == State::Failed);
        m_banner->setGeometry(rect());
    }
    if (state != State::Shown) {
        m_findBar->hide();
        m_pageField->hide();
        m_pageLabel->hide();
        m_zoomLabel->hide();
        m_zoomMenu->hide();
        setOutlineShown(false);
    }
}

void PdfView::onStateChanged(State state)
{
    applyState(state);
    update();
    emit stateChanged(state);
}

// If the view has no size or the layout is still empty, showFirstDisplay returns with the flag
// set, and a later resizeEvent finishes the job.
void PdfView::onOpened()
{
    m_firstDisplayPending = true;
    showFirstDisplay();
    // The keys work at once, without a click into the page first.
    setFocus(Qt::OtherFocusReason);
}

void PdfView::onOpenFailed(const core::engine::OpenFailed &answer, bool passwordTried)
{
    const bool passwordRequired = answer.passwordRequired;
    if (!m_banner) { // made only when needed: most documents open
        m_banner = new PdfErrorBanner(this);
        connect(m_banner, &PdfErrorBanner::passwordEntered, this, &PdfView::openWithPassword);
    }
    // A wrong password keeps the first failure's words; the note under the field says why.
    if (!(passwordRequired && passwordTried))
        m_banner->setFailure(QString::fromStdString(answer.message), QString::fromStdString(answer.details));
    // Repeated here because a state change that arrived before the banner was made could not show
    // it.
    applyState(State::Failed);
    m_banner->setPasswordEntry(passwordRequired, passwordRequired && passwordTried);
}

// Runs while the layout still has its old page sizes and records where things are; afterPageSizes
// compares these values with the new layout to keep the reading place. The two belong together, in
// this order.
void PdfView::beforePageSizes()
{
    const PageLayout &layout = pageLayout();
    BeforeSizes &b = m_beforeSizes;
    b.current = layout.pageRect(m_current);
    b.documentWidth = layout.documentSize().width;
    // Still at the first display's zoom: the document's real cover scale replaces it, as if
    // the sizes had been known from the start.
    b.atCover = !m_firstDisplayPending && !isAnimating() && std::abs(m_viewport.zoom - m_scales.cover) < 1e-9;
    b.visible = m_viewport.visibleRect(viewSize());
    const PageLayout::Range top = layout.pagesBetween(b.visible.y, b.visible.y);
    // A view top that lies on no page falls back to the current page.
    b.topPage = top.isEmpty() ? m_current : top.first;
    b.topRect = layout.pageRect(b.topPage);
}

void PdfView::afterPageSizes()
{
    const PageLayout &layout = pageLayout();
    const BeforeSizes &b = m_beforeSizes;
    if (b.atCover) {
        recomputeScales();
        // The page at the view's top stays there, at the same place within it.
        const RectF topRect = layout.pageRect(b.topPage);
        // The place within the page is kept as a fraction. With the old page at y 1000, 800 high,
        // and the view's top at 1200, it is 0.25; if the page is now at 1100 and 1000 high, the
        // new top is 1350. A page of no height counts as 0.
        const double within = b.topRect.height > 0 ? (b.visible.y - b.topRect.y) / b.topRect.height : 0;
        Viewport rescaled{m_scales.cover, m_viewport.origin};
        rescaled.origin.y = topRect.y + within * topRect.height;
        rescaled.origin.x += (layout.documentSize().width - b.documentWidth) / 2;
        setViewport(rescaled);
        return;
    }
    // Keep the current page where it was on screen.
    const RectF after = layout.pageRect(m_current);
    Viewport moved = m_viewport;
    moved.origin.y += after.y - b.current.y;
    // Half the growth in width keeps the document's middle line in place: from 600 to 700 points
    // wide, x moves by 50.
    moved.origin.x += (layout.documentSize().width - b.documentWidth) / 2;
    recomputeScales();
    // Before the first display there is no reading place to hold; the new scales are enough, and
    // showFirstDisplay uses them.
    if (m_firstDisplayPending)
        return;
    // A running animation blends between positions of the old layout. Without the same shift at
    // both ends, its next tick would undo the correction made below.
    if (isAnimating()) {
        m_animationFrom.origin.y += after.y - b.current.y;
        m_animationTo.origin.y += after.y - b.current.y;
    }
    setViewport(moved);
}

void PdfView::onOutlineChanged()
{
    if (outline().empty()) {
        m_outlinePanel->clear();
        setOutlineShown(false);
    } else {
        m_outlinePanel->setOutline(outline());
    }
    emit outlineChanged();
}

void PdfView::setOutlineShown(bool shown)
{
    // A wish to show the outline is granted only for a shown document that has one. Hiding passes
    // unchanged, and a call that changes nothing emits no signal.
    shown = shown && !outline().empty() && state() == State::Shown;
    if (shown == isOutlineShown())
        return;
    m_outlinePanel->setVisible(shown);
    placeOverlays();
    // Stacking matters only while the panel lies over the view; with another parent it is laid out
    // elsewhere.
    if (shown && m_outlinePanel->parentWidget() == this)
        m_outlinePanel->raise();
    emit outlineShownChanged(shown);
}

bool PdfView::isOutlineShown() const { return m_outlinePanel->isVisible(); }

void PdfView::goToOutlineEntry(int index)
{
    if (state() != State::Shown || pageLayout().isEmpty() || index < 0 || index >= int(outline().size()))
        return;
    const core::pdf::OutlineEntry &entry = outline()[size_t(index)];
    // An entry may name a page the document lacks: 12 in a document of 10 pages becomes 9, the
    // last 0-based index.
    const int page = std::clamp(int(entry.page), 0, pageCount() - 1);
    PageTarget target = alignPage(pageLayout(), page, PageAlignment::Top, viewSize(), m_viewport.zoom);
    if (entry.hasPosition()) {
        // The entry's point at the top of the view; the page's own margin above page tops.
        const RectF rect = pageLayout().pageRect(page);
        // Only the vertical place is replaced; the horizontal one stays as alignPage chose it. An
        // entry below the page's end is held at its bottom: with the page at 1000 and 800 high, an
        // entry at 900 gives 1800, not 1900.
        target.viewport.origin.y = rect.y + std::min(entry.y, rect.height);
    }
    m_current = page;
    m_navigated = page;
    // Has to follow m_current, whose page size goes into the scales, and come before animateTo,
    // which limits the target by m_scales.minimum.
    recomputeScales();
    animateTo(target.viewport, kKeyAnimationMs);
}

void PdfView::openFind()
{
    if (state() != State::Shown || pageLayout().isEmpty())
        return;
    m_findBar->open();
    placeOverlays();
    // An empty field still tells the engine: it reads the pages' text ahead of the first keystroke.
    if (m_findBar->field()->text().isEmpty() || (matches().empty() && !m_controller.hasSearch()))
        search(m_findBar->field()->text());
}

void PdfView::closeFind()
{
    m_findBar->hide();
    search({}); // stops the search and takes the highlights away
    setFocus(Qt::OtherFocusReason);
}

// Starts from the current page and drops any wait for an earlier match's place, so a late answer
// cannot move the view for a text no longer asked for.
void PdfView::search(const QString &text)
{
    m_showWhenLocated = false;
    m_controller.find(text, m_current);
    refreshFindCount();
    update();
    emit matchesChanged();
}

// Handles both new matches and places filled in for known ones. The view moves in two cases: no
// match was current yet, so the first from the current page on is chosen, or showMatch was waiting
// for this match's rectangles. Otherwise the answer only repaints, and the reader is not pulled
// away.
void PdfView::onMatchesFound(const PdfTextMatches &found)
{
    const bool first = currentMatch() < 0 && !matches().empty();
    if (first)
        m_controller.setCurrentMatch(core::pdf::firstMatchFrom(matches(), m_current));
    const int current = currentMatch();
    const bool located = m_showWhenLocated && current >= 0 && !matches()[size_t(current)].rects.empty();
    refreshFindCount();
    if (first || located)
        showMatch(current);
    else if (!found.empty())
        update();
    if (!first)
        locateMatchesOnCurrentPage();
    emit matchesChanged();
}

void PdfView::locateMatchesOnCurrentPage() { m_controller.locateMatchesOn(m_current); }

void PdfView::stepMatch(bool forward)
{
    if (matches().empty())
        return;
    m_controller.setCurrentMatch(core::pdf::steppedMatch(currentMatch(), int(matches().size()), forward));
    refreshFindCount();
    showMatch(currentMatch());
    emit matchesChanged();
}

void PdfView::refreshFindCount()
{
    // The index is 0-based and negative when no match is current: -1 gives "0 of 12", index 2
    // gives "3 of 12".
    m_findBar->setCountText(QStringLiteral("%1 of %2").arg(currentMatch() + 1).arg(matches().size()));
}

// Brings a match into view in one of three ways: a match without rectangles leads to the top of
// its page, one already in view only needs the repaint, and another is scrolled to. An index out
// of range just repaints.
void PdfView::showMatch(int index)
{
    update();
    if (index < 0 || index >= int(matches().size()) || pageLayout().isEmpty())
        return;
    const core::pdf::TextMatch &match = matches()[size_t(index)];
    m_showWhenLocated = false;
    if (match.page >= pageCount())
        return;
    if (match.rects.empty()) {
        // Its place on the page is not known yet: the page first, the match once placed.
        const PageTarget target = alignPage(pageLayout(), match.page, PageAlignment::Top, viewSize(), m_viewport.zoom);
        m_current = match.page;
        m_navigated = match.page;
        recomputeScales();
        animateTo(target.viewport, kKeyAnimationMs);
        // Makes onMatchesFound call this method again once the current match has rectangles, which
        // the next line asks for.
        m_showWhenLocated = true;
        locateMatchesOnCurrentPage();
        return;
    }
    const RectF page = pageLayout().pageRect(match.page);
    RectF bounds = match.rects.front();
    for (const RectF &r : match.rects) {
        // The far edges are taken before x and y change, because right() and bottom() depend on
        // them. Joining x 10, width 20 with x 5, width 10 gives right 30, then x 5 and width 25.
        const double right = std::max(bounds.right(), r.right()), bottom = std::max(bounds.bottom(), r.bottom());
        bounds.x = std::min(bounds.x, r.x);
        bounds.y = std::min(bounds.y, r.y);
        bounds.width = right - bounds.x;
        bounds.height = bottom - bounds.y;
    }
    // Match rectangles count from their page's top-left corner; adding the page's position makes
    // them document coordinates, comparable with the visible area.
    const RectF target{page.x + bounds.x, page.y + bounds.y, bounds.width, bounds.height};
    // During an animation the place where it will stop counts, so a match that is about to come
    // into view starts no second movement.
    const RectF visible = (isAnimating() ? m_animationTo : m_viewport).visibleRect(viewSize());
    if (target.intersected(visible) == target)
        return; // in view already: it only changes colour
    // As going to a page aligns it: the match's line a margin below the view's top, the page
    // centred across, unless the match would then lie outside; the zoom stays.
    Viewport v = m_viewport;
    v.origin.y = target.y - kPageMargin;
    // With the page centre at 300 and 200 points visible, the view would span 200 to 400. A match
    // from 420 to 460 lies outside that, so the view then starts a margin left of the match.
    v.origin.x = page.center().x - visible.width / 2;
    if (target.x < v.origin.x || target.right() > v.origin.x + visible.width)
        v.origin.x = target.x - kPageMargin;
    m_current = match.page;
    m_navigated = match.page;
    recomputeScales();
    animateTo(v, kKeyAnimationMs);
}

// Takes the current page as a whole, not the document. The old selection goes first, so it is not
// shown while the new one is being fetched.
void PdfView::selectPage()
{
    if (state() != State::Shown || !m_controller.isOpen() || pageLayout().isEmpty())
        return;
    m_controller.clearSelection();
    m_controller.wantSelection({{m_current, true, {}, {}}});
}

void PdfView::copySelection() const
{
    // With nothing selected, the clipboard keeps what it had.
    const QString text = selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void PdfView::paintMatches(QPainter &painter, int page, const RectF &pageRect)
{
    const PdfTextMatches &all = matches();
    // The binary search relies on the matches being ordered by page. It spares walking through the
    // whole list for each page painted, and the distance from the start is the match's index,
    // comparable with currentMatch.
    const auto first = std::lower_bound(all.begin(), all.end(), page,
                                        [](const core::pdf::TextMatch &m, int p) { return m.page < p; });
    for (auto it = first; it != all.end() && it->page == page; ++it) {
        const bool current = int(it - all.begin()) == currentMatch();
        for (const RectF &r : it->rects) {
            const PointF topLeft = m_viewport.toView({pageRect.x + r.x, pageRect.y + r.y});
            painter.fillRect(QRectF(topLeft.x, topLeft.y, r.width * m_viewport.zoom, r.height * m_viewport.zoom),
                             QColor::fromRgba(current ? kCurrentMatchColour : kMatchColour));
        }
    }
}

SizeF PdfView::viewSize() const { return {double(width()), double(height())}; }

// The scales depend on the view's size, the document's size and the current page's size, so this
// is called again when one of them changes. The zoom stops derive from the scales and are renewed
// with them. An empty layout leaves the old values.
void PdfView::recomputeScales()
{
    if (pageLayout().isEmpty())
        return;
    m_scales = zoomScales(viewSize(), pageLayout().documentSize(), {pageLayout().pageRect(m_current).width,
                                                                pageLayout().pageRect(m_current).height});
    m_stops = core::pdf::zoomStops(m_scales);
}

void PdfView::showFirstDisplay()
{
    if (!m_firstDisplayPending || pageLayout().isEmpty() || width() <= 0 || height() <= 0)
        return;
    // Cleared before setViewport, because the labels, the render schedule and painting all hold
    // back while it is set.
    m_firstDisplayPending = false;
    m_current = 0;
    m_navigated = 0;
    recomputeScales();
    const PageTarget target = alignPage(pageLayout(), 0, PageAlignment::Top, viewSize(), m_scales.cover);
    setViewport({m_scales.cover, target.viewport.origin});
}

// The one path by which this code changes m_viewport. The position kept may differ from the one
// asked for, since it is constrained to the document and the smallest zoom; callers such as
// flingStep compare afterwards to see whether anything moved.
void PdfView::setViewport(const Viewport &viewport)
{
    const double zoomBefore = m_viewport.zoom;
    m_viewport = constrained(viewport, viewSize(), pageLayout().documentSize(), m_scales.minimum);
    if (m_viewport.zoom != zoomBefore)
        refreshZoomLabel();
    // During an animation m_current already names the destination; working it out from the pages
    // passing by would overwrite that.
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
    if (pageLayout().isEmpty())
        return;
    // m_navigated, the page last gone to on purpose, is passed along with the visible area as a
    // hint. A change of page renews the scales, because pages may differ in size.
    const int current = core::pdf::currentPage(pageLayout(), m_viewport.visibleRect(viewSize()), m_navigated);
    if (current != m_current) {
        m_current = current;
        recomputeScales();
    }
}

// Leaves the viewport where the last step put it. Input handlers call this first, as a running
// animation or fling would otherwise move the view again on its next tick.
void PdfView::stopMotion()
{
    m_animation.stop();
    m_flingTimer.stop();
}

void PdfView::animateTo(const Viewport &target, int durationMs)
{
    // Stopping first makes the new animation start from where the view is now, even halfway
    // through an earlier one.
    stopMotion();
    m_animationFrom = m_viewport;
    m_animationTo = constrained(target, viewSize(), pageLayout().documentSize(), m_scales.minimum);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::InOutCubic);
    m_animation.start();
    // The destination's pages are asked for now, before the first frame is painted.
    if (state() == State::Shown && !m_firstDisplayPending) {
        // The direct request covers what a waiting timer would have asked for, so the timer is
        // dropped.
        m_renderTimer.stop();
        requestRenders();
    }
}

// Takes a 1-based page number, while m_current, m_navigated and the target's page are 0-based.
void PdfView::goToPage(int n)
{
    if (state() != State::Shown || pageLayout().isEmpty())
        return;
    const PageTarget target = core::pdf::goToPage(pageLayout(), n, viewSize(), m_viewport.zoom);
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

// Does nothing when no zoom can be computed. Fitting the page also puts its top in view, so that
// page becomes the navigated one; the other modes keep the vertical reading place and leave
// m_navigated alone.
void PdfView::fit(FitMode mode)
{
    const RectF page = pageLayout().pageRect(m_current);
    const std::optional<double> zoom = fitZoom(mode, viewSize(), {page.width, page.height});
    if (!zoom)
        return;
    Viewport target;
    if (mode == FitMode::Page) {
        target = alignPage(pageLayout(), m_current, PageAlignment::Top, viewSize(), *zoom).viewport;
        m_navigated = m_current;
    } else {
        // The reading place stays at the view's middle; the page is centred across.
        target = zoomedAbout(m_viewport, *zoom, {width() / 2.0, height() / 2.0});
        // The visible width in points is the view's width divided by the zoom. For 800 pixels at
        // zoom 2 half of it is 200, so a page centred at 300 gets x 100.
        target.origin.x = page.center().x - width() / (2 * *zoom);
    }
    animateTo(target, kKeyAnimationMs);
}

// Takes view pixels and converts them to points: 40 pixels at zoom 2 move the view by 20. Positive
// values move towards the document's right and bottom, so handlers whose content follows the hand
// pass negated distances.
void PdfView::panBy(double dxView, double dyView)
{
    Viewport v = m_viewport;
    v.origin.x += dxView / v.zoom;
    v.origin.y += dyView / v.zoom;
    setViewport(v);
}

void PdfView::act(PdfKeyAction action)
{
    if (state() != State::Shown || pageLayout().isEmpty())
        return;
    // Actions that animate return from this first switch, as animateTo stops earlier motion
    // itself. What is left are the arrow steps, which move at once.
    switch (action) {
    case PdfKeyAction::None: return;
    // goToPage counts from 1, so on the fifth page m_current is 4: passing 4 leads to the fourth
    // page, and m_current + 2 to the sixth.
    case PdfKeyAction::PreviousPage: goToPage(m_current); return; // m_current is 0-based
    case PdfKeyAction::NextPage: goToPage(m_current + 2); return;
    case PdfKeyAction::FirstPage: goToPage(1); return;
    case PdfKeyAction::LastPage: goToPage(pageCount()); return;
    case PdfKeyAction::ZoomIn: zoomTo(nextZoomStop(m_stops, m_viewport.zoom)); return;
    case PdfKeyAction::ZoomOut: zoomTo(previousZoomStop(m_stops, m_viewport.zoom)); return;
    case PdfKeyAction::FitWidth: fit(FitMode::Width); return;
    case PdfKeyAction::FitPage: fit(FitMode::Page); return;
    case PdfKeyAction::ActualSize: zoomTo(kActualSizeZoom); return;
    default: break;
    }
    stopMotion();
    // panBy divides by the zoom again, so an arrow moves the same distance in the document at each
    // zoom level, and more pixels the larger the zoom.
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
    if (state() != State::Shown || pageLayout().isEmpty())
        return;
    // The field takes the label's place. refreshPageLabel leaves the label hidden while the field
    // is visible and runs again when the field closes.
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
    // The view takes the focus back before the field closes, so the keys move pages again at once.
    setFocus(Qt::OtherFocusReason);
    m_pageField->close(); // also where the window is not active and no focus change arrives
    goToPage(*page);
}

void PdfView::refreshPageLabel()
{
    if (state() != State::Shown || pageLayout().isEmpty() || m_firstDisplayPending || m_pageField->isVisible())
        return;
    m_pageLabel->setPage(currentPage(), pageCount());
    m_pageLabel->noteMovement();
    placeOverlays();
}

void PdfView::refreshZoomLabel()
{
    if (state() != State::Shown || pageLayout().isEmpty() || m_firstDisplayPending)
        return;
    // Where an animation goes, so its text changes once, not on every frame.
    m_zoomLabel->setZoom(isAnimating() ? m_animationTo.zoom : m_viewport.zoom);
    m_zoomLabel->noteMovement();
    placeOverlays();
}

void PdfView::buildZoomMenu()
{
    m_zoomMenu = new QMenu(this);
    m_zoomMenu->setAccessibleName(QStringLiteral("Zoom"));
    const struct {
        QString text;
        PdfKeyAction action;
        QKeySequence keys;
    } entries[]{
        {tr("Fit width"), PdfKeyAction::FitWidth, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {tr("Fit page"), PdfKeyAction::FitPage, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {tr("Actual size"), PdfKeyAction::ActualSize, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {tr("Zoom in"), PdfKeyAction::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {tr("Zoom out"), PdfKeyAction::ZoomOut, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
    };
    for (const auto &[text, action, keys] : entries) {
        // The init capture copies the action: before C++20 a lambda cannot capture a structured
        // binding by name, and the copy has to outlive this local table.
        QAction *entry = m_zoomMenu->addAction(text, this, [this, action = action] { act(action); });
        entry->setShortcut(keys);
        // Shown for the user to learn; the view's own key handling acts on them.
        entry->setShortcutContext(Qt::WidgetShortcut);
        entry->setShortcutVisibleInContextMenu(true);
    }
}

void PdfView::placeOverlays()
{
    // Laid out beside the view by the preview; over its left only where nothing lays it out.
    if (m_outlinePanel->parentWidget() == this)
        m_outlinePanel->setGeometry(0, 0, std::min(PdfOutlinePanel::kWidth, width()), height());
    m_findBar->move(width() - m_findBar->width() - kit::FindBar::kMargin, kit::FindBar::kMargin);
    // Label and field share one place, centred by their own sizes. In a view of 800 by 600, a
    // label of 60 by 24 goes to x 370, y 560.
    for (QWidget *overlay : {static_cast<QWidget *>(m_pageLabel), static_cast<QWidget *>(m_pageField)}) {
        const QSize size = overlay->size();
        overlay->move((width() - size.width()) / 2, height() - kLabelBottomGap - size.height());
    }
    // Starts from the page label's right edge: with the view 800 and the label 60 wide that is
    // 430, so the zoom label begins at 438. It follows the page label's width, so it is placed
    // again whenever that text changes.
    m_zoomLabel->move((width() + m_pageLabel->width()) / 2 + kBadgeGap,
                      height() - kLabelBottomGap - m_zoomLabel->height());
}

void PdfView::scheduleRenders()
{
    if (state() != State::Shown || m_firstDisplayPending)
        return;
    // An animation's destination is known: ask for it at once. A zoom that moves by gesture
    // waits to settle; plain scrolling asks at once.
    const double deviceScale = (isAnimating() ? m_animationTo.zoom : m_viewport.zoom) * devicePixelRatioF();
    const bool zoomMoved = !sameScale(m_controller.plannedScale(), deviceScale);
    // Starting a running timer restarts it, so the wait counts from the last zoom step: pinch
    // steps 30 ms apart lead to one request, 80 ms after the final one. With no scale planned yet
    // there is nothing to wait for.
    if (zoomMoved && m_controller.plannedScale() > 0 && !isAnimating()) {
        m_renderTimer.start(kZoomSettleMs);
    } else if (!m_renderTimer.isActive()) {
        // A delay of 0 fires once control is back in the event loop, which joins several changes
        // into one request. A timer already waiting is left alone, so scrolling does not cut short
        // the wait after a zoom.
        m_renderTimer.start(0);
    }
}

void PdfView::requestRenders()
{
    if (!m_controller.isOpen() || state() != State::Shown)
        return;
    const double deviceScale = (isAnimating() ? m_animationTo.zoom : m_viewport.zoom) * devicePixelRatioF();
    // While the view glides somewhere, the pages where it will stop come first.
    const Viewport &destination = isAnimating() ? m_animationTo : m_viewport;
    m_controller.requestRenders(destination.visibleRect(viewSize()), deviceScale);
}

// The view is sharp when each page with a visible part has a rendering at the wanted scale or has
// failed. One page short of that ends the loop.
void PdfView::refreshSharpness()
{
    bool sharp = state() == State::Shown && !pageLayout().isEmpty() && !m_firstDisplayPending;
    if (sharp) {
        const RectF visible = m_viewport.visibleRect(viewSize());
        const double deviceScale = m_viewport.zoom * devicePixelRatioF();
        const PageLayout::Range range = pageLayout().pagesBetween(visible.y, visible.bottom());
        for (int i = range.first; sharp && i <= range.last; ++i) {
            const RectF page = pageLayout().pageRect(i);
            // pagesBetween looks only at the vertical extent; a page outside the view sideways has
            // no visible area and is not waited for.
            if (page.intersected(visible).area() <= 0)
                continue;
            if (isPageFailed(i))
                continue; // nothing sharper will come
            const PdfPageCache::Entry *have = cache().find(i);
            // A page rendered at scale s takes its area times s squared in pixels, so the root
            // gives the largest scale within the limit. An area of 500,000 under a limit of
            // 8,000,000 would allow 4. Without this cap, a large page held at the limit would
            // never count as sharp.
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
    if (state() != State::Shown || pageLayout().isEmpty() || m_firstDisplayPending) {
        emit painted(false);
        return;
    }
    const RectF visible = m_viewport.visibleRect(viewSize());
    const PageLayout::Range range = pageLayout().pagesBetween(visible.y, visible.bottom());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = range.first; i <= range.last; ++i) {
        const RectF page = pageLayout().pageRect(i);
        const PointF topLeft = m_viewport.toView({page.x, page.y});
        const PdfPageCache::Entry *rendering = cache().find(i);
        RectF placed{topLeft.x, topLeft.y, page.width * m_viewport.zoom, page.height * m_viewport.zoom};
        // The sheet is fitted to the image's own pixel size, which avoids needless resampling when
        // that size matches the place.
        if (rendering)
            placed = core::pdf::renderingRect(placed, rendering->image.width(), rendering->image.height(),
                                              devicePixelRatioF());
        const QRectF sheet(placed.x, placed.y, placed.width, placed.height);
        PageShadow::paint(painter, sheet);
        painter.fillRect(sheet, QColor::fromRgba(kit::colors::kWhite));
        if (rendering) {
            // The cached image may belong to another zoom; it is then stretched into the sheet
            // until a new one arrives. Highlights and selection are drawn after it so that they
            // lie on top. A page with neither image nor failure stays a white sheet.
            painter.drawImage(sheet, rendering->image);
            if (!matches().empty())
                paintMatches(painter, i, page);
            for (const RectF &r : m_controller.selectionRects(i)) {
                const PointF at = m_viewport.toView({page.x + r.x, page.y + r.y});
                painter.fillRect(QRectF(at.x, at.y, r.width * m_viewport.zoom, r.height * m_viewport.zoom),
                                 QColor::fromRgba(kSelectionColour));
            }
        } else if (isPageFailed(i)) {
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
    if (state() != State::Shown || pageLayout().isEmpty())
        return;
    if (m_firstDisplayPending) {
        showFirstDisplay();
        return;
    }
    // The view's size goes into the scales, and the constraint on the next line uses their
    // minimum.
    recomputeScales();
    // Hold the view inside the document at once, then glide back to the current page.
    setViewport(m_viewport);
    const PageTarget target = alignPage(pageLayout(), m_current, PageAlignment::Top, viewSize(), m_viewport.zoom);
    // A resize during an animation keeps its destination page: setViewport does not touch
    // m_current while animating, and the new glide replaces the old one.
    m_navigated = m_current;
    animateTo(target.viewport, kResizeAnimationMs);
}

void PdfView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    stopMotion();
    if (event->modifiers().testFlag(Qt::ShiftModifier) && state() == State::Shown && !pageLayout().isEmpty()) {
        const PointF at = m_viewport.toDocument({event->position().x(), event->position().y()});
        // A press with Shift that hits no page falls through and starts an ordinary drag.
        if (const std::optional<PagePoint> on = pagePointAt(pageLayout(), at)) {
            m_controller.clearSelection();
            m_selecting = true;
            m_selectPage = on->page;
            m_selectFrom = on->at;
            return;
        }
    }
    m_controller.clearSelection();
    m_dragging = true;
    m_lastDragPos = event->position();
    // One sample only: a click without movement therefore has too few samples on release to start
    // a fling.
    m_samples = {{m_clock.elapsed(), event->position()}};
}

void PdfView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selecting) {
        // The page under the pointer, or the nearest one when it is in a margin or past the ends.
        const PointF at = m_viewport.toDocument({event->position().x(), event->position().y()});
        const core::pdf::PageLayout::Range near = pageLayout().pagesBetween(at.y, at.y);
        // The fallback for a pointer level with no page: above the document it is page 0,
        // otherwise the last page.
        int page = at.y < 0 ? 0 : pageCount() - 1;
        if (!near.isEmpty())
            page = at.y <= pageLayout().pageRect(near.first).bottom() ? near.first : near.last;
        // The start stays where the button went down, so the selection is worked out anew from
        // both ends on each move and can shrink or change direction.
        m_controller.wantSelection(core::pdf::selectionParts(m_selectPage, m_selectFrom, page, pointOnPage(pageLayout(), page, at)));
        return;
    }
    if (!m_dragging)
        return QWidget::mouseMoveEvent(event);
    const QPointF delta = event->position() - m_lastDragPos;
    m_lastDragPos = event->position();
    panBy(-delta.x(), -delta.y());
    const qint64 now = m_clock.elapsed();
    m_samples.push_back({now, event->position()});
    // Keeps the recent part of the drag, so the fling takes its final speed and not the average.
    // At 200 ms, a sample from 100 is dropped and one from 130 stays. Two samples are kept in any
    // case, as a speed needs both.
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
    // A hand that rested before letting go meant to stop there, so an old last sample starts no
    // fling.
    if (m_samples.size() < 2 || now - m_samples.back().ms > kVelocityWindowMs)
        return;
    const DragSample &first = m_samples.front();
    // At least 1 ms, so samples with the same time do not divide by zero. A drag of 60 pixels in
    // 50 ms gives 1200 pixels per second, well above the minimum.
    const double seconds = std::max<qint64>(1, m_samples.back().ms - first.ms) / 1000.0;
    const QPointF velocity = (m_samples.back().pos - first.pos) / seconds;
    if (std::hypot(velocity.x(), velocity.y()) < kMinFlingSpeed)
        return;
    m_flingVelocity = velocity;
    m_flingLastMs = now;
    m_flingTimer.start();
}

// Steps by the time really elapsed, so a late tick moves further instead of slowing the fling. The
// distance is taken from the speed at the start of the step, before that speed is reduced for the
// next one.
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
    // An unchanged viewport means the constraint held it at an edge, so the fling ends there. A
    // step of no duration moves nothing either and must not be taken for that.
    const bool stuck = m_viewport == before && seconds > 0;
    if (stuck || std::hypot(m_flingVelocity.x(), m_flingVelocity.y()) < kFlingStopSpeed)
        m_flingTimer.stop();
}

void PdfView::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (state() != State::Shown)
        return;
    stopMotion();
    // Pixel distances with a scroll phase are followed one to one; anything else, including pixel
    // distances without a phase, is handled as wheel notches.
    const bool touchpad = !event->pixelDelta().isNull() && event->phase() != Qt::NoScrollPhase;
    if (touchpad) {
        panBy(-event->pixelDelta().x(), -event->pixelDelta().y());
        return;
    }
    // The wheel's scroll distance: the system's lines per notch, in logical pixels.
    const double perNotch = QApplication::wheelScrollLines() * kScrollPixelsPerLine;
    // Qt reports 120 units for one notch of a common wheel. With 3 lines per notch that is 3 × 20
    // = 60 pixels before kWheelFactor; a finer wheel sending 60 units gets half.
    const QPointF distance = QPointF(event->angleDelta()) / 120.0 * perNotch;
    panBy(-distance.x() * kWheelFactor, -distance.y() * kWheelFactor);
}

void PdfView::contextMenuEvent(QContextMenuEvent *event)
{
    if (state() != State::Shown || pageLayout().isEmpty())
        return QWidget::contextMenuEvent(event);
    event->accept();
    // A menu asked for by key has no pointer place to go by, so it opens at the view's centre.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().center()) : event->globalPos();
    m_zoomMenu->popup(at);
}

bool PdfView::isOwnShortcut(const QKeyEvent *key) const
{
    // Only Ctrl is tested, so these letters also count with further modifiers held.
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
        // isOwnShortcut lets four keys through, so what remains here is A.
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
    if (!pdfKeyRepeats(action))
        return;
    // The latest repeating key takes over, and only its release stops the timer.
    m_repeating = action;
    m_repeatKey = event->key();
    m_repeatTimer.start(kFirstRepeatMs);
}

void PdfView::keyReleaseEvent(QKeyEvent *event)
{
    // Some platforms send releases while a key is held down. Taking those as real would empty
    // m_heldKeys, and the next repeated press would act as a new one.
    if (!event->isAutoRepeat()) {
        m_heldKeys.remove(event->key());
        if (event->key() == m_repeatKey)
            m_repeatTimer.stop();
    }
    QWidget::keyReleaseEvent(event);
}

void PdfView::focusOutEvent(QFocusEvent *event)
{
    // Without this, a key released in another widget would keep the view moving, since the release
    // that stops the timer never arrives here.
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
        if (gesture->gestureType() == Qt::ZoomNativeGesture && state() == State::Shown) {
            stopMotion();
            const QPointF at = gesture->position();
            // The gesture's value is the change since the last event: 0.1 at zoom 2 gives 2.2. The
            // document point under the fingers stays in place.
            setViewport(zoomedAbout(m_viewport, m_viewport.zoom * (1 + gesture->value()), {at.x(), at.y()}));
            return true;
        }
    }
    // Tab must not leave the view while it takes keys; Space and arrows are ours.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (pdfKeyAction(key->key(), key->modifiers()) != PdfKeyAction::None || isOwnShortcut(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary press to
            // keyPressEvent instead of triggering a shortcut elsewhere in the window.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PdfView::handleGesture(QGestureEvent *event)
{
    auto *pinch = static_cast<QPinchGesture *>(event->gesture(Qt::PinchGesture));
    if (!pinch || state() != State::Shown)
        return;
    event->accept(pinch);
    stopMotion();
    if (pinch->changeFlags().testFlag(QPinchGesture::ScaleFactorChanged)) {
        const QPointF at = mapFromGlobal(pinch->centerPoint());
        // scaleFactor is relative to the previous event, so it multiplies the present zoom: 1.1 at
        // zoom 2 gives 2.2. The centre point arrives in global coordinates and is mapped to the
        // view first.
        setViewport(zoomedAbout(m_viewport, m_viewport.zoom * pinch->scaleFactor(), {at.x(), at.y()}));
    }
}
