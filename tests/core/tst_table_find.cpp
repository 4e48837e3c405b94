/*
 * Checks the search in a data table, from CSV text to the view that shows a match. Each search
 * test parses its own small CSV into a table source, runs findInTable over it and compares the
 * cells found, mostly as one compact string. The later tests take over where a search ends:
 * choosing the match to start from, wording its position and panning until a cell is in sight.
 * They work on hand-made matches and geometry, so a failure there does not come from the search.
 * The tests share no state and can run in any order.
 */
#include "core/spreadsheet/csv_reader.h"
#include "core/table/csv_table_source.h"
#include "core/table/table_find.h"
#include "core/table/table_navigation.h"

#include <QtTest>

namespace {

std::shared_ptr<const core::CsvTableSource> tableOf(const std::string &csv)
{
    core::CsvReader reader;
    reader.feed(csv);
    auto result = std::make_shared<core::CsvResult>(reader.finish());
    // This pointer aims at the table inside the result but shares ownership of the whole result.
    // The table need not be copied and lives as long as any holder of the pointer.
    return std::make_shared<core::CsvTableSource>(std::shared_ptr<const core::CsvTable>(result, &result->table));
}

// Writes headings as "h:column" and cells as "row:column", both from 0, with row 0 the first line
// below the headings. The order is kept as found, so comparing the string checks the order too,
// and no matches give an empty string.
QString cells(const std::vector<core::CellRef> &found)
{
    QStringList out;
    for (const core::CellRef &cell : found)
        out << (cell.heading ? QStringLiteral("h:%1").arg(cell.column) : QStringLiteral("%1:%2").arg(cell.row).arg(cell.column));
    return out.join(u' ');
}

} // namespace

class TestTableFind : public QObject
{
    Q_OBJECT
private slots:
    void findsInReadingOrder_data();
    void findsInReadingOrder();
    void numbersAsShown();
    void manyRowsOnSeveralThreadsKeepTheOrder();
    void cancelledSearchGivesNothing();
    void stepping();
    void revealCell();
};

void TestTableFind::findsInReadingOrder_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case-insensitive") << "oslo" << "0:1 2:0 2:2";
    QTest::newRow("upper needle") << "OSLO" << "0:1 2:0 2:2";
    QTest::newRow("inside a cell") << "sl" << "0:1 2:0 2:2";
    QTest::newRow("accented capitals") << "\u00e9t\u00e9" << "1:1";
    QTest::newRow("cyrillic") << "\u0436\u0438" << "1:2";
    QTest::newRow("numbers as shown") << "31" << "0:0";
    // A needle without letters is matched without folding the cells around it.
    QTest::newRow("digits among capitals") << "-9" << "1:0 2:1";
    QTest::newRow("punctuation after a capital") << "É:" << "1:0";
    // Row 3 holds "ŁÓDŹ" and is not expected: folding evens out case but keeps accents, so "o"
    // does not match "Ó".
    QTest::newRow("headings first") << "o" << "h:2 0:1 2:0 2:2";
    QTest::newRow("a heading only") << "CITY" << "h:1";
    // Unicode case folding, whatever the script and however long the folded character.
    QTest::newRow("Polish l with stroke") << "łódź" << "3:0";
    QTest::newRow("Armenian") << "ար" << "3:1";
    // The Kelvin sign takes three bytes and folds to the single byte "k", so folded text can
    // differ in length from the cell.
    QTest::newRow("Kelvin sign folds to k") << "k" << "3:2";
    QTest::newRow("Georgian capitals") << "ⴀ" << "3:1";
    QTest::newRow("empty needle") << "" << "";
    QTest::newRow("absent") << "bergen" << "";
}

void TestTableFind::findsInReadingOrder()
{
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    // The literal is split before the D because a hex escape takes in every hex digit that
    // follows; unsplit, \x93 and D would be read as one number.
    const auto table = tableOf("Age,City,Note\r\n31,Oslo,x\r\n\xC3\x89:-9,\xC3\x89T\xC3\x89,\xD0\x96\xD0\x98\xD0\x92\r\nOSLO,Y-9,oslo\r\n"
                               "\xC5\x81\xC3\x93" "D\xC5\xB9,\xD4\xB1\xD5\x90 \xE1\x82\xA0,\xE2\x84\xAA\r\n");
    const std::atomic<bool> cancelled{false};
    QCOMPARE(cells(core::findInTable(*table, needle.toStdString(), cancelled)), expected);
}

// Number cells are searched in their shown form, and skipped only for needles no number shows.
void TestTableFind::numbersAsShown()
{
    const auto table = tableOf("n,t\r\n1.50,NaN\r\n-2e3,nano\r\n");
    const std::atomic<bool> cancelled{false};
    QCOMPARE(cells(core::findInTable(*table, "1.5", cancelled)), QStringLiteral("0:0"));
    // The file says -2e3, so this needle can match only the number's written-out form.
    QCOMPARE(cells(core::findInTable(*table, "-2000", cancelled)), QStringLiteral("1:0"));
    // "NaN" must be found beside "nano", so a needle of letters alone is no ground for passing
    // over that cell.
    QCOMPARE(cells(core::findInTable(*table, "NAN", cancelled)), QStringLiteral("0:1 1:1"));
    QCOMPARE(cells(core::findInTable(*table, "ano", cancelled)), QStringLiteral("1:1"));
}

void TestTableFind::manyRowsOnSeveralThreadsKeepTheOrder()
{
    std::string csv = "a,b\r\n";
    for (int r = 0; r < 20000; ++r)
        csv += (r % 997 == 0 ? "Needle," : "hay,") + std::string(r % 1999 == 0 ? "needle" : "hay") + "\r\n";
    const auto table = tableOf(csv);
    const std::atomic<bool> cancelled{false};
    const std::vector<core::CellRef> found = core::findInTable(*table, "NEEDLE", cancelled, 4);
    // Pieces searched in parallel may finish in any order, so they must be joined by position in
    // the table.
    QVERIFY(std::is_sorted(found.begin(), found.end()));
    QCOMPARE(found.size(), size_t(21 + 11));
    QCOMPARE(found.front(), (core::CellRef{0, 0}));
    QCOMPARE(found[1], (core::CellRef{0, 1}));
}

void TestTableFind::cancelledSearchGivesNothing()
{
    const auto table = tableOf("a\r\nx\r\n");
    // Set before the search starts. The result is empty although "x" is there, so an empty list
    // alone does not tell a cancelled search from one without matches.
    const std::atomic<bool> cancelled{true};
    QVERIFY(core::findInTable(*table, "x", cancelled).empty());
}

void TestTableFind::stepping()
{
    const std::vector<core::CellRef> matches{{1, 0}, {1, 3}, {5, 2}, {9, 0}};
    // Gives the index of the first match at or after a cell, by row and then column: from {1, 1}
    // that is {1, 3}, index 1.
    QCOMPARE(core::firstMatchFrom(matches, {0, 0}), size_t(0));
    QCOMPARE(core::firstMatchFrom(matches, {1, 1}), size_t(1));
    QCOMPARE(core::firstMatchFrom(matches, {5, 2}), size_t(2));
    QCOMPARE(core::firstMatchFrom(matches, {9, 1}), size_t(0)); // past the last: wraps
    // With no matches the answer is 0 as well, which is then not a valid index; check for an empty
    // list before using it.
    QCOMPARE(core::firstMatchFrom({}, {3, 3}), size_t(0));
    // The index counts from 0 and the text from 1.
    QCOMPARE(QString::fromStdString(core::matchPositionText(2, 12)), QStringLiteral("3 of 12"));
    QCOMPARE(QString::fromStdString(core::matchPositionText(0, 0)), QStringLiteral("No matches"));
}

void TestTableFind::revealCell()
{
    // "No" 40 wide, then 100, 200, 60; 1000 rows; a view of 300 x 400.
    const core::TableGeometry table({7, 67, 167, 27}, 1000);
    const core::Size2 viewport{300, 400};
    // Already in sight: nothing moves.
    core::PanZoom view = core::revealCell({1, 0, 0}, table, 2, 1, viewport);
    QCOMPARE(view.tx, 0.0);
    QCOMPARE(view.ty, 0.0);
    // Far down and to the right: row under the heading, column after "No".
    view = core::revealCell({1, 0, 0}, table, 500, 2, viewport);
    // Row 500 starts at 58 + 500 * 49, so this pan puts it at 58, directly below the heading.
    QCOMPARE(view.ty, -500 * 49.0);
    QCOMPARE(view.tx, -100.0);
    // Above the view, hidden under the frozen heading row.
    view = core::revealCell({1, 0, -49 * 10}, table, 9, 1, viewport);
    // Row 9 starts at 499 and a pan of -490 shows it from 9 to 58, wholly behind the 58 high
    // heading. Moving to -441 brings its top to 58.
    QCOMPARE(view.ty, -49 * 9.0);
}

QTEST_APPLESS_MAIN(TestTableFind)
#include "tst_table_find.moc"
