// The PDF viewer screen, the file-preview component's choice, and the PDF view's display,
// keys, error banner and rendering.
#include "app_fixture.h"
#include "fake_pdf_source.h"
#include "pdf_fixture.h"

#include "core/pdf/render_plan.h"
#include "kit/icons.h"
#include "kit/soft_label_button.h"
#include "shell/plain_message_bar.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/pdf_document_controller.h"
#include "view/doc/preview/pdf_error_banner.h"
#include "kit/find_bar.h"
#include "view/doc/preview/pdf_page_field.h"
#include "view/doc/preview/pdf_outline_panel.h"
#include "view/doc/preview/pdf_page_label.h"
#include "view/doc/preview/pdf_view.h"
#include "view/doc/preview/pdf_zoom_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using core::pdf::kPageMargin;

// Some tests run the real engine on files made by pdf_fixture, through write(), pick() and
// openShown(). Others install a FakePdfSource with useFake(), where the test decides when and what
// the engine answers. The controller tests near the end use the fake without a window.
class TestPdfViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs after each test, failed ones too, and takes the fake factory away. Otherwise a test
    // that opens real files could be served by the fake of the one before.
    void cleanup() { PdfView::setSourceFactory({}); }
    void upperCaseNameIsAcceptedAndShown();
    void wrongTypeCancelAndErrorKeepTheDocument();
    void fileNamedDotPdfIsNotSupported();
    void firstDisplayShowsPageOneByItsTopAtCoverScale();
    void firstDisplayUsesEveryPageWidth_data();
    void firstDisplayUsesEveryPageWidth();
    void keysMoveBetweenPagesAndZoomStops();
    void heldKeyRepeats();
    void wheelScrollsAFifthOfItsDistance();
    void samePathKeepsPageAndZoom();
    void resizeRealignsTheCurrentPage();
    void pageCurrentByScrollingGivesWay();
    void unreadableFilesShowTheBanner_data();
    void unreadableFilesShowTheBanner();
    void scrollingThroughALongDocumentKeepsTheCacheBounded();
    void keyMap_data();
    void keyMap();
    void pageLabelShowsThePageAndFades();
    void goToPageField_data();
    void goToPageField();
    void goToPageFieldOpensFromTheLabelAndClosesWithEsc();
    void passwordOpensAProtectedDocument();
    void outlineButtonPanelAndEntries();
    void documentWithoutOutlineHasNoButton();
    void findCountsMatches_data();
    void findCountsMatches();
    void findStepsThroughMatchesInOrder();
    void findPlacesMatchesOnThePagesShown();
    void shiftDragSelectsTextAndCtrlCCopiesIt();
    void shiftDragAcrossPagesSelectsInPageOrder();
    void textLiesWhereThePageShowsIt_data();
    void textLiesWhereThePageShowsIt();
    void controllerWishesOnlyWhatIsMissing();
    void controllerMergesMatchesPerPage();
    void controllerIgnoresAReplacedSource();
    void controlsReadTheirValues_data();
    void controlsReadTheirValues();
    void everyControlHasAName();
    void fitCommands_data();
    void fitCommands();

private:
    // An existing file is reused, whatever its page count, so one name must stand for one number
    // of pages throughout the tests: "good.pdf" has 1 in both tests that use it.
    QString write(const QString &name, int pages)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path))
            pdf_fixture::writePages(path, pages);
        return path;
    }
    PdfViewerScreen *push(MyApp &app)
    {
        // Returns null when the screen on top is of another type, so a failed push shows up in the
        // first use by the test.
        app.stack()->pushScreen<PdfViewerScreen>([] { return new PdfViewerScreen; });
        return qobject_cast<PdfViewerScreen *>(app.stack()->top());
    }
    // The answer must be queued before chooseFile(), which takes it from the fake dialog. Returns
    // null when there is no preview or the preview shows something other than a PDF. After a
    // refused or cancelled pick it returns the view that was kept.
    PdfView *pick(PdfViewerScreen *screen, const QString &path)
    {
        m_dialog.queue(FakeFileDialog::chosen(path));
        screen->chooseFile();
        return screen->preview() ? screen->preview()->pdfView() : nullptr;
    }
    // Opens `path` and waits until every page in view is drawn sharp and still.
    PdfView *openShown(PdfViewerScreen *screen, const QString &path)
    {
        PdfView *view = pick(screen, path);
        if (!view)
            return nullptr;
        // Shown alone is not enough: tests that look at pixels need the rendering at the current
        // scale, which the engine delivers later.
        if (!QTest::qWaitFor([&] { return view->state() == PdfView::State::Shown && view->isSharp(); }, 10000))
            return nullptr;
        return view;
    }
    // Views opened from now on get a FakePdfSource, answering with `pages` pages of `size`.
    static std::shared_ptr<FakePdfSource::Log> useFake(int pages, QSizeF size = {612, 792})
    {
        // The log ties the test to the sources made by the factory: it carries the page sizes to
        // answer with and records what was asked. A test may still change the sizes before it
        // picks a file.
        auto log = std::make_shared<FakePdfSource::Log>();
        log->pages = QList<QSizeF>(pages, size);
        PdfView::setSourceFactory(FakePdfSource::factory(log));
        return log;
    }
    // Picks a stand-in file, answers its opening and renders what is wished for until every
    // page in view is drawn sharp and still.
    PdfView *openFake(PdfViewerScreen *screen, FakePdfSource::Log &log,
                      const QString &name = QStringLiteral("fake.pdf"))
    {
        // The file does not exist; the fake answers for it. The order matters: the source appears
        // with the pick, the view gets its size, and then the opening is answered, so the first
        // display is computed for the real size.
        PdfView *view = pick(screen, m_dir.filePath(name));
        if (!view || !log.last() || !laidOut(view))
            return nullptr;
        log.last()->answerOpened();
        return renderSharp(view, log) ? view : nullptr;
    }
    // The engine takes longer than the screen's layout: a fake answers once the view has its size.
    static bool laidOut(QWidget *view)
    {
        // Exposure alone does not deliver pending layout events, so they are processed once more
        // before the size is relied on.
        if (!QTest::qWaitForWindowExposed(view->window()))
            return false;
        QCoreApplication::processEvents();
        return view->isVisible();
    }
    static bool renderSharp(PdfView *view, FakePdfSource::Log &log)
    {
        // Renders on each poll, not once, because a moving or zooming view keeps wishing for
        // further renderings. The wait ends when the view is sharp and at rest, or fails after 5
        // seconds.
        return QTest::qWaitFor(
            [&] {
                if (log.last())
                    log.last()->renderWanted();
                return view->state() == PdfView::State::Shown && view->isSharp() && !view->isAnimating();
            },
            5000);
    }
    static bool settled(PdfView *view)
    {
        // Returns true at once when no movement is running, so it can follow any key or command.
        return QTest::qWaitFor([&] { return !view->isAnimating(); }, 5000);
    }
    // The tolerance is absolute and in the unit of the values: document points for positions,
    // plain factors for zoom. Comparisons of zoom mostly pass 1e-9.
    static bool near(double a, double b, double tolerance = 0.01) { return std::abs(a - b) <= tolerance; }
    // Drags the page so that the view's top edge lands at document height `y`, without a fling.
    static void dragTopTo(PdfView *view, double y)
    {
        const QPoint from(view->width() / 2, view->height() / 2);
        // Turns a distance in the document into view pixels. With the origin at 100, a target of
        // 300 and zoom 0.5, dy is 100, and dragging the page up by 100 pixels moves the view down
        // by 200 points. Rounding to whole pixels can leave it half a pixel off.
        const double dy = (y - view->viewport().origin.y) * view->viewport().zoom;
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QTest::mouseMove(view, from - QPoint(0, int(std::lround(dy))));
        QTest::qWait(150); // still before letting go: no fling
        QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(0, int(std::lround(dy))));
    }

    // Shared by the whole class, so files written in one test are still there in the next.
    QTemporaryDir m_dir;
    FakeFileDialog m_dialog;
};

void TestPdfViewer::upperCaseNameIsAcceptedAndShown()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    QVERIFY(!screen->preview()); // empty body until a file is picked
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("No pdf file selected"));
    const QString path = write(QStringLiteral("REPORT.PDF"), 2);
    // No fake is installed here, so the real engine opens the file.
    PdfView *view = pick(screen, path);
    QVERIFY(view);
    QCOMPARE(screen->selectedFile(), path);
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("REPORT.PDF"));
    // The dialog was asked for the lower-case extension without a dot; the upper-case name is
    // accepted all the same.
    QCOMPARE(m_dialog.requests.back().extensions, QStringList{QStringLiteral("pdf")});
    QTRY_COMPARE(view->state(), PdfView::State::Shown);
    QCOMPARE(view->pageCount(), 2);
}

void TestPdfViewer::wrongTypeCancelAndErrorKeepTheDocument()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    // A document has to be open first, since the test is about what three unsuccessful picks leave
    // behind: a wrong type, a cancelled dialog and a dialog that fails.
    const QString good = write(QStringLiteral("good.pdf"), 1);
    PdfView *view = pick(screen, good);
    QVERIFY(view);

    pick(screen, m_dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(screen->plainMessageBar() && screen->plainMessageBar()->isShowing());
    // The bar's accessible name is its message, which makes it readable here without reaching into
    // its labels.
    QCOMPARE(screen->plainMessageBar()->accessibleName(), PdfViewerScreen::kWrongTypeMessage);

    m_dialog.queue(FakeFileDialog::cancelled());
    screen->chooseFile();
    // Must come before the call that logs. Qt Test also fails the test if the announced message
    // does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Error picking file: no dialog");
    m_dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
    screen->chooseFile();

    QCOMPARE(screen->selectedFile(), good);
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("good.pdf"));
    // The same pointer as before: the view was kept, not rebuilt for the same file, so page and
    // zoom survive as well.
    QCOMPARE(screen->preview()->pdfView(), view);
}

void TestPdfViewer::fileNamedDotPdfIsNotSupported()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    const QString path = write(QStringLiteral(".pdf"), 1);
    // The screen takes the file, as its name line shows, but the preview does not see a PDF in a
    // bare ".pdf" and shows its label, so there is no view to return.
    QVERIFY(!pick(screen, path));
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral(".pdf"));
    QVERIFY(screen->preview()->unsupportedLabel());
    QCOMPARE(screen->preview()->unsupportedLabel()->text(), QStringLiteral("File type not supported"));
}

void TestPdfViewer::firstDisplayShowsPageOneByItsTopAtCoverScale()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openShown(screen, write(QStringLiteral("three.pdf"), 3));
    QVERIFY(view);
    QCOMPARE(view->currentPage(), 1);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    QCOMPARE(view->viewport().zoom, view->scales().cover);
    // Cover scale fits the page width and a margin on both sides into the view. 595 is the width
    // in points of the pages that writePages() makes.
    QVERIFY(near(view->viewport().zoom, size.width / (595 + 2 * kPageMargin)));
    const core::pdf::RectF visible = view->viewport().visibleRect(size);
    QVERIFY(near(visible.y, 0)); // page 1's top margin at the view's top
    // The cache counts pages from 0 while currentPage() counts from 1.
    QVERIFY(view->cache().find(0));
    // The page is painted: white sheet with the rendering, on the grey field.
    const QImage shot = view->grab().toImage();
    // Two pixels in from the lower left corner lies the side margin, where the field's grey must
    // show.
    QCOMPARE(shot.pixelColor(2, view->height() - 2), QColor::fromRgba(0xFF9E9E9E));
    // A point 150 right and 100 down on the sheet, mapped to view pixels. A blank sheet would be
    // white there, so another colour proves that the rendering was painted.
    const core::pdf::PointF block = view->viewport().toView({view->pageLayout().pageRect(0).x + 150, kPageMargin + 100});
    QVERIFY(shot.pixelColor(int(block.x), int(block.y)) != QColor(Qt::white));
}

void TestPdfViewer::firstDisplayUsesEveryPageWidth_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("widePage"); // 0-based; the others are narrower
    // With 3, the engine first reports three of the 240 sizes and the wide page stays unknown
    // until after the first display.
    QTest::addColumn<int>("leading");  // sizes known at the first display; -1: all
    QTest::newRow("sizes known before the first display") << 3 << 2 << -1;
    QTest::newRow("sizes arrive after it") << 240 << 230 << 3;
}

void TestPdfViewer::firstDisplayUsesEveryPageWidth()
{
    QFETCH(int, pages);
    QFETCH(int, widePage);
    QFETCH(int, leading);
    auto log = useFake(pages);
    // Page 2 is a little wider than page 1 and the wide page wider still, so a scale taken from
    // page 1 or from the leading pages alone would give a wrong result. The log must be changed
    // before the pick.
    log->pages[1] = QSizeF(649, 800);
    log->pages[widePage] = QSizeF(792, 612);

    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    QList<double> zooms; // every zoom the view has shown, from the first display on
    PdfView *view = pick(screen, m_dir.filePath(QStringLiteral("mixed.pdf")));
    QVERIFY(view && laidOut(view));
    // Connected after layout but before the opening is answered, so the list starts with the very
    // first zoom on display and skips viewport changes from before the document was there.
    connect(view, &PdfView::viewportChanged, this, [&] {
        if (view->state() == PdfView::State::Shown)
            zooms.append(view->viewport().zoom);
    });
    log->last()->answerOpened(leading);
    QVERIFY(renderSharp(view, *log));
    if (leading >= 0) {
        // In two batches, the wide page in the second.
        log->last()->answerSizes(leading, 100);
        log->last()->answerSizes(leading + 100, pages - leading - 100);
        QVERIFY(renderSharp(view, *log));
    }
    std::vector<core::pdf::SizeF> points;
    for (const QSizeF &s : std::as_const(log->pages))
        points.push_back({s.width(), s.height()});
    // The expected layout is computed here from the complete sizes, independent of the order in
    // which the view learned them.
    const core::pdf::PageLayout whole = core::pdf::PageLayout::compute(points, int(points.size()));
    QCOMPARE(view->pageLayout().documentSize().width, whole.documentSize().width);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    const double cover = core::pdf::zoomScales(size, whole.documentSize(), points.front()).cover;
    QVERIFY(near(view->viewport().zoom, cover, 1e-9));
    QVERIFY(whole.pageRect(widePage).width * view->viewport().zoom <= size.width + 1e-6); // the wide page fits
    QCOMPARE(view->currentPage(), 1);
    // The wider layout changed the scale, yet page 1 must still sit with its top margin at the
    // view's top.
    QVERIFY(near(view->viewport().visibleRect(size).y, view->pageLayout().pageRect(0).y - kPageMargin));
    QVERIFY(!zooms.isEmpty());
    // Checked only when the sizes were known from the start. In the other row the scale has to
    // change once the wide page arrives.
    if (leading < 0)
        for (double zoom : std::as_const(zooms))
            QVERIFY(near(zoom, cover, 1e-9)); // never page 1's own cover scale first
}

void TestPdfViewer::keysMoveBetweenPagesAndZoomStops()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    // The argument is evaluated before openFake() runs, so the factory is in place for the pick.
    // The temporary log lives until the call returns; tests that need it later keep the pointer.
    PdfView *view = openFake(screen, *useFake(4));
    QVERIFY(view);
    view->setFocus();
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    // Reads the viewport anew on each call, while `size` is taken once because the view keeps its
    // size in this test.
    const auto visible = [&] { return view->viewport().visibleRect(size); };
    const auto &layout = view->pageLayout();

    QTest::keyClick(view, Qt::Key_PageUp); // on page 1: stays
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 1);
    QVERIFY(near(visible().y, 0));

    QTest::keyClick(view, Qt::Key_PageDown);
    // The page counts as current as soon as the key is pressed, before the movement has ended.
    QCOMPARE(view->currentPage(), 2);
    QVERIFY(view->isAnimating());
    QVERIFY(settled(view));
    // Page navigation puts the page's top margin, not the sheet's edge, at the top of the view.
    QVERIFY(near(visible().y, layout.pageRect(1).y - kPageMargin));

    QTest::keyClick(view, Qt::Key_Space);
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 3);

    QTest::keyClick(view, Qt::Key_End); // last page, its bottom margin at the view's bottom
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 4);
    QVERIFY(near(visible().bottom(), layout.documentSize().height));

    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 1);

    const double before = visible().y;
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY(!view->isAnimating()); // arrows move at once
    // An arrow key moves by 25 document points, since the visible rectangle is measured in the
    // document and not in pixels.
    QVERIFY(near(visible().y, before + 25));
    QTest::keyClick(view, Qt::Key_Up);
    QVERIFY(near(visible().y, before));

    const double zoom = view->viewport().zoom;
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(settled(view));
    // The expected zoom comes from the view's own stops. That zooming out again returns exactly to
    // the start shows that the step is reversible from the first display's scale.
    QVERIFY(near(view->viewport().zoom, core::pdf::nextZoomStop(view->zoomStops(), zoom), 1e-9));
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QVERIFY(settled(view));
    QVERIFY(near(view->viewport().zoom, zoom, 1e-9));
    QTest::keyClick(view, Qt::Key_Equal); // "=" without Ctrl does nothing
    QVERIFY(!view->isAnimating());
    QCOMPARE(view->viewport().zoom, zoom);
}

void TestPdfViewer::heldKeyRepeats()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(6));
    QVERIFY(view);
    // No setFocus() here on purpose of the check: the view must have taken the focus by itself
    // once the document was shown.
    QTRY_COMPARE(QApplication::focusWidget(), view); // a shown document takes the keys
    // A press without a release, which is what a held key looks like. The release follows further
    // down.
    QTest::keyPress(view, Qt::Key_PageDown);
    QCOMPARE(view->currentPage(), 2);
    // The platform's own repeats are ignored, marked or not; the view repeats at its own pace.
    QTest::keyPress(view, Qt::Key_PageDown, Qt::NoModifier, -1);
    QCOMPARE(view->currentPage(), 2);
    // The last argument marks the event as an automatic repeat, which QTest::keyPress does not do;
    // hence the hand-made event.
    QKeyEvent autoRepeat(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(view, &autoRepeat);
    // Page 4 is two steps beyond the one the press made, so the view must have repeated at least
    // twice. Six pages leave room for it.
    QTRY_VERIFY_WITH_TIMEOUT(view->currentPage() >= 4, 3000);
    QTest::keyRelease(view, Qt::Key_PageDown);
    QVERIFY(settled(view));
    const int stopped = view->currentPage();
    // Long enough for a repeat timer that had not been stopped to show itself as another page.
    QTest::qWait(300);
    QCOMPARE(view->currentPage(), stopped);
}

void TestPdfViewer::wheelScrollsAFifthOfItsDistance()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(4));
    QVERIFY(view);
    const core::pdf::Viewport before = view->viewport();
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    // An angle delta of -120 is one notch towards the user, 15 degrees in eighths of a degree.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    const double expected = 0.2 * QApplication::wheelScrollLines() * 20; // one notch, in view pixels
    // The origin is in document points, so its change is multiplied by the zoom to compare view
    // pixels. With three lines per notch the expected distance is 0.2 * 3 * 20 = 12 pixels.
    QVERIFY(near((view->viewport().origin.y - before.origin.y) * before.zoom, expected));
    QCOMPARE(view->viewport().zoom, before.zoom); // the wheel never zooms
}

void TestPdfViewer::samePathKeepsPageAndZoom()
{
    auto log = useFake(4);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log, QStringLiteral("four.pdf"));
    QVERIFY(view);
    view->setFocus();
    // Page and zoom are moved away from the first display, as otherwise a document opened afresh
    // would look the same as one that was kept.
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(settled(view));
    QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
    QVERIFY(settled(view));
    const core::pdf::Viewport kept = view->viewport();
    QCOMPARE(pick(screen, m_dir.filePath(QStringLiteral("four.pdf"))), view);
    // The log lists each source the factory made, so a second one would reveal a reopening that
    // the picture alone might hide.
    QCOMPARE(log->sources.size(), size_t(1)); // nothing opened again
    QCOMPARE(view->state(), PdfView::State::Shown);
    QCOMPARE(view->currentPage(), 2);
    QCOMPARE(view->viewport(), kept);
}

void TestPdfViewer::resizeRealignsTheCurrentPage()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(4));
    QVERIFY(view);
    view->setFocus();
    // The second press comes while the first movement is still running and must count from its
    // target, page 2, not from where the view is at that moment.
    QTest::keyClick(view, Qt::Key_PageDown);
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(settled(view));
    app->resize(1000, 700);
    // The view learns of its new size through events after resize() and then starts a movement.
    // Waiting for its start keeps settled() from returning before it has begun.
    QTRY_VERIFY(view->isAnimating());
    QVERIFY(settled(view));
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    // The page stays current and is aligned again with the new size, since its old position would
    // be off at another scale.
    QCOMPARE(view->currentPage(), 3);
    QVERIFY(near(view->viewport().visibleRect(size).y, view->pageLayout().pageRect(2).y - kPageMargin));
}

void TestPdfViewer::pageCurrentByScrollingGivesWay()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(4));
    QVERIFY(view);
    // Zoomed out to the first stop, where a whole page fits the view's height.
    view->act(PdfKeyAction::ZoomOut);
    QVERIFY(settled(view));
    // Steps out one stop at a time until the smallest is reached. The small tolerance keeps
    // rounding in the zoom from asking for a step that does not exist.
    while (view->viewport().zoom > view->zoomStops().front() + 1e-9) {
        view->act(PdfKeyAction::ZoomOut);
        QVERIFY(settled(view));
    }
    const auto &layout = view->pageLayout();
    // Taken after the zooming. Page rectangles are in document points, so the fractions below are
    // fractions of the sheet.
    const core::pdf::RectF page2 = layout.pageRect(1);
    // Scrolled past page 1: page 2 shows most and becomes current.
    dragTopTo(view, page2.y + 0.1 * page2.height);
    // With its first tenth scrolled off, up to nine tenths of page 2 are in view. Nothing
    // navigated to it; showing most is enough.
    QTRY_COMPARE(view->currentPage(), 2);
    // With 30 % of page 2 showing and more of page 3, page 3 is current: page 2 was never navigated to.
    dragTopTo(view, page2.bottom() - 0.3 * page2.height);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    const core::pdf::RectF visible = view->viewport().visibleRect(size);
    // Guards the premise: the view must be tall enough to show more of page 3 than the 30 % left
    // of page 2, or the next comparison would prove nothing.
    QVERIFY(visible.bottom() - layout.pageRect(2).y > 0.3 * page2.height);
    QCOMPARE(view->currentPage(), 3);
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->currentPage(), 4);
    QVERIFY(settled(view));
    // A page navigated to stays current while more than a fifth of it shows.
    QTest::keyClick(view, Qt::Key_PageUp);
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 3);
    const core::pdf::RectF page3 = layout.pageRect(2);
    // Only a quarter of page 3 is left, less than the 30 % with which page 2 gave way above, yet
    // still over a fifth, so page 3 holds.
    dragTopTo(view, page3.bottom() - 0.25 * page3.height);
    QCOMPARE(view->currentPage(), 3);
}

void TestPdfViewer::unreadableFilesShowTheBanner_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    // The first two rows and the last are broken in different ways but share one message. The
    // protected file is intact and has a message of its own.
    QTest::newRow("not a PDF") << QByteArray("this is plain text, not a document") << QStringLiteral("Invalid file format");
    QTest::newRow("truncated") << QByteArray("%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pa") << QStringLiteral("Invalid file format");
    QTest::newRow("user password") << pdf_fixture::passwordProtected()
                                   << QStringLiteral("This document is protected by a password");
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("Invalid file format");
}

void TestPdfViewer::unreadableFilesShowTheBanner()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    // The row's name goes into the file name, with dashes for spaces, as in bad-user-password.pdf.
    // Each row thus has its own path and none is taken for the file already open.
    const QString path = m_dir.filePath(QStringLiteral("bad-%1.pdf").arg(QTest::currentDataTag()).replace(' ', '-'));
    QVERIFY(pdf_fixture::writeBytes(path, bytes));
    PdfView *view = pick(screen, path);
    QVERIFY(view);
    QTRY_COMPARE(view->state(), PdfView::State::Failed);
    PdfErrorBanner *banner = view->errorBanner();
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->message(), message);
    QVERIFY(!banner->details().isEmpty());
    // The details must be selectable so that the user can copy them.
    QVERIFY(banner->detailsLabel()->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QCOMPARE(banner->palette().color(QPalette::Window), QColor::fromRgba(0xFF2196F3));
    QCOMPARE(banner->iconLabel()->height(), 50);
    // Only a protected document asks for its password.
    QCOMPARE(banner->passwordField()->isVisible(), message == QStringLiteral("This document is protected by a password"));
    QCOMPARE(screen->frame()->fileNameLineText(), QFileInfo(path).fileName());
    // The same path again shows the same banner without opening anything.
    QCOMPARE(pick(screen, path), view);
    // Compared at once, without waiting: a new attempt would have left the failed state, at least
    // for a moment.
    QCOMPARE(view->state(), PdfView::State::Failed);
    // The choose button still works.
    PdfView *next = pick(screen, write(QStringLiteral("good.pdf"), 1));
    QTRY_COMPARE(next->state(), PdfView::State::Shown);
    // The banner may be gone altogether or merely hidden; either way it must not cover the good
    // document.
    QVERIFY(!next->errorBanner() || !next->errorBanner()->isVisible());
}

void TestPdfViewer::scrollingThroughALongDocumentKeepsTheCacheBounded()
{
    auto log = useFake(60);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    view->setFocus();
    // `page` only counts the rounds: from 2 to 59 in steps of 3 there are 20, with three key
    // presses each. That makes 60 presses for the 59 steps needed, so the last one hits the end.
    for (int page = 2; page <= 60; page += 3) {
        QTest::keyClick(view, Qt::Key_PageDown);
        QTest::keyClick(view, Qt::Key_PageDown);
        QTest::keyClick(view, Qt::Key_PageDown);
        // Answers are given between movements, so some arrive for pages that are already out of
        // view. That is what could make the cache grow.
        log->last()->renderWanted(); // renderings asked for on the way arrive as the view moves on
        QVERIFY(settled(view));
        // Checked at each stop and not just at the end, as the limit has to hold while pages
        // stream in.
        QVERIFY(view->cache().bytes() <= view->cache().budget());
    }
    // Whatever scrolled by, the pages now in view get drawn sharp.
    QVERIFY(renderSharp(view, *log));
    QCOMPARE(view->currentPage(), 60);
    QVERIFY(view->cache().bytes() <= view->cache().budget());
}

// The rows fix which modifiers matter: Ctrl is required for zoom and fit, turns Page Up and Page
// Down off, and changes nothing for End. Shift and Alt do not disturb the movement keys they are
// tried with.
void TestPdfViewer::keyMap_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("action");
    QTest::newRow("Page Up") << int(Qt::Key_PageUp) << 0 << int(PdfKeyAction::PreviousPage);
    QTest::newRow("Page Down with Shift") << int(Qt::Key_PageDown) << int(Qt::ShiftModifier) << int(PdfKeyAction::NextPage);
    QTest::newRow("Ctrl Page Up is left to the window") << int(Qt::Key_PageUp) << int(Qt::ControlModifier) << int(PdfKeyAction::None);
    QTest::newRow("Ctrl Page Down is left to the window") << int(Qt::Key_PageDown) << int(Qt::ControlModifier) << int(PdfKeyAction::None);
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << int(PdfKeyAction::NextPage);
    QTest::newRow("Home") << int(Qt::Key_Home) << 0 << int(PdfKeyAction::FirstPage);
    QTest::newRow("End with Ctrl") << int(Qt::Key_End) << int(Qt::ControlModifier) << int(PdfKeyAction::LastPage);
    QTest::newRow("Ctrl =") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << int(PdfKeyAction::ZoomIn);
    // On many keyboards "+" is typed with Shift, and the key then arrives as Key_Plus with both
    // modifiers. It has to zoom just as Ctrl with "=" does.
    QTest::newRow("Ctrl Shift = (+)") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << int(PdfKeyAction::ZoomIn);
    QTest::newRow("= alone") << int(Qt::Key_Equal) << 0 << int(PdfKeyAction::None);
    QTest::newRow("Ctrl -") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << int(PdfKeyAction::ZoomOut);
    QTest::newRow("- alone") << int(Qt::Key_Minus) << 0 << int(PdfKeyAction::None);
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << int(PdfKeyAction::ScrollDown);
    QTest::newRow("Up with Alt") << int(Qt::Key_Up) << int(Qt::AltModifier) << int(PdfKeyAction::ScrollUp);
    QTest::newRow("Right") << int(Qt::Key_Right) << 0 << int(PdfKeyAction::ScrollRight);
    QTest::newRow("Left") << int(Qt::Key_Left) << 0 << int(PdfKeyAction::ScrollLeft);
    QTest::newRow("Ctrl 0") << int(Qt::Key_0) << int(Qt::ControlModifier) << int(PdfKeyAction::FitPage);
    QTest::newRow("Ctrl 1") << int(Qt::Key_1) << int(Qt::ControlModifier) << int(PdfKeyAction::ActualSize);
    QTest::newRow("Ctrl 2") << int(Qt::Key_2) << int(Qt::ControlModifier) << int(PdfKeyAction::FitWidth);
    QTest::newRow("2 alone") << int(Qt::Key_2) << 0 << int(PdfKeyAction::None);
    QTest::newRow("a letter") << int(Qt::Key_A) << 0 << int(PdfKeyAction::None);
}

void TestPdfViewer::keyMap()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, action);
    // Calls the mapping directly, without a view, so this test is about the table alone and the
    // effects are tested with the view.
    QCOMPARE(int(pdfKeyAction(key, Qt::KeyboardModifiers(modifiers))), action);
}

// What a screen reader gets from each control, after the view moved and the fields opened.
void TestPdfViewer::controlsReadTheirValues_data()
{
    // The control goes by a name, because the widgets do not exist yet when the rows are made. The
    // test looks it up in its own table.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::newRow("page label") << "page label" << "Current page: 2 / 3";
    QTest::newRow("find field") << "find field" << "Find";
    QTest::newRow("find count") << "find count" << "Matches: 0 of 0";
    QTest::newRow("find clear button") << "find clear" << "Clear the search";
    QTest::newRow("go-to-page field") << "page field" << "Go to page";
    // Together with "2 / 3" above, this depends on the steps taken in the test: one page down and
    // then actual size.
    QTest::newRow("zoom label") << "zoom label" << "Zoom: 100 %";
}

void TestPdfViewer::controlsReadTheirValues()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    // Brings the view into the state the rows describe: page 2, actual size, a search text typed
    // and the page field open. Each row repeats this and then looks at one control.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(settled(view));
    QTest::keyClick(view, Qt::Key_1, Qt::ControlModifier); // actual size
    QVERIFY(settled(view));
    view->openFind();
    // The text gives the find field something to clear. The fake does not answer the search, so
    // the count reads 0 of 0.
    QTest::keyClicks(view->findBar()->field(), QStringLiteral("x"));
    view->openPageField();
    // The clear button has no accessor; it is found as the button that lives inside the line edit.
    const QHash<QString, QWidget *> controls{
        {"page label", view->pageLabel()},
        {"find field", view->findBar()->field()},
        {"find count", view->findBar()->countLabel()},
        {"find clear", view->findBar()->field()->findChild<QAbstractButton *>()},
        {"page field", view->pageField()},
        {"zoom label", view->zoomLabel()},
    };
    QWidget *widget = controls.value(control);
    // value() gives null for a name that is not in the table, so a misspelt row fails here.
    QVERIFY(widget);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(iface);
    QCOMPARE(iface->text(QAccessible::Name), name);
}

void TestPdfViewer::everyControlHasAName()
{
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    // Opens the bar and the field first, since hidden controls are left out of the loop below.
    view->openFind();
    QTest::keyClicks(view->findBar()->field(), QStringLiteral("x"));
    view->openPageField();
    int controls = 0;
    for (QWidget *widget : view->findChildren<QWidget *>()) {
        // Counts as a control what can take the focus, what can be pressed and what shows text,
        // including the page label.
        const bool control = widget->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton *>(widget)
                             || qobject_cast<QLabel *>(widget) || qobject_cast<PdfPageLabel *>(widget);
        if (!control || !widget->isVisibleTo(view))
            continue;
        ++controls;
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface would be invisible to a screen reader, so this
        // fails the test and does not skip the widget.
        QVERIFY(iface);
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), widget->metaObject()->className());
    }
    // Keeps the test from passing on an empty list, for example when the fields did not open.
    QVERIFY(controls >= 4);
}

// Each fit command by its key and by its entry in the page area's menu, from page 2 zoomed in.
void TestPdfViewer::fitCommands_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    QTest::newRow("fit width") << "Fit width" << int(Qt::Key_2);
    QTest::newRow("fit page") << "Fit page" << int(Qt::Key_0);
    QTest::newRow("actual size") << "Actual size" << int(Qt::Key_1);
}

void TestPdfViewer::fitCommands()
{
    QFETCH(QString, entry);
    QFETCH(int, key);
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    // The entry as a screen reader finds it.
    QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(view->zoomMenu());
    QVERIFY(menu);
    QAction *action = nullptr;
    // The accessible children are taken to follow the menu's actions in order, so the index of one
    // serves for the other. An entry whose name is not found leaves `action` null.
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->text(QAccessible::Name) == entry)
            action = view->zoomMenu()->actions().at(i);
    QVERIFY(action);
    // Fixes that the menu shows the same key that the loop below presses.
    QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(key)));

    // The key goes first, then the menu entry. The way back to page 1 at the end of a round gives
    // both the same starting page.
    for (const bool byMenu : {false, true}) {
        view->setFocus();
        // Page 2 and two zoom steps in, so that each command has a scale to change and a page to
        // keep.
        QTest::keyClick(view, Qt::Key_PageDown);
        QVERIFY(settled(view));
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(settled(view));
        QTest::keyClick(view, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(settled(view));
        if (byMenu)
            action->trigger();
        else
            QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(settled(view));

        // The page area is the sheet with its margin on all four sides. Its corners are mapped to
        // view pixels and compared with the view's edges, within one pixel.
        const core::pdf::Viewport v = view->viewport();
        const core::pdf::RectF page = view->pageLayout().pageRect(1);
        const core::pdf::PointF from = v.toView({page.x - kPageMargin, page.y - kPageMargin});
        const core::pdf::PointF to = v.toView({page.right() + kPageMargin, page.bottom() + kPageMargin});
        // Put into the failure text, because a bare failed comparison would not say where the page
        // ended up.
        const QString at = QStringLiteral("zoom %1, page area %2,%3 to %4,%5")
                               .arg(v.zoom).arg(from.x).arg(from.y).arg(to.x).arg(to.y);
        if (key == Qt::Key_2) { // the page and its margins across the view
            QVERIFY2(near(from.x, 0, 1) && near(to.x, size.width, 1), qPrintable(at));
        } else if (key == Qt::Key_0) { // all of it inside, filling one direction
            // Fit page needs both checks: the first that nothing sticks out, the second that the
            // page touches the view in one direction, as a tiny page would pass the first alone.
            QVERIFY2(from.x >= -1 && from.y >= -1 && to.x <= size.width + 1 && to.y <= size.height + 1, qPrintable(at));
            QVERIFY2(near(to.x - from.x, size.width, 1) || near(to.y - from.y, size.height, 1), qPrintable(at));
        } else {
            // Actual size is tested by its scale alone, since the sheet may then be larger or
            // smaller than the view.
            QVERIFY2(near(v.zoom, core::pdf::kActualSizeZoom, 1e-9), qPrintable(at));
        }
        // A fit command changes the scale but must not move on to another page, although a smaller
        // scale brings neighbours into view.
        QCOMPARE(view->currentPage(), 2);
        // Rounded by the same function that the view's own label is expected to agree with, so the
        // test does not repeat the rounding rule.
        QCOMPARE(view->zoomLabel()->text(), QStringLiteral("%1 %").arg(core::pdf::zoomPercent(v.zoom)));
        QVERIFY(view->zoomLabel()->isVisible());
        QVERIFY(view->zoomLabel()->geometry().left() > view->pageLabel()->geometry().right()); // beside it
        QTest::keyClick(view, Qt::Key_Home);
        QVERIFY(settled(view));
    }
}

// The macro needs the class declared, not its methods defined, so those that follow below are
// still linked in.
QTEST_MAIN(TestPdfViewer)
void TestPdfViewer::pageLabelShowsThePageAndFades()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(3));
    QVERIFY(view);
    PdfPageLabel *label = view->pageLabel();
    // The text is set as soon as the document is shown, while the label itself fades in; hence the
    // wait for full opacity in the next step.
    QCOMPARE(label->text(), QStringLiteral("1 / 3"));
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible() && label->opacity() == 1, 5000);
    // Centred at the bottom of the view.
    QVERIFY(std::abs(label->geometry().center().x() - view->width() / 2) <= 1);
    QVERIFY(label->geometry().bottom() < view->height() && label->geometry().bottom() > view->height() - 40);
    // Both are required: at zero opacity alone the label would still be there to catch clicks.
    QTRY_VERIFY_WITH_TIMEOUT(label->opacity() == 0 && label->isHidden(), 10000);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown); // a movement brings it back, with the new page
    QVERIFY(settled(view));
    QCOMPARE(label->text(), QStringLiteral("2 / 3"));
    QTRY_VERIFY_WITH_TIMEOUT(label->isVisible() && label->opacity() == 1, 5000);
}

void TestPdfViewer::goToPageField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page"); // 0: refused, the field stays
    QTest::newRow("a page") << QStringLiteral("3") << 3;
    // Numbers outside the document are brought into its range: with five pages, 4000 leads to 5
    // and 0 to 1. Text that is no number leaves the view alone.
    QTest::newRow("beyond the end is the last page") << QStringLiteral("4000") << 5;
    QTest::newRow("zero is the first page") << QStringLiteral("0") << 1;
    QTest::newRow("a word is refused") << QStringLiteral("three") << 0;
}

void TestPdfViewer::goToPageField()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(5));
    QVERIFY(view);
    view->setFocus();
    // Starts from page 2, so that going to the first page is a real movement and the prefilled
    // text differs from the default position.
    QTest::keyClick(view, Qt::Key_PageDown);
    QVERIFY(settled(view));
    const core::pdf::Viewport before = view->viewport();

    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    PdfPageField *field = view->pageField();
    QVERIFY(field->isVisible());
    QVERIFY(field->hasFocus());
    QCOMPARE(field->accessibleName(), QStringLiteral("Go to page"));
    QCOMPARE(field->text(), QStringLiteral("2"));
    // The prefilled number is selected, so what is typed next replaces it and is not appended.
    QCOMPARE(field->selectedText(), QStringLiteral("2"));
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(settled(view));
    // A refused entry leaves the field open with the text still in it and the view exactly where
    // it was, ready for a correction.
    if (page == 0) {
        QVERIFY(field->isVisible());
        QVERIFY(field->isRefused());
        QCOMPARE(field->text(), typed);
        QCOMPARE(view->currentPage(), 2);
        QCOMPARE(view->viewport(), before);
        QTest::keyClicks(field, QStringLiteral("4")); // typing again clears the mark
        QVERIFY(!field->isRefused());
        return;
    }
    QVERIFY(field->isHidden());
    QVERIFY(view->hasFocus()); // the keys work again at once
    QCOMPARE(view->currentPage(), page);
    QCOMPARE(view->viewport().zoom, before.zoom);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    const core::pdf::RectF visible = view->viewport().visibleRect(size);
    const core::pdf::RectF target = view->pageLayout().pageRect(page - 1);
    // The last page is aligned by its bottom margin, because the document ends there. The others
    // come with their top margin to the view's top.
    if (page == view->pageCount())
        QVERIFY(near(visible.bottom(), target.bottom() + kPageMargin));
    else
        QVERIFY(near(visible.y, target.y - kPageMargin));
    // Waited for, while the position above is compared directly: the label may follow a little
    // later than the view.
    QTRY_COMPARE(view->pageLabel()->text(), QStringLiteral("%1 / 5").arg(page));
}

void TestPdfViewer::goToPageFieldOpensFromTheLabelAndClosesWithEsc()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *useFake(3));
    QVERIFY(view);
    PdfPageLabel *label = view->pageLabel();
    QTRY_VERIFY(label->isVisible());
    // The click goes to the label itself, not to the view beneath it.
    QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
    PdfPageField *field = view->pageField();
    QVERIFY(field->isVisible());
    // The field takes the label's place while it is open.
    QVERIFY(label->isHidden());
    const core::pdf::Viewport before = view->viewport();
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->isHidden());
    // The screen would also answer Esc, so the field has to consume the key.
    QCOMPARE(app->stack()->top(), screen); // Esc closed the field, not the screen
    QCOMPARE(view->viewport(), before);
    // If the focus stayed with the hidden field, the next Page Down would not reach the view.
    QVERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_PageDown); // keys still act on the pages
    QCOMPARE(view->currentPage(), 2);
}

void TestPdfViewer::passwordOpensAProtectedDocument()
{
    auto log = useFake(1);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    const QString path = m_dir.filePath(QStringLiteral("locked.pdf"));
    PdfView *view = pick(screen, path);
    QVERIFY(view && laidOut(view));
    // The first attempt is made without a password, as nobody can know yet that one is needed.
    QCOMPARE(log->last()->opens.back().password, std::string());
    // The last argument says that a password is missing. It is what turns an ordinary failure into
    // a request for one.
    log->last()->answerFailed(QStringLiteral("Incorrect password"), QStringLiteral("needs a password"), true);
    QCOMPARE(view->state(), PdfView::State::Failed);
    PdfErrorBanner *banner = view->errorBanner();
    QLineEdit *field = banner->passwordField();
    QVERIFY(field->isVisible());
    QCOMPARE(field->accessibleName(), QStringLiteral("Password"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(banner->openButton()->accessibleName(), QStringLiteral("Open"));
    // The note belongs to a wrong password, and none has been tried so far.
    QVERIFY(!banner->passwordNote()->isVisible());

    // Esc empties the field, then leaves it; the screen stays until Esc comes from elsewhere.
    QTest::keyClicks(field, QStringLiteral("typo"));
    // The first Esc spends itself on the text and the second on the focus. Neither may reach the
    // screen, which would close.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(field->text().isEmpty());
    QVERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!field->hasFocus());
    QCOMPARE(app->stack()->top(), screen);
    field->setFocus();

    // Each try is a source of its own, the one before it let go; the password goes to it only.
    QTest::keyClicks(field, QStringLiteral("guess"));
    QTest::keyClick(field, Qt::Key_Return);
    // The password is taken out of the field when it is handed over, so it does not linger on the
    // screen while it is tried.
    QVERIFY(field->text().isEmpty()); // not kept in the field
    QCOMPARE(log->sources.size(), size_t(2));
    // The first source may already be deleted, in which case its guarded pointer is null. If it
    // still exists, it must have been shut down.
    QVERIFY(!log->sources[0] || log->sources[0]->isShutDown);
    QCOMPARE(log->last()->opens.back().password, std::string("guess"));
    // The view does not return to an opening state, which would make the banner flicker away on
    // each try.
    QCOMPARE(view->state(), PdfView::State::Failed); // the banner stays while it is tried
    QVERIFY(banner->isVisible());
    // A new wording is sent on purpose: the banner must keep the first message and say through its
    // note that the password was wrong.
    log->last()->answerFailed(QStringLiteral("Something else"), QStringLiteral("still locked"), true);
    QVERIFY(banner->passwordNote()->isVisible() && field->isEnabled());
    QCOMPARE(banner->passwordNote()->text(), QStringLiteral("Wrong password"));
    QCOMPARE(view->state(), PdfView::State::Failed);
    QVERIFY(banner->isVisible());
    QCOMPARE(banner->message(), QStringLiteral("Incorrect password")); // the first failure's words

    // This time by the button, where the try before used Return. Both ways have to lead to a new
    // source.
    QTest::keyClicks(field, QStringLiteral("secret"));
    QTest::mouseClick(banner->openButton(), Qt::LeftButton);
    QCOMPARE(log->sources.size(), size_t(3));
    QCOMPARE(log->last()->opens.back().password, std::string("secret"));
    log->last()->answerOpened();
    QVERIFY(renderSharp(view, *log));
    // From here on the document must behave like any other, so the first display, the focus and
    // the file name are checked again.
    QVERIFY(!banner->isVisible());
    // As if it had no password: the first display, and the keys.
    QCOMPARE(view->pageCount(), 1);
    QCOMPARE(view->currentPage(), 1);
    QCOMPARE(view->viewport().zoom, view->scales().cover);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    QVERIFY(near(view->viewport().visibleRect(size).y, 0));
    QVERIFY(view->hasFocus());
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("locked.pdf"));
    // The same path again keeps the opened document.
    QCOMPARE(pick(screen, path), view);
    // Picking the path again must not start over, since that would ask for the password a second
    // time.
    QCOMPARE(log->sources.size(), size_t(3));
    QCOMPARE(view->state(), PdfView::State::Shown);
}

void TestPdfViewer::outlineButtonPanelAndEntries()
{
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log, QStringLiteral("outline.pdf"));
    QVERIFY(view);
    QAbstractButton *button = screen->outlineButton();
    QVERIFY(button->isHidden()); // until the outline is known
    // The view asks for the outline by itself, and once, when the document opens.
    QCOMPARE(log->last()->outlineReads, 1);
    // Pages count from 0 here. A y of -1 stands for an entry that names a page without a place on
    // it.
    const auto entry = [](int depth, int page, double y, const char *title) {
        core::pdf::OutlineEntry e;
        e.depth = depth;
        e.page = page;
        e.y = y;
        e.title = title;
        return e;
    };
    // The depths 0, 0, 1, 0 put "Section 2.1" below "Chapter 2", so the flat list of four becomes
    // three top entries, one of them with a child.
    log->last()->answerOutline({entry(0, 0, -1, "Chapter 1"), entry(0, 1, -1, "Chapter 2"),
                                entry(1, 1, 442, "Section 2.1"), entry(0, 2, -1, "Appendix")});
    QTRY_VERIFY(button->isVisible());
    QCOMPARE(int(view->outline().size()), 4);
    QCOMPARE(button->accessibleName(), QStringLiteral("Outline"));
    // Drawn as a table of contents, not as the home screen's menu.
    const auto shapeOf = [](const QPixmap &pixmap) { // covered pixels, whatever the tint
        QImage shape = pixmap.toImage().convertToFormat(QImage::Format_Alpha8);
        for (int y = 0; y < shape.height(); ++y)
            for (uchar *a = shape.scanLine(y), *end = a + shape.width(); a < end; ++a)
                *a = *a > 64 ? 255 : 0;
        return shape;
    };
    const QImage shown = shapeOf(button->icon().pixmap(button->iconSize()));
    QVERIFY(!shown.isNull());
    QCOMPARE(shown, shapeOf(kit::Icons::pixmap(QStringLiteral("filled/toc"), 24, Qt::black, 1.0)));
    // Shows that the comparison can fail at all: two different icons must give two different
    // masks.
    QVERIFY(shown != shapeOf(kit::Icons::pixmap(QStringLiteral("filled/dehaze"), 24, Qt::black, 1.0)));

    // The button toggles the panel, whose tree mirrors the outline.
    PdfOutlinePanel *panel = view->outlinePanel();
    QVERIFY(!panel->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(panel->isVisible());
    QVERIFY(button->isChecked());
    QCOMPARE(panel->accessibleName(), QStringLiteral("Outline"));
    QCOMPARE(panel->topLevelItemCount(), 3);
    QCOMPARE(panel->topLevelItem(1)->child(0)->text(0), QStringLiteral("Section 2.1"));
    // Beside the pages, which narrow for it, with its first level open.
    QTRY_VERIFY(!QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size())
                     .intersects(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())));
    QVERIFY(panel->topLevelItem(1)->isExpanded());

    // An entry with a place: that point at the view's top, at the same zoom.
    const double zoom = view->viewport().zoom;
    // A collapsed row has no rectangle to click on.
    panel->expandAll();
    QTreeWidgetItem *section = panel->topLevelItem(1)->child(0);
    // The rows of a tree widget are drawn on its viewport, and visualItemRect() uses that
    // coordinate system, so the click goes there.
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(section).center());
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 2);
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    const core::pdf::RectF page2 = view->pageLayout().pageRect(1);
    // The place is 442 points below the sheet's top edge, and that line comes to the view's top
    // without a margin. Half a point of rounding is allowed.
    QVERIFY(near(view->viewport().visibleRect(size).y, page2.y + 442, 0.5));
    QCOMPARE(view->viewport().zoom, zoom);
    // An entry without one: its page by the go-to-page rule.
    QTreeWidgetItem *appendix = panel->topLevelItem(2);
    QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(appendix).center());
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 3);
    QVERIFY(near(view->viewport().visibleRect(size).y, view->pageLayout().pageRect(2).y - kPageMargin));

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
}

void TestPdfViewer::documentWithoutOutlineHasNoButton()
{
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log, QStringLiteral("outline.pdf"));
    QVERIFY(view);
    // With its default values the entry is enough to make the button appear; only the title is
    // set.
    core::pdf::OutlineEntry entry;
    entry.title = "Only";
    log->last()->answerOutline({entry});
    QTRY_VERIFY(screen->outlineButton()->isVisible());
    QTest::mouseClick(screen->outlineButton(), Qt::LeftButton);
    QVERIFY(view->outlinePanel()->isVisible());
    // Another document without one: no button, no panel, whatever the old source still says.
    const QPointer<FakePdfSource> old = log->last();
    PdfView *next = openFake(screen, *log, QStringLiteral("three.pdf"));
    // The view is reused for the second document, so anything left over from the first would still
    // be in it.
    QCOMPARE(next, view);
    log->last()->answerOutline({});
    // A late outline from the old document must not bring the button back.
    if (old)
        old->answerOutline({entry});
    QVERIFY(screen->outlineButton()->isHidden());
    QVERIFY(!screen->outlineButton()->isChecked());
    QVERIFY(!view->outlinePanel()->isVisible());
    // Button, check mark, panel and the data behind them are checked one by one, as each could be
    // left behind separately.
    QVERIFY(view->outline().empty());
}

namespace {
// "apple" twice on page 1, once on pages 3 and 5; "brown fox" broken across lines on page 2.
const QList<QStringList> kWords{
    {QStringLiteral("An apple a day"), QStringLiteral("keeps the APPLE grower busy")},
    {QStringLiteral("The quick brown"), QStringLiteral("fox jumps over the lazy dog")},
    {QStringLiteral("Pineapple is not the point")},
    {QStringLiteral("Nothing to see here")},
    {QStringLiteral("Last apple")},
};
} // namespace

void TestPdfViewer::findCountsMatches_data()
{
    QTest::addColumn<QString>("query");
    // One page number per match, so a page with two matches appears twice and the list fixes
    // number, place and order at once.
    QTest::addColumn<QList<int>>("pages"); // 1-based, in document order
    QTest::newRow("several on a page, any case, inside words") << "apple" << QList<int>{1, 1, 3, 5};
    QTest::newRow("phrase broken across lines") << "brown fox" << QList<int>{2};
    QTest::newRow("none found") << "zebra" << QList<int>{};
}

void TestPdfViewer::findCountsMatches()
{
    QFETCH(QString, query);
    QFETCH(QList<int>, pages);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    const QString path = m_dir.filePath(QStringLiteral("words.pdf"));
    // Two tests share this file and write the same text to it, so whichever comes first creates
    // it.
    if (!QFile::exists(path))
        QVERIFY(pdf_fixture::writeText(path, kWords));
    PdfView *view = openShown(screen, path);
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    kit::FindBar *bar = view->findBar();
    QVERIFY(bar->isVisible());
    QVERIFY(bar->field()->hasFocus());
    QCOMPARE(bar->field()->accessibleName(), QStringLiteral("Find"));
    QVERIFY(bar->geometry().right() > view->width() - 40 && bar->geometry().top() < 40); // top right
    QTest::keyClicks(bar->field(), query);
    // The real engine searches page by page, so the list is complete only once the search reports
    // its end.
    QTRY_VERIFY_WITH_TIMEOUT(view->isSearchDone(), 10000);
    QList<int> found;
    for (const core::pdf::TextMatch &m : view->matches()) {
        found << m.page + 1;
        // The view starts on page 1, yet matches on later pages are expected to have their places
        // too.
        QVERIFY(!m.rects.empty());
    }
    QCOMPARE(found, pages);
    // For "apple" this reads 1 of 4, and for a text without a match 0 of 0.
    QCOMPARE(bar->countText(), QStringLiteral("%1 of %2").arg(pages.isEmpty() ? 0 : 1).arg(pages.size()));
    QCOMPARE(QAccessible::queryAccessibleInterface(bar->countLabel())->text(QAccessible::Name),
             QStringLiteral("Matches: ") + bar->countText());
    // The index counts from 0 and is -1 without a match. The first match is current because the
    // search began on page 1.
    QCOMPARE(view->currentMatch(), pages.isEmpty() ? -1 : 0);
    if (!pages.isEmpty()) {
        // The current match is highlighted on its sheet.
        QVERIFY(settled(view));
        QTRY_VERIFY(view->isSharp());
        const core::pdf::TextMatch &m = view->matches().front();
        const core::pdf::RectF page = view->pageLayout().pageRect(m.page);
        // A spot in the middle of the match's first rectangle, one point below its top edge, moved
        // from the page into the document and then into view pixels.
        const core::pdf::PointF at = view->viewport().toView(
            {page.x + m.rects[0].x + m.rects[0].width / 2, page.y + m.rects[0].y + 1});
        const QColor shown = view->grab().toImage().pixelColor(int(at.x), int(at.y));
        // White paper and black ink have equal red and blue, so a large difference between them
        // can only come from the highlight.
        QVERIFY2(shown.red() - shown.blue() > 120, qPrintable(shown.name())); // orange over white or ink
    }
}

void TestPdfViewer::findStepsThroughMatchesInOrder()
{
    auto log = useFake(5);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    view->setFocus();
    // Starting on page 4, which has no match, shows that the search begins at the page in view and
    // not at page 1.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(view->pageField(), QStringLiteral("4"));
    QTest::keyClick(view->pageField(), Qt::Key_Return);
    QVERIFY(settled(view));
    const double zoom = view->viewport().zoom;

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    kit::FindBar *bar = view->findBar();
    QTest::keyClicks(bar->field(), QStringLiteral("apple"));
    FakePdfSource *source = log->last();
    // Typing may start a search for each letter, so the latest request is the one that counts.
    QCOMPARE(QString::fromStdString(source->finds.back().text), QStringLiteral("apple"));
    QCOMPARE(source->finds.back().startPage, 3); // from the page in view
    // Twice on page 1 (the second low on it), once on pages 3 and 5.
    const auto at = [](int page, double y) { return core::pdf::TextMatch{page, {{60, y, 80, 16}}}; };
    source->answerFind({at(0, 90), at(0, 700), at(2, 90), at(4, 90)}, true);
    QVERIFY(view->isSearchDone());
    // The first match shown is the first from the page in view on: page 5's.
    QCOMPARE(bar->countText(), QStringLiteral("4 of 4"));
    const core::pdf::SizeF size{double(view->width()), double(view->height())};
    const auto matchInView = [&] {
        // A match must be current here, as -1 would turn into a huge index.
        const core::pdf::TextMatch &m = view->matches()[size_t(view->currentMatch())];
        const core::pdf::RectF page = view->pageLayout().pageRect(m.page);
        const core::pdf::RectF r{page.x + m.rects[0].x, page.y + m.rects[0].y, m.rects[0].width, m.rects[0].height};
        // The match is completely in view exactly when cutting it to the visible area leaves it
        // unchanged. Its rectangle is relative to the page and is first moved into the document.
        return r.intersected(view->viewport().visibleRect(size)) == r;
    };
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 5);
    QVERIFY(matchInView());

    // True stands for Return and false for Shift+Return. From 4 of 4 the first step wraps round to
    // 1 of 4; two more lead to 3 of 4, and the last two go back to 2 and 1.
    const QList<std::pair<bool, int>> steps{{true, 1}, {true, 1}, {true, 3}, {false, 1}, {false, 5}};
    const QStringList counts{QStringLiteral("1 of 4"), QStringLiteral("2 of 4"), QStringLiteral("3 of 4"),
                             QStringLiteral("2 of 4"), QStringLiteral("1 of 4")};
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i].first)
            QTest::keyClick(bar->field(), Qt::Key_Return);
        else
            QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
        QVERIFY(settled(view));
        QCOMPARE(bar->countText(), counts[i]);
        QCOMPARE(view->matches()[size_t(view->currentMatch())].page + 1, i == 4 ? 1 : steps[i].second);
        // The second match lies at 700 points on its page, so going to the page alone would not
        // always bring the match into view.
        QVERIFY2(matchInView(), qPrintable(counts[i]));
        // Stepping may scroll but not zoom, so the user keeps the chosen scale.
        QCOMPARE(view->viewport().zoom, zoom);
    }
    QCOMPARE(view->currentPage(), 1);

    // Closing the bar ends the search as a whole: highlights go, the engine is told with an empty
    // text, and the keys return to the view.
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QVERIFY(view->matches().empty());
    QCOMPARE(source->finds.back().text, std::string()); // the search is stopped
    QCOMPARE(app->stack()->top(), screen);
    QVERIFY(view->hasFocus());
}

void TestPdfViewer::findPlacesMatchesOnThePagesShown()
{
    // Ten matches on each of six pages; only the first page's are placed by the first answer,
    // as the engine places only those on the page a search starts from.
    const auto pageMatches = [](int page, bool placed) {
        std::vector<core::pdf::TextMatch> matches;
        for (int line = 0; line < 10; ++line)
            matches.push_back({page, placed ? std::vector<core::pdf::RectF>{{60, 60.0 + 40 * line, 120, 16}}
                                            : std::vector<core::pdf::RectF>{}});
        return matches;
    };
    auto log = useFake(6);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    kit::FindBar *bar = view->findBar();
    QTest::keyClicks(bar->field(), QStringLiteral("seed"));
    FakePdfSource *source = log->last();
    std::vector<core::pdf::TextMatch> all;
    for (int page = 0; page < 6; ++page)
        for (core::pdf::TextMatch &m : pageMatches(page, page == 0))
            all.push_back(m);
    // The search is finished with this answer and the count complete, although five of the six
    // pages have no places yet.
    source->answerFind(all, true, 6);
    QCOMPARE(bar->countText(), QStringLiteral("1 of 60"));
    // True when no match on the page lacks its place. A page without matches would pass as well,
    // so the test asks about pages known to have ten.
    const auto placed = [&](int page) {
        return std::all_of(view->matches().begin(), view->matches().end(),
                           [&](const core::pdf::TextMatch &m) { return m.page != page || !m.rects.empty(); });
    };
    QVERIFY(placed(0));
    QVERIFY(!placed(5));

    // Back from the first match to the last: its page is shown and the search is asked again
    // from there, for its matches' places.
    const size_t asked = source->finds.size();
    // Stepping back from the first match wraps round to the last, number 60 on page 6, which has
    // no place so far.
    QTest::keyClick(bar->field(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(bar->countText(), QStringLiteral("60 of 60"));
    QVERIFY(settled(view));
    QCOMPARE(view->currentPage(), 6);
    // While the view scrolls it notices the missing places again and again, but one request has to
    // be enough.
    QCOMPARE(source->finds.size(), asked + 1); // once, however often the view moved
    QCOMPARE(source->finds.back().startPage, 5);
    QCOMPARE(source->finds.back().text, std::string("seed"));
    // The second answer covers one page and is not marked as the end. It must fill in places
    // without adding matches or undoing the finished state.
    source->answerFind(pageMatches(5, true), false, 1);
    QVERIFY(placed(5));
    QVERIFY(settled(view));
    const core::pdf::TextMatch &last = view->matches().back();
    const core::pdf::RectF page = view->pageLayout().pageRect(5);
    // With its place known, the last of the ten, 420 points down the page, must have been scrolled
    // into view, not just its page.
    const core::pdf::RectF r{page.x + last.rects[0].x, page.y + last.rects[0].y, last.rects[0].width,
                             last.rects[0].height};
    QVERIFY(r.intersected(view->viewport().visibleRect({double(view->width()), double(view->height())})) == r);
    QCOMPARE(bar->countText(), QStringLiteral("60 of 60"));
    QCOMPARE(view->matches().size(), size_t(60));
    QVERIFY(view->isSearchDone()); // the count stays the whole document's

    // A page reached by scrolling gets its matches' places too.
    QVERIFY(!placed(4));
    // Sent to the view itself, past the find field that was typed into before.
    QTest::keyClick(view, Qt::Key_PageUp);
    QVERIFY(settled(view));
    QCOMPARE(source->finds.back().startPage, 4);
    source->answerFind(pageMatches(4, true), false, 1);
    QVERIFY(placed(4));
    // Still 60: the matches of a page are replaced by the new answer, not added to.
    QCOMPARE(view->matches().size(), size_t(60));
}

void TestPdfViewer::shiftDragSelectsTextAndCtrlCCopiesIt()
{
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    const QString path = m_dir.filePath(QStringLiteral("words.pdf"));
    if (!QFile::exists(path))
        QVERIFY(pdf_fixture::writeText(path, kWords));
    PdfView *view = openShown(screen, path);
    QVERIFY(view);
    view->setFocus();
    const core::pdf::RectF page = view->pageLayout().pageRect(0);
    // Takes a point on the sheet, in points from its corner, to the nearest pixel of the view. It
    // follows the viewport at the time of the call.
    const auto onPage = [&](double x, double y) {
        const core::pdf::PointF at = view->viewport().toView({page.x + x, page.y + y});
        return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
    };
    // Across the first line, "An apple a day", drawn at 60 points in, its baseline 100 down.
    const core::pdf::Viewport before = view->viewport();
    // Starts two points left of the text and a little above its baseline, so the first letter is
    // included and the next line is not.
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, onPage(58, 95));
    // Two moves, as a real drag would send several, and the selection has to follow the last one.
    QTest::mouseMove(view, onPage(130, 96));
    QTest::mouseMove(view, onPage(200, 96));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, onPage(200, 96));
    // The engine reads the text after the drag has ended, so it arrives with a delay. The text
    // found so far is printed on failure.
    QTRY_VERIFY2_WITH_TIMEOUT(view->selectedText().contains(QStringLiteral("apple a day")),
                              qPrintable(view->selectedText()), 10000);
    QVERIFY(!view->selectedText().contains(QStringLiteral("APPLE"))); // not the next line
    // A selection has one part per page, and this drag stayed on page 1.
    QCOMPARE(view->selection().size(), size_t(1));
    QCOMPARE(view->selection().front().page, 0);
    QVERIFY(!view->selection().front().rects.empty());
    QCOMPARE(view->viewport(), before); // the drag selected, it did not pan
    // Drawn as a translucent blue over the sheet.
    const core::pdf::RectF r = view->selection().front().rects.front();
    // One point in from the left edge at half height. Blue must lead there whether the spot is
    // paper or ink, as both are grey by themselves.
    const QPoint inside = onPage(r.x + 1, r.y + r.height / 2);
    QTRY_VERIFY(view->isSharp());
    const QColor shown = view->grab().toImage().pixelColor(inside);
    QVERIFY2(shown.blue() > shown.red() + 40, qPrintable(shown.name()));

    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view->selectedText());

    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier); // the current page's text
    // Asked of the engine as well, hence the wait. The new text holds the second line, which the
    // drag had left out.
    QTRY_VERIFY_WITH_TIMEOUT(view->selectedText().contains(QStringLiteral("keeps the APPLE grower busy")), 10000);
    QVERIFY(view->selectedText().contains(QStringLiteral("An apple a day")));

    // A plain drag pans and lets the selection go.
    const QPoint from(view->width() / 2, view->height() / 2);
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, from - QPoint(0, 60));
    QTest::mouseRelease(view, Qt::LeftButton, {}, from - QPoint(0, 60));
    QVERIFY(view->selectedText().isEmpty());
    // The same gesture without Shift moves the page up, so the view's origin goes down in the
    // document.
    QVERIFY(view->viewport().origin.y > before.origin.y);
}

void TestPdfViewer::shiftDragAcrossPagesSelectsInPageOrder()
{
    auto log = useFake(3);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    PdfView *view = openFake(screen, *log);
    QVERIFY(view);
    view->setFocus();
    FakePdfSource *source = log->last();
    // As in the test before, but for any page, because the drag runs over three of them.
    const auto onPage = [&](int index, double x, double y) {
        const core::pdf::RectF page = view->pageLayout().pageRect(index);
        const core::pdf::PointF at = view->viewport().toView({page.x + x, page.y + y});
        return QPoint(int(std::lround(at.x)), int(std::lround(at.y)));
    };
    // Sent straight to the view: the pointer may be past its bottom edge, as the view grabs it
    // during a drag.
    const auto send = [&](QEvent::Type type, QPoint at) {
        // Follows Qt's own rules: a move names no button that caused it but lists the one held,
        // and a release names the button that is no longer held.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, view->mapToGlobal(QPointF(at)), button, held, Qt::ShiftModifier);
        QApplication::sendEvent(view, &event);
    };
    const auto moveTo = [&](QPoint at) { send(QEvent::MouseMove, at); };
    // Each part's text tells its page and how it was asked for.
    const auto answer = [&] {
        source->answerSelections([](const core::engine::SelectText &r) {
            return QStringLiteral("%1:%2").arg(r.page).arg(r.wholePage ? QStringLiteral("all")
                                                                       : QStringLiteral("part"));
        });
    };
    const auto pages = [&] {
        QList<int> found;
        for (const PdfTextSelection &part : view->selection())
            found << part.page;
        return found;
    };

    // Down from page 1 to page 3: while page 2's first part is awaited it is not asked again.
    send(QEvent::MouseButtonPress, onPage(0, 58, 135));
    moveTo(onPage(1, 100, 100));
    moveTo(onPage(2, 127, 96));
    send(QEvent::MouseButtonRelease, onPage(2, 127, 96));
    // Three requests: the rest of page 1, the part of page 2 from the first move, and the part of
    // page 3. Page 2 is by now wanted whole, but that waits for the answer under way.
    QCOMPARE(source->selections.size(), size_t(3));
    answer();
    // Once the partial answer has come in, the request for the whole page follows. The joined text
    // must then show "1:all" and nothing of the outdated part.
    QCOMPARE(source->selections.size(), size_t(4)); // then page 2 whole
    QCOMPARE(pages(), (QList<int>{0, 1, 2}));
    QCOMPARE(view->selectedText(), QStringLiteral("0:part\n1:all\n2:part"));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), view->selectedText());

    // Up: the same span dragged from its end to its start, in page order all the same.
    send(QEvent::MouseButtonPress, onPage(2, 127, 96));
    // A new press drops the old selection at once, before anything is dragged.
    QVERIFY(view->selectedText().isEmpty());
    moveTo(onPage(1, 100, 100));
    moveTo(onPage(0, 58, 135));
    send(QEvent::MouseButtonRelease, onPage(0, 58, 135));
    answer();
    QCOMPARE(pages(), (QList<int>{0, 1, 2}));
    // Parts are joined in page order and not in the order in which the drag reached them.
    QCOMPARE(view->selectedText(), QStringLiteral("0:part\n1:all\n2:part"));

    // Back onto the first page: only its part is left, and a late answer for a dropped part is not taken.
    send(QEvent::MouseButtonPress, onPage(0, 58, 95));
    moveTo(onPage(2, 127, 96));
    // The index of the latest request, made when the pointer reached page 3. It is used below to
    // confirm which page the dropped part was for.
    const size_t dropped = source->selections.size() - 1; // page 3's
    moveTo(onPage(0, 200, 96));
    send(QEvent::MouseButtonRelease, onPage(0, 200, 96));
    answer();
    // Shows that the request had really been made and answered; otherwise its absence from the
    // selection would mean nothing.
    QCOMPARE(source->selections[dropped].page, 2);
    QCOMPARE(pages(), (QList<int>{0}));
    QCOMPARE(view->selectedText(), QStringLiteral("0:part"));
}

namespace {
// A controller shown with the fake's pages, its source answered.
FakePdfSource *openController(PdfDocumentController &controller, FakePdfSource::Log &log, const QString &path)
{
    // The controller is used without any view. The path is just a label, as the fake reads no
    // file.
    controller.open(path, {}, 1);
    FakePdfSource *source = log.last();
    source->answerOpened();
    return source;
}
std::vector<int> pagesOf(const std::vector<core::engine::RenderJob> &jobs)
{
    // Keeps the order of the jobs, since the order of the wishes is part of what is compared.
    std::vector<int> pages;
    for (const core::engine::RenderJob &job : jobs)
        pages.push_back(job.page);
    return pages;
}
} // namespace

void TestPdfViewer::controllerWishesOnlyWhatIsMissing()
{
    auto log = useFake(6);
    PdfDocumentController controller;
    FakePdfSource *source = openController(controller, *log, QStringLiteral("/fake.pdf"));
    QCOMPARE(controller.state(), PdfDocumentController::State::Shown);
    QCOMPARE(source->outlineReads, 1);
    const core::pdf::PageLayout &layout = controller.layout();
    // An area as wide as the document and as high as the first page. Neighbours are planned too,
    // which gives the two pages needed below.
    const core::pdf::RectF visible{0, 0, layout.documentSize().width, layout.pageRect(0).bottom()};
    std::vector<int> planned;
    // The expected pages come from the planner itself, so this test is about what the controller
    // leaves out of the plan and not about the plan.
    for (const core::pdf::RenderRequest &r : core::pdf::planRenders(layout, visible, 1.0))
        planned.push_back(r.page);
    QVERIFY(planned.size() >= 2);

    controller.requestRenders(visible, 1.0);
    QCOMPARE(pagesOf(source->wanted()), planned);
    QCOMPARE(source->wanted().front().inView, true);
    const int rendered = source->renderWanted();
    // One cache entry for each rendering that arrived.
    QCOMPARE(controller.cache().size(), rendered);
    // Cached at that scale: nothing is asked again, and the engine hears what arrived.
    controller.requestRenders(visible, 1.0);
    QVERIFY(source->wanted().empty());
    // The engine is told how many results have been received, even when there is nothing more to
    // ask for.
    QCOMPARE(source->wishes.back().seen, quint64(rendered));
    // At another scale all again, but a page that failed never.
    source->failPage(planned[1]);
    QVERIFY(controller.isPageFailed(planned[1]));
    controller.requestRenders(visible, 2.0);
    // A new scale makes the cached renderings unfit, so the plan is wished for again, except the
    // page that failed. Asking for that one would go on without end.
    std::vector<int> again = planned;
    again.erase(again.begin() + 1);
    QCOMPARE(pagesOf(source->wanted()), again);
    QCOMPARE(controller.plannedScale(), 2.0);
}

void TestPdfViewer::controllerMergesMatchesPerPage()
{
    auto log = useFake(4);
    PdfDocumentController controller;
    FakePdfSource *source = openController(controller, *log, QStringLiteral("/fake.pdf"));
    controller.find(QStringLiteral("seed"), 1);
    QCOMPARE(source->finds.back().startPage, 1);
    // Three places on a page at different heights, so each can be told apart in the result.
    const core::pdf::RectF a{1, 1, 5, 5}, b{1, 20, 5, 5}, c{1, 40, 5, 5};
    // A first answer, not yet the end: two placed matches on index 1 and one on index 2 whose
    // place is unknown.
    source->answerFind({{1, {a}}, {1, {b}}, {2, {}}}, false);
    QCOMPARE(controller.matches().size(), size_t(3));
    QVERIFY(!controller.isSearchDone());
    controller.setCurrentMatch(2); // page 3's
    // Page 3 searched again, now with its match's place, and page 1 first: each page's matches
    // replace its own, in document order, and the current one follows its match.
    source->answerFind({{2, {c}}, {0, {}}}, true);
    const PdfTextMatches &m = controller.matches();
    QCOMPARE(m.size(), size_t(4));
    QCOMPARE((std::vector<int>{m[0].page, m[1].page, m[2].page, m[3].page}), (std::vector<int>{0, 1, 1, 2}));
    QCOMPARE(m[3].rects, std::vector<core::pdf::RectF>{c});
    QCOMPARE(controller.currentMatch(), 3);
    QVERIFY(controller.isSearchDone());

    // A page whose matches have no places is searched again from there, once in a row.
    const size_t asked = source->finds.size();
    // Index 0 has a match without a place and is asked for once, although it is named twice. Index
    // 1 has its places and causes no request.
    controller.locateMatchesOn(0);
    controller.locateMatchesOn(0);
    controller.locateMatchesOn(1); // placed already
    QCOMPARE(source->finds.size(), asked + 1);
    QCOMPARE(source->finds.back().startPage, 0);
    QCOMPARE(source->finds.back().text, std::string("seed"));

    // A new search drops the matches, and an answer to the one before is not taken.
    const quint64 old = source->finds.back().request;
    controller.find(QStringLiteral("other"), 0);
    QVERIFY(controller.matches().empty());
    // Sent as a bare signal with the old number. It comes from the current source, so the number
    // is the one thing that gives it away as outdated.
    emit source->textFound({0, old, 4, true, {{0, {a}}}});
    QVERIFY(controller.matches().empty());
    QVERIFY(!controller.isSearchDone());
    // An empty text stops the search.
    controller.find({}, 0);
    QVERIFY(!controller.hasSearch());
    // The engine is told of the stop with an empty text, so it does not go on searching for
    // nobody.
    QCOMPARE(source->finds.back().text, std::string());
}

void TestPdfViewer::controllerIgnoresAReplacedSource()
{
    auto log = useFake(3);
    PdfDocumentController controller;
    const QPointer<FakePdfSource> first = openController(controller, *log, QStringLiteral("/first.pdf"));
    // Leaves a rendering, a search and a selection unanswered, so that the replaced source has
    // something to answer late.
    controller.requestRenders({0, 0, 700, 900}, 1.0);
    controller.find(QStringLiteral("x"), 0);
    controller.wantSelection({{0, true, {}, {}}});

    controller.open(QStringLiteral("/second.pdf"), {}, 1);
    QCOMPARE(log->sources.size(), size_t(2));
    QVERIFY(first && first->isShutDown); // deleted later, as the engine's is: answers may still be on their way
    QCOMPARE(controller.path(), QStringLiteral("/second.pdf"));
    QCOMPARE(controller.state(), PdfDocumentController::State::Opening);
    // The spies are set up after the second document is opened. Signals from that change are not
    // counted, and each one they record would come from the old source.
    QSignalSpy state(&controller, &PdfDocumentController::stateChanged);
    QSignalSpy rendered(&controller, &PdfDocumentController::pageRendered);
    QSignalSpy found(&controller, &PdfDocumentController::matchesFound);
    QSignalSpy outline(&controller, &PdfDocumentController::outlineChanged);
    QSignalSpy selection(&controller, &PdfDocumentController::selectionChanged);
    // Goes through each kind of answer the fake can give, including a failure, which would
    // otherwise put the new document into the failed state.
    first->answerOpened();
    first->answerFailed(QStringLiteral("late"), QStringLiteral("late"));
    first->renderWanted();
    first->failPage(0);
    first->answerSizes(0, 3);
    first->answerFind({{0, {}}}, true);
    core::pdf::OutlineEntry entry;
    entry.title = "old";
    first->answerOutline({entry});
    first->answerSelections([](const auto &) { return QStringLiteral("old"); });
    // State and signals are both checked: data could be taken silently, or a signal sent with
    // nothing behind it.
    QCOMPARE(controller.state(), PdfDocumentController::State::Opening);
    QVERIFY(controller.layout().isEmpty());
    QCOMPARE(controller.cache().size(), 0);
    QVERIFY(!controller.isPageFailed(0));
    QVERIFY(controller.matches().empty());
    QVERIFY(controller.outline().empty());
    QVERIFY(controller.selection().empty());
    QVERIFY(state.isEmpty() && rendered.isEmpty() && found.isEmpty() && outline.isEmpty() && selection.isEmpty());

    // Shows that the silence above was due to the old source and not to a controller that hears
    // nothing.
    log->last()->answerOpened(); // the new source is heard
    QCOMPARE(controller.state(), PdfDocumentController::State::Shown);
    QCOMPARE(controller.layout().pageCount(), 3);
}

#include "tst_pdf_viewer.moc"

void TestPdfViewer::textLiesWhereThePageShowsIt_data()
{
    // Where the word's ink is drawn, in points from the shown page's top-left.
    QTest::addColumn<QByteArray>("boxes");
    QTest::addColumn<QRectF>("ink");
    QTest::addColumn<int>("turns"); // clockwise: the word reads from the left, the top, the right, the bottom
    QTest::addColumn<QByteArray>("password"); // the file is protected by it
    // The word is written at x 200 with its baseline 400 above the bottom. Measured from the top
    // of a page 792 high, the baseline is at 392, which is where the ink ends: 363 + 29.
    QTest::newRow("plain") << QByteArray("/MediaBox [0 0 612 792]") << QRectF(203, 363, 63, 29) << 0 << QByteArray();
    // The crop box starts at 100 and its top is at 700, so 203 becomes 103 and the baseline lies
    // at 700 - 400 = 300, again 271 + 29.
    QTest::newRow("crop box off the corner")
        << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 50 500 700]") << QRectF(103, 271, 63, 29) << 0 << QByteArray();
    // A box that starts at -100 shifts the word right by 100 to 303. Its top at 822 puts the
    // baseline at 422, which is 393 + 29.
    QTest::newRow("media box off the origin")
        << QByteArray("/MediaBox [-100 30 512 822]") << QRectF(303, 393, 63, 29) << 0 << QByteArray();
    // The cropped page is 400 by 650. A clockwise quarter turn takes x, y to 650 - y, x, so the
    // ink from 271 to 300 down now runs from 350 to 379 across, and 103 becomes its top.
    QTest::newRow("cropped, turned a quarter")
        << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 50 500 700] /Rotate 90") << QRectF(350, 103, 29, 63) << 1 << QByteArray();
    // Turned by half, both directions are mirrored: 400 - 166 = 234 from the left and 650 - 300 =
    // 350 from the top.
    QTest::newRow("cropped, turned half")
        << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 50 500 700] /Rotate 180") << QRectF(234, 350, 63, 29) << 2 << QByteArray();
    // Here x, y goes to y, 400 - x. The 271 moves to the left edge, and the top is 400 - 166 =
    // 234, within the test's tolerance of the 235 given.
    QTest::newRow("cropped, turned three quarters")
        << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 50 500 700] /Rotate -90") << QRectF(271, 235, 29, 63) << 3 << QByteArray();
    // The same box and ink as in the second row, so a difference can only come from the
    // protection.
    QTest::newRow("protected, crop box off the corner")
        << QByteArray("/MediaBox [0 0 612 792] /CropBox [100 50 500 700]") << QRectF(103, 271, 63, 29) << 0
        << QByteArray("secret");
}

void TestPdfViewer::textLiesWhereThePageShowsIt()
{
    // Find highlights and selections lie on the drawn word, however the page's box is placed
    // or turned.
    QFETCH(QByteArray, boxes);
    QFETCH(QRectF, ink);
    QFETCH(int, turns);
    QFETCH(QByteArray, password);
    auto app = makeApp();
    PdfViewerScreen *screen = push(*app);
    const QString path = m_dir.filePath(QStringLiteral("framed-%1.pdf").arg(QTest::currentDataTag()));
    const QByteArray word = "BT /F1 40 Tf 200 400 Td (HIX) Tj ET";
    QVERIFY(pdf_fixture::writeBytes(path, password.isEmpty() ? pdf_fixture::framedWord(boxes)
                                                             : pdf_fixture::passwordProtected(password, boxes, word)));
    PdfView *view = nullptr;
    if (password.isEmpty()) {
        view = openShown(screen, path);
    } else {
        view = pick(screen, path);
        QVERIFY(view);
        QTRY_COMPARE(view->state(), PdfView::State::Failed);
        // The protected file goes the way a user would take, through the banner's field, and must
        // end up with the same positions as the open one.
        QTest::keyClicks(view->errorBanner()->passwordField(), QString::fromLatin1(password));
        QTest::keyClick(view->errorBanner()->passwordField(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(view->state() == PdfView::State::Shown && view->isSharp(), 10000);
    }
    QVERIFY(view);
    // Takes the place of the class's near() inside this test. It compares all four edges within 3
    // points, so a highlight of the wrong size fails even when its centre is right.
    const auto near = [&](const QRectF &found) {
        return std::abs(found.left() - ink.left()) < 3 && std::abs(found.top() - ink.top()) < 3
            && std::abs(found.right() - ink.right()) < 3 && std::abs(found.bottom() - ink.bottom()) < 3;
    };
    // A match or selection may consist of several rectangles, for instance one for each letter.
    // Their common outline is compared with the ink.
    const auto joined = [](const std::vector<core::pdf::RectF> &rects) {
        QRectF all;
        for (const core::pdf::RectF &r : rects)
            all |= QRectF(r.x, r.y, r.width, r.height);
        return all;
    };

    view->setFocus();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    // Typed in small letters, while the page has capitals, as the search ignores case.
    QTest::keyClicks(view->findBar()->field(), QStringLiteral("hix"));
    QTRY_VERIFY_WITH_TIMEOUT(view->isSearchDone() && view->matches().size() == 1, 10000);
    // The match may be counted before its place is known, so the two are waited for separately.
    QTRY_VERIFY_WITH_TIMEOUT(!view->matches().front().rects.empty(), 10000);
    const QRectF found = joined(view->matches().front().rects);
    QVERIFY2(near(found), qPrintable(QStringLiteral("highlight at %1,%2 %3x%4")
                                         .arg(found.x()).arg(found.y()).arg(found.width()).arg(found.height())));
    // Closes the find bar, so that it neither lies over the page nor keeps the keys.
    QTest::keyClick(view->findBar()->field(), Qt::Key_Escape);

    // A Shift+drag along the word as it reads, from just inside its first letter to just inside
    // its last.
    const core::pdf::RectF page = view->pageLayout().pageRect(0);
    const auto onPage = [&](QPointF at) {
        const core::pdf::PointF shown = view->viewport().toView({page.x + at.x(), page.y + at.y()});
        return QPoint(int(std::lround(shown.x)), int(std::lround(shown.y)));
    };
    const QPointF mid = ink.center();
    // The middle of each side of the word, two points inside, in the order of `turns`: left, top,
    // right, bottom. This is where reading begins for each turn.
    const QPointF ends[] = {{ink.left() + 2, mid.y()}, {mid.x(), ink.top() + 2}, {ink.right() - 2, mid.y()},
                            {mid.x(), ink.bottom() - 2}};
    // The end is the side opposite the start. With three quarter turns the word reads from the
    // bottom, index 3, to (3 + 2) % 4 = 1, the top.
    const QPointF from = ends[turns], to = ends[(turns + 2) % 4];
    // At cover scale the word may lie below the view. The page is then dragged until the view
    // begins 40 points above it.
    if (!view->rect().contains(onPage(to))) {
        dragTopTo(view, page.y + ink.top() - 40);
        QVERIFY(settled(view));
    }
    // Both ends must be on the view before the mouse is used, so that a failure below is about the
    // selection and not about a drag that missed.
    QVERIFY(view->rect().contains(onPage(from)) && view->rect().contains(onPage(to)));
    QTest::mousePress(view, Qt::LeftButton, Qt::ShiftModifier, onPage(from));
    QTest::mouseMove(view, onPage(to));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ShiftModifier, onPage(to));
    QTRY_COMPARE_WITH_TIMEOUT(view->selectedText(), QStringLiteral("HIX"), 10000);
    const QRectF selected = joined(view->selection().front().rects);
    // The highlight and the selection are checked against the same ink, so they agree with the
    // drawn word and thereby with each other.
    QVERIFY2(near(selected), qPrintable(QStringLiteral("selection at %1,%2 %3x%4")
                                            .arg(selected.x()).arg(selected.y()).arg(selected.width()).arg(selected.height())));
}
