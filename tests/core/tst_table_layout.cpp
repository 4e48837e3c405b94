// The data table's arithmetic: geometry, visible ranges, pan limits, zoom around a point,
// column widths and the two table sources.
#include "core/spreadsheet/csv_reader.h"
#include "core/table/column_widths.h"
#include "core/table/csv_table_source.h"
#include "core/table/pan_zoom.h"
#include "core/table/table_geometry.h"
#include "core/table/text_ruler.h"

#include <QtTest>

using namespace core;

namespace {

// 10 columns 100 wide (132 with padding and line), 1000 rows.
TableGeometry sampleGeometry() { return TableGeometry(std::vector<double>(10, 100.0), 1000); }

// An in-memory table whose rows may be shorter than the headings. It returns views of its own
// strings and leaves the scratch argument untouched, so a view holds only until the vectors
// change.
class VectorSource final : public TableSource
{
public:
    std::vector<std::string> headings;
    std::vector<std::vector<std::string>> rows;
    std::size_t columnCount() const override { return headings.size(); }
    std::size_t rowCount() const override { return rows.size(); }
    std::string_view heading(std::size_t c, std::string &) const override { return headings[c]; }
    std::string_view cell(std::size_t r, std::size_t c, std::string &) const override
    {
        // Missing trailing cells read as empty. The row index is not checked and must be below
        // rowCount().
        return c < rows[r].size() ? std::string_view(rows[r][c]) : std::string_view();
    }
};

// Advances that make a total reveal how it was reached: an ASCII character adds 1, and each piece
// passed to other adds 100 plus its bytes. "Zoë" gives 1 + 1 + 102 = 104, and two pieces laid out
// as one would show up as 100 less.
TextAdvances unitAdvances()
{
    TextAdvances a;
    a.ascii.fill(1.0f);
    a.other = [](std::string_view text) { return 100.0 + double(text.size()); };
    return a;
}

} // namespace

// The geometry tests build on sampleGeometry(): columns start at multiples of 133, the heading is
// 58 high and rows of 49 follow. The width tests use unitAdvances() instead, so their expected
// values can be worked out from the texts by counting.
class TestTableLayout : public QObject
{
    Q_OBJECT
private slots:
    void geometrySizes();
    void visibleRanges_data();
    void visibleRanges();
    void panStopsThirtyPixelsBeyondEachEdge_data();
    void panStopsThirtyPixelsBeyondEachEdge();
    void zoomAroundKeepsThePointStill();
    void gestureBringsAButtonScaleBackInside_data();
    void gestureBringsAButtonScaleBackInside();
    void columnWidthsTakeTheWidestText();
    void columnWidthsSplitOverThreadsAgree();
    void wordsThatNeedShapingAreLaidOutAlone_data();
    void wordsThatNeedShapingAreLaidOutAlone();
    void numbersAreMeasuredAsTheirTexts();
    void csvRowsAreCutOrPaddedToTheHeadings();
    void longTextsAreSummedWithoutOverflow();
    void rulerFindsTheCharactersInView_data();
    void rulerFindsTheCharactersInView();
};

void TestTableLayout::longTextsAreSummedWithoutOverflow()
{
    const TextAdvances unit = unitAdvances(); // ASCII 1, any other character 100 + its bytes
    std::string text;
    for (int i = 0; i < 6'000'000; ++i)
        text += "\xC3\xA9"; // é
    // The total is 612,000,000. A running sum in float would drift, since float cannot hold every
    // whole number above 16,777,216.
    QCOMPARE(unit.measure(text), 6'000'000 * 102.0);
    // One byte past the limit for long texts, where the width must still be exact.
    QCOMPARE(unit.measure(std::string(kLongTextBytes + 1, 'x')), double(kLongTextBytes + 1));
}

// The slice is given in bytes. It begins with the character that contains from, ends after the
// last one that reaches into the span before to, and x is the left edge of its first character.
// From 1500.5 to 1600.2 that is bytes 1500 to 1601, drawn from x 1500.
void TestTableLayout::rulerFindsTheCharactersInView_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<double>("x");
    const QByteArray ascii(5000, 'a');
    QTest::newRow("start") << ascii << -50.0 << 10.0 << 0 << 10 << 0.0;
    QTest::newRow("inside a character") << ascii << 1500.5 << 1600.2 << 1500 << 1601 << 1500.0;
    QTest::newRow("past a mark") << ascii << 4100.0 << 4200.0 << 4100 << 4200 << 4100.0;
    QTest::newRow("end") << ascii << 4990.0 << 6000.0 << 4990 << 5000 << 4990.0;
    // A span that starts at or behind the end of the text gives the empty slice at 0 and not one
    // at the last byte.
    QTest::newRow("beyond the text") << ascii << 5000.0 << 6000.0 << 0 << 0 << 0.0;
    QByteArray mixed = QByteArray(3000, 'a') + QByteArray("\xC3\xA9") + QByteArray(3000, 'b');
    // The "é" takes bytes 3000 and 3001 and covers x 3000 to 3102. A span from 3050 starts inside
    // it, so the slice goes back to its first byte; cutting between the bytes would break the
    // character.
    QTest::newRow("a wide character counts whole") << mixed << 3050.0 << 3103.0 << 3000 << 3003 << 3000.0;
    QTest::newRow("after it") << mixed << 3102.0 << 3110.0 << 3002 << 3010 << 3102.0;
}

void TestTableLayout::rulerFindsTheCharactersInView()
{
    QFETCH(QByteArray, text);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(double, x);
    const TextAdvances unit = unitAdvances();
    const TextRuler ruler(std::string_view(text.constData(), size_t(text.size())), unit);
    // The ruler must agree with measure(), or the end of a scrolled text would not lie where the
    // column width puts it.
    QCOMPARE(ruler.width(), unit.measure(std::string_view(text.constData(), size_t(text.size()))));
    const TextRuler::Slice slice = ruler.visible(from, to);
    QCOMPARE(int(slice.begin), begin);
    QCOMPARE(int(slice.end), end);
    QCOMPARE(slice.x, x);
}

void TestTableLayout::geometrySizes()
{
    const TableGeometry g = sampleGeometry();
    QCOMPARE(g.columnCount(), size_t(10));
    QCOMPARE(g.columnWidth(0), 133.0); // line + 16 + 100 + 16
    // Each column brings its own left line, so one more pixel closes the last column.
    QCOMPARE(g.width(), 10 * 133.0 + 1);
    QCOMPARE(g.rowTop(0), 58.0);
    QCOMPARE(g.height(), 58.0 + 1000 * 49);
    const TableGeometry empty(std::vector<double>{20.0, 30.0}, 0);
    QCOMPARE(empty.height(), 58.0); // headings only
}

// The rectangle is in table coordinates, before scaling, and the end indexes are exclusive. For y
// 5000 and height 490, (5000 - 58) / 49 = 100.86 gives first row 100, and (5490 - 58) / 49 =
// 110.86 gives end row 111.
void TestTableLayout::visibleRanges_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("h");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("firstColumn");
    QTest::addColumn<int>("endColumn");
    QTest::addColumn<bool>("heading");
    QTest::newRow("identity, 1920x1080") << 0.0 << 0.0 << 1920.0 << 1080.0 << 0 << 21 << 0 << 10 << true;
    QTest::newRow("scrolled down") << 0.0 << 5000.0 << 500.0 << 490.0 << 100 << 111 << 0 << 4 << false;
    // The rectangle ends exactly where row 11 starts, and a row that is only touched at its edge
    // is left out.
    QTest::newRow("exact row edge") << 0.0 << 58.0 + 49 * 10 << 100.0 << 49.0 << 10 << 11 << 0 << 1 << false;
    QTest::newRow("right part") << 700.0 << 0.0 << 300.0 << 100.0 << 0 << 1 << 5 << 8 << true;
    // The height would reach beyond the data, so the end is held at the row count.
    QTest::newRow("past the end") << 0.0 << 58.0 + 49 * 995 << 200.0 << 1000.0 << 995 << 1000 << 0 << 2 << false;
    // At half scale a view of 1920 x 1080 covers twice that much of the table each way.
    QTest::newRow("zoomed out to 0.5") << 0.0 << 0.0 << 3840.0 << 2160.0 << 0 << 43 << 0 << 10 << true;
}

void TestTableLayout::visibleRanges()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, w);
    QFETCH(double, h);
    const VisibleRange r = sampleGeometry().visible({x, y, w, h});
    QTEST(int(r.firstRow), "firstRow");
    QTEST(int(r.endRow), "endRow");
    QTEST(int(r.firstColumn), "firstColumn");
    QTEST(int(r.endColumn), "endColumn");
    QTEST(r.heading, "heading");
}

// On each axis the offset may go up to 30, and down to the view size minus the scaled table size
// minus 30. For 2000 in a view of 800 that is -1230. The table size grows with the scale, so at 2
// the same limit becomes -3230.
void TestTableLayout::panStopsThirtyPixelsBeyondEachEdge_data()
{
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("expectedTx");
    QTest::addColumn<double>("expectedTy");
    // Table 2000 x 5000 in an 800 x 600 view.
    QTest::newRow("identity stays") << 0.0 << 0.0 << 1.0 << 0.0 << 0.0;
    QTest::newRow("dragged far right and down") << 500.0 << 400.0 << 1.0 << 30.0 << 30.0;
    QTest::newRow("dragged far left: right edge 30 inside") << -5000.0 << -9000.0 << 1.0 << 800 - 30 - 2000.0
                                                             << 600 - 30 - 5000.0;
    QTest::newRow("zoomed in") << -9000.0 << 0.0 << 2.0 << 800 - 30 - 4000.0 << 0.0;
}

void TestTableLayout::panStopsThirtyPixelsBeyondEachEdge()
{
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(double, scale);
    const PanZoom out = clampPan({scale, tx, ty}, {2000, 5000}, {800, 600});
    QTEST(out.tx, "expectedTx");
    QTEST(out.ty, "expectedTy");
    // A table smaller than the view keeps the identity and 30 of play either way.
    const PanZoom small = clampPan({1, -100, 100}, {200, 100}, {800, 600});
    QCOMPARE(small.tx, -30.0);
    QCOMPARE(small.ty, 30.0);
}

void TestTableLayout::zoomAroundKeepsThePointStill()
{
    const PanZoom start{1, -100, -200};
    // The point under (400, 300) is (500, 500) in the table. At scale 2 it stays there with tx =
    // 400 - 1000 = -600 and ty = 300 - 1000 = -700. The table is large enough that the pan limits
    // do not alter these.
    const PanZoom out = zoomAround(start, 2, 400, 300, {4000, 4000}, {800, 600});
    QCOMPARE(out.scale, 2.0);
    // The table point under (400, 300) stays under it.
    QCOMPARE((400 - start.tx) / start.scale, (400 - out.tx) / out.scale);
    QCOMPARE((300 - start.ty) / start.scale, (300 - out.ty) / out.scale);
    // The argument multiplies the present scale, and the product is held at 3 at most.
    const PanZoom limited = zoomAround(start, 100, 0, 0, {4000, 4000}, {800, 600});
    QCOMPARE(limited.scale, 3.0);
    QCOMPARE(zoomAround(start, 0, 0, 0, {4000, 4000}, {800, 600}).scale, 1.0); // nonsense factor ignored
}

// A gesture may start from a scale outside its own range of 0.5 to 3. The product is clamped, not
// the factor: 3.25 * 0.95 = 3.0875 becomes 3, and 0.25 * 1.1 = 0.275 becomes 0.5. The first step
// therefore lands on the nearest limit.
void TestTableLayout::gestureBringsAButtonScaleBackInside_data()
{
    QTest::addColumn<double>("buttonScale");
    QTest::addColumn<double>("factor");
    QTest::addColumn<double>("expected");
    QTest::newRow("3.25 then a small zoom out") << 3.25 << 0.95 << 3.0;
    QTest::newRow("3.25 then zoom in") << 3.25 << 1.2 << 3.0;
    QTest::newRow("0.25 then zoom in a little") << 0.25 << 1.1 << 0.5;
    QTest::newRow("inside stays free") << 1.0 << 1.2 << 1.2;
}

void TestTableLayout::gestureBringsAButtonScaleBackInside()
{
    QFETCH(double, buttonScale);
    QFETCH(double, factor);
    const PanZoom out = zoomAround({buttonScale, 0, 0}, factor, 0, 0, {4000, 4000}, {800, 600});
    QTEST(out.scale, "expected");
}

void TestTableLayout::columnWidthsTakeTheWidestText()
{
    VectorSource source;
    source.headings = {"Name", "A"};
    source.rows = {{"Ann", "123456"}, {"Bartholomew", ""}, {"x"}, {"Zoë", "1"}};
    const TextAdvances unit = unitAdvances();
    TextAdvances wideHeading = unit;
    // Headings get a font twice as wide, so a width taken with the wrong font shows up in the
    // result.
    wideHeading.ascii.fill(2.0f);
    const std::vector<double> widths = measureColumnWidths(source, {wideHeading, unit, unit}, 1);
    // One width more than the source has columns: index 0 is the row number column "No", and the
    // source's columns follow from 1. These are bare text widths without padding.
    QCOMPARE(widths.size(), size_t(3));
    QCOMPARE(widths[0], 4.0);          // "No" in the heading font beats the one-digit numbers
    QCOMPARE(widths[1], 100.0 + 4.0);  // "Zoë" needs the full layout
    QCOMPARE(widths[2], 6.0);          // "123456" beats the heading "A" (2)
}

void TestTableLayout::columnWidthsSplitOverThreadsAgree()
{
    VectorSource source;
    source.headings = {"a", "b", "c"};
    // The only wide text of column "c" sits in row 40000, in the second half. If the threads'
    // results were not merged by maximum, the two runs would differ or the 500 would be lost.
    for (int i = 0; i < 50000; ++i)
        source.rows.push_back({std::string(size_t(i % 97), 'x'), std::to_string(i), i == 40000 ? std::string(500, 'w') : ""});
    const TextAdvances unit = unitAdvances();
    QCOMPARE(measureColumnWidths(source, {unit, unit, unit}, 2), measureColumnWidths(source, {unit, unit, unit}, 1));
    QCOMPARE(measureColumnWidths(source, {unit, unit, unit}, 2)[3], 500.0);
}

void TestTableLayout::wordsThatNeedShapingAreLaidOutAlone_data()
{
    // ASCII 1; a character alone or a laid-out text 100 + its bytes.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("width");
    QTest::newRow("characters side by side") << QByteArray("Zo\xC3\xAB \xE6\x9D\xB1") << 3.0 + 102 + 103;
    // Joined letters change shape with their neighbours, so the word is laid out in one piece. The
    // 6 bytes are four for the letters and two for the spaces behind them; the space before
    // belongs to "ab".
    QTest::newRow("a joining word with its spaces") << QByteArray("ab \xD9\x85\xD8\xB1  cd") << 3.0 + (100 + 6) + 2;
    QTest::newRow("leading spaces go with the first word") << QByteArray("  \xD9\x85 x") << (100 + 5.0) + 1;
    // The mark belongs to the "e" before it, so that letter is not counted as 1 but goes into the
    // layout: 1 + 2 + 1 bytes with the space.
    QTest::newRow("a combining mark") << QByteArray("e\xCC\x81 e") << (100 + 4.0) + 1;
    QTest::newRow("an emoji sequence") << QByteArray("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD") << 100 + 8.0;
    // A text that is not valid UTF-8 cannot be split into characters reliably, so all 7 bytes go
    // to the layout at once.
    QTest::newRow("malformed bytes lay out the whole text") << QByteArray("ab \xFF cd") << 100 + 7.0;
    QTest::newRow("a cut sequence at the end") << QByteArray("ab\xE6\x9D") << 100 + 4.0;
}

void TestTableLayout::wordsThatNeedShapingAreLaidOutAlone()
{
    QFETCH(QByteArray, text);
    QFETCH(double, width);
    TextAdvances unit = unitAdvances();
    int layouts = 0;
    // Replaces the layout function before anything is measured, so the counter sees every call. It
    // captures a local by reference and must not be used after this test returns.
    unit.other = [&layouts](std::string_view t) { ++layouts; return 100.0 + double(t.size()); };
    const std::string_view utf8(text.constData(), size_t(text.size()));
    QCOMPARE(unit.measure(utf8), width);
    // The count is taken after the first run; the second must give the same width without any
    // further layout.
    const int first = layouts;
    QCOMPARE(unit.measure(utf8), width); // what was laid out is kept
    QCOMPARE(layouts, first);
}

void TestTableLayout::numbersAreMeasuredAsTheirTexts()
{
    // Numbers of every form the table writes, measured from their digits and by their texts.
    const char *const samples[] = {"0", "-0", "7", "-9223372036854775808", "9223372036854775807", "0.1", "-0.5",
                                   "123456.78901234567", "1e21", "9.999999999999999e20", "1e-6", "9.99999e-7",
                                   "1.7976931348623157e308", "5e-324", "-2.5e-300", "100000000000000000000",
                                   "0.000001234567890123", "3.0", "1e22", "99999999999999999"};
    TextAdvances digits = unitAdvances();
    // Signs, points and exponents get widths unlike the digits, so counting characters is not
    // enough: "-0.5" is 0.75 + 1 + 0.5 + 1 = 3.25. These fractions are exact in binary, so sums
    // carry no rounding.
    digits.ascii['-'] = 0.75f;
    digits.ascii['.'] = 0.5f;
    digits.ascii['e'] = 1.25f;
    // Each prefix of the samples, so that each comes last once, where it may be the widest.
    std::string csv = "a,b\r\n";
    for (const char *sample : samples) {
        csv += std::string(sample) + ",x\r\n";
        CsvReader reader;
        reader.feed(csv);
        const CsvTableSource numbers(std::make_shared<CsvTable>(reader.finish().table));
        VectorSource texts; // the same cells, as texts only
        texts.headings = {"a", "b"};
        // A number's text may be written into this buffer and returned as a view of it. Each cell
        // is therefore copied into a string before the next call can overwrite it.
        std::string scratch;
        for (std::size_t r = 0; r < numbers.rowCount(); ++r)
            texts.rows.push_back({std::string(numbers.cell(r, 0, scratch)), "x"});
        // Index 1 is column "a", as index 0 holds the row numbers. Both sources show the same text
        // there, so measuring from the digits must match measuring the text.
        QCOMPARE(measureColumnWidths(numbers, {digits, digits, digits}, 1)[1],
                 measureColumnWidths(texts, {digits, digits, digits}, 1)[1]);
    }
}

void TestTableLayout::csvRowsAreCutOrPaddedToTheHeadings()
{
    CsvReader reader;
    // Three data rows: one field too many, an empty line, and one field too few with a hexadecimal
    // number. The headings set the column count, and the empty line still counts as a row, which
    // gives 3 by 3.
    reader.feed("h1,h2,h3\r\na,b,c,d\r\n\r\n1,0x10\r\n");
    CsvResult result = reader.finish();
    QVERIFY(result.ok());
    auto table = std::make_shared<CsvTable>(std::move(result.table));
    CsvTableSource source(table);
    QCOMPARE(source.columnCount(), size_t(3));
    QCOMPARE(source.rowCount(), size_t(3));
    std::string scratch;
    QCOMPARE(source.cell(0, 2, scratch), std::string_view("c")); // "d" is beyond the headings
    QCOMPARE(source.cell(1, 0, scratch), std::string_view(""));  // the empty line's one empty field
    QCOMPARE(source.cell(1, 1, scratch), std::string_view(""));
    QCOMPARE(source.cell(2, 1, scratch), std::string_view("16")); // numbers in their text form
    QCOMPARE(source.cell(2, 2, scratch), std::string_view(""));
}

QTEST_APPLESS_MAIN(TestTableLayout)
#include "tst_table_layout.moc"
