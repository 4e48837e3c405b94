// The Excel and CSV viewer screens: body cases, zoom buttons, table view gestures.
#include "app_fixture.h"
#include "core/xlsx_fixture.h"

#include "kit/find_bar.h"
#include "kit/icon_button.h"
#include "kit/soft_surface.h"
#include "shell/controller_registry.h"
#include "shell/viewer_catalog.h"
#include "view/doc/doc_viewer/csv_viewer_controller.h"
#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/doc_viewer/new_csv.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/table/sheet_tabs.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_transformation.h"
#include "view/doc/table/table_tool_row.h"
#include "view/doc/table/table_view.h"
#include "view/doc/table/zoom_buttons.h"
#include "view/home/home_screen.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

class TestTableViewers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cardsOpenTheTableViewers();
    void csvBodyFollowsTheControllerInOrder();
    void excelShowsHeadingsAndNumberedRows();
    void excelCancelEmptiesCsvCancelKeeps();
    void csvDialogFailureKeepsTheTableOnScreen();
    void zoomButtonsChangeTheScaleAndUndoPanning();
    void draggingPansWithinThirtyPixels();
    void wheelZoomsAroundThePointer();
    void commandLineOpensTheTableViewers();
    void newTableStartsAtTopLeftKeepingTheScale();
    void giantCellIsMeasuredAndDrawnWhereItIsSeen();
    void farReachingSheetOpensWithItsFormAtTheTop();
    void scrollBarsFollowAndDriveThePan();
    void keysPanAndZoom();
    void goToRowClampsAndRefusesText();
    void frozenHeadingsStayInSight();
    void findOutlinesAndStepsThroughMatches();
    void toolsTakeRoomBesideTheTable();
    void screenReadersSeeATable();
    void sheetTabsSwitchSheets();
    void fastWidthsMatchTheFontsLayout_data();
    void fastWidthsMatchTheFontsLayout();

private:
    QString write(const QString &name, const std::string &bytes) { return writeFile(m_dir, name, bytes); }
    QString wideCsv()
    {
        std::string text;
        for (int c = 0; c < 30; ++c)
            text += (c ? "," : "") + std::string("heading number ") + std::to_string(c);
        text += "\r\n";
        for (int r = 0; r < 500; ++r) {
            for (int c = 0; c < 30; ++c)
                text += (c ? "," : "") + std::to_string(r * 100 + c);
            text += "\r\n";
        }
        return write(QStringLiteral("wide.csv"), text);
    }
    // The wide table, shown and ready, in a window of 1280 x 800.
    TableView *shownWideTable(MyApp &app, UpdateCsvViewerScreen **screen = nullptr)
    {
        auto *csv = push<UpdateCsvViewerScreen>(app);
        if (screen)
            *screen = csv;
        csv->openFile(wideCsv());
        TableView *view = csv->tableBody()->tableView();
        if (!QTest::qWaitFor([view] { return view->isReady(); }, 10000))
            return nullptr;
        return view;
    }
    template <class T>
    T *push(MyApp &app)
    {
        app.stack()->pushScreen<T>([] { return new T; });
        return qobject_cast<T *>(app.stack()->top());
    }
    QTemporaryDir m_dir;
};

void TestTableViewers::cardsOpenTheTableViewers()
{
    auto app = makeApp();
    auto *home = qobject_cast<HomeScreen *>(app->stack()->top());
    home->navigateToDocument(QStringLiteral("excel"));
    auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app->stack()->top());
    QVERIFY(excel);
    QCOMPARE(excel->frame()->fileNameLineText(), QStringLiteral("No Excel file selected"));
    QVERIFY(!excel->zoomButtons()->isVisible());
    QCOMPARE(excel->tableBody()->shows(), TableBody::Shows::Nothing);
    QCOMPARE(app->registry()->countFor(app->stack()->topRouteId()), 1);
    excel->goBack();
    QCOMPARE(app->registry()->count(), 0);
    home->navigateToDocument(QStringLiteral("csv"));
    auto *csv = qobject_cast<UpdateCsvViewerScreen *>(app->stack()->top());
    QVERIFY(csv);
    QCOMPARE(csv->frame()->params().title, QStringLiteral("Csv View"));
    QCOMPARE(csv->controller()->transformation()->scale(), 1.0);
}

void TestTableViewers::csvBodyFollowsTheControllerInOrder()
{
    auto app = makeApp();
    auto *screen = push<UpdateCsvViewerScreen>(*app);
    CsvViewerController *controller = screen->controller();
    controller->processCsvFile(write(QStringLiteral("people.csv"), "Name,Age\r\nAnn,31\r\n"));
    QCOMPARE(screen->tableBody()->shows(), TableBody::Shows::Spinner);
    QTRY_COMPARE(screen->tableBody()->shows(), TableBody::Shows::Table);
    QVERIFY(screen->zoomButtons()->isVisible());
    TableView *view = screen->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    QCOMPARE(view->tableGeometry().columnCount(), size_t(3)); // "No", Name, Age
    QCOMPARE(view->tableGeometry().rowCount(), size_t(1));
    // An error replaces the table with the red text; the zoom buttons go.
    controller->processCsvFile(m_dir.filePath(QStringLiteral("missing.csv")));
    QTRY_COMPARE(screen->tableBody()->shows(), TableBody::Shows::Error);
    QCOMPARE(screen->tableBody()->errorText(), QStringLiteral("File does not exist"));
    QVERIFY(!screen->zoomButtons()->isVisible());
    // A good file after an error brings the table back.
    controller->processCsvFile(write(QStringLiteral("ok.csv"), "a\r\n1\r\n"));
    QTRY_COMPARE(screen->tableBody()->shows(), TableBody::Shows::Table);
    controller->resetState();
    QCOMPARE(screen->tableBody()->shows(), TableBody::Shows::Nothing);
}

void TestTableViewers::excelShowsHeadingsAndNumberedRows()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    auto *screen = push<UpdatedExelFileViewerScreen>(*app);
    dialog.queue(FakeFileDialog::chosen(write(
        QStringLiteral("people.xlsx"),
        fixture::singleSheet(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>)"
                             R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2"><v>31</v></c><c r="C2" t="s"><v>4</v></c></row>)",
                             {"Name", "Age", "City", "Ann", "Oslo"}))));
    screen->chooseFile();
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("people.xlsx"));
    QTRY_COMPARE(screen->tableBody()->shows(), TableBody::Shows::Table);
    QVERIFY(screen->zoomButtons()->isVisible());
    QTRY_VERIFY(screen->tableBody()->tableView()->isReady());
    QCOMPARE(screen->tableBody()->tableView()->tableGeometry().columnCount(), size_t(4));
    QCOMPARE(screen->tableBody()->tableView()->tableGeometry().rowCount(), size_t(1));
    const QStringList names{"Zoom in", "Zoom out", "Reset zoom"};
    const auto buttons = screen->zoomButtons()->findChildren<kit::IconButton *>();
    QCOMPARE(buttons.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(buttons[i]->accessibleName(), names[i]);
}

void TestTableViewers::excelCancelEmptiesCsvCancelKeeps()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    auto *excel = push<UpdatedExelFileViewerScreen>(*app);
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("one.xlsx"),
                                              fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)"))));
    excel->chooseFile();
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
    dialog.queue(FakeFileDialog::cancelled());
    excel->chooseFile();
    QCOMPARE(excel->tableBody()->shows(), TableBody::Shows::Nothing);
    QVERIFY(!excel->zoomButtons()->isVisible());
    QCOMPARE(excel->frame()->fileNameLineText(), QStringLiteral("No Excel file selected"));

    auto *csv = push<UpdateCsvViewerScreen>(*app);
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("k.csv"), "h\r\n1\r\n")));
    csv->chooseFile();
    QTRY_COMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
    dialog.queue(FakeFileDialog::cancelled());
    csv->chooseFile();
    QCOMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
    QVERIFY(csv->zoomButtons()->isVisible());
    QCOMPARE(csv->frame()->fileNameLineText(), QStringLiteral("k.csv"));
}

void TestTableViewers::csvDialogFailureKeepsTheTableOnScreen()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("t.csv"), "h\r\n1\r\n")));
    csv->chooseFile();
    QTRY_COMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
    dialog.queue(FakeFileDialog::failed(QStringLiteral("broken")));
    csv->chooseFile();
    QVERIFY(csv->controller()->hasError());
    QCOMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
}

void TestTableViewers::zoomButtonsChangeTheScaleAndUndoPanning()
{
    auto app = makeApp();
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    csv->openFile(wideCsv());
    QTRY_VERIFY(csv->tableBody()->tableView()->isReady());
    TableTransformation *t = csv->controller()->transformation();
    t->setFromTransform(QTransform(1, 0, 0, 1, -200, -300));
    const auto buttons = csv->zoomButtons()->findChildren<kit::IconButton *>();
    buttons[0]->click();
    QCOMPARE(t->scale(), 1.25);
    QCOMPARE(t->toTransform().dx(), 0.0);
    buttons[1]->click();
    buttons[1]->click();
    QCOMPARE(t->scale(), 0.75);
    buttons[2]->click();
    QCOMPARE(t->scale(), 1.0);
    // A new file keeps the scale.
    buttons[0]->click();
    csv->openFile(write(QStringLiteral("other.csv"), "x\r\n1\r\n"));
    QTRY_VERIFY(csv->tableBody()->tableView()->isReady());
    QCOMPARE(t->scale(), 1.25);
}

void TestTableViewers::draggingPansWithinThirtyPixels()
{
    auto app = makeApp(1280, 800);
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    csv->openFile(wideCsv());
    TableView *view = csv->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    const QRect area = view->rect();
    // Drag far up and left: the table's right and bottom edges stop 30 inside the view.
    QTest::mousePress(view, Qt::LeftButton, {}, area.center());
    for (int i = 1; i <= 40; ++i)
        QTest::mouseMove(view, area.center() - QPoint(i * 400, i * 2000));
    QTest::mouseRelease(view, Qt::LeftButton, {}, area.center() - QPoint(16000, 80000));
    const core::PanZoom pz = view->panZoom();
    QCOMPARE(pz.tx, view->width() - 30 - view->tableGeometry().width());
    QCOMPARE(pz.ty, view->height() - 30 - view->tableGeometry().height());
    const core::VisibleRange range = view->visibleRange();
    QCOMPARE(range.endRow, size_t(500));
    QCOMPARE(range.endColumn, size_t(31));
    // And back the other way: 30 beyond the top-left.
    QTest::mousePress(view, Qt::LeftButton, {}, area.center());
    for (int i = 1; i <= 40; ++i)
        QTest::mouseMove(view, area.center() + QPoint(i * 400, i * 2000));
    QTest::mouseRelease(view, Qt::LeftButton);
    QCOMPARE(view->panZoom().tx, 30.0);
    QCOMPARE(view->panZoom().ty, 30.0);
}

void TestTableViewers::wheelZoomsAroundThePointer()
{
    auto app = makeApp(1280, 800);
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    csv->openFile(wideCsv());
    TableView *view = csv->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    const QPointF at(300, 200);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    QCOMPARE(view->panZoom().scale, 1.2);
    QVERIFY(qAbs(view->panZoom().tx - (300 - 300 * 1.2)) < 1e-9);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendEvent(view, &wheel);
    QCOMPARE(view->panZoom().scale, 3.0);
    csv->controller()->transformation()->setFromTransform(QTransform(2.9, 0, 0, 2.9, 0, 0));
    csv->controller()->zoomIn(); // the button may pass the gesture limit
    QCOMPARE(view->panZoom().scale, 3.15);
    QWheelEvent back(at, view->mapToGlobal(at), QPoint(), QPoint(0, -30), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &back);
    QCOMPARE(view->panZoom().scale, 3.0);
}

void TestTableViewers::commandLineOpensTheTableViewers()
{
    auto app = makeApp();
    app->openFile(write(QStringLiteral("Data.CSV"), "a,b\r\n1,2\r\n"));
    auto *csv = qobject_cast<UpdateCsvViewerScreen *>(app->stack()->top());
    QVERIFY(csv);
    QCOMPARE(csv->frame()->fileNameLineText(), QStringLiteral("Data.CSV"));
    QTRY_COMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
    app->openFile(write(QStringLiteral("Book.xlsx"), fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
    QCOMPARE(app->stack()->depth(), 2); // over home, not over the CSV viewer
    auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app->stack()->top());
    QVERIFY(excel);
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
    QCOMPARE(excel->frame()->fileNameLineText(), QStringLiteral("Book.xlsx"));
}

void TestTableViewers::newTableStartsAtTopLeftKeepingTheScale()
{
    auto app = makeApp(1280, 800);
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    csv->openFile(wideCsv());
    TableView *view = csv->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    csv->controller()->transformation()->setFromTransform(QTransform(1.25, 0, 0, 1.25, -2000, -15000));
    csv->openFile(write(QStringLiteral("small.csv"), "x,y\r\n1,2\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QCOMPARE(view->panZoom().scale, 1.25);
    QCOMPARE(view->panZoom().tx, 0.0);
    QCOMPARE(view->panZoom().ty, 0.0);
    const core::VisibleRange range = view->visibleRange();
    QVERIFY(range.heading);
    QCOMPARE(range.endRow, size_t(1));
    QCOMPARE(range.endColumn, size_t(3));
}

// Millions of characters in one cell: the width must not overflow, and a frame lays out
// only what is in view.
void TestTableViewers::giantCellIsMeasuredAndDrawnWhereItIsSeen()
{
    auto app = makeApp(1280, 800);
    auto *csv = push<UpdateCsvViewerScreen>(*app);
    std::string text = "short,giant,last\r\n1,";
    const std::string word = "\xC3\xA9t\xC3\xA9 \xD0\x96\xD0\xB8 "; // "été Жи "
    while (text.size() < 12'000'000)
        text += word;
    text += ",VISIBLE\r\n";
    csv->openFile(write(QStringLiteral("giant.csv"), text));
    TableView *view = csv->tableBody()->tableView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isReady(), 60000);
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    const core::TableGeometry &geometry = view->tableGeometry();
    // Past the painter's fixed-point range, about 33 million pixels.
    QVERIFY2(geometry.columnWidth(2) > 4e7, qPrintable(QString::number(geometry.columnWidth(2))));
    const int rowY = int(geometry.rowTop(0) + core::kTableRowHeight / 2);
    const int headingY = int(geometry.rowTop(0) / 2);
    // Dark glyph pixels around a line of the view, between two x positions.
    auto darkAt = [&](double tx, int y, int fromX, int toX) {
        csv->controller()->transformation()->setFromTransform(QTransform(1, 0, 0, 1, tx, 0));
        const QImage frame = view->grab().toImage();
        int dark = 0;
        for (int at = y - 5; at <= y + 5; ++at)
            for (int x = std::max(0, fromX); x < std::min(frame.width(), toX); ++x)
                dark += qGray(frame.pixel(x, at)) < 128;
        return dark;
    };
    // The middle of the giant cell, its end, and the column after it with its heading.
    const double middle = geometry.columnLeft(2) + geometry.columnWidth(2) / 2;
    QVERIFY2(darkAt(-middle, rowY, 0, view->width()) > 200, "middle");
    QCOMPARE(view->visibleRange().firstColumn, size_t(2));
    const double last = geometry.columnLeft(3);
    QVERIFY2(darkAt(-(last - 400), rowY, 0, 400) > 100, "the giant text's end");
    QVERIFY2(darkAt(-(last - 400), rowY, 400, view->width()) > 20, "the last column's value");
    QVERIFY2(darkAt(-(last - 400), headingY, 400, view->width()) > 10, "the last column's heading");
}

void TestTableViewers::farReachingSheetOpensWithItsFormAtTheTop()
{
    auto app = makeApp(1280, 800);
    auto *excel = push<UpdatedExelFileViewerScreen>(*app);
    const std::string sheet = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Ref</t></is></c><c r="B1"><v>2</v></c></row>)"
                              R"(<row r="2"><c r="A2"><v>123</v></c></row>)"
                              R"(<row r="1048576"><c r="XFC1048576" s="1"/><c r="XFD1048576" s="1"/></row>)";
    excel->openFile(write(QStringLiteral("form.xlsx"), fixture::singleSheet(sheet)));
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
    TableView *view = excel->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    QCOMPARE(view->tableGeometry().rowCount(), size_t(1048575));
    QCOMPARE(view->tableGeometry().columnCount(), size_t(16385));
    QCOMPARE(view->visibleRange().firstRow, size_t(0));
    QVERIFY(excel->zoomButtons()->isVisible());
}

void TestTableViewers::scrollBarsFollowAndDriveThePan()
{
    auto app = makeApp(1280, 800);
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QScrollBar *vbar = view->verticalBar(), *hbar = view->horizontalBar();
    QVERIFY(vbar->isVisible() && hbar->isVisible());
    QCOMPARE(vbar->accessibleName(), QStringLiteral("Scroll rows"));
    QCOMPARE(vbar->value(), 0);
    const double height = view->tableGeometry().height();
    QCOMPARE(vbar->maximum(), int(height + 30 - view->height()));
    QCOMPARE(vbar->pageStep(), view->height());
    // The pan moves the thumb; the thumb moves the pan, down to the limit of the drag.
    TableTransformation *t = csv->controller()->transformation();
    t->setFromTransform(QTransform(1, 0, 0, 1, -100, -4900));
    QCOMPARE(vbar->value(), 4900);
    QCOMPARE(hbar->value(), 100);
    vbar->setValue(9800);
    QCOMPARE(view->panZoom().ty, -9800.0);
    QCOMPARE(view->panZoom().tx, -100.0);
    vbar->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(view->panZoom().ty, view->height() - 30 - height);
    QCOMPARE(view->rowsInView().end, size_t(500));
    QCOMPARE(view->rowsLabel()->text().endsWith(QStringLiteral("–500 of 500")), true);
    QVERIFY(view->rowsLabel()->isVisible());
    QCOMPARE(view->rowsLabel()->accessibleName(), view->rowsLabel()->text());
    // A zoom changes the range at once.
    const int before = vbar->maximum();
    csv->controller()->zoomIn();
    QCOMPARE(vbar->maximum(), qCeil(height * 1.25 + 30 - view->height()));
    QVERIFY(vbar->maximum() > before);
    QCOMPARE(vbar->value(), 0);
    // A table that fits has no bars and no label.
    csv->openFile(write(QStringLiteral("fits.csv"), "a,b\r\n1,2\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QVERIFY(!vbar->isVisible() && !hbar->isVisible());
    QVERIFY(!view->rowsLabel()->isVisible());
}

void TestTableViewers::keysPanAndZoom()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QTRY_VERIFY(view->hasFocus());
    const core::TableGeometry &g = view->tableGeometry();
    const double right = view->width() - 30 - g.width(), bottom = view->height() - 30 - g.height();
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        double tx, ty, scale;
    } const steps[] = {
        {Qt::Key_Down, {}, 0, -49, 1},
        {Qt::Key_PageDown, {}, 0, -49 - (view->height() - 58.0), 1},
        {Qt::Key_Up, {}, 0, -(view->height() - 58.0), 1},
        {Qt::Key_End, {}, right, -(view->height() - 58.0), 1},
        {Qt::Key_Home, {}, 0, -(view->height() - 58.0), 1},
        {Qt::Key_Right, {}, -g.columnWidth(1), -(view->height() - 58.0), 1},
        {Qt::Key_End, Qt::ControlModifier, right, bottom, 1},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0, 1},
        {Qt::Key_Plus, Qt::ControlModifier, 0, 0, 1.25},
        {Qt::Key_Equal, Qt::ControlModifier, 0, 0, 1.5},
        {Qt::Key_Minus, Qt::ControlModifier, 0, 0, 1.25},
        {Qt::Key_0, Qt::ControlModifier, 0, 0, 1},
    };
    for (const Step &step : steps) {
        QTest::keyClick(view, Qt::Key(step.key), step.mods);
        const core::PanZoom pz = view->panZoom();
        QVERIFY2(qFuzzyCompare(pz.scale, step.scale) && qAbs(pz.tx - step.tx) < 1e-6 && qAbs(pz.ty - step.ty) < 1e-6,
                 qPrintable(QStringLiteral("key %1: %2 %3 %4").arg(step.key).arg(pz.scale).arg(pz.tx).arg(pz.ty)));
    }
    // Shift+wheel pans sideways; Ctrl+wheel zooms around the pointer like the wheel.
    const QPointF at(300, 200);
    QWheelEvent sideways(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                         Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &sideways);
    QCOMPARE(view->panZoom().tx, -147.0);
    QCOMPARE(view->panZoom().ty, 0.0);
    QCOMPARE(view->panZoom().scale, 1.0);
    QWheelEvent zoom(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &zoom);
    QCOMPARE(view->panZoom().scale, 1.2);
    QVERIFY(qAbs(view->panZoom().tx - (300 - (300 + 147) * 1.2)) < 1e-9);
    // A click gives the table the keys back.
    view->clearFocus();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(400, 300));
    QVERIFY(view->hasFocus());
}

void TestTableViewers::goToRowClampsAndRefusesText()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QLineEdit *field = view->goToRowField();
    QCOMPARE(field->accessibleName(), QStringLiteral("Go to row"));
    QVERIFY(!field->isVisible());
    csv->controller()->zoomIn();
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("250"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!field->isVisible());
    QCOMPARE(view->rowsInView().first, size_t(249));
    QCOMPARE(view->panZoom().ty, -249 * 49 * 1.25);
    QCOMPARE(view->panZoom().scale, 1.25);
    QVERIFY(view->rowsLabel()->text().startsWith(QStringLiteral("Rows 250–")));
    // Not a number: refused in place, nothing moves.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(field->isVisible());
    QCOMPARE(field->text(), QStringLiteral("abc"));
    QCOMPARE(view->rowsInView().first, size_t(249));
    // Esc closes the field, not the screen.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!field->isVisible());
    QCOMPARE(app->stack()->top(), csv);
    // Beyond the last row: as far down as the pan goes.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("100000"));
    QTest::keyClick(field, Qt::Key_Enter);
    QCOMPARE(view->panZoom().ty, view->height() - 30 - view->tableGeometry().height() * 1.25);
    QCOMPARE(view->rowsInView().end, size_t(500));
}

// The heading row and the "No" column, panned past, look exactly as they do where the table
// puts them; at the identity nothing is drawn over the table.
void TestTableViewers::frozenHeadingsStayInSight()
{
    auto app = makeApp(1280, 800);
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    TableTransformation *t = csv->controller()->transformation();
    const core::TableGeometry &g = view->tableGeometry();
    for (double scale : {1.0, 0.5, 2.0}) {
        const int headingHeight = int(g.rowTop(0) * scale);
        const int noWidth = int(g.columnLeft(1) * scale);
        const int usableWidth = view->width() - 24;   // clear of the vertical bar
        const int usableBottom = view->height() - 60; // clear of the label and the horizontal bar
        auto grab = [&](double tx, double ty) {
            t->setFromTransform(QTransform(scale, 0, 0, scale, tx, ty));
            return view->grab().toImage();
        };
        const QImage top = grab(-300, 0);
        const QImage down = grab(-300, -4900 * scale);
        QCOMPARE(down.copy(0, 0, usableWidth, headingHeight), top.copy(0, 0, usableWidth, headingHeight));
        QVERIFY(down.copy(0, headingHeight, usableWidth, 200) != top.copy(0, headingHeight, usableWidth, 200));
        const QImage left = grab(0, -4900 * scale);
        const QImage panned = grab(-600 * scale, -4900 * scale);
        QCOMPARE(panned.copy(0, 0, noWidth, usableBottom), left.copy(0, 0, noWidth, usableBottom));
        // Panned past the top-left by the margin, both sit where the table has them: the margin stays bare.
        const QImage over = grab(30, 30);
        QVERIFY(over.pixel(15, 15) != over.pixel(40, 40));
        QCOMPARE(over.pixel(40, 40), QColor(Qt::white).rgba());
    }
}

void TestTableViewers::findOutlinesAndStepsThroughMatches()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QLineEdit *field = view->findField();
    QCOMPARE(field->accessibleName(), QStringLiteral("Find in table"));
    // Start below the top: the first match shown is the first after the view's top-left.
    csv->controller()->transformation()->setFromTransform(QTransform(1, 0, 0, 1, 0, -49 * 300));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(field->hasFocus());
    // Cells hold r * 100 + c (c < 30): "4713" is in 4713 and x4713, column 13 of rows 47, 147 ... 447.
    QTest::keyClicks(field, QStringLiteral("4713"));
    QTRY_COMPARE_WITH_TIMEOUT(view->findPositionLabel()->text(), QStringLiteral("4 of 5"), 10000);
    QCOMPARE(view->matches().size(), size_t(5));
    QCOMPARE(view->matches().front(), (core::CellRef{47, 13}));
    QCOMPARE(view->matches().back(), (core::CellRef{447, 13}));
    QCOMPARE(view->rowsInView().first, size_t(347));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(view->findPositionLabel()->text(), QStringLiteral("1 of 5")); // wraps
    QCOMPARE(view->rowsInView().first, size_t(47));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(view->findPositionLabel()->text(), QStringLiteral("4 of 5"));
    // A reader hears the count change from the field it is in.
    QCOMPARE(field->accessibleDescription(), QStringLiteral("4 of 5"));
    // The current match is outlined in the frame.
    const QImage frame = view->grab().toImage();
    const core::TableGeometry &g = view->tableGeometry();
    const core::PanZoom pz = view->panZoom();
    const QPoint corner(int(pz.tx + g.columnLeft(14) + 4), int(pz.ty + g.rowTop(347) + 4));
    QCOMPARE(QColor(frame.pixel(corner)).red(), 0xE6);
    // Esc closes the field and removes the outlines; the screen stays.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!field->isVisible());
    QVERIFY(view->matches().empty());
    QCOMPARE(app->stack()->top(), csv);
    QVERIFY(view->hasFocus());
    QCOMPARE(QColor(view->grab().toImage().pixel(corner)), QColor(Qt::white));
    // Headings are searched too, first, and outlined where the frozen heading row stands.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("NUMBER 2"));
    QTRY_COMPARE_WITH_TIMEOUT(view->matches().size(), size_t(11), 10000); // 2 and 20 to 29
    QCOMPARE(view->matches().front(), (core::CellRef{0, 2, true}));
    QCOMPARE(view->findPositionLabel()->text(), QStringLiteral("1 of 11"));
    const core::PanZoom headingView = view->panZoom();
    QVERIFY(headingView.ty < 0); // scrolled down: the headings are frozen at the top
    const QPoint headingCorner(int(headingView.tx + g.columnLeft(3) + 4), 4);
    QCOMPARE(QColor(view->grab().toImage().pixel(headingCorner)).red(), 0xE6);
}

void TestTableViewers::toolsTakeRoomBesideTheTable()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    TableView *view = shownWideTable(*app);
    QVERIFY(view);
    auto globalRect = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    auto clearOfTable = [&](const QWidget *w) {
        QCoreApplication::processEvents(); // the layout settles
        return w->isVisible() && !globalRect(w).intersects(globalRect(view));
    };
    QTRY_VERIFY(clearOfTable(view->rowsLabel()));
    const int tableTop = globalRect(view).top();
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(clearOfTable(view->findBar()));
    QCOMPARE(globalRect(view).top(), tableTop); // the row had its room already
    QTest::keyClick(view->findField(), Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTRY_VERIFY(clearOfTable(view->goToRowField()));
    QTest::keyClick(view->goToRowField(), Qt::Key_Escape);
    // A table that fits needs none of them, and the row gives its room back.
    auto *csv = qobject_cast<UpdateCsvViewerScreen *>(app->stack()->top());
    csv->openFile(write(QStringLiteral("small.csv"), "x\r\n1\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QTRY_VERIFY(!view->toolRow()->isVisible());
    QTRY_COMPARE(view->mapTo(csv->tableBody(), QPoint(0, 0)).y(), 0);
}

void TestTableViewers::screenReadersSeeATable()
{
    auto app = makeApp(1280, 800);
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Data table"));
    QAccessibleTableInterface *grid = table->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 501);    // the heading row and 500 rows
    QCOMPARE(grid->columnCount(), 31);  // "No" and 30 columns
    QCOMPARE(grid->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("No"));
    QCOMPARE(grid->cellAt(0, 0)->role(), QAccessible::ColumnHeader);
    QCOMPARE(grid->cellAt(2, 0)->role(), QAccessible::RowHeader);
    QAccessibleInterface *cell = grid->cellAt(2, 3); // data row 2, the third column
    QCOMPARE(cell->role(), QAccessible::Cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("102"));
    QCOMPARE(cell->tableCellInterface()->columnHeaderCells().front()->text(QAccessible::Name),
             QStringLiteral("heading number 2"));
    QCOMPARE(cell->tableCellInterface()->rowHeaderCells().front()->text(QAccessible::Name), QStringLiteral("2"));
    QCOMPARE(grid->cellAt(2, 3), cell);
    QVERIFY(!cell->rect().isEmpty());
    // Its children are the cells in view, the heading row first.
    QVERIFY(table->childCount() > 31);
    QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("No"));
    QCOMPARE(table->indexOfChild(cell), table->indexOfChild(table->child(table->indexOfChild(cell))));
    // A column's header is asked of its first row, as readers do; a heading is its own header.
    QCOMPARE(grid->cellAt(0, 5)->tableCellInterface()->columnHeaderCells().value(0), grid->cellAt(0, 5));
    QCOMPARE(grid->cellAt(7, 0)->tableCellInterface()->rowHeaderCells().value(0), grid->cellAt(7, 0));
    // Far down, the cell is out of view; the frozen heading row is where it is drawn, and the
    // row under it reports itself hidden.
    csv->controller()->transformation()->setFromTransform(QTransform(1, 0, 0, 1, -200, -49 * 400));
    QVERIFY(cell->rect().isEmpty());
    QVERIFY(cell->state().offscreen);
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    QCOMPARE(grid->cellAt(0, 0)->rect().topLeft(), origin + QPoint(0, 1));
    QCOMPARE(grid->cellAt(0, 3)->rect().top(), origin.y() + 1);
    QVERIFY(!grid->cellAt(0, 3)->state().offscreen);
    QVERIFY(grid->cellAt(400, 3)->rect().isEmpty()); // under the heading row
    QVERIFY(!grid->cellAt(402, 3)->rect().isEmpty());
    QVERIFY(grid->cellAt(402, 1)->rect().isEmpty()); // under the "No" column
    QCOMPARE(grid->cellAt(402, 0)->rect().left(), origin.x());
    // After the cells come the scroll bars, which lie over them.
    const int cells = table->childCount() - 2;
    QCOMPARE(table->child(cells - 1)->tableCellInterface()->rowIndex(), int(view->visibleRange().endRow));
    QCOMPARE(table->child(cells)->role(), QAccessible::ScrollBar);
    QCOMPARE(table->child(cells + 1)->text(QAccessible::Name), QStringLiteral("Scroll columns"));
    QCOMPARE(table->indexOfChild(table->child(cells + 1)), cells + 1);
    QCOMPARE(table->child(cells)->parent(), table);
    const QRect bar = view->verticalBar()->geometry();
    QCOMPARE(table->childAt(view->mapToGlobal(bar.center()).x(), view->mapToGlobal(bar.center()).y()), table->child(cells));
    csv->openFile(write(QStringLiteral("tiny.csv"), "x\r\n1\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QVERIFY(!cell->isValid());
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(view->verticalBar()->accessibleName(), QStringLiteral("Scroll rows"));
    QCOMPARE(view->horizontalBar()->accessibleName(), QStringLiteral("Scroll columns"));
}

void TestTableViewers::sheetTabsSwitchSheets()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto *excel = push<UpdatedExelFileViewerScreen>(*app);
    SheetTabs *tabs = excel->sheetTabs();
    TableView *view = excel->tableBody()->tableView();

    // One sheet: no tab row, and the body starts right under the header as it always did.
    excel->openFile(write(QStringLiteral("one.xlsx"), fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
    QTRY_VERIFY(view->isReady());
    QVERIFY(!tabs->isVisible());
    QCOMPARE(excel->tableBody()->mapTo(excel->frame(), QPoint(0, 0)).y(), excel->frame()->header()->geometry().bottom() + 1);

    std::string tall;
    for (int r = 1; r <= 400; ++r)
        tall += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 10) +
                "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
    excel->openFile(write(QStringLiteral("three.xlsx"),
                          fixture::zipBytes(fixture::workbookParts(
                              {"Short", "Tall", "Broken"},
                              {fixture::sheetXml(R"(<row r="1"><c r="A1"><v>5</v></c></row><row r="2"><c r="A2"><v>6</v></c></row>)"),
                               fixture::sheetXml(tall), "<worksheet><sheetData><row r=\"1\">"}))));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QVERIFY(tabs->isVisible());
    QCOMPARE(tabs->sheets(), (QStringList{"Short", "Tall", "Broken"}));
    QCOMPARE(tabs->selected(), QStringLiteral("Short"));
    QCOMPARE(QAccessible::queryAccessibleInterface(tabs)->child(1)->text(QAccessible::Name), QStringLiteral("Tall"));
    QCOMPARE(tabs->accessibleName(), QStringLiteral("Sheets"));
    QCOMPARE(excel->tableBody()->mapTo(excel->frame(), QPoint(0, 0)).y(), tabs->mapTo(excel->frame(), QPoint(0, tabs->height())).y());

    // Zoomed, panned and searching, then a click on a tab: the sheet at the same scale from
    // its top-left, the find closed, bars and label for the new rows.
    excel->controller()->transformation()->setFromTransform(QTransform(1.5, 0, 0, 1.5, -20, -10));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(view->findField(), QStringLiteral("6"));
    QTRY_COMPARE_WITH_TIMEOUT(view->findPositionLabel()->text(), QStringLiteral("1 of 1"), 10000);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(excel->tableBody()->shows(), TableBody::Shows::Spinner);
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 399);
    QCOMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
    QCOMPARE(excel->controller()->selectedSheet(), QStringLiteral("Tall"));
    QCOMPARE(tabs->selected(), QStringLiteral("Tall"));
    QCOMPARE(view->panZoom().scale, 1.5);
    QCOMPARE(view->panZoom().tx, 0.0);
    QCOMPARE(view->panZoom().ty, 0.0);
    QVERIFY(!view->findField()->isVisible());
    QVERIFY(view->matches().empty());
    QVERIFY(view->verticalBar()->isVisible());
    QVERIFY(view->rowsLabel()->text().endsWith(QStringLiteral("of 399")));
    QTRY_VERIFY(view->hasFocus()); // a click hands the keys to the new table
    QVERIFY(view->goToRow(QStringLiteral("300")));
    QCOMPARE(view->rowsInView().first, std::size_t(299));

    // From the keyboard: Shift+Tab reaches the chosen tab; Right moves to the damaged sheet,
    // which fails in the body; Home goes back to the first, and the tabs keep the focus.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(tabs->hasFocus() && tabs->selectedIndex() == 1);
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(tabs->selected(), QStringLiteral("Broken"));
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Error);
    QVERIFY(excel->tableBody()->errorText().startsWith(QStringLiteral("Failed to open sheet Broken: Damaged Excel file")));
    QVERIFY(tabs->isVisible());
    QTest::keyClick(tabs, Qt::Key_Home);
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QCOMPARE(excel->controller()->selectedSheet(), QStringLiteral("Short"));
    QTRY_VERIFY(tabs->hasFocus() && tabs->selectedIndex() == 0);
    QVERIFY(tabs->hasKeyboardFocus());
}

void TestTableViewers::fastWidthsMatchTheFontsLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("Ærøskøbing, Kraków, Łódź: café señor über AVATAR To Wa Yo");
    QTest::newRow("cyrillic") << QStringLiteral("Привет мир, данные таблица Київ");
    QTest::newRow("greek") << QStringLiteral("Γειά σου κόσμε, Αθήνα δεδομένα");
    QTest::newRow("cjk") << QStringLiteral("東京 北京 上海 数据 表格 日本語 図書館");
    QTest::newRow("hangul") << QStringLiteral("서울 부산 데이터 안녕하세요 대한민국");
    QTest::newRow("arabic") << QStringLiteral("مرحبا بالعالم القاهرة بيانات جدول");
    QTest::newRow("devanagari") << QStringLiteral("नमस्ते दुनिया");
    QTest::newRow("thai") << QStringLiteral("สวัสดีชาวโลก สวัสดี");
    QTest::newRow("spaces around shaped words") << QStringLiteral("  नमस्ते  दुनिया\tمرحبا ");
    QTest::newRow("shaped among latin") << QStringLiteral("hello नमस्ते world مرحبا!");
    QTest::newRow("combining marks") << QStringLiteral("e\u0301te\u0301 n\u0303");
    QTest::newRow("emoji sequence") << QStringLiteral("ok 👍🏽 👨‍👩‍👧 🇫🇷");
    QTest::newRow("mixed scripts") << QStringLiteral("Zürich 東京 서울 مرحبا Αθήνα 12.5");
    QTest::newRow("number") << QStringLiteral("-686624.4514650695");
    QTest::newRow("line breaks") << QStringLiteral("first line\r\nsecond\tthird");
}

void TestTableViewers::fastWidthsMatchTheFontsLayout()
{
    QFETCH(QString, text);
    const QByteArray utf8 = text.toUtf8();
    for (const QFont &font : {table_style::headingFont(), table_style::cellFont(), table_style::numberFont()}) {
        const core::TextAdvances advances = table_style::advancesFor(font);
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        const double layout = QFontMetricsF(font).horizontalAdvance(table_style::oneLine(bytes));
        QVERIFY2(std::abs(advances.measure(bytes) - layout) <= 1.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(advances.measure(bytes)).arg(layout)));
        QCOMPARE(advances.measure(bytes), advances.measure(bytes)); // the second time from what was kept
    }
}

QTEST_MAIN(TestTableViewers)
#include "tst_table_viewers.moc"
