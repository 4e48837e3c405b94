/*
 * Checks how cells of a table are picked, copied, found under the pointer and outlined for
 * painting. Selection cases are short scripts that play() turns into calls on a TableSelection,
 * after which the rectangle and the current cell are compared. Copy cases read from RowsSource, an
 * in-memory table, and compare the tab-separated and the comma-separated text. Selections and
 * copies count the heading as row 0 and leave out the "No" column, whereas hits and painted ranges
 * count data rows from 0 and have "No" as column 0. Rectangles exclude their bottom and right
 * ends.
 */
#include "core/table/selection_shapes.h"
#include "core/table/table_copy.h"
#include "core/table/table_hit.h"
#include "core/table/table_selection.h"

#include <QtTest>

#include <vector>

using core::GridCell;
using core::GridRect;
using core::TableHit;
using core::TableSelection;
using Part = core::TableHit::Part;

// Qt Test keeps case values in QVariant, so types of our own have to be declared as metatypes at
// global scope before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(core::GridRect)
Q_DECLARE_METATYPE(core::TableHit)

namespace {

// A heading row and data rows of texts; a row may be shorter than the headings.
class RowsSource final : public core::TableSource
{
public:
    // Both tables are taken by value and moved in, so the source owns its texts and the views it
    // hands out stay valid as long as it lives unchanged.
    RowsSource(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows)
        : m_headings(std::move(headings)), m_rows(std::move(rows))
    {
    }
    std::size_t columnCount() const override { return m_headings.size(); }
    std::size_t rowCount() const override { return m_rows.size(); }
    // The string parameter is room for sources that have to build their text. Here the text is
    // already stored, so it stays unused and the view points into the member.
    std::string_view heading(std::size_t c, std::string &) const override { return m_headings[c]; }
    // There is no range check: the caller has to keep c below filledColumnCount(r), because a
    // short row has no strings after that.
    std::string_view cell(std::size_t r, std::size_t c, std::string &) const override { return m_rows[r][c]; }
    // The stored length of the row, which may be less than columnCount(). A copy fills the rest
    // with empty fields.
    std::size_t filledColumnCount(std::size_t r) const override { return m_rows[r].size(); }

private:
    std::vector<std::string> m_headings;
    std::vector<std::vector<std::string>> m_rows;
};

// Steps separated by ";": "c r,c" picks a cell, "C r,c" with Shift; "r n" / "R n" a row;
// "k n" / "K n" a column; "a" all; "m dr,dc" / "M dr,dc" the arrows, without and with Shift;
// "x" clears; "dr n" / "dc n" drop a row or column. A drop that fails fails the case.
bool play(TableSelection &s, const QString &script)
{
    for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = step.trimmed().split(QLatin1Char(' '));
        // value() gives an empty string where a word or number is absent, and that converts to 0.
        // So steps such as "a" or "r 2" need no special handling.
        const QStringList n = words.value(1).split(QLatin1Char(','));
        const long a = n.value(0).toLong(), b = n.value(1).toLong();
        const QString op = words[0];
        // The capital letter only sets the last argument to true, which stretches the selection
        // from its anchor where the small letter starts a new one.
        if (op == "c" || op == "C")
            s.pickCell({std::size_t(a), std::size_t(b)}, op == "C");
        else if (op == "r" || op == "R")
            s.pickRow(std::size_t(a), op == "R");
        else if (op == "k" || op == "K")
            s.pickColumn(std::size_t(a), op == "K");
        else if (op == "a")
            s.pickAll();
        else if (op == "m" || op == "M")
            s.moveBy(a, b, op == "M");
        else if (op == "x")
            s.clear();
        else if (op == "dr" ? !s.dropRow(std::size_t(a)) : op == "dc" ? !s.dropColumn(std::size_t(a)) : true)
            return false;
    }
    // Reached only if every drop succeeded and every step was known: an unknown word ends in the
    // last branch above and returns false, so a typing error in a script fails its case.
    return true;
}

// "No" column 40 wide, then three of 100, 200 and 60; 1000 rows.
core::TableGeometry sample() { return core::TableGeometry({40 - 33, 100 - 33, 200 - 33, 60 - 33}, 1000); }

} // namespace

class TestTableSelection : public QObject
{
    Q_OBJECT
private slots:
    void picks_data();
    void picks();
    void wholeRowsAndColumns();
    void emptyTableSelectsNothing();
    void fields_data();
    void fields();
    void copiedCells_data();
    void copiedCells();
    void cancelledCopyGivesNothing();
    void hits_data();
    void hits();
    void shapesStayInThePaintedPart();
};

void TestTableSelection::picks_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<GridRect>("rect");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentColumn");
    // A heading row and 4 data rows (rows 0..4), 3 columns.
    QTest::newRow("a click picks one cell") << "c 2,1" << GridRect{2, 1, 3, 2} << 2 << 1;
    // The anchor stays at 3,2 and the current cell goes to 1,0. The rectangle is put in order
    // whichever way it was stretched, with 4 and 3 as its excluded ends.
    QTest::newRow("shift+click stretches back past the anchor") << "c 3,2; C 1,0" << GridRect{1, 0, 4, 3} << 1 << 0;
    QTest::newRow("shift+click with nothing picked picks") << "C 2,2" << GridRect{2, 2, 3, 3} << 2 << 2;
    QTest::newRow("a click past the table is clamped") << "c 99,99" << GridRect{4, 2, 5, 3} << 4 << 2;
    QTest::newRow("a row number: the row") << "r 2" << GridRect{2, 0, 3, 3} << 2 << 0;
    QTest::newRow("shift+row number: the rows between") << "r 4; R 2" << GridRect{2, 0, 5, 3} << 2 << 0;
    // The selection remembers that it began as whole rows. The click at column 2 therefore adds
    // rows 2 and 3 in full, yet the current cell is the one clicked.
    QTest::newRow("shift+click after a row keeps rows whole") << "r 1; C 3,2" << GridRect{1, 0, 4, 3} << 3 << 2;
    QTest::newRow("a heading: the column, heading included") << "k 1" << GridRect{0, 1, 5, 2} << 0 << 1;
    QTest::newRow("shift+heading: the columns between") << "k 1; K 0" << GridRect{0, 0, 5, 2} << 0 << 0;
    // Stretching from a cell by a heading takes every row, but the current cell keeps its row 3
    // and changes only its column.
    QTest::newRow("shift+heading from a cell") << "c 3,2; K 0" << GridRect{0, 0, 5, 3} << 3 << 0;
    QTest::newRow("all keeps the current cell") << "c 2,1; a" << GridRect{0, 0, 5, 3} << 2 << 1;
    // The stretch leaves the current cell at 4,2. The plain arrow starts from there and not from
    // the anchor, and with row 4 the last it only collapses the selection.
    QTest::newRow("an arrow moves and collapses") << "c 2,1; M 2,1; m 1,0" << GridRect{4, 2, 5, 3} << 4 << 2;
    QTest::newRow("shift+arrows stretch from the anchor") << "c 2,1; M 2,1" << GridRect{2, 1, 5, 3} << 4 << 2;
    QTest::newRow("arrows stop at the edges") << "c 0,0; m -1,-1; M -5,-5" << GridRect{0, 0, 1, 1} << 0 << 0;
    QTest::newRow("the heading row is a row for the arrows") << "c 1,1; m -1,0" << GridRect{0, 1, 1, 2} << 0 << 1;
    QTest::newRow("shift+arrows after a row keep rows whole") << "r 1; M 2,0" << GridRect{1, 0, 4, 3} << 3 << 0;
    // Picking all puts the anchor at 0,0 but keeps the current cell at 2,2. One step down then
    // stretches from the corner to row 3, and rows are no longer held whole.
    QTest::newRow("shift+arrow after all: cells from the corner") << "c 2,2; a; M 1,0" << GridRect{0, 0, 4, 3} << 3 << 2;
    QTest::newRow("arrows without a current cell do nothing") << "m 1,0; M 1,1" << GridRect{} << 0 << 0;
    QTest::newRow("cleared") << "a; x" << GridRect{} << 0 << 0;
    // The current cell was in the dropped heading row. It moves to row 4, the far end of what is
    // left, so that it stays inside the selection.
    QTest::newRow("a column's heading dropped") << "k 1; dr 0" << GridRect{1, 1, 5, 2} << 4 << 1;
    QTest::newRow("a row dropped from the bottom edge") << "r 1; R 3; dr 3" << GridRect{1, 0, 3, 3} << 2 << 0;
    // Row 1 is the only row selected, so dropping it succeeds and leaves an empty selection with
    // the current cell back at 0,0.
    QTest::newRow("the last row dropped empties") << "c 1,1; dr 1" << GridRect{} << 0 << 0;
    QTest::newRow("a column dropped from all") << "a; dc 0" << GridRect{0, 1, 5, 3} << 0 << 2;
}

void TestTableSelection::picks()
{
    QFETCH(QString, script);
    QFETCH(GridRect, rect);
    QFETCH(int, currentRow);
    QFETCH(int, currentColumn);
    TableSelection s(5, 3);
    QVERIFY(play(s, script));
    QCOMPARE(s.rect(), rect);
    QCOMPARE(s.empty(), rect.empty());
    QCOMPARE(s.current(), (GridCell{std::size_t(currentRow), std::size_t(currentColumn)}));
    // A selection that is not empty must contain its current cell. An empty one reports 0,0, which
    // it does not contain, so that case is left out.
    if (!s.empty())
        QVERIFY(s.contains(s.current()));
}

void TestTableSelection::wholeRowsAndColumns()
{
    TableSelection s(5, 3);
    QVERIFY(play(s, "r 1; R 3"));
    QVERIFY(s.isRowSelected(2));
    QVERIFY(!s.isRowSelected(4));
    // Column 0 is picked in rows 1 to 3 only, and a column counts as selected just when all its
    // rows are, the heading among them.
    QVERIFY(!s.isColumnSelected(0));
    // A drop inside the rectangle would split it: refused, and nothing changes.
    const TableSelection before = s;
    // Row 2 lies between rows 1 and 3, and column 1 between 0 and 2. Only a row or column at an
    // edge can go and leave one rectangle.
    QVERIFY(!s.dropRow(2));
    QVERIFY(!s.dropColumn(1));
    QVERIFY(s == before);
    QVERIFY(play(s, "c 1,0; C 4,2"));
    QVERIFY(!s.isColumnSelected(1)); // the heading is not in it
    QVERIFY(play(s, "c 4,0; C 0,2")); // every cell, picked by hand
    // What counts is the area covered, not how it was picked: two cell clicks that span everything
    // select whole rows and columns too.
    QVERIFY(s.isColumnSelected(1) && s.isRowSelected(0));
    // A million rows by the widest sheet: a count, no cells stored.
    TableSelection big(1'000'001, 16'384);
    big.pickAll();
    // The product is 16,384,016,384, more than 32 bits can hold, so the count has to be worked out
    // in std::size_t.
    QCOMPARE(big.cellCount(), std::size_t(1'000'001) * 16'384);
    QVERIFY(big.isRowSelected(1'000'000) && big.isColumnSelected(16'383));
    // Guards the size at compile time: a selection may hold a few indexes, but no list of its
    // cells.
    static_assert(sizeof(TableSelection) <= 8 * sizeof(std::size_t));
}

void TestTableSelection::emptyTableSelectsNothing()
{
    // Covers no size at all, rows without columns and columns without rows. No pick may clamp to a
    // cell there, since no cell exists.
    for (TableSelection s : {TableSelection(), TableSelection(3, 0), TableSelection(0, 3)}) {
        QVERIFY(play(s, "c 0,0; r 0; k 0; a; M 1,1"));
        QVERIFY(s.empty());
        QVERIFY(!s.isRowSelected(0) && !s.isColumnSelected(0));
    }
}

void TestTableSelection::fields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QByteArray>("csv");
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("empty") << QByteArray("") << QByteArray("") << QByteArray("");
    QTest::newRow("comma: quoted in CSV only") << QByteArray("a,b") << QByteArray("a,b") << QByteArray("\"a,b\"");
    // Each format quotes its own separator: a tab means nothing special in CSV, just as a comma
    // does not in TSV.
    QTest::newRow("tab: quoted in TSV only") << QByteArray("a\tb") << QByteArray("\"a\tb\"") << QByteArray("a\tb");
    QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("\"a\nb\"") << QByteArray("\"a\nb\"");
    QTest::newRow("CR LF") << QByteArray("a\r\nb") << QByteArray("\"a\r\nb\"") << QByteArray("\"a\r\nb\"");
    QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("\"a\rb\"") << QByteArray("\"a\rb\"");
    // In TSV a quote matters only as the first character, so here it passes through. CSV quotes
    // the field for any quote inside and doubles each one.
    QTest::newRow("inner quotes stay in TSV, double in CSV")
        << QByteArray("say \"hi\"") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
    QTest::newRow("a leading quote would open quoting") << QByteArray("\"x") << QByteArray("\"\"\"x\"")
                                                        << QByteArray("\"\"\"x\"");
    // Once a TSV field is quoted, for its leading quote or its tab, all the quotes inside it are
    // doubled as well.
    QTest::newRow("quote and tab") << QByteArray("\"a\"\tb") << QByteArray("\"\"\"a\"\"\tb\"") << QByteArray("\"\"\"a\"\"\tb\"");
    QTest::newRow("UTF-8 passes through") << QByteArray("Łódź, €") << QByteArray("Łódź, €") << QByteArray("\"Łódź, €\"");
}

void TestTableSelection::fields()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, tsv);
    QFETCH(QByteArray, csv);
    std::string t, c;
    // Both functions append to the string given, so each format starts with an empty one of its
    // own.
    core::appendTsvField(t, text.toStdString());
    core::appendCsvField(c, text.toStdString());
    QCOMPARE(QByteArray::fromStdString(t), tsv);
    QCOMPARE(QByteArray::fromStdString(c), csv);
}

void TestTableSelection::copiedCells_data()
{
    QTest::addColumn<GridRect>("cells");
    QTest::addColumn<QByteArray>("tsv");
    QTest::addColumn<QByteArray>("csv");
    // TSV puts a line feed between rows and none at the end, so a single cell pastes as its bare
    // text. CSV ends each row with CR LF, the last one too.
    QTest::newRow("one cell: its text, no line break after")
        << GridRect{1, 0, 2, 1} << QByteArray("1") << QByteArray("1\r\n");
    QTest::newRow("a column with its heading") << GridRect{0, 1, 4, 2} << QByteArray("B\nx,y\n\n\"p\tq\"")
                                               << QByteArray("B\r\n\"x,y\"\r\n\r\np\tq\r\n");
    // The second data row holds only "2". Its two absent cells still give their separators, so
    // each line has the same number of fields.
    QTest::newRow("data rows only: no heading; a short row gives empty cells")
        << GridRect{2, 0, 4, 3} << QByteArray("2\t\t\n3\t\"p\tq\"\t\"l1\nl2\"")
        << QByteArray("2,,\r\n3,p\tq,\"l1\nl2\"\r\n");
    QTest::newRow("past the table is cut to it") << GridRect{3, 2, 99, 99} << QByteArray("\"l1\nl2\"")
                                                 << QByteArray("\"l1\nl2\"\r\n");
    QTest::newRow("nothing") << GridRect{} << QByteArray() << QByteArray();
}

void TestTableSelection::copiedCells()
{
    QFETCH(GridRect, cells);
    QFETCH(QByteArray, tsv);
    QFETCH(QByteArray, csv);
    // Three columns and a heading with three data rows, so the grid has rows 0 to 3. The values
    // include a comma, a tab and a line feed to bring out the quoting of both formats.
    const RowsSource source({"A", "B", "C"}, {{"1", "x,y", "z"}, {"2"}, {"3", "p\tq", "l1\nl2"}});
    core::CopyProgress progress;
    const std::optional<core::CopiedCells<std::string>> out = core::copyCells(source, cells, progress);
    // Even an empty rectangle gives a result, with two empty texts. No result at all is kept for a
    // cancelled copy.
    QVERIFY(out);
    QCOMPARE(QByteArray::fromStdString(out->tsv), tsv);
    QCOMPARE(QByteArray::fromStdString(out->csv), csv);
    // Progress counts only rows that exist, the heading included. For the rectangle from 3 to 99
    // that is the smaller of 96 and 4 - 3, so 1.
    QCOMPARE(progress.rowsDone.load(), cells.empty() ? std::size_t(0) : std::min<std::size_t>(cells.rows(), 4 - cells.top));
}

void TestTableSelection::cancelledCopyGivesNothing()
{
    const RowsSource source({"A"}, std::vector<std::vector<std::string>>(1000, {"v"}));
    core::CopyProgress progress;
    // Set before the copy starts, so the first look at the flag has to stop it. The caller gets no
    // result rather than part of the rows.
    progress.cancelled = true;
    QVERIFY(!core::copyCells(source, {0, 0, 1001, 1}, progress));
}

void TestTableSelection::hits_data()
{
    QTest::addColumn<double>("tx");
    QTest::addColumn<double>("ty");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<TableHit>("hit");
    // Columns: "No" 0..40, then 40..140, 140..340, 340..400; heading 0..58, rows 49 apart.
    QTest::newRow("a cell") << 0.0 << 0.0 << 1.0 << QPointF(200, 58 + 49 * 2 + 10) << TableHit{Part::Cell, 2, 2};
    QTest::newRow("a heading") << 0.0 << 0.0 << 1.0 << QPointF(100, 20) << TableHit{Part::Heading, 0, 1};
    QTest::newRow("a row number") << 0.0 << 0.0 << 1.0 << QPointF(20, 58 + 5) << TableHit{Part::RowNumber, 0, 0};
    QTest::newRow("the No heading") << 0.0 << 0.0 << 1.0 << QPointF(20, 20) << TableHit{Part::Corner, 0, 0};
    // The edge between columns 1 and 2 is at 140. Within 3 pixels on either side the hit names
    // column 1, the one to the left, whose width the edge belongs to.
    QTest::newRow("a heading's right edge, just left") << 0.0 << 0.0 << 1.0 << QPointF(137, 20) << TableHit{Part::ColumnEdge, 0, 1};
    QTest::newRow("a heading's right edge, just right") << 0.0 << 0.0 << 1.0 << QPointF(143, 20) << TableHit{Part::ColumnEdge, 0, 1};
    // The table ends near 400, but the last column's edge can still be grabbed from just outside,
    // so edges have to be tested before a point counts as past the right.
    QTest::newRow("the last heading's edge, outside") << 0.0 << 0.0 << 1.0 << QPointF(403, 20) << TableHit{Part::ColumnEdge, 0, 3};
    QTest::newRow("the No column's edge is no handle") << 0.0 << 0.0 << 1.0 << QPointF(41, 20) << TableHit{Part::Heading, 0, 1};
    QTest::newRow("an edge in a data row is a cell") << 0.0 << 0.0 << 1.0 << QPointF(140, 80) << TableHit{Part::Cell, 0, 2};
    QTest::newRow("past the right") << 0.0 << 0.0 << 1.0 << QPointF(500, 80) << TableHit{};
    QTest::newRow("past the bottom") << 0.0 << 0.0 << 1.0 << QPointF(100, 58 + 49 * 1000 + 5) << TableHit{};
    // Panned: the heading row and the "No" column are where they are drawn, at the view's edges.
    QTest::newRow("frozen heading over row 20") << -100.0 << -980.0 << 1.0 << QPointF(120, 30) << TableHit{Part::Heading, 0, 2};
    QTest::newRow("frozen row number") << -100.0 << -980.0 << 1.0 << QPointF(20, 58 + 3) << TableHit{Part::RowNumber, 20, 0};
    // The point is 45 + 100 = 145 in the table, which is in column 2. It is also just past the
    // frozen strip that ends at 40, so the strip does not claim it.
    QTest::newRow("a cell next to the frozen strip") << -100.0 << -980.0 << 1.0 << QPointF(45, 58 + 3) << TableHit{Part::Cell, 20, 2};
    QTest::newRow("panned past the margin: nothing above") << 30.0 << 30.0 << 1.0 << QPointF(100, 10) << TableHit{};
    QTest::newRow("zoomed twice") << 0.0 << 0.0 << 2.0 << QPointF(300, 2 * (58 + 49 * 3) + 4) << TableHit{Part::Cell, 3, 2};
    // The edge is drawn at 280 and the point is 3 view pixels to its right. The distance is
    // measured after scaling, so zooming does not widen the grab area.
    QTest::newRow("zoomed edge grab stays 4 view pixels") << 0.0 << 0.0 << 2.0 << QPointF(283, 40) << TableHit{Part::ColumnEdge, 0, 1};
}

void TestTableSelection::hits()
{
    QFETCH(double, tx);
    QFETCH(double, ty);
    QFETCH(double, scale);
    QFETCH(QPointF, at);
    QFETCH(TableHit, hit);
    const TableHit got = core::hitTest(sample(), {scale, tx, ty}, at.x(), at.y());
    // QVERIFY2 is used for its message, which names the part, row and column found. A plain
    // comparison could not print this type.
    QVERIFY2(got == hit, qPrintable(QStringLiteral("part %1 row %2 column %3").arg(int(got.part)).arg(got.row).arg(got.column)));
}

void TestTableSelection::shapesStayInThePaintedPart()
{
    core::TableGeometry table = sample();
    TableSelection s(1001, 3);
    s.pickColumn(1, false);                  // table column 2, 140..340, all rows
    // The selection began as a column, so stretching it to this cell adds the next column in full
    // and all the rows stay selected. Only the current cell is at row 500.
    s.pickCell({500, 2}, true);              // to table column 3, data row 499
    core::VisibleRange painted{10, 20, 0, 3, true}; // rows 10..19, columns "No"..2
    core::SelectionShapes shapes = core::selectionShapes(s, table, painted);
    QVERIFY(shapes.headingVeil && shapes.cellVeil);
    // The veil starts one pixel after the grid line at 140 and ends at the line at 340: 340 - 141
    // = 199.
    QCOMPARE(shapes.cellVeil->x, 141.0);
    QCOMPARE(shapes.cellVeil->width, 199.0); // to column 3's left grid line: column 3 is not painted
    QCOMPARE(shapes.cellVeil->y, table.rowTop(10));
    // The veil stops one pixel short of row 20, which leaves the grid line under row 19 uncovered.
    QCOMPARE(shapes.cellVeil->y + shapes.cellVeil->height, table.rowTop(20) - 1);
    QVERIFY(!shapes.current); // row 499 is not painted
    // The frozen "No" strip paints no veil; a wider column moves what follows it.
    QVERIFY(!core::selectionShapes(s, table, {10, 20, 0, 1, false}).cellVeil);
    QVERIFY(!table.cutsTexts(2));
    // The width given here is the whole column, without the 33 that the constructor adds. Column 3
    // therefore starts at 140 + 50 = 190, and the table shrinks by 150 from 401 to 251.
    table.setColumnWidth(2, 50);
    QCOMPARE(table.columnLeft(3), 190.0);
    QCOMPARE(table.width(), 251.0);
    QVERIFY(table.cutsTexts(2) && !table.cutsTexts(3));
    // Shapes are worked out for one state of the table, so they have to be asked for again after
    // the width changed. Row 499 is now painted, and the current cell shows from 191 with a width
    // of 60 - 1 = 59.
    shapes = core::selectionShapes(s, table, {499, 500, 0, 4, false});
    QVERIFY(shapes.current);
    QCOMPARE(shapes.current->x, 191.0);
    QCOMPARE(shapes.current->width, 59.0);
    QCOMPARE(shapes.current->y, table.rowTop(499));
    QVERIFY(!shapes.headingVeil);
}

QTEST_APPLESS_MAIN(TestTableSelection)
#include "tst_table_selection.moc"
