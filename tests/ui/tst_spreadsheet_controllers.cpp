// The Excel and CSV controllers: their state sequences around the dialog, decoding
// off the interface thread, failures, overlapping runs and zoom.
#include "app_fixture.h"
#include "core/xlsx_fixture.h"

#include "view/doc/doc_viewer/csv_viewer_controller.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"

#include <QSignalSpy>
#include <QTemporaryDir>

// Runs the two spreadsheet controllers without their screens, on real files written to a temporary
// directory. In the dialog tests a fake file dialog is given its answer, the controller is told to
// pick, and the test waits for the loading flag to drop before comparing names, headings and
// cells; other tests hand a path straight to the CSV controller. Answers must be queued before the
// pick, except where the dialog is told to hold them. Checks placed right after a call see the
// state before any worker result can arrive, since results need the event loop to turn.
class TestSpreadsheetControllers : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. If the directory could not be made, Qt Test skips the test
    // functions, so the later ones can write files without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void excelChosenFileIsDecodedAndShown();
    void excelCancelLeavesTheViewerEmpty();
    void excelFailuresShowTheTitledBar_data();
    void excelFailuresShowTheTitledBar();
    void excelNewerPickOvertakesAnOlderOne();
    void excelOtherSheetsAreDecodedWhenChosen();
    void csvChosenFileGivesHeadersAndRows();
    void csvFailuresKeepTheirText_data();
    void csvFailuresKeepTheirText();
    void csvCancelAndDialogFailureKeepTheTable();
    void csvNewerFileOvertakesAnOlderOne();
    void zoomButtonsAndGestures();

private:
    QString write(const QString &name, const std::string &bytes) { return writeFile(m_dir, name, bytes); }
    // Builds a workbook of one sheet with two rows: A1 holds firstCell, B1 holds 2.5 and A2 holds
    // 7, so rowCount() is 2 wherever it is loaded. The text is pasted into the XML as it stands
    // and must not contain "<" or "&".
    QString workbook(const QString &name, const std::string &firstCell)
    {
        return write(name, (fixture::singleSheet(
                               R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + firstCell +
                               R"(</t></is></c><c r="B1"><v>2.5</v></c></row><row r="2"><c r="A2"><v>7</v></c></row>)")));
    }
    QTemporaryDir m_dir;
};

void TestSpreadsheetControllers::excelChosenFileIsDecodedAndShown()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    ExcelViewerController1 controller;
    const QString path = workbook(QStringLiteral("Budget.xlsx"), "Name");
    // The spy is attached before the pick so that it catches both changes of the flag: on when
    // decoding starts and off when it ends, which makes the count of 2 below.
    QSignalSpy loading(&controller, &ExcelViewerController1::isLoadingChanged);
    dialog.queue(FakeFileDialog::chosen(path));
    controller.pickAndReadExcel();
    QVERIFY(controller.isLoading()); // decoding runs on a worker
    QCOMPARE(controller.fileName(), QStringLiteral("Budget.xlsx"));
    QCOMPARE(dialog.requests.back().extensions, (QStringList{"xlsx", "xls"}));
    QTRY_VERIFY(!controller.isLoading());
    QCOMPARE(loading.count(), 2);
    QCOMPARE(controller.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(controller.selectedSheet(), QStringLiteral("Sheet1"));
    QCOMPARE(controller.rowCount(), 2);
    // Row 0 here is the sheet's first row, headings included. Numbers are compared as the text
    // shown for them, so 2.5 is expected as the string "2.5".
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("Name"));
    QCOMPARE(controller.rows()->cell(0, 1), std::string_view("2.5"));
    QCOMPARE(controller.rows()->cell(1, 0), std::string_view("7"));
    QVERIFY(!app->messageBars()->isShowing());
}

void TestSpreadsheetControllers::excelCancelLeavesTheViewerEmpty()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    ExcelViewerController1 controller;
    dialog.queue(FakeFileDialog::chosen(workbook(QStringLiteral("a.xlsx"), "x")));
    controller.pickAndReadExcel();
    QTRY_COMPARE(controller.rowCount(), 2);
    // With answers held, the dialog stays open after the pick returns, which lets the test look at
    // the state between opening and answering. The cancel is queued afterwards and delivered by
    // answerNext().
    dialog.holdAnswers = true;
    controller.pickAndReadExcel();
    // The table and the name go before the dialog opens.
    QCOMPARE(controller.rowCount(), 0);
    QCOMPARE(controller.fileName(), QString());
    QVERIFY(controller.sheetNames().isEmpty());
    dialog.queue(FakeFileDialog::cancelled());
    dialog.answerNext();
    QCOMPARE(controller.rowCount(), 0);
    QVERIFY(!controller.isLoading());
    QVERIFY(!app->messageBars()->isShowing());
}

void TestSpreadsheetControllers::excelFailuresShowTheTitledBar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dialogFails");
    QTest::addColumn<QString>("message");
    // Two rows expect this same text. The second has the right extension but plain text inside, so
    // the name alone does not get a file accepted.
    const QString unsupported = QStringLiteral(
        "Failed to open Excel file: Unsupported operation: Excel format unsupported. Only .xlsx files are supported");
    QTest::newRow("old binary workbook") << "old.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 binary", 16) << false
                                         << unsupported;
    QTest::newRow("not a zip") << "fake.xlsx" << QByteArray("just text") << false << unsupported;
    QTest::newRow("dialog failed") << "" << QByteArray() << true << "Failed to open Excel file: no dialog";
}

void TestSpreadsheetControllers::excelFailuresShowTheTitledBar()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dialogFails);
    QFETCH(QString, message);
    FakeFileDialog dialog;
    auto app = makeApp();
    ExcelViewerController1 controller;
    if (dialogFails)
        dialog.queue(FakeFileDialog::failed(QStringLiteral("no dialog")));
    else
        dialog.queue(FakeFileDialog::chosen(write(name, bytes.toStdString())));
    controller.pickAndReadExcel();
    // The bar is what both kinds of failure have in common: a failing dialog never starts a
    // decode, while a bad file is reported after one. Waiting for the loading flag instead could
    // pass before anything was reported.
    QTRY_VERIFY(app->messageBars()->isShowing());
    QCOMPARE(app->messageBars()->bar()->message(), message);
    QVERIFY(!controller.isLoading());
    QCOMPARE(controller.rowCount(), 0);
    QCOMPARE(controller.fileName(), name); // the name stays in the header
}

void TestSpreadsheetControllers::excelNewerPickOvertakesAnOlderOne()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    ExcelViewerController1 controller;
    // The two answers are taken in the order they were queued, one for each pick. No event loop
    // turns between the picks, so the first result cannot have been delivered when the second run
    // starts.
    dialog.queue(FakeFileDialog::chosen(workbook(QStringLiteral("first.xlsx"), "first")));
    dialog.queue(FakeFileDialog::chosen(workbook(QStringLiteral("second.xlsx"), "second")));
    controller.pickAndReadExcel();
    controller.pickAndReadExcel(); // while the first still decodes
    QTRY_VERIFY(!controller.isLoading());
    QTest::qWait(100); // the first run's result, if any, has arrived by now
    QCOMPARE(controller.fileName(), QStringLiteral("second.xlsx"));
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("second"));
}

void TestSpreadsheetControllers::excelOtherSheetsAreDecodedWhenChosen()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    ExcelViewerController1 controller;
    const auto cell = [](const std::string &text) {
        return fixture::sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>");
    };
    // The third part breaks off inside an open row, so it is malformed XML in an otherwise good
    // workbook. The file must still open, because the first sheet alone is needed to show it and
    // the others are decoded when chosen.
    const QString path = write(QStringLiteral("three.xlsx"),
                               fixture::zipBytes(fixture::workbookParts(
                                   {"First", "Second", "Broken"},
                                   {cell("one"), cell("two"), "<worksheet><sheetData><row r=\"1\">"})));
    dialog.queue(FakeFileDialog::chosen(path));
    controller.pickAndReadExcel();
    QTRY_VERIFY(!controller.isLoading());
    const QStringList names{"First", "Second", "Broken"};
    QCOMPARE(controller.sheetNames(), names);
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("one"));

    // Sheet loading has its own flag, apart from the one for the whole file. One change of sheet
    // switches it on and off, hence the count of 2.
    QSignalSpy sheetLoading(&controller, &ExcelViewerController1::isSheetLoadingChanged);
    controller.selectSheet(QStringLiteral("Second"));
    QCOMPARE(controller.selectedSheet(), QStringLiteral("Second"));
    QVERIFY(controller.isSheetLoading()); // decoded on a worker
    QTRY_VERIFY(!controller.isSheetLoading());
    QCOMPARE(sheetLoading.count(), 2);
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("two"));
    QCOMPARE(controller.workbook()->sheetIndex, std::size_t(1));

    // A damaged sheet: its error, no rows, and the other sheets still there.
    controller.selectSheet(QStringLiteral("Broken"));
    QTRY_VERIFY(!controller.isSheetLoading());
    QVERIFY(controller.sheetError().startsWith(
        QStringLiteral("Failed to open sheet Broken: Damaged Excel file: malformed XML in xl/worksheets/sheet3.xml")));
    QCOMPARE(controller.rowCount(), 0);
    QCOMPARE(controller.sheetNames(), names);
    QCOMPARE(controller.fileName(), QStringLiteral("three.xlsx"));

    // Of two choices in a row the later one is shown, whatever order they finish in.
    controller.selectSheet(QStringLiteral("Second"));
    controller.selectSheet(QStringLiteral("First"));
    QTRY_VERIFY(!controller.isSheetLoading());
    QTest::qWait(100);
    QCOMPARE(controller.selectedSheet(), QStringLiteral("First"));
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("one"));

    // A sheet still decoding when another file is chosen is dropped.
    dialog.queue(FakeFileDialog::chosen(workbook(QStringLiteral("other.xlsx"), "other")));
    // The sheet is chosen first so that its decoding is under way when the pick replaces the
    // workbook. The wait after loading gives a late sheet result time to arrive, and the checks
    // then show that it changed nothing.
    controller.selectSheet(QStringLiteral("Second"));
    controller.pickAndReadExcel();
    QTRY_VERIFY(!controller.isLoading());
    QTest::qWait(100);
    QVERIFY(!controller.isSheetLoading());
    QCOMPARE(controller.sheetNames(), QStringList{QStringLiteral("Sheet1")});
    QCOMPARE(controller.rows()->cell(0, 0), std::string_view("other"));
}

void TestSpreadsheetControllers::csvChosenFileGivesHeadersAndRows()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    CsvViewerController controller;
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("data.csv"), "a,b\r\n1,2.50\r\n\"x,y\",0x1F\r\n")));
    controller.pickAndConvertToJson();
    QCOMPARE(controller.fileName(), QStringLiteral("data.csv"));
    QTRY_VERIFY(!controller.isLoading());
    QCOMPARE(controller.headers(), (QStringList{"a", "b"}));
    QCOMPARE(controller.rowCount(), 2);
    const auto first = controller.row(0);
    QCOMPARE(first.size(), size_t(2));
    QCOMPARE(first[0].kind, core::CsvValueKind::Integer);
    QCOMPARE(first[1].kind, core::CsvValueKind::Double);
    // The table counts the heading row as row 0, while controller.row(0) above is the first data
    // row. Row 2 is therefore the line with the quoted comma, and 0x1F in it is read as a number
    // and shown in decimal: 16 + 15 = 31.
    QCOMPARE(controller.table()->textForm(2, 0), std::string("x,y"));
    QCOMPARE(controller.table()->textForm(2, 1), std::string("31"));
    QVERIFY(!controller.hasError());
}

void TestSpreadsheetControllers::csvFailuresKeepTheirText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QByteArray() << false << "File does not exist";
    QTest::newRow("empty file") << QByteArray() << true << "CSV file is empty";
    // The expected text is a prefix, compared with startsWith, because the decoder's own reason
    // follows it. The byte \xff can never occur in UTF-8.
    QTest::newRow("invalid UTF-8") << QByteArray("a,b\r\n\xff,1\r\n") << true << "Error processing CSV: ";
}

void TestSpreadsheetControllers::csvFailuresKeepTheirText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    auto app = makeApp();
    CsvViewerController controller;
    const QString path = exists ? write(QStringLiteral("bad.csv"), bytes.toStdString()) : m_dir.filePath("nothing.csv");
    controller.processCsvFile(path);
    QTRY_VERIFY(!controller.isLoading());
    QVERIFY(controller.hasError());
    QVERIFY2(controller.errorMessage().startsWith(message), qPrintable(controller.errorMessage()));
    QVERIFY(controller.headers().isEmpty());
    QVERIFY(!app->messageBars()->isShowing()); // the screen shows it in place of the table
}

void TestSpreadsheetControllers::csvCancelAndDialogFailureKeepTheTable()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    CsvViewerController controller;
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("kept.csv"), "h1,h2\r\n1,2\r\n")));
    controller.pickAndConvertToJson();
    QTRY_COMPARE(controller.rowCount(), 1);
    dialog.queue(FakeFileDialog::cancelled());
    controller.pickAndConvertToJson();
    QCOMPARE(controller.rowCount(), 1);
    QCOMPARE(controller.fileName(), QStringLiteral("kept.csv"));
    dialog.queue(FakeFileDialog::failed(QStringLiteral("dialog broke")));
    controller.pickAndConvertToJson();
    // The error and the old table exist side by side here: a dialog that fails has read no file,
    // so there is nothing to replace the rows with.
    QVERIFY(controller.hasError());
    QCOMPARE(controller.errorMessage(), QStringLiteral("Failed to pick file: dialog broke"));
    QCOMPARE(controller.headers(), (QStringList{"h1", "h2"}));
    QCOMPARE(controller.rowCount(), 1);
}

void TestSpreadsheetControllers::csvNewerFileOvertakesAnOlderOne()
{
    auto app = makeApp();
    CsvViewerController controller;
    // About 1.4 MB of rows (200,000 lines of 7 bytes) makes the first run much longer than the
    // second, so its result would arrive last and win if the controller did not drop it.
    std::string big = "old\r\n";
    for (int i = 0; i < 200000; ++i)
        big += "1,2,3\r\n";
    controller.processCsvFile(write(QStringLiteral("old.csv"), big));
    controller.processCsvFile(write(QStringLiteral("new.csv"), "new\r\n"));
    QTRY_VERIFY(!controller.isLoading());
    QTest::qWait(300);
    QCOMPARE(controller.headers(), QStringList{QStringLiteral("new")});
    QCOMPARE(controller.rowCount(), 0);
}

void TestSpreadsheetControllers::zoomButtonsAndGestures()
{
    ExcelViewerController1 controller;
    TableTransformation *t = controller.transformation();
    QSignalSpy changed(t, &TableTransformation::changed);
    // Each press adds 0.25, so eight presses go from 1.0 to exactly 3.0, with one change signal
    // each.
    for (int i = 0; i < 8; ++i)
        controller.zoomIn();
    QCOMPARE(t->scale(), 3.0);
    controller.zoomIn();
    QCOMPARE(changed.count(), 8); // at the limit nothing is assigned
    controller.resetZoom();
    QCOMPARE(t->scale(), 1.0);
    // A gesture zoom to 2.9 with panning, then the button: 3.15 and no translation.
    t->setFromTransform(QTransform(2.9, 0, 0, 2.9, -120, -40));
    controller.zoomIn();
    // 2.9 is still below 3.0, so the button takes its full step of 0.25 and ends above that limit
    // instead of being cut to it. The same happens at the other end: 0.6 goes to 0.35, below 0.5,
    // and the next press does nothing.
    QCOMPARE(t->scale(), 3.15);
    QCOMPARE(t->toTransform().dx(), 0.0);
    QCOMPARE(t->toTransform().dy(), 0.0);
    t->setFromTransform(QTransform(0.6, 0, 0, 0.6, 0, 0));
    controller.zoomOut();
    QVERIFY(qAbs(t->scale() - 0.35) < 1e-12);
    controller.zoomOut();
    QVERIFY(qAbs(t->scale() - 0.35) < 1e-12);
    CsvViewerController csv;
    csv.zoomOut();
    csv.zoomOut();
    // Two steps down, 1.0 to 0.75 to 0.5, reach the lower limit, where the third press has no
    // effect.
    QCOMPARE(csv.transformation()->scale(), 0.5);
    csv.zoomOut();
    QCOMPARE(csv.transformation()->scale(), 0.5);
}

QTEST_MAIN(TestSpreadsheetControllers)
#include "tst_spreadsheet_controllers.moc"
