/*
 * Checks the arithmetic for moving around a large table: scroll bar range and thumb, keyboard
 * steps, rows in view, jumps to a row, cell rectangles, and reading and writing row numbers. The
 * table from sample() serves the pan and cell checks, so expected numbers can be worked out by
 * hand from its column edges and its rows 49 apart. Pan offsets are 0 at the start of the table
 * and go negative as the view moves on, with a margin of 30 view pixels allowed past the ends.
 * Slots ending in _data list named cases, and the slot of the same name runs once for each. The
 * slots share no state, so their order does not matter.
 */
#include "core/table/table_navigation.h"

#include <QtTest>

using core::PanZoom;
using core::Size2;
using core::TableKey;

namespace {

// "No" column 40 wide, then three of 100, 200 and 60; 1000 rows.
core::TableGeometry sample(std::size_t rows = 1000)
{
    // The geometry adds 33 to each number passed, so 7 becomes a column of 40 and the columns end
    // at 40, 140, 340 and 400. One more pixel closes the table, which makes it 401 wide.
    return core::TableGeometry({40 - 33, 100 - 33, 200 - 33, 60 - 33}, rows);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot whose name ends in _data is not run as a test of its own: it fills the case table for the
// slot without that ending, so the two names must match.
class TestTableNavigation : public QObject
{
    Q_OBJECT
private slots:
    void scrollRangeFollowsThePan();
    void scrollRangeOfHugeTablesFitsAnInt();
    void thumbSpan();
    void keys_data();
    void keys();
    void keysKeepATableThatFits();
    void rowsInViewBelowTheFrozenHeading();
    void goToRowBringsItUnderTheHeading();
    void cellInViewAsDrawn_data();
    void cellInViewAsDrawn();
    void keepCellInView_data();
    void keepCellInView();
    void parseRowNumber_data();
    void parseRowNumber();
    void rowsText_data();
    void rowsText();
};

void TestTableNavigation::scrollRangeFollowsThePan()
{
    // 5000 long at scale 1, view 1000: values 0..4030, a page of 1000.
    core::ScrollRange r = core::scrollRange(0, 5000, 1000);
    // The far limit is the content plus the 30 pixel margin less the view: 5000 + 30 - 1000 =
    // 4030. The offset passed in affects only the value, which is why r can later turn values from
    // other offsets back.
    QVERIFY(r.needed);
    QCOMPARE(r.maximum, 4030);
    QCOMPARE(r.pageStep, 1000);
    QCOMPARE(r.value, 0);
    QCOMPARE(core::scrollRange(-1234, 5000, 1000).value, 1234);
    // Panned past the top by the margin the thumb stays at the start; past the far limit at the end.
    QCOMPARE(core::scrollRange(30, 5000, 1000).value, 0);
    // The offset -9000 lies beyond the limit of -4030, so the value is held at the maximum and
    // never leaves the bar's range.
    QCOMPARE(core::scrollRange(-9000, 5000, 1000).value, 4030);
    // And back: a value is the offset it came from.
    for (double offset : {0.0, -1.0, -2500.0, -4030.0})
        QCOMPARE(core::offsetForScrollValue(core::scrollRange(offset, 5000, 1000).value, r), offset);
    // A table that fits needs no bar; an empty view or table gives an empty range.
    QVERIFY(!core::scrollRange(0, 1000, 1000).needed);
    // The need for a bar is judged without the margin: 1000 in a view of 1000 needs none, although
    // 1030 would be longer than the view.
    QVERIFY(!core::scrollRange(0, 0, 1000).needed);
    QVERIFY(!core::scrollRange(0, 500, 0).needed);
}

void TestTableNavigation::scrollRangeOfHugeTablesFitsAnInt()
{
    // 1,048,576 rows at scale 3 and a cell of millions of pixels in many columns.
    const double content = 1e13;
    // Halfway through 1e13 pixels the offset is far beyond what an int can hold. The range then
    // makes one step stand for several pixels, so that the value and the maximum still fit.
    const core::ScrollRange r = core::scrollRange(-content / 2, content, 1000);
    QVERIFY(r.maximum <= core::kMaxScrollSteps);
    QVERIFY(r.pixelsPerStep > 1);
    // Rounding to whole steps loses some of the offset, so the way back is exact only to within
    // one step, unlike the small table above where a step is one pixel.
    QVERIFY(qAbs(core::offsetForScrollValue(r.value, r) + content / 2) <= r.pixelsPerStep);
    // The last step must still reach the end of the content and its margin to within one step, or
    // the bottom rows could not be reached with the bar.
    QCOMPARE(core::offsetForScrollValue(r.maximum, r) <= -(content + 30 - 1000) + r.pixelsPerStep, true);
}

void TestTableNavigation::thumbSpan()
{
    // The fourth argument sets the margin to 0 in place of the default 30, which keeps the numbers
    // round.
    core::ScrollRange r = core::scrollRange(0, 4000, 1000, 0); // travel 3000, page 1000
    // The core:: prefix is needed here, because inside this class the plain name finds the test
    // slot. The length is the page's share of the content on a track of 400: 400 * 1000 / 4000 =
    // 100.
    core::ThumbSpan t = core::thumbSpan(r, 400, 24);
    QCOMPARE(t.start, 0.0);
    QCOMPARE(t.length, 100.0);
    r = core::scrollRange(-1500, 4000, 1000, 0);
    t = core::thumbSpan(r, 400, 24);
    // The thumb moves over the track less its own length: 1500 of 3000 is half the travel, and
    // half of 400 - 100 is 150.
    QCOMPARE(t.start, 150.0);
    r = core::scrollRange(-3000, 4000, 1000, 0);
    QCOMPARE(core::thumbSpan(r, 400, 24).start + core::thumbSpan(r, 400, 24).length, 400.0);
    // A million rows: the thumb keeps its smallest length and still reaches both ends.
    r = core::scrollRange(-49e6, 49e6, 1000);
    // In proportion the thumb would be about 0.016 pixels long, so the minimum of 24 takes over.
    // The start has to be worked out from that enlarged length: 800 - 24 = 776, or the thumb would
    // run off the track.
    t = core::thumbSpan(r, 800, 24);
    QCOMPARE(t.length, 24.0);
    QCOMPARE(t.start, 776.0);
    // A default range has nothing to scroll, so the thumb fills the whole track and the minimum
    // length plays no part.
    QCOMPARE(core::thumbSpan({}, 300, 24).length, 300.0);
}

void TestTableNavigation::keys_data()
{
    // The key travels as an int, since a column of type TableKey would need that enum to be
    // registered as a metatype.
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("expectedTx");
    QTest::addColumn<double>("expectedTy");
    // View 300 x 400; the table is 401 wide and 58 + 1000 * 49 high.
    const double bottom = 400 - 30 - (58 + 49000.0);
    // These are the far pan limits at scale 1: 370 - 49058 = -48688 for the bottom and 270 - 401 =
    // -131 for the right. Both leave the 30 pixel margin in view after the table's end.
    const double right = 300 - 30 - 401.0;
    QTest::newRow("down a row") << int(TableKey::Down) << 0.0 << 0.0 << 1.0 << 0.0 << -49.0;
    // A step is one row as drawn, so at scale 2 it is 98 view pixels and not 49.
    QTest::newRow("down a row zoomed") << int(TableKey::Down) << 0.0 << -98.0 << 2.0 << 0.0 << -196.0;
    // A step up from 0 would give 49, but the pan limit cuts it to the margin, so the offset ends
    // at 30.
    QTest::newRow("up at the top stays") << int(TableKey::Up) << 0.0 << 0.0 << 1.0 << 0.0 << 30.0;
    // A page leaves out the frozen heading, which covers part of the view: 400 - 58 = 342.
    QTest::newRow("page down: the height below the heading") << int(TableKey::PageDown) << 0.0 << 0.0 << 1.0 << 0.0 << -342.0;
    QTest::newRow("page up") << int(TableKey::PageUp) << 0.0 << -1000.0 << 1.0 << 0.0 << -658.0;
    QTest::newRow("right: next column after No") << int(TableKey::Right) << 0.0 << 0.0 << 1.0 << -100.0 << 0.0;
    QTest::newRow("right from mid-column") << int(TableKey::Right) << -50.0 << 0.0 << 1.0 << -100.0 << 0.0;
    // Column 3 would start at an offset of -300, which is past the limit of -131, so the limit
    // decides.
    QTest::newRow("right at the last: far edge") << int(TableKey::Right) << -100.0 << 0.0 << 1.0 << right << 0.0;
    QTest::newRow("left from mid-column: its start") << int(TableKey::Left) << -50.0 << 0.0 << 1.0 << 0.0 << 0.0;
    QTest::newRow("left from a column start") << int(TableKey::Left) << -100.0 << 0.0 << 1.0 << 0.0 << 0.0;
    // At scale 2 the columns start at offsets 0, -200 and -600. The offset -500 is inside column
    // 2, so the key goes back to that column's own start at -200.
    QTest::newRow("left zoomed") << int(TableKey::Left) << -500.0 << 0.0 << 2.0 << -200.0 << 0.0;
    QTest::newRow("home") << int(TableKey::Home) << right << -500.0 << 1.0 << 0.0 << -500.0;
    QTest::newRow("end") << int(TableKey::End) << 0.0 << -500.0 << 1.0 << right << -500.0;
    QTest::newRow("ctrl+end") << int(TableKey::CtrlEnd) << 0.0 << 0.0 << 1.0 << right << bottom;
    QTest::newRow("ctrl+home") << int(TableKey::CtrlHome) << right << bottom << 1.0 << 0.0 << 0.0;
    QTest::newRow("down at the bottom stays") << int(TableKey::Down) << 0.0 << bottom << 1.0 << 0.0 << bottom;
}

void TestTableNavigation::keys()
{
    QFETCH(int, key);
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(double, scale);
    QFETCH(double, expectedTx);
    QFETCH(double, expectedTy);
    // PanZoom takes the scale first, while the case rows list it after the two offsets.
    const PanZoom out = core::navigate({scale, tx, ty}, TableKey(key), sample(), {300, 400});
    QCOMPARE(out.scale, scale);
    QCOMPARE(out.tx, expectedTx);
    QCOMPARE(out.ty, expectedTy);
}

// A table as wide as the view or narrower stays at its left edge whatever key is pressed;
// one that fits in height stays at its top.
void TestTableNavigation::keysKeepATableThatFits()
{
    const core::TableGeometry table = sample(); // 401 wide, 49,058 high
    for (TableKey key : {TableKey::End, TableKey::CtrlEnd, TableKey::Right, TableKey::Left, TableKey::Home}) {
        const PanZoom out = core::navigate({1, 0, 0}, key, table, {600, 400});
        QCOMPARE(out.tx, 0.0);
    }
    // Each axis is judged alone: 401 fits in a width of 600 and stays at 0, while the height of
    // 49058 still goes to its bottom limit.
    QCOMPARE(core::navigate({1, 0, 0}, TableKey::CtrlEnd, table, {600, 400}).ty, 400 - 30 - 49058.0);
    // At half scale this table is about 234 by 103 view pixels, so it fits both ways and even
    // Ctrl+End leaves it in place.
    const PanZoom whole = core::navigate({0.5, 0, 0}, TableKey::CtrlEnd, core::TableGeometry({100, 300}, 3), {600, 400});
    QCOMPARE(whole.tx, 0.0);
    QCOMPARE(whole.ty, 0.0);
}

void TestTableNavigation::rowsInViewBelowTheFrozenHeading()
{
    const core::TableGeometry table = sample();
    // At the top: 58 of heading, then rows of 49 down to 400: rows 1..7 (the 7th in part).
    core::RowSpan span = core::rowsInView(table, {1, 0, 0}, {300, 400});
    // The span counts data rows from 0 and its end is one past the last. Below the heading 342
    // pixels remain, which is 6.98 rows, and the part of a row counts as in view.
    QCOMPARE(span.first, size_t(0));
    QCOMPARE(span.end, size_t(7));
    // Panned down by 100 rows: the frozen heading hides the row under it.
    span = core::rowsInView(table, {1, 0, -4900}, {300, 400});
    QCOMPARE(span.first, size_t(100));
    QCOMPARE(span.end, size_t(107));
    // Zoomed out at the bottom: the last rows, the end is the row count.
    span = core::rowsInView(table, {0.5, 0, 400 - 30 - 0.5 * table.height()}, {300, 400});
    QCOMPARE(span.end, size_t(1000));
    // The view has 400 - 30 - 29 = 341 pixels between heading and margin. Rows are 24.5 high at
    // this scale, so 13.9 rows show, counted as 14.
    QCOMPARE(span.first, size_t(1000 - 14));
    QCOMPARE(core::rowsInView(core::TableGeometry({7}, 0), {1, 0, 0}, {300, 400}).end, size_t(0));
}

void TestTableNavigation::goToRowBringsItUnderTheHeading()
{
    const core::TableGeometry table = sample();
    PanZoom out = core::showRowAtTop({2, -40, 0}, table, 9, {300, 400});
    // Row 9 counts from 0, so nine rows of 98 view pixels go up under the heading. The sideways
    // offset of -40 is left as it was.
    QCOMPARE(out.ty, -9 * 49 * 2.0);
    QCOMPARE(out.tx, -40.0);
    QCOMPARE(core::rowsInView(table, out, {300, 400}).first, size_t(9));
    // The last rows cannot reach the top: the pan limit holds.
    out = core::showRowAtTop({1, 0, 0}, table, 999, {300, 400});
    // Row 999 at the top would need -48951, but panning ends at -48688.
    QCOMPARE(out.ty, 400 - 30 - table.height());
    QCOMPARE(core::showRowAtTop({1, 0, -5000}, table, 0, {300, 400}).ty, 0.0);
}

void TestTableNavigation::cellInViewAsDrawn_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<int>("row"); // 0: the heading row
    QTest::addColumn<int>("column");
    QTest::addColumn<QRectF>("expected");
    // Column 2 runs from 140 to 340 and the view ends at 300, so 160 remain. The height of 56
    // leaves out a grid line above and below the heading.
    QTest::newRow("heading, cut by the view") << 1.0 << 0.0 << 0.0 << 0 << 2 << QRectF(140, 1, 160, 56);
    QTest::newRow("heading, frozen at the top") << 1.0 << -100.0 << -4900.0 << 0 << 2 << QRectF(40, 1, 200, 56);
    // Here row 1 is the first data row. Row 100 is drawn from 9 to 57, wholly behind the heading
    // that ends at 58, so the result is an empty rectangle.
    QTest::newRow("row under the frozen heading") << 1.0 << 0.0 << -4900.0 << 100 << 1 << QRectF();
    QTest::newRow("row just below it") << 1.0 << 0.0 << -4900.0 << 101 << 1 << QRectF(40, 58, 100, 48);
    QTest::newRow("number, frozen at the left") << 1.0 << -500.0 << 0.0 << 3 << 0 << QRectF(0, 156, 40, 48);
    QTest::newRow("cell under the number column") << 1.0 << -120.0 << 0.0 << 1 << 1 << QRectF();
    // Column 2 is drawn from 20 to 220, and the frozen number column hides everything up to 40,
    // which leaves 180.
    QTest::newRow("cell partly under it") << 1.0 << -120.0 << 0.0 << 1 << 2 << QRectF(40, 58, 180, 48);
    QTest::newRow("below the view") << 1.0 << 0.0 << 0.0 << 10 << 1 << QRectF();
    QTest::newRow("zoomed in") << 2.0 << 0.0 << 0.0 << 1 << 1 << QRectF(80, 116, 200, 96);
    QTest::newRow("past the last row") << 1.0 << 0.0 << 0.0 << 1001 << 1 << QRectF();
}

void TestTableNavigation::cellInViewAsDrawn()
{
    QFETCH(double, scale);
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QRectF, expected);
    const core::Rect r = core::cellInView(sample(), {scale, tx, ty}, size_t(row), size_t(column), {300, 400});
    QCOMPARE(QRectF(r.x, r.y, r.width, r.height), expected);
}

void TestTableNavigation::keepCellInView_data()
{
    // Data rows count from 0 here, unlike in the cell rectangle cases, where 0 is the heading.
    QTest::addColumn<int>("row"); // -1: the heading row
    QTest::addColumn<int>("column");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<double>("viewWidth");
    QTest::addColumn<QPointF>("to");
    // View 300 (or narrower) x 400; columns "No" 0..40, 40..140, 140..340, 340..400; rows 49 apart from 58.
    QTest::newRow("a cell in view stays") << 2 << 1 << 1.0 << QPointF(0, 0) << 300.0 << QPointF(0, 0);
    // Row 10 ends at 58 + 490 + 48 = 596, so the smallest move that shows it all is 400 - 596 =
    // -196.
    QTest::newRow("a row below: to the bottom edge") << 10 << 1 << 1.0 << QPointF(0, 0) << 300.0 << QPointF(0, -196);
    QTest::newRow("a row under the heading: just below it") << 5 << 1 << 1.0 << QPointF(0, -500) << 300.0 << QPointF(0, -245);
    QTest::newRow("a column past the right: to the right edge") << 0 << 3 << 1.0 << QPointF(0, 0) << 300.0 << QPointF(-100, 0);
    QTest::newRow("a column under No: just right of it") << 0 << 2 << 1.0 << QPointF(-200, 0) << 300.0 << QPointF(-100, 0);
    // Only 110 pixels are free beside the number column and column 2 is 200 wide. Both edges
    // cannot show, so the left one wins: 40 - 140 = -100.
    QTest::newRow("wider than the area: its left edge") << 0 << 2 << 1.0 << QPointF(0, 0) << 150.0 << QPointF(-100, 0);
    QTest::newRow("the heading row moves only across") << -1 << 3 << 1.0 << QPointF(0, -500) << 300.0 << QPointF(-100, -500);
    QTest::newRow("zoomed twice") << 10 << 1 << 2.0 << QPointF(0, 0) << 300.0 << QPointF(0, -792);
    // The row's bottom is at 49057, which gives -48657. That is within the pan limit of -48688, so
    // the limit does not change the result.
    QTest::newRow("the last row") << 999 << 1 << 1.0 << QPointF(0, 0) << 300.0 << QPointF(0, 400 - (58 + 49 * 999 + 48.0));
    QTest::newRow("the No column is never a target") << 3 << 0 << 1.0 << QPointF(-7, -9) << 300.0 << QPointF(-7, -9);
}

void TestTableNavigation::keepCellInView()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(double, scale);
    QFETCH(QPointF, from);
    QFETCH(double, viewWidth);
    QFETCH(QPointF, to);
    // A negative row becomes an empty optional, which stands for the heading. The sign has to be
    // tested before the cast, as -1 would turn into a huge row number.
    const std::optional<std::size_t> dataRow = row < 0 ? std::nullopt : std::optional<std::size_t>(std::size_t(row));
    const PanZoom out = core::keepCellInView({scale, from.x(), from.y()}, sample(), dataRow, std::size_t(column), {viewWidth, 400});
    QCOMPARE(out.tx, to.x());
    QCOMPARE(out.ty, to.y());
}

void TestTableNavigation::parseRowNumber_data()
{
    QTest::addColumn<QString>("text");
    // An accepted number is clamped to 1..1000, so 0 can never be a real result and is free to
    // mark a refusal.
    QTest::addColumn<int>("expected"); // 0: refused
    QTest::newRow("plain") << "42" << 42;
    QTest::newRow("spaces around") << "  7 " << 7;
    QTest::newRow("grouped") << "1,000" << 1000;
    QTest::newRow("zero clamps to the first") << "0" << 1;
    QTest::newRow("beyond clamps to the last") << "5000" << 1000;
    // This number is too big for a 64-bit integer. It must still clamp to the last row, neither
    // wrapping round nor being refused.
    QTest::newRow("huge clamps to the last") << "99999999999999999999999" << 1000;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "12a" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("decimal") << "3.5" << 0;
    QTest::newRow("lone comma") << "," << 0;
    QTest::newRow("trailing comma") << "12," << 0;
}

void TestTableNavigation::parseRowNumber()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    const auto row = core::parseRowNumber(text.toStdString(), 1000);
    if (expected == 0)
        QVERIFY(!row);
    else
        QCOMPARE(row.value_or(0), size_t(expected));
    // With no rows there is nothing to clamp to, so even a well-formed number is refused.
    QVERIFY(!core::parseRowNumber("5", 0));
}

void TestTableNavigation::rowsText_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("text");
    // The span counts from 0 with its end excluded, while the text counts from 1 with both ends
    // included. So only the first number is raised by one: 10000 and 10013 read as 10,001 to
    // 10,013.
    QTest::newRow("example") << 10000 << 10013 << 500000 << QStringLiteral("Rows 10,001\u201310,013 of 500,000");
    QTest::newRow("small") << 0 << 3 << 3 << QStringLiteral("Rows 1\u20133 of 3");
    QTest::newRow("one") << 6 << 7 << 7 << QStringLiteral("Row 7 of 7");
    // A single row gets the singular form without a dash, and the total is grouped by thousands as
    // well.
    QTest::newRow("millions") << 999999 << 1000000 << 1048575 << QStringLiteral("Row 1,000,000 of 1,048,575");
    QTest::newRow("none") << 0 << 0 << 12 << QStringLiteral("No rows in view of 12");
}

void TestTableNavigation::rowsText()
{
    QFETCH(int, first);
    QFETCH(int, end);
    QFETCH(int, total);
    QFETCH(QString, text);
    QCOMPARE(QString::fromStdString(core::rowsInViewText({size_t(first), size_t(end)}, size_t(total))), text);
}

// The checks need no application object or event loop. The class with Q_OBJECT is defined in this
// source file, so moc's output has to be included after it.
QTEST_APPLESS_MAIN(TestTableNavigation)
#include "tst_table_navigation.moc"
