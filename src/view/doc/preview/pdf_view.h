#pragma once
// A scrollable, zoomable column of rendered PDF pages. The document, its layout and its
// renderings are the PdfDocumentController's; this widget holds the view transform, takes the
// user's input and draws the renderings the controller has.
//
// States: opening (a plain grey field), shown (pages), failed (the error banner).
#include "core/pdf/pdf_viewport.h"
#include "view/doc/preview/pdf_document_controller.h"
#include "view/doc/preview/pdf_key_map.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <vector>

class PdfErrorBanner;
namespace kit {
class FindBar;
}
class PdfOutlinePanel;
class PdfPageField;
class PdfPageLabel;
class PdfZoomLabel;
class QMenu;
class QGestureEvent;
class QKeyEvent;
class QPainter;

class PdfView : public QWidget
{
    Q_OBJECT
public:
    using State = PdfDocumentController::State;

    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    // Where views get their documents from now on; empty: the engine process.
    static void setSourceFactory(PdfDocumentSourceFactory factory)
    {
        PdfDocumentController::setSourceFactory(std::move(factory));
    }
    [[nodiscard]] PdfDocumentController *controller() { return &m_controller; }
    [[nodiscard]] const PdfDocumentController *controller() const { return &m_controller; }

    // Opens the document at `path`, closing the one shown; the same path again changes nothing.
    void setPath(const QString &path);
    [[nodiscard]] QString path() const { return m_controller.path(); }

    [[nodiscard]] State state() const { return m_controller.state(); }
    [[nodiscard]] int pageCount() const { return pageLayout().pageCount(); }
    [[nodiscard]] int currentPage() const { return m_current + 1; } // 1-based
    [[nodiscard]] const core::pdf::Viewport &viewport() const { return m_viewport; }
    [[nodiscard]] const core::pdf::PageLayout &pageLayout() const { return m_controller.layout(); }
    [[nodiscard]] const core::pdf::ZoomScales &scales() const { return m_scales; }
    [[nodiscard]] const std::vector<double> &zoomStops() const { return m_stops; }
    [[nodiscard]] bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    // Null until a document fails to open.
    [[nodiscard]] PdfErrorBanner *errorBanner() const { return m_banner; }
    [[nodiscard]] const PdfPageCache &cache() const { return m_controller.cache(); }
    [[nodiscard]] PdfPageLabel *pageLabel() const { return m_pageLabel; }
    // The zoom in percent beside the page label, shown while the zoom changes.
    [[nodiscard]] PdfZoomLabel *zoomLabel() const { return m_zoomLabel; }
    // The page area's context menu: the fit commands and the zoom steps, with their keys.
    [[nodiscard]] QMenu *zoomMenu() const { return m_zoomMenu; }
    // The document's outline, flattened; empty while unknown or when it has none.
    [[nodiscard]] const PdfOutline &outline() const { return m_controller.outline(); }
    [[nodiscard]] PdfOutlinePanel *outlinePanel() const { return m_outlinePanel; }
    void setOutlineShown(bool shown);
    [[nodiscard]] bool isOutlineShown() const;
    // Goes to the entry's page, and to its place on the page where the entry gives one.
    void goToOutlineEntry(int index);

    // Find (Ctrl+F): the bar, the matches found so far in document order, the current one.
    void openFind();
    void closeFind();
    [[nodiscard]] kit::FindBar *findBar() const { return m_findBar; }
    [[nodiscard]] const PdfTextMatches &matches() const { return m_controller.matches(); }
    [[nodiscard]] int currentMatch() const { return m_controller.currentMatch(); } // -1 for none
    [[nodiscard]] bool isSearchDone() const { return m_controller.isSearchDone(); }
    void stepMatch(bool forward);

    // Text chosen with Shift+drag, over one page or several, or Ctrl+A (the current page): one
    // part per page, in page order, as far as the engine has answered. Ctrl+C copies the text.
    [[nodiscard]] std::vector<PdfTextSelection> selection() const { return m_controller.selection(); }
    [[nodiscard]] QString selectedText() const { return m_controller.selectedText(); }
    void selectPage();
    void copySelection() const;
    [[nodiscard]] PdfPageField *pageField() const { return m_pageField; }
    // Every page in view has a rendering at the view's current scale.
    [[nodiscard]] bool isSharp() const { return m_sharp; }
    // The page's rendering failed or hung: it shows its sheet with a short note instead.
    [[nodiscard]] bool isPageFailed(int page) const { return m_controller.isPageFailed(page); }

    static inline const QString kPageFailedText = QStringLiteral("This page could not be shown");

    void act(PdfKeyAction action);
    // Opens the go-to-page field (Ctrl+G, or a click on the page label).
    void openPageField();

    static constexpr double kWheelFactor = 0.2;
    static constexpr double kArrowStep = 25;
    static constexpr int kKeyAnimationMs = 100;
    static constexpr int kResizeAnimationMs = 200;
    static constexpr int kFirstRepeatMs = 500;
    static constexpr int kRepeatMs = 100;

signals:
    void stateChanged(PdfView::State state);
    void viewportChanged();
    void pageRendered(int page);
    void outlineChanged();
    void outlineShownChanged(bool shown);
    // The matches or the current one changed.
    void matchesChanged();
    void selectionChanged();
    // After each paint, with whether every page in view was drawn at the current scale.
    void painted(bool sharp);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    void closeDocument();
    // The size the source renders page 1 for ahead of the first wish list; empty while hidden.
    [[nodiscard]] core::engine::PointSize openingViewSize() const;
    void openWithPassword(const QString &password);
    void onStateChanged(State state);
    // The banner and overlays as the state wants them.
    void applyState(State state);
    void onOpened();
    void onOpenFailed(const core::engine::OpenFailed &answer, bool passwordTried);
    void beforePageSizes();
    void afterPageSizes();
    void onOutlineChanged();
    void onMatchesFound(const PdfTextMatches &found);
    void search(const QString &text);
    void showMatch(int index);
    // Asks for the places of the current page's matches when they are not known yet.
    void locateMatchesOnCurrentPage();
    void refreshFindCount();
    void paintMatches(QPainter &painter, int page, const core::pdf::RectF &pageRect);

    [[nodiscard]] core::pdf::SizeF viewSize() const;
    void recomputeScales();
    void showFirstDisplay();
    void setViewport(const core::pdf::Viewport &viewport);
    void animateTo(const core::pdf::Viewport &target, int durationMs);
    void stopMotion();
    void goToPage(int n);
    void zoomTo(double zoom);
    void fit(core::pdf::FitMode mode);
    void panBy(double dxView, double dyView);
    void updateCurrentPage();
    void scheduleRenders();
    void requestRenders();
    void refreshSharpness();
    void flingStep();
    void handleGesture(QGestureEvent *event);
    void onPageFieldSubmitted(const QString &text);
    void placeOverlays();
    void refreshPageLabel();
    void refreshZoomLabel();
    void buildZoomMenu();
    [[nodiscard]] bool isOwnShortcut(const QKeyEvent *key) const;

    PdfDocumentController m_controller;
    PdfErrorBanner *m_banner = nullptr;
    PdfPageLabel *m_pageLabel = nullptr;
    PdfZoomLabel *m_zoomLabel = nullptr;
    QMenu *m_zoomMenu = nullptr;
    PdfPageField *m_pageField = nullptr;
    PdfOutlinePanel *m_outlinePanel = nullptr;
    kit::FindBar *m_findBar = nullptr;
    bool m_showWhenLocated = false; // the current match is shown once its place is known
    bool m_selecting = false; // a Shift+drag is under way
    int m_selectPage = 0;
    core::pdf::PointF m_selectFrom; // on m_selectPage, in points from its top-left

    core::pdf::ZoomScales m_scales;
    std::vector<double> m_stops;
    core::pdf::Viewport m_viewport;
    int m_current = 0;
    // The page the last navigation went to (0-based): it stays current while enough of it shows.
    int m_navigated = 0;
    bool m_firstDisplayPending = false;
    // Taken before a batch of page sizes changes the layout, to place the view after it.
    struct BeforeSizes {
        core::pdf::RectF current;
        double documentWidth = 0;
        bool atCover = false;
        core::pdf::RectF visible;
        int topPage = 0;
        core::pdf::RectF topRect;
    } m_beforeSizes;

    QVariantAnimation m_animation;
    core::pdf::Viewport m_animationFrom;
    core::pdf::Viewport m_animationTo;

    QTimer m_renderTimer;
    bool m_sharp = false;

    // Drag and fling.
    bool m_dragging = false;
    QPointF m_lastDragPos;
    struct DragSample {
        qint64 ms;
        QPointF pos;
    };
    std::vector<DragSample> m_samples;
    QElapsedTimer m_clock;
    QTimer m_flingTimer;
    QPointF m_flingVelocity; // logical pixels per second
    qint64 m_flingLastMs = 0;

    // Key repeat.
    QTimer m_repeatTimer;
    PdfKeyAction m_repeating = PdfKeyAction::None;
    int m_repeatKey = 0;
    QSet<int> m_heldKeys; // pressed and not yet released
};
