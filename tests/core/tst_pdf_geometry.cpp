// Page layout, zoom stops, going to a page, holding the view and the current-page rule.
#include "core/pdf/pdf_viewport.h"
#include "core/pdf/render_plan.h"

#include <QtTest>

using namespace core::pdf;

// Checks the arithmetic of page layout, zoom and view position against values worked out by hand.
// A slot whose name ends in _data fills a table, and the slot of the same name without that ending
// runs once per row and fetches its columns by name; the metatypes declared here let the geometry
// structs travel in those tables. The tests build a PageLayout from page sizes, then pass it or
// its document size to the functions for zoom, paging, holding and render planning. They share no
// state, so they can run in any order. Lengths are in document units, which a zoom turns into view
// pixels.
Q_DECLARE_METATYPE(SizeF)
Q_DECLARE_METATYPE(Viewport)
Q_DECLARE_METATYPE(RectF)

namespace core::pdf {
// QCOMPARE's message on a mismatch.
char *toString(const SizeF &s) { return QTest::toString(QStringLiteral("%1x%2").arg(s.width).arg(s.height)); }
// Both overloads sit in the namespace of the types they print, so that argument-dependent lookup
// finds them from inside QCOMPARE's template. The char array returned is newly allocated and
// QCOMPARE frees it.
char *toString(const RectF &r)
{
    // Numbers print with six significant digits by default, so two large rectangles that differ by
    // a little can look the same in the message.
    return QTest::toString(QStringLiteral("(%1, %2) %3x%4").arg(r.x).arg(r.y).arg(r.width).arg(r.height));
}
} // namespace core::pdf

namespace {

// An A4 sheet in points. With the 32-unit margin on all sides it takes 595 + 64 = 659 by 842 + 64
// = 906, the two numbers behind most expected zooms below.
constexpr SizeF kA4{595, 842};

// Passes as many pages as sizes, so no page in this layout has a provisional size.
PageLayout layoutOf(std::vector<SizeF> sizes) { return PageLayout::compute(sizes, int(sizes.size())); }

// Every page's band tested in turn: what pagesBetween must find.
PageLayout::Range pagesBetweenByScan(const PageLayout &layout, double top, double bottom)
{
    // Relies on a default Range being empty: it is returned as it is when no band meets the span.
    PageLayout::Range range;
    for (int i = 0; i < layout.pageCount(); ++i) {
        // A page's band includes the margin on both sides, and neighbours share the margin between
        // them. With pages 100 high at 32 and 164 the bands are 0 to 164 and 132 to 296, so a
        // point in the gap belongs to both.
        const RectF band = layout.pageRect(i).grown(layout.margin());
        // Both ends are inclusive, so a span that just touches a band's edge finds that page.
        if (band.bottom() >= top && band.y <= bottom) {
            // The first hit sets the start and later hits leave it alone, while the end moves on
            // with each hit. Bands are in page order, so the pages between the two are hits as
            // well.
            range.first = range.isEmpty() ? i : range.first;
            range.last = i;
        }
    }
    return range;
}

// The tolerance is absolute. The default suits values written to two decimals; ratios that can be
// stated exactly are compared with 1e-9 instead.
bool near(double a, double b, double tolerance = 0.005) { return std::abs(a - b) <= tolerance; }

} // namespace

class TestPdfGeometry : public QObject
{
    Q_OBJECT
private slots:
    void columnIsCentredWithMarginsAroundEveryPage()
    {
        // The widest page sets the document's width: 300 + 2 x 32 = 364. Narrower pages are
        // centred in it, so the first starts at (364 - 100) / 2 = 132 and the third at (364 - 200)
        // / 2 = 82. Tops add up page heights and margins: 32, then 32 + 200 + 32 = 264, then 264 +
        // 100 + 32 = 396.
        const PageLayout layout = layoutOf({{100, 200}, {300, 100}, {200, 50}});
        QCOMPARE(layout.documentSize(), (SizeF{364, 32 + 200 + 32 + 100 + 32 + 50 + 32}));
        QCOMPARE(layout.pageRect(0), (RectF{132, 32, 100, 200}));
        QCOMPARE(layout.pageRect(1), (RectF{32, 264, 300, 100}));
        QCOMPARE(layout.pageRect(2), (RectF{82, 396, 200, 50}));
        QVERIFY(layoutOf({}).isEmpty());
        // Without pages the two side margins still count in the width, but the height is 0, not a
        // lone top margin.
        QCOMPARE(layoutOf({}).documentSize(), (SizeF{64, 0}));
    }

    void pagesBetweenIncludesTheMargins()
    {
        const PageLayout layout = layoutOf({{100, 100}, {100, 100}, {100, 100}}); // tops 32, 164, 296
        auto range = layout.pagesBetween(140, 150);                                // gap between 0 and 1
        QCOMPARE(range.first, 0);
        QCOMPARE(range.last, 1);
        // Page 0's band ended at 164, so it is left out. The far end may lie well past the
        // document, which ends at 428.
        range = layout.pagesBetween(290, 10000); // page 1's band ends at 296
        QCOMPARE(range.first, 1);
        QCOMPARE(range.last, 2);
        QVERIFY(layout.pagesBetween(1000, 2000).isEmpty());
    }

    // Sizes arrive in batches after the opening: the layout ends as if computed from them all,
    // and meanwhile each page not read yet takes the size of the last one read.
    void sizesAddedInBatches_data()
    {
        QTest::addColumn<QList<SizeF>>("sizes");
        QTest::addColumn<int>("pageCount");
        // How many sizes the layout is first computed from; the rest follow through addSizes, at
        // most "batch" at a time.
        QTest::addColumn<int>("leading");
        QTest::addColumn<int>("batch");
        // The second page is the widest, so reading it moves the first page sideways, and the
        // heights differ, so a provisional height left behind would show in the tops of later
        // pages.
        const QList<SizeF> mixed{{100, 200}, {300, 100}, {200, 50}, {120, 80}, {100, 100}, {90, 300}, {100, 20}};
        QTest::newRow("all read") << mixed << 7 << 1 << 2;
        QTest::newRow("one at a time") << mixed << 7 << 1 << 1;
        // Seven sizes for twelve pages: the last five keep the seventh's 100 x 20 for good, and
        // the known count stops at 7.
        QTest::newRow("count beyond the sizes read") << mixed << 12 << 2 << 3;
        // The fifth page widens the document from 164 to 564, so pages already placed move from x
        // 32 to (564 - 100) / 2 = 232.
        QTest::newRow("a wider page arrives late")
            << QList<SizeF>{{100, 100}, {100, 100}, {100, 100}, {100, 100}, {500, 60}, {100, 100}} << 9 << 3 << 2;
        // Of the first batch of five sizes just three have a page to go to, and the next batch
        // starts beyond the count altogether.
        QTest::newRow("sizes beyond the count ignored") << mixed << 4 << 1 << 5;
        // Pages without height are one margin apart, so a point can lie in three bands at once.
        // Tops are 32, 164, 196, 228, and y 196 touches the bands of pages 1 (132 to 196), 2 (164
        // to 228) and 3 (196 to 260).
        QTest::newRow("pages of no height") << QList<SizeF>{{100, 100}, {100, 0}} << 6 << 1 << 1;
    }
    void sizesAddedInBatches()
    {
        QFETCH(QList<SizeF>, sizes);
        QFETCH(int, pageCount);
        QFETCH(int, leading);
        QFETCH(int, batch);
        const std::vector<SizeF> all(sizes.begin(), sizes.end());
        // Compares a layout built in steps with one computed in a single call from the same
        // knowledge. "known" is the number of sizes read so far and must be at least 1, since the
        // last of them is repeated.
        const auto check = [&](const PageLayout &grown, int known) {
            std::vector<SizeF> provisional(all.begin(), all.begin() + known);
            // Pages not read yet are filled in with the last size read. After one size of the
            // mixed list, all seven pages count as 100 x 200.
            provisional.resize(size_t(pageCount), provisional.back());
            const PageLayout whole = PageLayout::compute(provisional, pageCount);
            QCOMPARE(grown.knownCount(), known);
            QCOMPARE(grown.pageCount(), pageCount);
            QCOMPARE(grown.documentSize(), whole.documentSize());
            for (int i = 0; i < pageCount; ++i) {
                QCOMPARE(grown.pageSize(i), provisional[size_t(i)]);
                QCOMPARE(grown.pageRect(i), whole.pageRect(i));
            }
            // Points on every band's edges and in between, and spans of several pages.
            for (double y = -40; y <= whole.documentSize().height + 40; y += 2) {
                // A span of 0 asks about a single point. The sizes and the margin are even numbers
                // and y starts at an even one, so the steps of 2 land exactly on the edges of the
                // bands; a span of 5 puts the lower end between them.
                for (const double span : {0.0, 5.0, 150.0, 1000.0}) {
                    const PageLayout::Range got = grown.pagesBetween(y, y + span);
                    // The scan is slow but plain, which makes it the reference for the lookup
                    // under test.
                    const PageLayout::Range want = pagesBetweenByScan(whole, y, y + span);
                    QVERIFY2(got.first == want.first && got.last == want.last,
                             qPrintable(QStringLiteral("[%1, %2]: %3-%4, not %5-%6")
                                            .arg(y)
                                            .arg(y + span)
                                            .arg(got.first)
                                            .arg(got.last)
                                            .arg(want.first)
                                            .arg(want.last)));
                }
            }
        };
        // Sizes beyond the page count have no page, so the known count can never pass the smaller
        // of the two.
        const int readable = std::min(int(all.size()), pageCount);
        PageLayout layout = PageLayout::compute(std::span(all).first(size_t(leading)), pageCount);
        check(layout, leading);
        // "first" is the index of the next size not read yet and n counts the batches. The last
        // batch is cut to what is left.
        for (int first = leading, n = 0; first < int(all.size()); first += batch, ++n) {
            const auto part =
                std::span(all).subspan(size_t(first), std::min(size_t(batch), all.size() - size_t(first)));
            layout.addSizes(first + 1, part); // a gap: nothing to place it after
            // The refused batch must leave the known count as it was. The minimum is needed once
            // "first" has run past the page count, as with four pages and "first" at 6.
            QCOMPARE(layout.knownCount(), std::min(first, readable));
            // Every other batch starts a page early, as one sent again would: nothing doubles.
            if (n % 2)
                layout.addSizes(first - 1, std::span(all).subspan(size_t(first - 1), part.size() + 1));
            else
                layout.addSizes(first, part);
            // A failed QCOMPARE inside the lambda returns from the lambda alone, so without this
            // test the loop would go on after a failure.
            if (QTest::currentTestFailed())
                return;
            check(layout, std::min(first + int(part.size()), readable));
        }
        QCOMPARE(layout.knownCount(), readable);
    }

    void aHugePageCountCostsOnlyTheSizesRead()
    {
        // A layout with one entry per page would need millions of them here, yet one size is
        // given. The document is 8388608 x 874 + 32 = 7331643424 high, more than 32 bits hold, so
        // positions must be worked out in double; these whole numbers are still exact there.
        constexpr int kCount = 8'388'608;
        // The distance from one page's top to the next: a page and one margin.
        constexpr double kStep = 842 + kPageMargin;
        PageLayout layout = PageLayout::compute(std::vector<SizeF>{kA4}, kCount);
        QCOMPARE(layout.pageCount(), kCount);
        QCOMPARE(layout.knownCount(), 1);
        const double lastTop = kPageMargin + (kCount - 1) * kStep;
        QCOMPARE(layout.documentSize(), (SizeF{659, kPageMargin + kCount * kStep}));
        QCOMPARE(layout.pageRect(kCount - 1), (RectF{32, lastTop, 595, 842}));
        QCOMPARE(layout.pageSize(kCount - 1), kA4);
        // The last page's band starts 32 above its top and the band before it ends exactly at that
        // top, so a point 20 above lies in both.
        auto range = layout.pagesBetween(lastTop - 20, lastTop - 20); // the margin between the last two
        QCOMPARE(range.first, kCount - 2);
        QCOMPARE(range.last, kCount - 1);
        // The page itself ends 842 below its top and its margin at 874, so 850 is in the margin.
        range = layout.pagesBetween(lastTop + 850, lastTop + 1e9); // the last page's bottom margin, and beyond
        QCOMPARE(range.first, kCount - 1);
        QCOMPARE(range.last, kCount - 1);
        // One unit above the start of the last page's band.
        range = layout.pagesBetween(-1e9, lastTop - kPageMargin - 1); // all but the last
        QCOMPARE(range.first, 0);
        QCOMPARE(range.last, kCount - 2);
        // One unit past the document's end. A page index worked out from 1e300 would not fit an
        // int, so the lookup has to bound it before converting.
        QVERIFY(layout.pagesBetween(lastTop + 875, 1e300).isEmpty());
        // A wider second page widens the document and shifts every page, the first included.
        layout.addSizes(1, std::vector<SizeF>{{795, 842}});
        QCOMPARE(layout.knownCount(), 2);
        // The document is now 795 + 64 = 859 wide, which puts the first page at (859 - 595) / 2 =
        // 132.
        QCOMPARE(layout.pageRect(0).x, 132.0);
        // The new size is the last one read, so the unread pages take its width. Its height is the
        // same as before, so their tops stay where they were.
        QCOMPARE(layout.pageRect(kCount - 1), (RectF{32, lastTop, 795, 842}));
    }

    void scalesAndStops_data()
    {
        QTest::addColumn<SizeF>("view");
        QTest::addColumn<SizeF>("page");
        // In these rows this is the view's width over the document's width, margins included.
        QTest::addColumn<double>("cover");
        // The page fit takes 64 off the view before dividing by the bare page, so its margin stays
        // 32 view pixels at whatever zoom.
        QTest::addColumn<double>("pageFit"); // 0: none
        QTest::addColumn<QList<double>>("stops");
        // The page fit is the lower of (1200 - 64) / 595 = 1.909 and (700 - 64) / 842 = 0.755.
        // Doubling starts from the cover scale, not from the page fit: 1.82, 3.64, 7.28, and then
        // 8 closes the list because the next doubling would pass it.
        QTest::newRow("A4 in 1200x700") << SizeF{1200, 700} << kA4 << 1200.0 / 659 << 636.0 / 842
                                        << QList<double>{636.0 / 842, 1200.0 / 659, 2400.0 / 659, 4800.0 / 659, 8};
        // Document 200x100 (page 136x36): cover exactly 1, page fit equal within 0.01.
        QTest::newRow("cover 1, fit the same") << SizeF{200, 100} << SizeF{136, 36} << 1.0 << 1.0
                                               << QList<double>{1, 2, 4, 8};
        // View no larger than twice the margin: no page fit.
        QTest::newRow("tiny view, no page fit") << SizeF{60, 60} << SizeF{596, 936} << 60.0 / 660 << 0.0
                                                << QList<double>{60.0 / 660, 120.0 / 660, 240.0 / 660, 480.0 / 660,
                                                                 960.0 / 660, 1920.0 / 660, 3840.0 / 660, 8};
        // Doubling from 1/100064 would take twenty stops to get near 8; below 1/128 the list is
        // the single stop 1 instead. The minimum scale is still the cover scale.
        QTest::newRow("cover below 1/128") << SizeF{1, 1} << SizeF{100000, 100000} << 1.0 / 100064 << 0.0
                                           << QList<double>{1};
        // Document 80 x 80, cover 1.99875: its third doubling, 7.995, stands for 8.
        QTest::newRow("last doubling within 0.01 of 8") << SizeF{159.9, 50} << SizeF{16, 16} << 1.99875 << 0.0
                                                        << QList<double>{1.99875, 3.9975, 7.995};
    }
    void scalesAndStops()
    {
        QFETCH(SizeF, view);
        QFETCH(SizeF, page);
        QFETCH(double, cover);
        QFETCH(double, pageFit);
        QFETCH(QList<double>, stops);
        const PageLayout layout = layoutOf({page});
        // The page is passed beside the document because the page fit frames one page while the
        // cover scale looks at the whole document.
        const ZoomScales scales = zoomScales(view, layout.documentSize(), page);
        QVERIFY2(near(scales.cover, cover, 1e-9), qPrintable(QString::number(scales.cover)));
        QCOMPARE(scales.pageFit.has_value(), pageFit > 0);
        if (pageFit > 0)
            QVERIFY(near(*scales.pageFit, pageFit, 1e-9));
        // The view may zoom out to the smaller of the two scales, or to the cover scale alone when
        // there is no page fit.
        QVERIFY(near(scales.minimum, pageFit > 0 ? std::min(cover, pageFit) : cover, 1e-9));
        const std::vector<double> got = zoomStops(scales);
        // Comparing the counts first keeps the loop's index inside both lists, as a mismatch ends
        // the test here.
        QCOMPARE(int(got.size()), int(stops.size()));
        for (size_t i = 0; i < got.size(); ++i)
            QVERIFY2(near(got[i], stops[int(i)], 1e-9), qPrintable(QString::number(got[i])));
    }

    void a4NumbersAsWritten()
    {
        const PageLayout layout = layoutOf({kA4});
        QCOMPARE(layout.documentSize(), (SizeF{659, 906}));
        const ZoomScales scales = zoomScales({1200, 700}, layout.documentSize(), kA4);
        QVERIFY(near(scales.cover, 1.82, 0.01));
        QVERIFY(near(*scales.pageFit, 0.755, 0.001));
        const std::vector<double> stops = zoomStops(scales);
        // The same A4 case as in the table above, but with rounded figures, hence the wide
        // tolerance of 0.01.
        const std::vector<double> rounded{0.755, 1.82, 3.64, 7.28, 8};
        for (size_t i = 0; i < stops.size(); ++i)
            QVERIFY(near(stops[i], rounded[i], 0.01));
    }

    void steppingThroughStops_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("on a stop") << 2.0 << 4.0 << 1.0;
        // Without the tolerance, stepping out from 2.005 would give 2, a step too small to see.
        QTest::newRow("within 0.01 of a stop counts as on it") << 2.005 << 4.0 << 1.0;
        QTest::newRow("between stops") << 3.0 << 4.0 << 2.0;
        QTest::newRow("top stays at the last") << 8.0 << 8.0 << 4.0;
        QTest::newRow("bottom stays at the first") << 1.0 << 2.0 << 1.0;
    }
    void steppingThroughStops()
    {
        QFETCH(double, zoom);
        QFETCH(double, in);
        QFETCH(double, out);
        const std::vector<double> stops{1, 2, 4, 8};
        // Exact comparison works because the results are entries of the list itself.
        QCOMPARE(nextZoomStop(stops, zoom), in);
        QCOMPARE(previousZoomStop(stops, zoom), out);
    }

    // The fit commands frame the page with its margin; 0 stands for none.
    void fitZooms_data()
    {
        QTest::addColumn<SizeF>("view");
        QTest::addColumn<SizeF>("page");
        QTest::addColumn<double>("width");
        // The underscore keeps this column apart from "page", which holds the page's size.
        QTest::addColumn<double>("page_");
        // Here the margin scales with the page, so the height gives 700 / 906 = 0.773. The page
        // fit among the zoom stops is 636 / 842 = 0.755 for the same view, because its margin is
        // fixed in pixels.
        QTest::newRow("A4 in 1200x700: height limits the page") << SizeF{1200, 700} << kA4 << 1200.0 / 659 << 700.0 / 906;
        // The framed page is 906 x 659. The width gives 0.552 and the height 1000 / 659 = 1.517,
        // so the lower one serves both modes.
        QTest::newRow("landscape in a tall view: width limits both")
            << SizeF{500, 1000} << SizeF{842, 595} << 500.0 / 906 << 500.0 / 906;
        // Uncapped this would be 2000 / 74, about 27.
        QTest::newRow("tiny page capped at 8") << SizeF{2000, 2000} << SizeF{10, 10} << 8.0 << 8.0;
        // One missing dimension is enough for no zoom at all, even though the margins alone would
        // give a finite quotient.
        QTest::newRow("empty page") << SizeF{800, 600} << SizeF{0, 842} << 0.0 << 0.0;
        QTest::newRow("view not laid out") << SizeF{0, 0} << kA4 << 0.0 << 0.0;
    }
    void fitZooms()
    {
        QFETCH(SizeF, view);
        QFETCH(SizeF, page);
        QFETCH(double, width);
        QFETCH(double, page_);
        QCOMPARE(fitZoom(FitMode::Width, view, page).value_or(0), width);
        QCOMPARE(fitZoom(FitMode::Page, view, page).value_or(0), page_);
    }

    void zoomPercents_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("percent");
        // The rows make the percentage 75 times the zoom: one pixel a point is 75 %, since a point
        // is 1/72 inch and actual size means 96 pixels an inch, a zoom of 4/3.
        QTest::newRow("actual size") << kActualSizeZoom << 100;
        QTest::newRow("one pixel a point") << 1.0 << 75;
        QTest::newRow("maximum") << kMaxZoom << 600;
        // 57.95 %, which cutting off the fraction would show as 57.
        QTest::newRow("rounded to nearest") << 700.0 / 906 << 58;
        // 0.0067 x 75 = 0.5025, which rounds up, so the smallest zooms do not all read 0 %.
        QTest::newRow("just above a half") << 0.0067 << 1;
    }
    void zoomPercents()
    {
        QFETCH(double, zoom);
        QFETCH(int, percent);
        QCOMPARE(zoomPercent(zoom), percent);
    }

    void goingToPages_data()
    {
        // The number asked for counts from 1, while the resulting page index counts from 0.
        // Numbers outside the document are moved to its nearest end.
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("page up on page 1 stays on 1") << 0 << 0 << false;
        QTest::newRow("negative is page 1") << -5 << 0 << false;
        QTest::newRow("middle page by its top") << 2 << 1 << false;
        QTest::newRow("the count is the last page by its bottom") << 3 << 2 << true;
        QTest::newRow("beyond the count too") << 40 << 2 << true;
    }
    void goingToPages()
    {
        QFETCH(int, n);
        QFETCH(int, page);
        QFETCH(bool, bottom);
        const PageLayout layout = layoutOf({kA4, kA4, kA4});
        const SizeF view{1200, 700};
        // The framed page is 906 x 1.5 = 1359 pixels high, more than the view's 700, so the zoom
        // stays and it matters whether the top or the bottom is shown.
        const double zoom = 1.5;
        const PageTarget target = goToPage(layout, n, view, zoom);
        QCOMPARE(target.page, page);
        QCOMPARE(target.viewport.zoom, zoom); // the grown page does not fit at 1.5
        const RectF area = layout.pageRect(page).grown(kPageMargin);
        // In document units: 1200 / 1.5 = 800 wide and 700 / 1.5 = 466.7 high.
        const RectF visible = target.viewport.visibleRect(view);
        QVERIFY(near(visible.center().x, area.center().x));
        if (bottom)
            QVERIFY(near(visible.bottom(), area.bottom())); // the bottom margin shows at the view's bottom
        else
            QVERIFY(near(visible.y, area.y));
        // Held inside the document, the target does not move.
        const Viewport held = constrained(target.viewport, view, layout.documentSize(), 0.1);
        QVERIFY(near(held.origin.y, target.viewport.origin.y));
    }

    void aPageThatFitsMakesTheZoomFillOneDirection()
    {
        const PageLayout layout = layoutOf({kA4, kA4});
        // A framed page of 329.5 x 453 pixels leaves room both ways, so the zoom rises to the
        // lower of 1200 / 659 and 700 / 906.
        const PageTarget target = goToPage(layout, 2, {1200, 700}, 0.5); // 659x906 at 0.5 fits
        QVERIFY(near(target.viewport.zoom, 700.0 / 906, 1e-9));
        // Page 2 is the last and so is placed by its bottom, but at this zoom the view is exactly
        // 906 units high, and its top falls on the top margin as well.
        QVERIFY(near(target.viewport.visibleRect({1200, 700}).y, layout.pageRect(1).y - kPageMargin));
    }

    void viewIsHeldInsideTheDocument_data()
    {
        // The origin is the view's top left corner in document units, not pixels. At zoom 0.5 the
        // view spans 2400 units, and centring 659 in them gives (659 - 2400) / 2 = -870.5.
        QTest::addColumn<Viewport>("in");
        QTest::addColumn<Viewport>("out");
        // Document 659 x 1812 (two A4 pages), view 1200 x 700.
        QTest::newRow("zoom raised to the minimum") << Viewport{0.1, {0, 0}} << Viewport{0.5, {-870.5, 0}};
        // The view spans 1200 x 700 units here. The document is narrower, so the x asked for is
        // dropped and (659 - 1200) / 2 = -270.5 used; it is taller, so y is held between 0 and
        // 1112.
        QTest::newRow("narrow axis centred, tall axis clamped above")
            << Viewport{1.0, {30, -50}} << Viewport{1.0, {-270.5, 0}};
        // At zoom 2 the view spans 600 x 350 units, so the origin can go no further than 659 - 600
        // = 59 and 1812 - 350 = 1462.
        QTest::newRow("clamped at the bottom") << Viewport{2.0, {100, 5000}} << Viewport{2.0, {59, 1462}};
        QTest::newRow("zoom held at 8") << Viewport{20, {100, 100}} << Viewport{8, {100, 100}};
    }
    void viewIsHeldInsideTheDocument()
    {
        QFETCH(Viewport, in);
        QFETCH(Viewport, out);
        const Viewport got = constrained(in, {1200, 700}, {659, 1812}, 0.5);
        QVERIFY2(near(got.zoom, out.zoom) && near(got.origin.x, out.origin.x) && near(got.origin.y, out.origin.y),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(got.zoom).arg(got.origin.x).arg(got.origin.y)));
    }

    void zoomKeepsThePointUnderTheAnchor()
    {
        // The anchor at view pixel (600, 350) lies over document point 100 + 600 / 2 = 400, 200 +
        // 350 / 2 = 375. To keep it there at zoom 4 the origin has to move to (250, 287.5).
        const Viewport v{2, {100, 200}};
        const Viewport z = zoomedAbout(v, 4, {600, 350});
        QCOMPARE(z.toDocument({600, 350}).x, v.toDocument({600, 350}).x);
        QCOMPARE(z.toDocument({600, 350}).y, v.toDocument({600, 350}).y);
        const Viewport half = blended(v, z, 0.5, {1200, 700});
        // Halfway is the plain mean of 2 and 4, not the geometric mean of 2.83.
        QCOMPARE(half.zoom, 3.0);
    }

    void currentPageRule_data()
    {
        QTest::addColumn<double>("top");
        // The page that was current before. It keeps that role while enough of it shows, which
        // stops the page number from flickering near a boundary.
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("current");
        // Pages of 100 x 100 at y 32, 164, 296, 428; the visible band is 100 high.
        QTest::newRow("last page still 30 % visible stays") << 94.0 << 0 << 0;  // page 0: 38 %, page 1: 30 %
        QTest::newRow("last page 20 % visible gives way") << 112.0 << 0 << 1;   // page 0: 20 %, page 1: 48 %
        // The band from 250 to 350 shows 14 % of page 1 and 54 % of page 2; the old page 0 is out
        // of sight and has no claim.
        QTest::newRow("largest fraction wins") << 250.0 << 0 << 2;
        QTest::newRow("tie goes to the first") << 214.0 << 3 << 1;             // pages 1 and 2: 50 % each
    }
    void currentPageRule()
    {
        QFETCH(double, top);
        QFETCH(int, last);
        QFETCH(int, current);
        const PageLayout layout = layoutOf({{100, 100}, {100, 100}, {100, 100}, {100, 100}});
        QCOMPARE(core::pdf::currentPage(layout, {0, top, 164, 100}, last), current);
    }

    void renderPlanPutsVisiblePagesFirstAndBoundsPageSize()
    {
        std::vector<SizeF> sizes(50, kA4);
        const PageLayout layout = PageLayout::compute(sizes, int(sizes.size()));
        // The view starts at page 10's top and ends 42 units above its bottom, so no other page is
        // in view.
        const RectF visible = Viewport{1.0, {0, layout.pageRect(10).y}}.visibleRect({659, 800});
        const auto plan = planRenders(layout, visible, 1.0);
        // Must come before front(), which is undefined on an empty vector.
        QVERIFY(!plan.empty());
        QCOMPARE(plan.front().page, 10);
        QVERIFY(plan.front().inView);
        for (const RenderRequest &r : plan)
            QVERIFY(r.page >= 8 && r.page <= 12); // in view or within one view height
        // At zoom 8 on a 2x screen a whole page would be 32 M pixels: the scale is capped.
        const RectF close = Viewport{8.0, {100, layout.pageRect(10).y + 100}}.visibleRect({659, 800});
        // The scale asked for is the zoom of 8 times the screen's 2 pixels per view pixel.
        const auto zoomed = planRenders(layout, close, 16.0);
        QVERIFY(!zoomed.empty());
        for (const RenderRequest &r : zoomed) {
            const double cap = r.inView ? kMaxInViewPagePixels : kMaxNearPagePixels;
            // A page's pixel count grows with the square of the scale. The small factor absorbs
            // rounding where a scale sits right at its cap, and pages near the view have a cap of
            // their own.
            QVERIFY(r.scale * r.scale * kA4.width * kA4.height <= cap * 1.0001);
        }
    }

    void renderingRect_data()
    {
        // The sheet is where the page lies in the view, in view pixels; "pixels" is the size of
        // the finished rendering in device pixels, and the ratio links the two.
        QTest::addColumn<RectF>("sheet");
        QTest::addColumn<QSizeF>("pixels");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<RectF>("drawn");
        // The sheet's own size lands on whole pixels, unscaled, so it is copied, not resampled.
        QTest::newRow("own size, fractional place") << RectF{62.15, 62.6, 1155.69, 1635.45} << QSizeF(1156, 1635) << 1.0
                                                    << RectF{62, 63, 1156, 1635};
        // Snapping happens on device pixels: 10.3 x 2 = 20.6 goes to 21, which is 10.5 in the
        // view, and 20.2 x 2 = 40.4 goes to 40, which is 20. The size is the rendering's own 200 x
        // 100 divided by 2.
        QTest::newRow("own size at ratio 2") << RectF{10.3, 20.2, 100.2, 50} << QSizeF(200, 100) << 2.0
                                             << RectF{10.5, 20, 100, 50};
        // A rendering for another scale (a zoom in progress) is stretched over the sheet.
        QTest::newRow("other scale") << RectF{62.15, 62.6, 1155.69, 1635.45} << QSizeF(578, 818) << 1.0
                                     << RectF{62.15, 62.6, 1155.69, 1635.45};
    }

    void renderingRect()
    {
        QFETCH(RectF, sheet);
        QFETCH(QSizeF, pixels);
        QFETCH(double, dpr);
        QFETCH(RectF, drawn);
        // The qualified name is needed because this slot has the same name and hides the function.
        const RectF got = core::pdf::renderingRect(sheet, pixels.width(), pixels.height(), dpr);
        QCOMPARE(got.x, drawn.x);
        QCOMPARE(got.y, drawn.y);
        QCOMPARE(got.width, drawn.width);
        QCOMPARE(got.height, drawn.height);
    }
};

// Nothing here needs an application object or an event loop. The moc file included below supplies
// the meta-object through which Qt Test finds the slots, as the class is declared in a source
// file.
QTEST_APPLESS_MAIN(TestPdfGeometry)
#include "tst_pdf_geometry.moc"
