// Arithmetic and text rules of the application shell that screens rely on.
#include "core/files/file_kinds.h"
#include "core/files/run_stamp.h"
#include "core/layout/animation_curves.h"
#include "core/layout/home_grid.h"
#include "core/layout/scaled_units.h"

#include <QtTest>

using namespace core;

// Qt Test runs each private slot as a test, except that a slot with the suffix _data is called
// first to build the rows for its namesake, which then runs once per row. Rename such a pair
// together: with only one renamed, the rows are not built and the fetches in the test fail.
class TestShellRules : public QObject
{
    Q_OBJECT
private slots:
    void scaledUnits_data();
    void scaledUnits();
    void gridLayout_data();
    void gridLayout();
    void gridColumnStepsAtMultiplesOf236();
    void gridPlacesCardsRowByRow();
    void cardLabelSizeIsClamped_data();
    void cardLabelSizeIsClamped();
    void dialogFilterTexts_data();
    void dialogFilterTexts();
    void extensionTest_data();
    void extensionTest();
    void displayFileName_data();
    void displayFileName();
    void kindKeysAreExact();
    void pressFrames();
    void pushSlideAndBarCurves();
    void titledBarTimeline_data();
    void titledBarTimeline();
    void startTicksFromStat_data();
    void startTicksFromStat();
    void runFolderNames_data();
    void runFolderNames();
};

// Pixels are units * width / 360. At a width of 1280 one unit is 3.5556 pixels, so 10 units give
// 35.5556 and 6 give 21.3333.
void TestShellRules::scaledUnits_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("units");
    QTest::addColumn<double>("pixels");
    QTest::newRow("360 wide: one unit is one pixel") << 360.0 << 10.0 << 10.0;
    QTest::newRow("1080 wide: title is 30") << 1080.0 << 10.0 << 30.0;
    QTest::newRow("1280 wide: 10 units") << 1280.0 << 10.0 << 35.5556;
    QTest::newRow("1280 wide: 6 units") << 1280.0 << 6.0 << 21.3333;
    QTest::newRow("1280 wide: 12 units") << 1280.0 << 12.0 << 42.6667;
}

void TestShellRules::scaledUnits()
{
    QFETCH(double, width);
    QFETCH(double, units);
    QFETCH(double, pixels);
    // The core:: prefix is needed despite the using directive, because inside this class the plain
    // name finds the slot itself. The expected figures are rounded to four decimals, hence a
    // tolerance instead of an exact comparison.
    QVERIFY(qAbs(core::scaledUnits(units, width) - pixels) < 1e-3);
}

// Cards step by 236 with a gap of 16 between them. For 1264, (1264 + 16) / 236 = 5.42 gives 5
// columns, an area of 5 * 236 - 16 = 1164 and a left margin of (1264 - 1164) / 2 = 50. Taking off
// 8 at either side and four gaps leaves 1084, so a card is 216.8 wide, and its height is the width
// / 1.2. Below 220 there is still one column, shrunk to the space.
void TestShellRules::gridLayout_data()
{
    QTest::addColumn<double>("available");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("areaWidth");
    QTest::addColumn<double>("areaLeft");
    QTest::addColumn<double>("cardWidth");
    QTest::addColumn<double>("cardHeight");
    QTest::newRow("1264: five columns, 1164 wide, centred") << 1264.0 << 5 << 1164.0 << 50.0 << 216.8 << 180.6667;
    QTest::newRow("455: one column") << 455.0 << 1 << 220.0 << 117.5 << 204.0 << 170.0;
    QTest::newRow("456: two columns") << 456.0 << 2 << 456.0 << 0.0 << 212.0 << 176.6667;
    QTest::newRow("200: one column as wide as the space") << 200.0 << 1 << 200.0 << 0.0 << 184.0 << 153.3333;
}

void TestShellRules::gridLayout()
{
    QFETCH(double, available);
    const HomeGridLayout grid = homeGrid(available);
    // QTEST reads the expected value from the named column itself, so "columns" needs no fetch.
    // The measures are fetched by hand because they are compared with a tolerance.
    QTEST(grid.columns, "columns");
    QFETCH(double, areaWidth);
    QFETCH(double, areaLeft);
    QFETCH(double, cardWidth);
    QFETCH(double, cardHeight);
    QVERIFY(qAbs(grid.areaWidth - areaWidth) < 1e-3);
    QVERIFY(qAbs(grid.areaLeft - areaLeft) < 1e-3);
    QVERIFY(qAbs(grid.cardWidth - cardWidth) < 1e-3);
    QVERIFY(qAbs(grid.cardHeight - cardHeight) < 1e-3);
}

void TestShellRules::gridColumnStepsAtMultiplesOf236()
{
    for (int n = 1; n < 10; ++n) {
        // The smallest width that holds n columns: 220 for one, 456 for two. Half a pixel less
        // must give one column fewer, but not fewer than one, which is why the expectation for n =
        // 1 is held at 1.
        const double step = n * 236.0 - 16.0;
        QCOMPARE(gridColumns(step - 0.5), std::max(1, n - 1));
        QCOMPARE(gridColumns(step), n);
    }
    // Without the upper limit, 100016 / 236 would give 423 columns.
    QCOMPARE(gridColumns(100000), 99);
}

void TestShellRules::gridPlacesCardsRowByRow()
{
    const HomeGridLayout grid = homeGrid(1264);
    // Indexes start at 0, so with five columns card 5 opens the second row: back at the left inset
    // of 8, and one card height plus a gap of 16 lower, at about 204.67.
    const CardRect sixth = grid.card(5);
    QCOMPARE(sixth.x, 8.0);
    QVERIFY(qAbs(sixth.y - (8 + grid.cardHeight + 16)) < 1e-9);
    // The last card of a full row must end 8 short of the area's right edge, here at 1156, or the
    // insets would be uneven.
    const CardRect fifth = grid.card(4);
    QVERIFY(qAbs(fifth.x + fifth.width - (grid.areaWidth - 8)) < 1e-9);
    // Seven cards fill two rows. The height is the insets of 8 at top and bottom, two cards and
    // one gap, about 393.33.
    QVERIFY(qAbs(grid.contentHeight(7) - (16 + 2 * grid.cardHeight + 16)) < 1e-9);
}

// The size is 8 % of the card height, held between 12 and 18: 180.6667 gives 14.4533, while 100
// would give 8 and 400 would give 32.
void TestShellRules::cardLabelSizeIsClamped_data()
{
    QTest::addColumn<double>("cardHeight");
    QTest::addColumn<double>("size");
    QTest::newRow("small card floors at 12") << 100.0 << 12.0;
    QTest::newRow("180.7 high card") << 180.6667 << 14.4533;
    QTest::newRow("large card caps at 18") << 400.0 << 18.0;
}

void TestShellRules::cardLabelSizeIsClamped()
{
    QFETCH(double, cardHeight);
    QFETCH(double, size);
    QVERIFY(qAbs(cardLabelPixelSize(cardHeight) - size) < 1e-3);
}

// Both texts come from the same extension list in the same order, but the label joins with commas
// and the pattern with semicolons. The whole string is compared, so reordering a kind's extensions
// fails here.
void TestShellRules::dialogFilterTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("pdf") << int(DocumentKind::Pdf) << "Files (*.pdf)" << "*.pdf";
    QTest::newRow("excel") << int(DocumentKind::Excel) << "Files (*.xlsx,*.xls)" << "*.xlsx;*.xls";
    QTest::newRow("image") << int(DocumentKind::Image) << "Files (*.jpg,*.jpeg,*.png,*.bmp,*.tiff)"
                           << "*.jpg;*.jpeg;*.png;*.bmp;*.tiff";
    QTest::newRow("audio") << int(DocumentKind::Audio) << "Files (*.mp3,*.wav,*.m4a,*.aac,*.flac,*.ogg,*.wma)"
                           << "*.mp3;*.wav;*.m4a;*.aac;*.flac;*.ogg;*.wma";
}

void TestShellRules::dialogFilterTexts()
{
    QFETCH(int, kind);
    const auto exts = acceptedExtensions(DocumentKind(kind));
    QTEST(QString::fromStdString(dialogFilterLabel(exts)), "label");
    QTEST(QString::fromStdString(dialogFilterPattern(exts)), "pattern");
}

// The extension is matched without regard to case and as a whole, against the end of the file name
// alone. A dot in a folder name does not count, and a name that is nothing but ".pdf" passes.
void TestShellRules::extensionTest_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("upper-case Windows path") << R"(C:\Docs\Report.PDF)" << true;
    QTest::newRow("plain") << "/home/a/report.pdf" << true;
    QTest::newRow("other kind") << "/home/a/notes.txt" << false;
    QTest::newRow("dot only in a folder name") << "/home/a.pdf/report" << false;
    QTest::newRow("no dot") << "/home/a/report" << false;
    QTest::newRow("name is only the extension") << "/home/a/.pdf" << true;
    QTest::newRow("longer extension") << "/home/a/x.pdfx" << false;
}

void TestShellRules::extensionTest()
{
    QFETCH(QString, path);
    QTEST(passesExtensionTest(path.toStdString(), acceptedExtensions(DocumentKind::Pdf)), "pdf");
}

// Both kinds of slash separate on every platform, and the name starts after whichever comes last.
void TestShellRules::displayFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::newRow("backslashes") << R"(C:\Docs\Report.PDF)" << "Report.PDF";
    QTest::newRow("slashes") << "/home/ann/Budget 2026.xlsx" << "Budget 2026.xlsx";
    QTest::newRow("no separator shows it whole") << "Report.pdf" << "Report.pdf";
    QTest::newRow("mixed, last one wins") << R"(C:\Docs/sub\a.csv)" << "a.csv";
    QTest::newRow("non-ASCII name") << "/home/ann/Überblick ✓.txt" << "Überblick ✓.txt";
}

void TestShellRules::displayFileName()
{
    QFETCH(QString, path);
    // Kept in a named variable so that the bytes outlive the call, and a result that points into
    // them can still be copied on the next line.
    const std::string utf8 = path.toStdString();
    QTEST(QString::fromStdString(std::string(core::displayFileName(utf8))), "name");
}

void TestShellRules::kindKeysAreExact()
{
    QCOMPARE(documentKindFromKey("pdf"), std::optional(DocumentKind::Pdf));
    QCOMPARE(documentKindFromKey("excel"), std::optional(DocumentKind::Excel));
    // Keys match in exact case and in full. Anything else gives an empty optional instead of a
    // default kind.
    QVERIFY(!documentKindFromKey("PDF"));
    QVERIFY(!documentKindFromKey(""));
    QVERIFY(!documentKindFromKey("spreadsheet"));
    // Each kind must survive the trip to its key and back, so a kind added to the list without a
    // matching key fails here.
    for (DocumentKind kind : kAllDocumentKinds)
        QCOMPARE(documentKindFromKey(documentKindKey(kind)), std::optional(kind));
}

void TestShellRules::pressFrames()
{
    const PressFrame start = pressFrame(0, true);
    QCOMPARE(start.depthFactor, 1.0);
    QCOMPARE(start.scale, 1.0);
    // Depth and scale run at different speeds. After 50 ms half of the depth is gone, but only a
    // third of the 0.02 shrink, so the scale is about 0.9933; by 150 ms both have arrived.
    const PressFrame half = pressFrame(50, true);
    QVERIFY(qAbs(half.depthFactor - 0.5) < 1e-9);
    QVERIFY(qAbs(half.scale - (1 - 0.02 / 3)) < 1e-9);
    const PressFrame sunk = pressFrame(150, true);
    QCOMPARE(sunk.depthFactor, 0.0);
    QVERIFY(qAbs(sunk.scale - 0.98) < 1e-12);
    const PressFrame risen = pressFrame(150, false);
    QCOMPARE(risen.depthFactor, 1.0);
    QCOMPARE(risen.scale, 1.0);
    // Under the pointer a button lifts by one depth unit over 120 ms, and back from where it was.
    QCOMPARE(hoverLiftFrom(0, 60, true), 0.5);
    QCOMPARE(hoverLiftFrom(0, 500, true), 1.0);
    // The elapsed time covers a share of the way that remains from the starting lift: 60 of 120 ms
    // take 0.5 halfway to 0, which is 0.25. A pointer that leaves early therefore causes no jump.
    QCOMPARE(hoverLiftFrom(0.5, 60, false), 0.25);
    // The result is factor * (depth + lift) / depth, here 1 * (4 + 1) / 4. A depth of 0 cannot be
    // divided by and gives the plain factor back.
    QCOMPARE(liftedDepthFactor(1.0, 1.0, 4), 1.25); // depth 4 shows as 5
    QCOMPARE(liftedDepthFactor(0.0, 1.0, 4), 0.0);  // a pressed button stays sunk
    QCOMPARE(liftedDepthFactor(1.0, 1.0, 0), 1.0);  // a flat one stays flat
}

void TestShellRules::pushSlideAndBarCurves()
{
    QCOMPARE(pushedScreenX(0, 800), 800.0);
    QCOMPARE(pushedScreenX(0.5, 800), 200.0); // ease-out quad: 75 % of the way at half time
    QCOMPARE(pushedScreenX(1, 800), 0.0);
    QCOMPARE(titledBarVisibility(0), 0.0);
    // The curve is sqrt(1 - (1 - t)^2), so the bar is already about 0.866 visible at half time.
    QVERIFY(qAbs(titledBarVisibility(0.5) - std::sqrt(0.75)) < 1e-12);
    QCOMPARE(titledBarVisibility(1), 1.0);
}

// Each phase includes its first moment and excludes its last: 1000 already counts as Showing, 4000
// as Exiting and 5000 as Gone. Visibility does not jump at these borders, being 1 on both sides of
// 4000.
void TestShellRules::titledBarTimeline_data()
{
    QTest::addColumn<double>("elapsedMs");
    QTest::addColumn<int>("phase");
    QTest::addColumn<double>("visibility");
    QTest::newRow("starts hidden") << 0.0 << int(TitledBarPhase::Entering) << 0.0;
    QTest::newRow("half risen") << 500.0 << int(TitledBarPhase::Entering) << std::sqrt(0.75);
    QTest::newRow("in place after 1 s") << 1000.0 << int(TitledBarPhase::Showing) << 1.0;
    QTest::newRow("still shown at 4 s less a moment") << 3999.0 << int(TitledBarPhase::Showing) << 1.0;
    QTest::newRow("sinks from 4 s") << 4000.0 << int(TitledBarPhase::Exiting) << 1.0;
    // Sinking is 1 minus the rising curve and not that curve run backwards, so halfway through
    // only about 0.134 is left.
    QTest::newRow("half sunk") << 4500.0 << int(TitledBarPhase::Exiting) << 1.0 - std::sqrt(0.75);
    QTest::newRow("gone after 5 s") << 5000.0 << int(TitledBarPhase::Gone) << 0.0;
}

void TestShellRules::titledBarTimeline()
{
    QFETCH(double, elapsedMs);
    QFETCH(int, phase);
    QFETCH(double, visibility);
    const TitledBarFrame frame = titledBarFrame(elapsedMs);
    QCOMPARE(int(frame.phase), phase);
    QVERIFY(qAbs(frame.visibility - visibility) < 1e-12);
}

// The lines have the layout of Linux /proc/<pid>/stat: id, command in parentheses, then the state
// as field 3. The start time is field 22, the twentieth after the command.
void TestShellRules::startTicksFromStat_data()
{
    QTest::addColumn<QByteArray>("stat");
    QTest::addColumn<qint64>("ticks"); // -1: none
    const QByteArray tail =
        " S 1 4242 4242 0 -1 4194560 900 0 0 0 12 3 0 0 20 0 4 0 8675309 1000 50 18446744073709551615\n";
    QTest::newRow("plain command") << "4243 (pellory)" + tail << qint64(8675309);
    // A command may hold spaces and parentheses, so fields have to be counted from the last ")".
    // Splitting the whole line at spaces would shift every later field.
    QTest::newRow("command with spaces and parentheses") << "4243 (a) (b c))" + tail << qint64(8675309);
    QTest::newRow("field 22 ends the line")
        << QByteArray("7 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99\n") << qint64(99);
    QTest::newRow("too few fields") << QByteArray("7 (x) S 1 2 3\n") << qint64(-1);
    QTest::newRow("no command") << QByteArray("7 x S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99") << qint64(-1);
    QTest::newRow("start time not a number")
        << QByteArray("7 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 9x9") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestShellRules::startTicksFromStat()
{
    QFETCH(QByteArray, stat);
    QFETCH(qint64, ticks);
    const std::optional<std::uint64_t> got =
        core::startTicksFromStat(std::string_view(stat.constData(), size_t(stat.size())));
    // A missing value is mapped to -1, which the unsigned tick count cannot be, so one column
    // covers both outcomes.
    QCOMPARE(got ? qint64(*got) : qint64(-1), ticks);
}

// A name is prefix, process id, start ticks and a tail, joined by dashes. The older form lacks the
// ticks and reads as ticks 0.
void TestShellRules::runFolderNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("pid"); // 0: not a run folder of the prefix
    QTest::addColumn<qint64>("ticks");
    const std::string stem = runFolderStem("pellory-run-", {4243, 8675309});
    QTest::newRow("made from the stem") << QString::fromStdString(stem + "a1B2c3") << qint64(4243) << qint64(8675309);
    QTest::newRow("older form: id and tail") << QStringLiteral("pellory-run-4243-a1B2c3") << qint64(4243) << qint64(0);
    // Digits after the id count as ticks only when a further dash and a tail follow. Here 123456
    // is the tail itself.
    QTest::newRow("older form with a tail of digits")
        << QStringLiteral("pellory-run-4243-123456") << qint64(4243) << qint64(0);
    QTest::newRow("no tail") << QStringLiteral("pellory-run-4243-8675309-") << qint64(0) << qint64(0);
    QTest::newRow("no id") << QStringLiteral("pellory-run-notes") << qint64(0) << qint64(0);
    QTest::newRow("signed id") << QStringLiteral("pellory-run--4243-1-abc") << qint64(0) << qint64(0);
    QTest::newRow("id 0") << QStringLiteral("pellory-run-0-1-abc") << qint64(0) << qint64(0);
    QTest::newRow("another prefix") << QStringLiteral("pellory-pixels-4243-1-abc") << qint64(0) << qint64(0);
}

void TestShellRules::runFolderNames()
{
    QFETCH(QString, name);
    QFETCH(qint64, pid);
    QFETCH(qint64, ticks);
    const std::optional<RunStamp> stamp = parseRunFolderName("pellory-run-", name.toStdString());
    // Id 0 is itself rejected, so 0 is free to mean "no stamp" in the rows.
    QCOMPARE(stamp.has_value(), pid != 0);
    if (stamp) {
        QCOMPARE(qint64(stamp->pid), pid);
        QCOMPARE(qint64(stamp->startTicks), ticks);
    }
}

// Creates no application object; the rules under test are plain functions that need no event loop.
QTEST_APPLESS_MAIN(TestShellRules)
#include "tst_shell_rules.moc"
