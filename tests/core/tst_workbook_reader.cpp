/*
 * Builds small workbooks in memory as ZIP bytes, reads them back and compares the resulting text
 * grid or the exact error message. Most cases go through core::readWorkbook from end to end; a few
 * call the date format check, the sheet-by-index and names-only readers, or the XML handlers
 * directly. Many sheets are tried twice, once in a form that can be parsed in slices and once with
 * a comment in the head that forces a single pass, because both paths have to give the same grid
 * and keep the same limits. The limits on inflated bytes and elements are passed in scaled down,
 * which keeps the inputs small.
 */
#include "xlsx_fixture.h"

#include "core/spreadsheet/spreadsheet_messages.h"
#include "core/spreadsheet/number_format_kind.h"
#include "core/spreadsheet/workbook_reader.h"
#include "core/spreadsheet/shared_strings_handler.h"
#include "core/spreadsheet/sheet_handler.h"
#include "core/spreadsheet/xml_part_parser.h"

#include <QtTest>

namespace {

// Copies the grid out as a full rectangle: positions past a row's stored cells come back as "", so
// each list is columnCount() long and a comparison checks the extent too. It visits every
// position, which suits small grids only.
QList<QStringList> rowsOf(const core::TextGrid &grid)
{
    QList<QStringList> rows;
    for (std::size_t r = 0; r < grid.rowCount(); ++r) {
        QStringList row;
        for (std::size_t c = 0; c < grid.columnCount(); ++c)
            row << QString::fromStdString(std::string(grid.cell(r, c)));
        rows << row;
    }
    return rows;
}

// Wraps one cell in row 1 of a workbook whose shared strings are 0 "plain", 1 a rich text with a
// phonetic run and 2 a text with an escape. Failures come back as text too, so a mismatch prints
// the reason beside the expected value.
QString readSingleCell(const std::string &cellXml)
{
    const auto result = core::readWorkbook(fixture::singleSheet(
        "<row r=\"1\">" + cellXml + "</row>",
        {"<t>plain</t>", "<r><t>Bold</t></r><r><rPr/><t xml:space=\"preserve\"> Normal</t></r><rPh><t>ruby</t></rPh>",
         "<t>a_x000D_b</t>"}));
    if (!result.ok())
        return "error: " + QString::fromStdString(result.error);
    // The cell has to make a grid of exactly 1 x 1, so an empty cell that was dropped altogether
    // is told apart from one that reads as "".
    if (result.sheet.rowCount() != 1 || result.sheet.columnCount() != 1)
        return "not one cell";
    return QString::fromStdString(std::string(result.sheet.cell(0, 0)));
}

// The bytes of a ZIP archive whose entry `name` claims to inflate to `size` bytes,
// in its local header and in the central directory.
std::string withDeclaredSize(std::string bytes, const std::string &name, std::uint32_t size)
{
    // Overwrites the four-byte size, lowest byte first, in the records that start with the
    // signature and carry the wanted name; 100 is written as 64 00 00 00 in hex. sizeAt and nameAt
    // count from the start of the signature.
    const auto patch = [&](std::string_view signature, std::size_t sizeAt, std::size_t nameAt) {
        // The signature bytes can also turn up inside compressed data, so a hit counts only when
        // the name follows at its place, and the search moves on by one byte.
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1))
            if (bytes.compare(at + nameAt, name.size(), name) == 0)
                for (int i = 0; i < 4; ++i)
                    bytes[at + sizeAt + i] = static_cast<char>(size >> (8 * i));
    };
    // A local header keeps the inflated size at byte 22 and the name at 30; a central directory
    // record keeps them at 24 and 46. The compressed data is left alone, so the entry still
    // inflates to its real length.
    patch(std::string_view("PK\x03\x04", 4), 22, 30);
    patch(std::string_view("PK\x01\x02", 4), 24, 46);
    return bytes;
}

} // namespace

// The class has no fields, so a slot depends on nothing that another one left behind and can be
// run alone by name.
class TestWorkbookReader : public QObject
{
    Q_OBJECT

private slots:
    // The s numbers index the style table that the fixture writes. As used below, 1, 2 and 6 are
    // date or time formats, 3 is a percentage, and 4 and 5 contain a d that must not count as a
    // day. Reordering that table changes what these rows test.
    void displayText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        // Numbers without a date format: the stored value, no format applied.
        QTest::newRow("decimal") << R"(<c r="A1"><v>0.1</v></c>)" << "0.1";
        QTest::newRow("whole decimal shows as integer") << R"(<c r="A1"><v>3.0</v></c>)" << "3";
        QTest::newRow("integer with leading zeros") << R"(<c r="A1"><v>007</v></c>)" << "7";
        // The stored spelling has an effect: 3.0 loses its decimals and shows as 3, while the
        // exponent form 1E+3 is written out as 1000.0.
        QTest::newRow("exponent form") << R"(<c r="A1"><v>1E+3</v></c>)" << "1000.0";
        QTest::newRow("small exponent") << R"(<c r="A1"><v>1.5E-3</v></c>)" << "0.0015";
        QTest::newRow("tiny value keeps an exponent") << R"(<c r="A1"><v>4.27335427525861E-007</v></c>)" << "4.27335427525861e-7";
        // The stored digits and 60.565 name the same double, so the shortest digits that read back
        // to that number are shown.
        QTest::newRow("binary noise rounds to shortest") << R"(<c r="A1"><v>60.564999999999998</v></c>)" << "60.565";
        QTest::newRow("percent format ignored") << R"(<c r="A1" s="3"><v>0.25</v></c>)" << "0.25";
        QTest::newRow("colour tag is no date") << R"(<c r="A1" s="4"><v>2.5</v></c>)" << "2.5";
        QTest::newRow("quoted d is no date") << R"(<c r="A1" s="5"><v>7</v></c>)" << "7";
        // A style index past the table is not an error; the cell is then shown as a plain number.
        QTest::newRow("style beyond the table") << R"(<c r="A1" s="99"><v>45356</v></c>)" << "45356";
        // Dates and times.
        QTest::newRow("built-in date") << R"(<c r="A1" s="1"><v>45356</v></c>)" << "2024-03-05T00:00:00.000Z";
        // The whole part counts days and the fraction is a share of 24 hours, so .5 is 12:00.
        QTest::newRow("date with time") << R"(<c r="A1" s="1"><v>45356.5</v></c>)" << "2024-03-05T12:00:00.000Z";
        QTest::newRow("date stored with .0") << R"(<c r="A1" s="6"><v>45356.0</v></c>)" << "2024-03-05T00:00:00.000Z";
        QTest::newRow("custom time format") << R"(<c r="A1" s="2"><v>0.75</v></c>)" << "18:00:00";
        // Zero holds no day, so even under a date format the time of day is shown, not the first
        // date of the calendar.
        QTest::newRow("zero in a date format") << R"(<c r="A1" s="1"><v>0</v></c>)" << "00:00:00";
        QTest::newRow("ISO date cell") << R"(<c r="A1" t="d"><v>2021-01-01T10:10:10</v></c>)" << "2021-01-01T10:10:10.000Z";
        // Other value types.
        QTest::newRow("boolean") << R"(<c r="A1" t="b"><v>1</v></c>)" << "true";
        QTest::newRow("error") << R"(<c r="A1" t="e"><v>#DIV/0!</v></c>)" << "#DIV/0!";
        QTest::newRow("shared string") << R"(<c r="A1" t="s"><v>0</v></c>)" << "plain";
        // The runs "Bold" and " Normal" are joined with the leading space kept, and the "ruby"
        // inside rPh is skipped. Joining each t element blindly would give "Bold Normalruby".
        QTest::newRow("rich shared string, phonetic runs left out") << R"(<c r="A1" t="s"><v>1</v></c>)" << "Bold Normal";
        QTest::newRow("escaped carriage return") << R"(<c r="A1" t="s"><v>2</v></c>)" << "a\rb";
        // Three strings exist, so index 9 points past them. The cell reads as empty and the rest
        // of the sheet stays readable.
        QTest::newRow("shared string index out of range") << R"(<c r="A1" t="s"><v>9</v></c>)" << "";
        QTest::newRow("inline string runs joined")
            << R"(<c r="A1" t="inlineStr"><is><r><t>one </t></r><r><t>two</t></r></is></c>)" << "one two";
        QTest::newRow("cell without value") << R"(<c r="A1" s="1"/>)" << "";
        // Formulas show their cached result by its type; only without one, their text.
        QTest::newRow("formula with cached number") << R"(<c r="A1"><f>A2*2</f><v>4</v></c>)" << "4";
        QTest::newRow("formula with cached date") << R"(<c r="A1" s="1"><f>TODAY()</f><v>45356</v></c>)" << "2024-03-05T00:00:00.000Z";
        QTest::newRow("formula with cached string") << R"(<c r="A1" t="str"><f>"a"&amp;"b"</f><v>ab</v></c>)" << "ab";
        QTest::newRow("formula with cached boolean") << R"(<c r="A1" t="b"><f>TRUE()</f><v>1</v></c>)" << "true";
        QTest::newRow("formula with cached error") << R"(<c r="A1" t="e"><f>1/0</f><v>#DIV/0!</v></c>)" << "#DIV/0!";
        QTest::newRow("shared formula with cached value") << R"(<c r="A1"><f t="shared" si="0"/><v>6</v></c>)" << "6";
        QTest::newRow("formula without cached value") << R"(<c r="A1"><f>SUM(A2:A3)</f></c>)" << "SUM(A2:A3)";
        // This cell only refers to a formula group by si and has no text of its own, so there is
        // nothing to show without a cached value.
        QTest::newRow("shared formula without cached value") << R"(<c r="A1"><f t="shared" si="0"/></c>)" << "";
        // An empty v element counts as no cached result, so the formula's text is shown instead.
        QTest::newRow("formula with an empty value element") << R"(<c r="A1"><f>SUM(A1:A3)</f><v></v></c>)" << "SUM(A1:A3)";
        // A formula stored with a leading "=" loses it, so both spellings show alike.
        QTest::newRow("formula with an empty self-closed value") << R"(<c r="A1" t="n"><f>=A2+1</f><v/></c>)" << "A2+1";
        // With t="str" an empty v is a real result, the empty text, so the formula must not be
        // shown in its place.
        QTest::newRow("string formula caching the empty text") << R"(<c r="A1" t="str"><f>""</f><v></v></c>)" << "";
    }
    void displayText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QCOMPARE(readSingleCell(cell.toStdString()), expected);
    }

    // A code is a date when a date or time letter is left after quoted text, escaped characters
    // and bracket tags are set aside. Elapsed-time tags such as [h] or [SS] are the exception
    // among tags and count by themselves.
    void dateFormatCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("lower-case day") << "d-mmm" << true;
        QTest::newRow("elapsed hours") << "[h]:mm" << true;
        // Letters count in either case, as spreadsheet programs read them.
        QTest::newRow("upper-case date") << "DD/MM/YYYY" << true;
        QTest::newRow("upper-case date and time") << "YYYY-MM-DD HH:MM:SS" << true;
        QTest::newRow("upper-case elapsed tag") << "[HH]:MM" << true;
        QTest::newRow("upper-case elapsed tag alone") << "[SS]" << true;
        QTest::newRow("upper-case quoted") << "\"D\"0" << false;
        QTest::newRow("upper-case escaped") << "0\\S" << false;
        QTest::newRow("locale tag") << "[$-F800]0" << false;
        // The D of HKD stands inside a currency tag; counting it would turn amounts of money into
        // dates.
        QTest::newRow("currency tag with letters") << "[$HKD]#,##0" << false;
        // The E here introduces the exponent, so it has to stay out of the set of date letters in
        // both cases.
        QTest::newRow("scientific") << "0.00E+00" << false;
        QTest::newRow("scientific, lower case") << "##0.0e-0" << false;
        QTest::newRow("general") << "General" << false;
        QTest::newRow("colour tag") << "[Red]0.00" << false;
        QTest::newRow("quoted d") << "\"d\"0" << false;
        QTest::newRow("escaped s") << "0\\s" << false;
        // The part after the semicolon formats other values, negative ones here, so its yyyy does
        // not make the number a date.
        QTest::newRow("only the first section counts") << "0;yyyy" << false;
    }
    void dateFormatCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(core::isDateFormatCode(code.toStdString()), date);
    }

    // In this date system day 0 is 1 January 1904, so serial 1 is the day after. Reading it
    // without the workbook's flag would put the date about four years too early.
    void date1904CountsFrom1904()
    {
        auto parts = fixture::workbookParts({"S"}, {fixture::sheetXml(R"(<row r="1"><c r="A1" s="1"><v>1</v></c></row>)")},
                                            "<workbookPr date1904=\"1\"/>");
        const auto result = core::readWorkbook(fixture::zipBytes(parts));
        QVERIFY(result.ok());
        QCOMPARE(result.sheet.cell(0, 0), std::string_view("1904-01-02T00:00:00.000Z"));
    }

    // Three columns describe a case: the rows inside sheetData, the XML placed after it, where
    // merges go, and the full rectangle expected. Blank positions are spelled out so that the
    // extent is checked as well.
    void grid_data()
    {
        QTest::addColumn<QString>("sheetData");
        QTest::addColumn<QString>("afterData");
        QTest::addColumn<QList<QStringList>>("expected");
        // The grid starts at A1 and not at the first used cell, so C3 and D3 give 3 rows of 4
        // columns with two blank rows and two blank columns in front.
        QTest::newRow("data from C3 keeps leading empty rows and columns")
            << R"(<row r="3"><c r="C3"><v>1</v></c><c r="D3"><v>2</v></c></row>)" << ""
            << QList<QStringList>{{"", "", "", ""}, {"", "", "", ""}, {"", "", "1", "2"}};
        // C2 has a style and no value, yet it widens the grid to three columns.
        QTest::newRow("widest row sets the columns; empty entries extend")
            << R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2"><c r="C2" s="1"/></row>)" << ""
            << QList<QStringList>{{"1", "", ""}, {"", "", ""}};
        // The row entry says 2 and the reference says B7: the row entry wins, only the letter B is
        // used, and the 5 lands in row 2.
        QTest::newRow("placed by the row entry's number and the cell's letters")
            << R"(<row r="2"><c r="B7"><v>5</v></c></row>)" << ""
            << QList<QStringList>{{"", ""}, {"", "5"}};
        // Both attributes are optional: an entry without one follows the entry before it.
        QTest::newRow("rows and cells without references follow the ones before")
            << R"(<row r="1"><c r="A1"><v>1</v></c><c><v>2</v></c></row><row><c r="C2"><v>3</v></c><c><v>4</v></c></row>)"
               R"(<row><c><v>5</v></c></row><row r="6"><c r="B6"><v>6</v></c><c r="D6"><v>7</v></c><c><v>8</v></c></row>)"
               R"(<row><c s="1"/><c><v>9</v></c></row>)"
            << ""
            << QList<QStringList>{{"1", "2", "", "", ""}, {"", "", "3", "4", ""}, {"5", "", "", "", ""}, {"", "", "", "", ""},
                                  {"", "", "", "", ""}, {"", "6", "", "7", "8"}, {"", "9", "", "", ""}};
        QTest::newRow("without any references, from A1")
            << R"(<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>)" << ""
            << QList<QStringList>{{"1", "2"}, {"3", ""}};
        // A1:B2 keeps the 1 and clears 2, 4 and 5. C1:C9 keeps the 3, clears the 6 and runs past
        // the last row without adding rows to the grid.
        QTest::newRow("merged range keeps its top-left value")
            << R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)"
               R"(<row r="2"><c r="A2"><v>4</v></c><c r="B2"><v>5</v></c><c r="C2"><v>6</v></c></row>)"
            << R"(<mergeCells><mergeCell ref="A1:B2"/><mergeCell ref="C1:C9"/></mergeCells>)"
            << QList<QStringList>{{"1", "", "3"}, {"", "", ""}};
        // Merging A1:B1 twice clears B1 just once more, with no other effect. B2:C9 keeps its own
        // corner 5 and clears the 6.
        QTest::newRow("overlapping and repeated merges clear their union")
            << R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)"
               R"(<row r="2"><c r="A2"><v>4</v></c><c r="B2"><v>5</v></c><c r="C2"><v>6</v></c></row>)"
            << R"(<mergeCells><mergeCell ref="A1:B1"/><mergeCell ref="A1:B1"/><mergeCell ref="B2:C9"/></mergeCells>)"
            << QList<QStringList>{{"1", "", "3"}, {"4", "5", ""}};
        // A1:C3 alone would leave just the 1, but B2 and C3 are the top-left corners of ranges of
        // their own and so keep 5 and 9, C3 even as a range of one cell.
        QTest::newRow("a top-left inside another range keeps its value")
            << R"(<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><v>3</v></c></row>)"
               R"(<row r="2"><c r="A2"><v>4</v></c><c r="B2"><v>5</v></c><c r="C2"><v>6</v></c></row>)"
               R"(<row r="3"><c r="A3"><v>7</v></c><c r="B3"><v>8</v></c><c r="C3"><v>9</v></c></row>)"
            << R"(<mergeCells><mergeCell ref="A1:C3"/><mergeCell ref="B2:C2"/><mergeCell ref="C3:C3"/></mergeCells>)"
            << QList<QStringList>{{"1", "", ""}, {"", "5", ""}, {"", "", "9"}};
        QTest::newRow("one heading row only") << R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)" << ""
                                              << QList<QStringList>{{"plain"}};
        QTest::newRow("no cells") << "" << "" << QList<QStringList>{};
    }
    // The shared strings hold one text, "plain", at index 0, which the heading row uses.
    void grid()
    {
        QFETCH(QString, sheetData);
        QFETCH(QString, afterData);
        QFETCH(QList<QStringList>, expected);
        const auto result = core::readWorkbook(
            fixture::singleSheet(sheetData.toStdString(), {"<t>plain</t>"}, afterData.toStdString()));
        QVERIFY2(result.ok(), result.error.c_str());
        QCOMPARE(rowsOf(result.sheet), expected);
    }

    // Formatted empty cells may reach the sheet's last row and column: the grid takes that
    // extent, and nothing is stored or visited per empty position.
    void farReachingSheets_data()
    {
        QTest::addColumn<QString>("sheetData");
        QTest::addColumn<QString>("afterData");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("firstRow");
        // Row 1 holds the two real values. The next row entry jumps to row 1048574 and holds the
        // 26 formatted empty cells XEA to XEZ.
        QString form = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Ref</t></is></c><c r="B1"><v>2</v></c></row>)";
        form += R"(<row r="1048574">)";
        for (int c = 0; c < 26; ++c)
            form += QStringLiteral("<c r=\"XE%1%2\" s=\"1\"/>").arg(QChar('A' + c)).arg(1048574);
        form += "</row>";
        // XEZ is column 24 * 676 + 5 * 26 + 26 = 16380, which sets the width. The merge reaches on
        // to XFD1048576 but does not enlarge the grid.
        QTest::newRow("two-row form whose formatted cells reach far")
            << form << R"(<mergeCells><mergeCell ref="C1:XFD1048576"/></mergeCells>)" << 1048574 << 16380
            << QStringList{"Ref", "2"};
        // XFD is column 24 * 676 + 6 * 26 + 4 = 16384, and 1048576 is the last row, so both limits
        // are still accepted. Row 1 stores nothing.
        QTest::newRow("a single value in the last row")
            << R"(<row r="1048576"><c r="XFD1048576"><v>7</v></c></row>)" << "" << 1048576 << 16384 << QStringList{};
    }
    // Reads chosen positions instead of using rowsOf(), which would visit 1048574 * 16380
    // positions, about 17 billion.
    void farReachingSheets()
    {
        QFETCH(QString, sheetData);
        QFETCH(QString, afterData);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, firstRow);
        const auto result = core::readWorkbook(
            fixture::singleSheet(sheetData.toStdString(), {"<t>plain</t>"}, afterData.toStdString()));
        QVERIFY2(result.ok(), result.error.c_str());
        const core::TextGrid &grid = result.sheet;
        QCOMPARE(grid.rowCount(), std::size_t(rows));
        QCOMPARE(grid.columnCount(), std::size_t(columns));
        QStringList stored;
        // storedWidth() is the number of cells kept for a row, so comparing that stretch shows
        // that row 1 was not padded out to the full width.
        for (std::size_t c = 0; c < grid.storedWidth(0); ++c)
            stored << QString::fromUtf8(grid.cell(0, c).data(), qsizetype(grid.cell(0, c).size()));
        QCOMPARE(stored, firstRow);
        // The last corner is the 7 in the single-value sheet and a formatted empty cell in the
        // other.
        QCOMPARE(grid.cell(rows - 1, columns - 1), std::string_view(rows == 1048576 ? "7" : ""));
        // A position in the middle, where nothing was stored, has to read as empty and not fail.
        QCOMPARE(grid.cell(rows / 2, columns / 2), std::string_view());
    }

    // Sheets of several megabytes are parsed in slices on two threads; the grid must be the
    // one a single pass builds, whatever the slices' edges cut through.
    void largeSheetsReadTheSameInSlices_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<int>("commentEvery"); // a comment that looks like a row start, every n rows
        QTest::addColumn<bool>("numbered");    // rows and cells carry their references
        QTest::newRow("plain names") << "" << R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)" << 0 << true;
        QTest::newRow("prefixed names") << "x:" << R"(<?xml version="1.0" encoding="utf-8"?>)" << 0 << true;
        // Each row then contains a comment with a copy of a row start in it. Cutting a slice there
        // would begin in the middle of a comment, so looking for the text of a row tag is not
        // enough to find an edge.
        QTest::newRow("row starts inside comments") << "" << R"(<?xml version="1.0"?>)" << 1 << true;
        QTest::newRow("another encoding") << "" << R"(<?xml version="1.0" encoding="ISO-8859-1"?>)" << 0 << true;
        // Without references a cell's place depends on the rows before it, so a slice that starts
        // in the middle of the sheet cannot know its row numbers from its own bytes.
        QTest::newRow("no references") << "" << R"(<?xml version="1.0" encoding="UTF-8"?>)" << 0 << false;
    }
    // Builds 60,000 rows with a number, a shared string, a boolean and an inline text, then checks
    // each of the 240,000 cells against values worked out from the row number alone.
    void largeSheetsReadTheSameInSlices()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, declaration);
        QFETCH(int, commentEvery);
        QFETCH(bool, numbered);
        const std::string p = prefix.toStdString();
        constexpr int kRows = 60000;
        // é, as the declared encoding spells it.
        const std::string accent = declaration.contains("ISO") ? "\xE9" : "\xC3\xA9";
        // p holds the prefix with its colon, so "x:" goes straight in front of a tag name, while
        // the declaration needs the form xmlns:x and is written apart.
        std::string xml = declaration.toStdString() + "<" + p + "worksheet xmlns" + (p.empty() ? "" : ":x") +
                          R"(="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><)" + p + "sheetData>";
        for (int r = 1; r <= kRows; ++r) {
            const std::string n = std::to_string(r);
            xml += numbered ? "<" + p + "row r=\"" + n + "\">" : "<" + p + "row>";
            // commentEvery is tested first because 0 means no comments, and r % 0 would be
            // undefined.
            if (commentEvery && r % commentEvery == 0)
                xml += "<!-- <" + p + "row r=\"" + n + "\"> -->";
            // Returns the r attribute or nothing; without it the four cells are placed by their
            // order.
            const auto ref = [&](const char *column) { return numbered ? " r=\"" + std::string(column) + n + "\"" : std::string(); };
            // The inline text holds an escaped "<row", which has to come back as text and must not
            // be taken for a tag, and an accent in the declared encoding.
            xml += "<" + p + "c" + ref("A") + "><" + p + "v>" + n + "</" + p + "v></" + p +
                   "c><" + p + "c" + ref("B") + " t=\"s\"><" + p + "v>" + std::to_string(r % 2) + "</" + p + "v></" + p +
                   "c><" + p + "c" + ref("C") + " t=\"b\"><" + p + "v>" + std::to_string(r % 2) + "</" + p + "v></" + p +
                   "c><" + p + "c" + ref("D") + " t=\"inlineStr\"><" + p + "is><" + p + "t>&lt;row " + n + " " + accent + "</" + p +
                   "t></" + p + "is></" + p + "c></" + p + "row>";
        }
        // The merge touches just rows 2 and 3 but is declared after the last row, so it has to be
        // applied to rows that were read much earlier.
        xml += "</" + p + "sheetData><" + p + "mergeCells><" + p + R"(mergeCell ref="A2:D3"/></)" + p + "mergeCells></" + p +
               "worksheet>";
        // Guards the test itself: if the rows were made shorter, the sheet could become too small
        // to be read in slices and the cases would no longer cover that path.
        QVERIFY(xml.size() > 5'000'000);
        auto parts = fixture::workbookParts({"S"}, {xml});
        // The order matters: index 0 is "even" and 1 is "odd", matching the r % 2 written into
        // column B.
        parts["xl/sharedStrings.xml"] = fixture::sharedStringsXml({"<t>even</t>", "<t>odd</t>"});
        const auto result = core::readWorkbook(fixture::zipBytes(parts));
        QVERIFY2(result.ok(), result.error.c_str());
        const core::TextGrid &grid = result.sheet;
        QCOMPARE(grid.rowCount(), std::size_t(kRows));
        QCOMPARE(grid.columnCount(), std::size_t(4));
        for (int r = 1; r <= kRows; ++r) {
            const std::size_t row = std::size_t(r - 1);
            const bool merged = r == 2 || r == 3;
            const std::string n = std::to_string(r);
            // A2 is the corner of the merge A2:D3, so row 2 keeps its number and loses the rest,
            // while row 3 is blank throughout. The accent is expected as UTF-8 whatever encoding
            // the sheet declared.
            const std::string expected[4] = {merged && r == 3 ? "" : n, merged ? "" : (r % 2 ? "odd" : "even"),
                                             merged ? "" : (r % 2 ? "true" : "false"),
                                             merged ? "" : "<row " + n + " \xC3\xA9"};
            // A plain comparison comes first, so the message is put together only for a cell that
            // differs.
            for (std::size_t c = 0; c < 4; ++c)
                if (grid.cell(row, c) != expected[c])
                    QFAIL(qPrintable(QStringLiteral("row %1 column %2: \"%3\"").arg(r).arg(c).arg(
                        QString::fromStdString(std::string(grid.cell(row, c))))));
        }
    }

    // Opening decodes the first sheet only; each other sheet is decoded when asked for, with
    // the workbook's shared strings and styles, and its damage is its own.
    void eachSheetIsDecodedOnItsOwn_data()
    {
        // The index counts from 0. A firstCell that starts with "error: " is the start of the
        // expected message; otherwise it is the first row joined with "|".
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("firstCell"); // or the error's start
        QTest::newRow("first, empty") << 0 << "";
        QTest::newRow("second, shared strings and dates") << 1 << "Name|2024-03-05T00:00:00.000Z";
        QTest::newRow("damaged third") << 2 << "error: Damaged Excel file: malformed XML in xl/worksheets/sheet3.xml";
        QTest::newRow("fourth without its part") << 3 << "error: Damaged Excel file: missing part xl/worksheets/sheet4.xml";
        // With no relationship to follow, the part is looked up by the sheet's position, so the
        // fifth sheet is found at xl/worksheets/sheet5.xml.
        QTest::newRow("fifth without a relationship, where writers put it") << 4 << "5";
        // Index 5 is reported as sheet 6, because messages count sheets from 1.
        QTest::newRow("past the last") << 5 << "error: Invalid argument(s): the workbook has no sheet 6";
    }
    void eachSheetIsDecodedOnItsOwn()
    {
        QFETCH(int, index);
        QFETCH(QString, firstCell);
        // Five names but three sheet bodies: the third is cut off inside a tag, the fourth stays
        // without a part, and the fifth is added by hand below.
        auto parts = fixture::workbookParts(
            {"First", "Data", "Broken", "Lost", "Loose"},
            {fixture::sheetXml(""),
             fixture::sheetXml(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>45356</v></c></row>)"),
             "<worksheet><sheetData><row r=\"1\"><c r=\"A1\""});
        parts["xl/sharedStrings.xml"] = fixture::sharedStringsXml({"<t>Name</t>"});
        parts["xl/worksheets/sheet5.xml"] = fixture::sheetXml(R"(<row r="1"><c r="A1"><v>5</v></c></row>)");
        std::string &rels = parts["xl/_rels/workbook.xml.rels"];
        // Cuts from the fifth relationship up to the closing tag, which removes exactly one entry
        // as long as rId5 is the last in the list.
        rels.erase(rels.find("<Relationship Id=\"rId5\""), rels.find("</Relationships>") - rels.find("<Relationship Id=\"rId5\""));
        const std::string bytes = fixture::zipBytes(parts);

        // Opening succeeds although the third sheet is malformed and the fourth has no part, since
        // the first alone is decoded. That one has no rows, so ok() and empty() hold together.
        const auto opened = core::readWorkbook(bytes);
        QVERIFY2(opened.ok(), opened.error.c_str());
        QCOMPARE(opened.sheetIndex, std::size_t(0));
        QVERIFY(opened.sheet.empty());

        const auto result = core::readWorkbookSheet(bytes, std::size_t(index));
        // The prefix "error: " is 7 characters long and is dropped before comparing. The sheet has
        // to stay empty after a failure, with no rows left from before the damage.
        if (firstCell.startsWith("error: ")) {
            QVERIFY2(QString::fromStdString(result.error).startsWith(firstCell.mid(7)), result.error.c_str());
            QVERIFY(result.sheet.empty());
            return;
        }
        QVERIFY2(result.ok(), result.error.c_str());
        QCOMPARE(result.sheetNames, (std::vector<std::string>{"First", "Data", "Broken", "Lost", "Loose"}));
        QCOMPARE(result.sheetIndex, std::size_t(index));
        // value(0) gives an empty list when the grid has no rows, so the empty first sheet joins
        // to "" without an index out of range.
        QCOMPARE(rowsOf(result.sheet).value(0).join('|'), firstCell);

        // The names alone decode no sheet, so a damaged one does not stand in their way.
        const auto names = core::readWorkbookSheetNames(bytes);
        QVERIFY2(names.ok(), names.error.c_str());
        QCOMPARE(names.sheetNames.size(), std::size_t(5));
        QVERIFY(names.sheet.empty());
    }

    // Three things have to work together: entry names stored with backslashes, a sheet found by
    // its relationship and not by a usual file name, and tags with a namespace prefix. No shared
    // strings or styles are put in, so reading must do without them.
    void sheetFoundThroughRelationshipsAndBackslashNames()
    {
        std::map<std::string, std::string> parts;
        parts["xl\\workbook.xml"] = R"(<workbook xmlns:r="r"><sheets><sheet name="Data" r:id="rId7"/></sheets></workbook>)";
        // The leading slash starts the target at the root of the package and "data/.." cancels
        // out, which leaves xl/sheets/main.xml. That has to match the entry stored with
        // backslashes.
        parts["xl\\_rels\\workbook.xml.rels"] =
            R"(<Relationships><Relationship Id="rId7" Type="t/worksheet" Target="/xl/data/../sheets/main.xml"/></Relationships>)";
        parts["xl\\sheets\\main.xml"] = R"(<x:worksheet xmlns:x="s"><x:sheetData><x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>hi</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>)";
        const auto result = core::readWorkbook(fixture::zipBytes(parts));
        QVERIFY2(result.ok(), result.error.c_str());
        QCOMPARE(result.sheet.cell(0, 0), std::string_view("hi"));
    }

    // Inputs that are not an Excel workbook of this kind get the one unsupported message, while a
    // workbook that is recognised but broken names the part and, where it can, the bad value.
    void failures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error"); // the exact text, or its start when it ends in "..."
        const QString unsupported = QString::fromUtf8(core::kExcelUnsupported.data(), core::kExcelUnsupported.size());
        const auto withSheet = [](const std::string &sheet) {
            return QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts({"S"}, {sheet})));
        };
        // The package has a good workbook part, so it is the added mimetype entry alone that makes
        // it unsupported.
        auto odsLike = fixture::workbookParts({"S"}, {fixture::sheetXml("")});
        odsLike["mimetype"] = "application/vnd.oasis.opendocument.spreadsheet";

        QTest::newRow("not a zip") << QByteArray("Name,Age\r\nAnn,31\r\n") << unsupported;
        // The length is given because the bytes contain zeros, where a plain C string would end.
        QTest::newRow("old binary workbook") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12) << unsupported;
        QTest::newRow("empty file") << QByteArray() << unsupported;
        QTest::newRow("zip without workbook part")
            << QByteArray::fromStdString(fixture::zipBytes({{"word/document.xml", "<w/>"}})) << unsupported;
        QTest::newRow("zip with a mimetype part") << QByteArray::fromStdString(fixture::zipBytes(odsLike)) << unsupported;
        QTest::newRow("no sheets") << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts({}, {})))
                                   << QString::fromUtf8(core::kExcelNoSheets.data(), core::kExcelNoSheets.size());
        QTest::newRow("missing sheet part")
            << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts({"S"}, {})))
            << "Damaged Excel file: missing part xl/worksheets/sheet1.xml";
        // The parser's own wording follows the line number, so only the start of the message is
        // fixed here.
        QTest::newRow("malformed sheet XML") << withSheet("foo<worksheet/>")
                                             << "Damaged Excel file: malformed XML in xl/worksheets/sheet1.xml (line 1): ...";
        QTest::newRow("truncated sheet XML") << withSheet("<worksheet><sheetData><row r=\"1\">")
                                             << "Damaged Excel file: malformed XML in xl/worksheets/sheet1.xml ...";
        // The row entry's number decides where a cell goes, yet the row inside the reference is
        // still checked: 1048577 is one past the last row and is refused.
        QTest::newRow("row past the last sheet row")
            << withSheet(fixture::sheetXml(R"(<row r="1"><c r="XFD1048577"><v>1</v></c></row>)"))
            << R"(Damaged Excel file: invalid cell reference "XFD1048577" in xl/worksheets/sheet1.xml)";
        // XFE is column 16385, one past the last column XFD.
        QTest::newRow("column past XFD") << withSheet(fixture::sheetXml(R"(<row r="1"><c r="XFE1"><v>1</v></c></row>)"))
                                         << R"(Damaged Excel file: invalid cell reference "XFE1" in xl/worksheets/sheet1.xml)";
        // The number is larger than a signed 64-bit integer can hold, so it must be refused and
        // not wrap round to some valid row.
        QTest::newRow("20-digit row number")
            << withSheet(fixture::sheetXml(R"(<row r="12345678901234567890"><c r="A1"><v>1</v></c></row>)"))
            << R"(Damaged Excel file: invalid row number "12345678901234567890" in xl/worksheets/sheet1.xml)";
        // Declaring entities is enough for a refusal. Here b would expand to 4 * 10 = 40
        // characters, so the size of the expansion plays no part.
        QTest::newRow("entity expansion")
            << withSheet(R"(<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;">]><worksheet>&b;</worksheet>)")
            << "Damaged Excel file: xl/worksheets/sheet1.xml declares XML entities";
    }
    // These messages are compared in full, without the "..." form that failures_data allows.
    void hostileFailures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const auto withSheet = [](const std::string &sheet) {
            return QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts({"S"}, {sheet})));
        };
        std::string deep;
        // 300 open tags below the worksheet element pass the limit of 256 levels. None is closed,
        // but the depth is met first, so the message speaks of nesting and not of a cut-off file.
        for (int i = 0; i < 300; ++i)
            deep += "<a>";
        QTest::newRow("elements nested too deep")
            << withSheet("<worksheet>" + deep + "</worksheet>")
            << "Part too complex: xl/worksheets/sheet1.xml nests elements more than 256 levels deep, more than this "
               "viewer reads; the file itself may be fine";
        // The same depth, this time reached inside sheetData after a complete row, has to give the
        // same message.
        QTest::newRow("deep nesting inside the rows")
            << withSheet(fixture::sheetXml(R"(<row r="1"><c r="A1"><v>1</v></c></row><row r="2">)" + deep))
            << "Part too complex: xl/worksheets/sheet1.xml nests elements more than 256 levels deep, more than this "
               "viewer reads; the file itself may be fine";
        // One text of 1 MiB shown in 1,025 cells is more than 1 GiB to measure and draw.
        std::string manyRefs;
        for (int r = 1; r <= 1025; ++r)
            manyRefs += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>0</v></c></row>";
        const QString textsTooLarge =
            "Sheet too large: its texts exceed 1 GiB, more than this viewer reads; the file itself may be fine";
        // The text is stored once in the file, so neither the file nor the table of strings is
        // large; it is the 1,025 references to it that add up to more than 1,024 MiB.
        const std::string longText = "<t>" + std::string(1 << 20, 'x') + "</t>";
        QTest::newRow("long shared string in many cells")
            << QByteArray::fromStdString(fixture::singleSheet(manyRefs, {longText})) << textsTooLarge;
        // The comment before sheetData keeps the sheet from being read in slices, so the single
        // pass has to count the same total by itself.
        auto notSliced = fixture::workbookParts({"S"}, {"<worksheet><!-- head --><sheetData>" + manyRefs + "</sheetData></worksheet>"});
        notSliced["xl/sharedStrings.xml"] = fixture::sharedStringsXml({longText});
        QTest::newRow("long shared string in many cells, not read in slices")
            << QByteArray::fromStdString(fixture::zipBytes(notSliced)) << textsTooLarge;
        auto pointsNowhere = fixture::workbookParts({"S"}, {fixture::sheetXml("")});
        std::string &rels = pointsNowhere["xl/_rels/workbook.xml.rels"];
        // 21 is the length of "worksheets/sheet1.xml". The new target "../" leads from xl to the
        // root of the package, which is not the name of a part.
        rels.replace(rels.find("worksheets/sheet1.xml"), 21, "../");
        QTest::newRow("relationship pointing to no part")
            << QByteArray::fromStdString(fixture::zipBytes(pointsNowhere))
            << R"(Damaged Excel file: missing part: the relationship "rId1" in xl/_rels/workbook.xml.rels points to no part (target "../"))";
    }
    void hostileFailures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto result = core::readWorkbook(std::string_view(bytes.constData(), bytes.size()));
        QCOMPARE(QString::fromStdString(result.error), error);
    }

    // A single text is bounded while it arrives, before it is copied anywhere.
    void longTextsAreRefusedAsTheyGrow()
    {
        // One byte more than a cell may hold. The shared string and the comment below have the
        // same limit of 64 MiB, so this one text serves for the three checks.
        const std::string text(core::SheetHandler::kMaxCellTextBytes + 1, 'a');
        core::SheetHandler::Context context;
        context.partName = "xl/worksheets/sheet1.xml";
        core::SheetHandler sheet(core::TextPool(), context);
        // The pieces are handed to the parser directly, without a ZIP archive around them, and the
        // function returns the error text. The part name in the message comes from the context set
        // above.
        QCOMPARE(core::parseXmlPieces("sheet", {R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>)", text,
                                                "</t></is></c></row></sheetData>"}, sheet),
                 "Cell too large: a cell in xl/worksheets/sheet1.xml holds more than 64 MiB of text, more than this "
                 "viewer reads; the file itself may be fine");
        core::TextPool pool;
        core::SharedStringsHandler strings(pool);
        QCOMPARE(core::parseXmlPieces("strings", {"<sst><si><t>", text, "</t></si></sst>"}, strings),
                 "Shared string too large: a text in the table of texts is longer than 64 MiB, more than this viewer "
                 "reads; the file itself may be fine");
        // The pool is still empty, so the refused text was not copied into it even in part.
        QCOMPARE(pool.byteCount(), std::size_t(0));
        // A tag expat would have to hold whole is refused too.
        core::TextPool other;
        core::SharedStringsHandler more(other);
        QCOMPARE(core::parseXmlPieces("strings", {"<sst><!--", text, "--></sst>"}, more),
                 "Part too complex: strings holds a single XML tag or comment longer than 64 MiB, more than this "
                 "viewer reads; the file itself may be fine");
    }

    // 40,000 merged ranges over 1,220 rows that each reach column XFD: the ranges are
    // applied to the stored cells, so this is answered at once with the right grid.
    void manyMergedRangesOverWideRows()
    {
        std::string rows, merges = "<mergeCells>";
        for (int r = 1; r <= 1220; ++r) {
            const std::string n = std::to_string(r);
            // Two cells are stored per row, in the first and the last column, which makes the grid
            // 16,384 wide while just 2,440 cells exist.
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"XFD" + n + "\"><v>1</v></c></row>";
        }
        // Odd entries repeat A1:XFD1220, about 20 million positions each, so clearing position by
        // position would take far too long. Even entries start at row i % 1220 + 1, which is an
        // odd row number as 1220 is even.
        for (int i = 0; i < 40000; ++i)
            merges += i % 2 ? R"(<mergeCell ref="A1:XFD1220"/>)" : "<mergeCell ref=\"A" + std::to_string(i % 1220 + 1) + ":XFD1220\"/>";
        const auto result = core::readWorkbook(fixture::singleSheet(rows, {}, merges + "</mergeCells>"));
        QVERIFY2(result.ok(), result.error.c_str());
        const core::TextGrid &grid = result.sheet;
        QCOMPARE(grid.rowCount(), std::size_t(1220));
        QCOMPARE(grid.columnCount(), std::size_t(16384));
        for (std::size_t r = 0; r < grid.rowCount(); ++r) {
            // Rows 1, 3, 5 ... start a range of their own.
            QCOMPARE(grid.cell(r, 0), r % 2 == 0 ? std::to_string(r + 1) : std::string());
            // The last column lies inside A1:XFD1220 and is never a top-left corner, so its 1 is
            // cleared in each row.
            QCOMPARE(grid.cell(r, 16383), std::string_view());
        }
    }

    void passwordProtectedWorkbook()
    {
        // A compound file: its header, then directory entries of 128 bytes.
        std::string bytes(512 + 4 * 128, '\0');
        // The eight bytes are the signature that compound files start with; the older binary
        // workbooks use the same container, so it does not show a password by itself.
        bytes.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
        // Names are stored with two bytes a character, so the letters go to every second byte. The
        // length at byte 64 is in bytes and counts the terminator: 14 letters give 30. Byte 66 is
        // the type, 5 for the root and 2 for a stream.
        const auto entry = [&](int index, std::string_view name, char type) {
            const std::size_t at = 512 + 128 * std::size_t(index);
            for (std::size_t i = 0; i < name.size(); ++i)
                bytes[at + 2 * i] = name[i];
            bytes[at + 64] = char(2 * (name.size() + 1));
            bytes[at + 66] = type;
        };
        entry(0, "Root Entry", 5);
        entry(1, "EncryptionInfo", 2);
        entry(2, "EncryptedPackage", 2);
        const auto result = core::readWorkbook(bytes);
        // The error is the usual unsupported text, and the password is reported apart in cause, so
        // a caller can explain it without matching the message.
        QCOMPARE(result.error, std::string(core::kExcelUnsupported));
        QCOMPARE(result.cause, std::string(core::kPasswordProtectedCause));

        entry(2, "Workbook", 2); // an older binary workbook
        // "Workbook" is 8 letters and overwrites half of "EncryptedPackage". The next four
        // characters, at bytes 16 to 22, are cleared so that the old name does not run on after
        // the new one.
        bytes[512 + 2 * 128 + 16] = bytes[512 + 2 * 128 + 18] = bytes[512 + 2 * 128 + 20] = bytes[512 + 2 * 128 + 22] = 0;
        const auto plain = core::readWorkbook(bytes);
        QCOMPARE(plain.error, std::string(core::kExcelUnsupported));
        // EncryptionInfo is still in entry 1, so that entry by itself does not make the file count
        // as password protected.
        QCOMPARE(plain.cause, std::string());
    }

    // Takes its rows from failures_data further up. A failed read must hand back neither sheet
    // names nor cells, so nothing half read can be shown.
    void failures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto result = core::readWorkbook(std::string_view(bytes.constData(), bytes.size()));
        QVERIFY(!result.ok());
        QVERIFY(result.sheetNames.empty() && result.sheet.empty());
        const QString actual = QString::fromStdString(result.error);
        // An expected text ending in "..." is compared by its start, with the three dots cut off.
        if (error.endsWith("..."))
            QVERIFY2(actual.startsWith(error.chopped(3)), qPrintable(actual));
        else
            QCOMPARE(actual, error);
    }

    // Parts draw on one budget of inflated bytes, checked on the declared sizes and again
    // while inflating, so a part that lies about its size is stopped as it grows.
    void inflatedPartsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        constexpr std::size_t kBudget = 1 << 20;
        // The rows alone fill the budget of 1 MiB, so the tags around them take the sheet above
        // it. They repeat row 1, as the size is what counts here.
        const std::string denseRows = [] {
            std::string rows;
            while (rows.size() < kBudget)
                rows += "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>";
            return rows;
        }();
        const QString sheetRefused = "Part too large: xl/worksheets/sheet1.xml inflates beyond the limit (1 MiB for "
                                     "the workbook's parts together), more than this viewer reads; the file itself "
                                     "may be fine";
        QTest::newRow("sheet above the budget")
            << QByteArray::fromStdString(fixture::singleSheet(denseRows)) << sheetRefused;
        QTest::newRow("sheet above the budget, not read in slices")
            << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts(
                   {"S"}, {"<worksheet><!-- head --><sheetData>" + denseRows + "</sheetData></worksheet>"})))
            << sheetRefused;
        // Each part alone fits, but two halves and their tags do not. The shared strings are read
        // first, so it is the sheet that gets refused.
        const std::string half(kBudget / 2, ' ');
        QTest::newRow("shared strings and sheet together above the budget")
            << QByteArray::fromStdString(
                   fixture::singleSheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>" + half, {"<t>x</t>" + half}))
            << sheetRefused;
        // The declared 100 bytes pass the first check, so this case fails only if the bytes are
        // also counted while they inflate.
        QTest::newRow("sheet claiming a small size")
            << QByteArray::fromStdString(
                   withDeclaredSize(fixture::singleSheet(denseRows), "xl/worksheets/sheet1.xml", 100))
            << sheetRefused;
        // Shows that the refusals above come from the size: the same kind of sheet with half a
        // budget of blanks is read.
        QTest::newRow("within the budget")
            << QByteArray::fromStdString(fixture::singleSheet("<row r=\"1\"><c r=\"A1\"><v>7</v></c></row>" + half))
            << QString();
        // Its head rules slicing out once it is read; the parse goes on from there instead of
        // reading the part a second time, which would count twice.
        const std::string mostOfBudget(kBudget * 3 / 4, ' ');
        QTest::newRow("within the budget, not read in slices")
            << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts(
                   {"S"}, {"<worksheet><!-- head --><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row>" +
                           mostOfBudget + "</sheetData></worksheet>"})))
            << QString();
    }
    void inflatedPartsAreBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        // Just the byte limit is set; the other limits keep their defaults, so they do not decide
        // the outcome.
        const auto result = core::readWorkbook(std::string_view(bytes.constData(), bytes.size()), {.inflatedBytes = 1 << 20});
        QCOMPARE(QString::fromStdString(result.error), error);
    }

    // Parsing draws on one budget of XML elements across the workbook's parts, the slices of
    // a sheet parsed on two threads included. These use the real limits scaled down 128 times:
    // 250,000 elements and 4 MiB inflated (the byte budget this replaced would be 1.5 MiB).
    void elementsAreBounded_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        const QString sheetRefused = "Part too large: xl/worksheets/sheet1.xml holds more XML elements than the limit "
                                     "(250,000 for the workbook's parts together), more than this viewer reads; the "
                                     "file itself may be fine";
        // Genuine rows: about 26 bytes an element. 2.5 MiB and 100,000 elements.
        std::string genuine;
        for (int r = 1; genuine.size() < (5u << 19); ++r) {
            const std::string n = std::to_string(r);
            // Six elements a row: the row, two cells, is, t and v.
            genuine += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>Customer number " + n +
                       "</t></is></c><c r=\"B" + n + "\" s=\"1\"><v>4535" + std::to_string(r % 10) + "</v></c></row>";
        }
        // Dense rows: an element every 5 bytes; 1 MiB holds 215,000, within the budget alone.
        std::string dense;
        while (dense.size() < (1u << 20))
            dense += "<row><c/><c/><c/><c/><c/><c/><c/></row>";
        const auto book = [](const std::string &sheet, const std::vector<std::string> &strings = {}) {
            return QByteArray::fromStdString(fixture::singleSheet(sheet, strings));
        };
        QTest::newRow("a large genuine sheet") << book(genuine) << QString();
        QTest::newRow("a large genuine sheet, not read in slices")
            << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts(
                   {"S"}, {"<worksheet><!-- head --><sheetData>" + genuine + "</sheetData></worksheet>"})))
            << QString();
        // Three copies hold about 645,000 elements in 3 MiB, which is under the 4 MiB for bytes,
        // so it is the element limit that refuses them.
        QTest::newRow("dense rows, read in slices") << book(dense + dense + dense) << sheetRefused;
        QTest::newRow("dense rows, not read in slices")
            << QByteArray::fromStdString(fixture::zipBytes(fixture::workbookParts(
                   {"S"}, {"<worksheet><!-- head --><sheetData>" + dense + dense + dense + "</sheetData></worksheet>"})))
            << sheetRefused;
        // Shared strings spend from the same budget before the sheet is read.
        std::string manyStrings;
        // The 80,000 elements here and the 215,000 of the dense sheet each fit, but together they
        // make 295,000. The sheet is read second and is therefore the part named.
        for (int i = 0; i < 80000; ++i)
            manyStrings += "<t>s</t>";
        QTest::newRow("shared strings and sheet together")
            << QByteArray::fromStdString(fixture::singleSheet(dense, {manyStrings})) << sheetRefused;
        // A text costs two elements, its entry and the t inside, so 130,000 texts make 260,000 and
        // pass the limit before the sheet is reached.
        std::vector<std::string> strings(130000, "<t>s</t>");
        QTest::newRow("shared strings alone")
            << QByteArray::fromStdString(fixture::singleSheet("", strings))
            << "Part too large: xl/sharedStrings.xml holds more XML elements than the limit (250,000 for the "
               "workbook's parts together), more than this viewer reads; the file itself may be fine";
    }
    void elementsAreBounded()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto result = core::readWorkbook(std::string_view(bytes.constData(), bytes.size()),
                                               {.elements = 250'000, .inflatedBytes = 4u << 20});
        QCOMPARE(QString::fromStdString(result.error), error);
        // A missing error is not enough: the genuine sheets have more than 20,000 rows, so a sheet
        // cut short without a message would be caught here.
        if (error.isEmpty())
            QVERIFY(result.sheet.rowCount() > 20000);
    }

    // A sheet read in slices whose damage comes late is parsed again for the exact error; that
    // second pass must not be refused for what the first one spent.
    void lateDamageInALargeSheetIsReportedAsDamage_data()
    {
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("inflatedBytes");
        // The sheet is about 2.5 MiB, so two passes counted together would need 5 MiB of the 4 MiB
        // allowed. The element limit is set high to keep it out of the way.
        QTest::newRow("above half the byte budget") << 10'000'000 << (4 << 20);
        // Five elements a row make about 170,000, which fits once in 250,000 but not twice; here
        // the byte limit is the generous one.
        QTest::newRow("above half the element budget") << 250'000 << (64 << 20);
    }
    void lateDamageInALargeSheetIsReportedAsDamage()
    {
        QFETCH(int, elements);
        QFETCH(int, inflatedBytes);
        std::string rows;
        int r = 1;
        for (; rows.size() < (5u << 19); ++r) {
            const std::string n = std::to_string(r);
            rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n + "\"><v>1</v></c></row>";
        }
        // The wrong closing tag sits in the very last row, so nearly the whole sheet has been read
        // and counted before the damage shows. r already holds the next row number when the loop
        // ends.
        rows += "<row r=\"" + std::to_string(r) + "\"><c><v>1</x></c></row>";
        const std::string bytes = fixture::singleSheet(rows);
        // A budget message here would hide the real cause, so the result has to be the parser's
        // mismatched tag, with the part and the line.
        const auto result = core::readWorkbook(bytes, {.elements = std::uint64_t(elements),
                                                       .inflatedBytes = std::uint64_t(inflatedBytes)});
        QVERIFY2(QString::fromStdString(result.error).startsWith(
                     "Damaged Excel file: malformed XML in xl/worksheets/sheet1.xml (line 1): mismatched tag"),
                 result.error.c_str());
    }
};

// Reading a workbook from bytes needs no application object or event loop, so none is created.
QTEST_APPLESS_MAIN(TestWorkbookReader)
#include "tst_workbook_reader.moc"
