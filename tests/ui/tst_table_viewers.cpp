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
#include "view/doc/table/cell_text_bar.h"
#include "core/table/table_hit.h"
#include "view/doc/table/sheet_tabs.h"
#include "view/doc/table/table_accessible.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_fonts.h"
#include "view/doc/table/table_copier.h"
#include "view/doc/table/table_transformation.h"
#include "view/doc/table/table_tool_row.h"
#include "view/doc/table/table_view.h"
#include "view/doc/table/zoom_buttons.h"
#include "view/home/home_screen.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QClipboard>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

// Exercises the Excel and CSV viewer screens as a user meets them, from home card or command line
// through loading to clicking, keys, find, copy and screen readers. Tests commonly make the
// application window, push a screen, open a file written to a shared temporary directory and wait
// until the table view reports itself ready, since geometry and cells are usable only then. Input
// then goes to the view, and the results are read from its pan and zoom, its selection, its
// widgets or a grabbed frame. Positions are computed from the live geometry, where column 0 is
// "No" and the source's columns start at 1.
Q_DECLARE_METATYPE(core::GridRect)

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
    void clicksAndKeysPickCells_data();
    void clicksAndKeysPickCells();
    void arrowsKeepTheCurrentCellInView();
    void copyPutsTheShownTextsOnTheClipboard_data();
    void copyPutsTheShownTextsOnTheClipboard();
    void slowCopyShowsProgressAndKeepsTheWindowLive();
    void headingEdgesResizeAndFitColumns();
    void cellTextBarShowsACutText();
    void screenReadersFollowTheSelection();

private:
    QString write(const QString &name, const std::string &bytes) { return writeFile(m_dir, name, bytes); }
    // Writes 30 columns and 500 rows, far larger than the window both ways, so that panning has
    // room. The cell in row r and column c holds r * 100 + c, counted from zero: row 1, column 2
    // holds 102. As c stays below 30 no value occurs twice, and a test can tell from a text which
    // cell it came from.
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
        // The screen is handed out before the wait, so a caller has it even when the table never
        // becomes ready.
        if (screen)
            *screen = csv;
        csv->openFile(wideCsv());
        TableView *view = csv->tableBody()->tableView();
        // Waits up to ten seconds while the event loop turns. The null returned on a timeout is
        // why callers check the view before using it.
        if (!QTest::qWaitFor([view] { return view->isReady(); }, 10000))
            return nullptr;
        return view;
    }
    // Where a click lands on the shown table: data row `row` (-1 the heading row) and source
    // column `column` (-1 the "No" column), a little inside the cell, frozen parts where drawn.
    static QPoint cellPoint(TableView *view, int row, int column)
    {
        // The geometry is in table pixels and knows nothing of pan or zoom; a view position is the
        // pan plus the table position times the scale. The two lines below do this for x and y.
        const core::TableGeometry &g = view->tableGeometry();
        const core::PanZoom pz = view->panZoom();
        // The source's column is moved up by one because geometry column 0 is "No". The frozen
        // parts are drawn at the pan while it is positive and at the view's edge otherwise, hence
        // the max with 0. A data cell that is panned under them gives a point that hits the frozen
        // part instead.
        const double x = column < 0 ? std::max(0.0, pz.tx) + 10 : pz.tx + (g.columnLeft(std::size_t(column) + 1) + 10) * pz.scale;
        const double y = row < 0 ? std::max(0.0, pz.ty) + 10 : pz.ty + (g.rowTop(std::size_t(row)) + 10) * pz.scale;
        return QPoint(int(x), int(y));
    }
    // Steps separated by ";": "click r,c" and "shift+click r,c" (see cellPoint); "key K" with
    // "shift+" or "ctrl+" before K (Up, Down, Left, Right, Escape, A, C); "drag dx,dy" from the middle.
    static void act(TableView *view, const QString &script)
    {
        // Key names a script may use. A name must stand here exactly as written, capital letters
        // included, for the right key to be sent.
        static const QHash<QString, Qt::Key> keys{{"Up", Qt::Key_Up},       {"Down", Qt::Key_Down}, {"Left", Qt::Key_Left},
                                                  {"Right", Qt::Key_Right}, {"Escape", Qt::Key_Escape},
                                                  {"A", Qt::Key_A},         {"C", Qt::Key_C}};
        for (const QString &step : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The verb is the first word and the rest its arguments. "shift+click 4,1" gives the
            // verb "shift+click" and the numbers 4 and 1; "key shift+Down" gives the verb "key"
            // and the single argument "shift+Down", whose modifier is taken off further down.
            QString verb = step.trimmed().section(QLatin1Char(' '), 0, 0);
            const QStringList n = step.trimmed().section(QLatin1Char(' '), 1).split(QLatin1Char(','));
            Qt::KeyboardModifiers mods;
            // Prefixes are tried once each, shift before ctrl. A script that needs both must write
            // "shift+ctrl+", because in the other order the shift would be left in the name.
            for (auto [prefix, mod] : {std::pair{QStringLiteral("shift+"), Qt::ShiftModifier}, {QStringLiteral("ctrl+"), Qt::ControlModifier}})
                if (verb.startsWith(prefix)) {
                    mods |= mod;
                    verb.remove(0, prefix.size());
                }
            if (verb == QLatin1String("click")) {
                QTest::mouseClick(view, Qt::LeftButton, mods, cellPoint(view, n.value(0).toInt(), n.value(1).toInt()));
            } else if (verb == QLatin1String("key")) {
                Qt::KeyboardModifiers keyMods;
                QString name = n.value(0);
                for (auto [prefix, mod] : {std::pair{QStringLiteral("shift+"), Qt::ShiftModifier}, {QStringLiteral("ctrl+"), Qt::ControlModifier}})
                    if (name.startsWith(prefix)) {
                        keyMods |= mod;
                        name.remove(0, prefix.size());
                    }
                QTest::keyClick(view, keys.value(name), keyMods);
            } else if (verb == QLatin1String("drag")) {
                // Two moves are sent, to half the distance and then to the whole of it, so the
                // view sees a drag in progress and not one jump. Starting from the middle keeps
                // the press away from the frozen headings and the column edges.
                const QPoint from = view->rect().center(), by(n.value(0).toInt(), n.value(1).toInt());
                QTest::mousePress(view, Qt::LeftButton, {}, from);
                QTest::mouseMove(view, from + by / 2);
                QTest::mouseMove(view, from + by);
                QTest::mouseRelease(view, Qt::LeftButton, {}, from + by);
            } else {
                // QFAIL leaves only this helper. The test is marked as failed, but its caller goes
                // on with the next line.
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
            }
        }
    }
    // A heading's right edge in the heading row, `by` pixels off it.
    static QPoint edgePoint(TableView *view, std::size_t column, int by = 0)
    {
        // The column here is a geometry column, unlike in cellPoint: 1 is the source's first
        // column, and 0 is "No". A column's right edge is the left of the next one, which is why
        // column + 1 is asked for.
        const core::PanZoom pz = view->panZoom();
        return QPoint(int(pz.tx + view->tableGeometry().columnLeft(column + 1) * pz.scale) + by, 20);
    }
    template <class T>
    T *push(MyApp &app)
    {
        // The stack calls the factory to make the screen. Reading it back from the top also checks
        // that it arrived there: if something else is on top, the cast gives null.
        app.stack()->pushScreen<T>([] { return new T; });
        return qobject_cast<T *>(app.stack()->top());
    }
    // One directory for the whole class, deleted with its files when the test object goes. Tests
    // that reuse a name, such as small.csv or tiny.csv, use the same path.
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
    // One controller is registered for the route while its screen is up. After goBack() the
    // registry is empty, so a viewer leaves no controller behind.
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
    // Looked at before the event loop turns, so the worker's result cannot have been delivered and
    // the spinner must be there.
    QCOMPARE(screen->tableBody()->shows(), TableBody::Shows::Spinner);
    QTRY_COMPARE(screen->tableBody()->shows(), TableBody::Shows::Table);
    QVERIFY(screen->zoomButtons()->isVisible());
    TableView *view = screen->tableBody()->tableView();
    // Showing the table and being ready are separate states: the body can already show the view
    // while its geometry is not yet complete. Column and row counts are compared only after this.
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
    // The reset takes effect at once, so the body is compared without a wait.
    controller->resetState();
    QCOMPARE(screen->tableBody()->shows(), TableBody::Shows::Nothing);
}

void TestTableViewers::excelShowsHeadingsAndNumberedRows()
{
    FakeFileDialog dialog;
    auto app = makeApp();
    auto *screen = push<UpdatedExelFileViewerScreen>(*app);
    // Cells with t="s" hold an index into the list of shared strings at the end: A1 is 0, "Name",
    // and C2 is 4, "Oslo". B2 has no such mark and is the number 31 itself.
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
    // Three columns and "No" make four. The sheet's first row becomes the heading, which leaves
    // one data row of the two.
    QCOMPARE(screen->tableBody()->tableView()->tableGeometry().columnCount(), size_t(4));
    QCOMPARE(screen->tableBody()->tableView()->tableGeometry().rowCount(), size_t(1));
    const QStringList names{"Zoom in", "Zoom out", "Reset zoom"};
    // The buttons come in the order they were created as children. Other tests rely on this too,
    // pressing 0 for in, 1 for out and 2 for reset.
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
    // The Excel controller drops its table before it asks for a file, so a cancel leaves nothing
    // to show. The CSV half below does the same steps and keeps its table, because that controller
    // clears nothing on a cancel.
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
    // The controller reports an error, yet the body goes on showing the table that is still held.
    // A file that fails to load is different: it leaves no table, and the body shows the error
    // text.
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
    // Panned first, so that the zero translation after the button shows that the button removed it
    // and not that it was never there.
    t->setFromTransform(QTransform(1, 0, 0, 1, -200, -300));
    const auto buttons = csv->zoomButtons()->findChildren<kit::IconButton *>();
    buttons[0]->click();
    QCOMPARE(t->scale(), 1.25);
    QCOMPARE(t->toTransform().dx(), 0.0);
    buttons[1]->click();
    buttons[1]->click();
    // Down twice from 1.25 in steps of 0.25: 1.0, then 0.75.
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
    // The 40 moves end 16,000 pixels left and 80,000 up. The 500 rows of 49 pixels come to 24,500,
    // so the drag goes well past the point where the pan has to stop.
    for (int i = 1; i <= 40; ++i)
        QTest::mouseMove(view, area.center() - QPoint(i * 400, i * 2000));
    QTest::mouseRelease(view, Qt::LeftButton, {}, area.center() - QPoint(16000, 80000));
    const core::PanZoom pz = view->panZoom();
    // The table's right edge stands at the pan plus the table's width. Setting that to the view's
    // width less 30 gives this pan, and the next line does the same for the bottom edge.
    QCOMPARE(pz.tx, view->width() - 30 - view->tableGeometry().width());
    QCOMPARE(pz.ty, view->height() - 30 - view->tableGeometry().height());
    const core::VisibleRange range = view->visibleRange();
    // The ends of the range are one past the last: 500 means that row 499 is in view, and 31
    // covers "No" and the 30 columns.
    QCOMPARE(range.endRow, size_t(500));
    QCOMPARE(range.endColumn, size_t(31));
    // And back the other way: 30 beyond the top-left.
    QTest::mousePress(view, Qt::LeftButton, {}, area.center());
    for (int i = 1; i <= 40; ++i)
        QTest::mouseMove(view, area.center() + QPoint(i * 400, i * 2000));
    QTest::mouseRelease(view, Qt::LeftButton);
    // In this direction the limit does not depend on the table's size: the top-left corner may
    // come 30 pixels into the view and no further.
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
    // One notch of a mouse wheel is an angle of 120. The event has no pixel distance, so the view
    // has only the angle to go by.
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    QCOMPARE(view->panZoom().scale, 1.2);
    // The table point under the pointer must stay there. At scale 1 that is x = 300; at 1.2 it
    // lies 360 from the table's left, so the pan becomes 300 - 360 = -60.
    QVERIFY(qAbs(view->panZoom().tx - (300 - 300 * 1.2)) < 1e-9);
    // Six notches of 1.2 already give nearly 2.99, so twenty more press against the gesture limit
    // of 3.0.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::sendEvent(view, &wheel);
    QCOMPARE(view->panZoom().scale, 3.0);
    csv->controller()->transformation()->setFromTransform(QTransform(2.9, 0, 0, 2.9, 0, 0));
    csv->controller()->zoomIn(); // the button may pass the gesture limit
    QCOMPARE(view->panZoom().scale, 3.15);
    QWheelEvent back(at, view->mapToGlobal(at), QPoint(), QPoint(0, -30), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &back);
    // The button had left the scale at 3.15. The next gesture, a quarter of a notch back, brings
    // it to the limit that gestures keep.
    QCOMPARE(view->panZoom().scale, 3.0);
}

void TestTableViewers::commandLineOpensTheTableViewers()
{
    auto app = makeApp();
    // The extension is in capitals on purpose: the viewer must be chosen without regard to case,
    // while the header shows the name as it was written.
    app->openFile(write(QStringLiteral("Data.CSV"), "a,b\r\n1,2\r\n"));
    QTRY_VERIFY(qobject_cast<UpdateCsvViewerScreen *>(app->stack()->top()));
    auto *csv = qobject_cast<UpdateCsvViewerScreen *>(app->stack()->top());
    QCOMPARE(csv->frame()->fileNameLineText(), QStringLiteral("Data.CSV"));
    QTRY_COMPARE(csv->tableBody()->shows(), TableBody::Shows::Table);
    app->openFile(write(QStringLiteral("Book.xlsx"), fixture::singleSheet(R"(<row r="1"><c r="A1"><v>1</v></c></row>)")));
    QTRY_VERIFY(qobject_cast<UpdatedExelFileViewerScreen *>(app->stack()->top()));
    QCOMPARE(app->stack()->depth(), 2); // over home, not over the CSV viewer
    auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app->stack()->top());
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
    // A pan of 15,000 pixels down would leave the next table, which has one row, entirely out of
    // sight. That is why a new table must reset the translation, though it keeps the scale.
    csv->controller()->transformation()->setFromTransform(QTransform(1.25, 0, 0, 1.25, -2000, -15000));
    csv->openFile(write(QStringLiteral("small.csv"), "x,y\r\n1,2\r\n"));
    // Ready alone is not enough here, because the old table was ready too. The row count tells the
    // new one apart, and other tests that open a second file wait in the same way.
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
    // Whole words are added until the text passes 12 million bytes, so no character of several
    // bytes is cut in half at the end.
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
    // The middle of the first data row and, below, the middle of the heading row. The samples are
    // taken there because that is where the text line runs.
    const int rowY = int(geometry.rowTop(0) + core::kTableRowHeight / 2);
    const int headingY = int(geometry.rowTop(0) / 2);
    // Dark glyph pixels around a line of the view, between two x positions.
    auto darkAt = [&](double tx, int y, int fromX, int toX) {
        // Pans to tx at scale 1 and draws a fresh frame, then counts the dark pixels in 11 lines
        // around y. The x range is cut to the frame so that no pixel is read outside it.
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
    // The columns to the left of the giant one are out of view and must not be part of the range
    // that is drawn.
    QCOMPARE(view->visibleRange().firstColumn, size_t(2));
    // Panning to 400 less than this puts the border between the giant column and the last one at x
    // = 400. To the left of it the end of the giant text must show, to the right the short value
    // and its heading. Short texts have fewer dark pixels, hence the lower thresholds.
    const double last = geometry.columnLeft(3);
    QVERIFY2(darkAt(-(last - 400), rowY, 0, 400) > 100, "the giant text's end");
    QVERIFY2(darkAt(-(last - 400), rowY, 400, view->width()) > 20, "the last column's value");
    QVERIFY2(darkAt(-(last - 400), headingY, 400, view->width()) > 10, "the last column's heading");
}

void TestTableViewers::farReachingSheetOpensWithItsFormAtTheTop()
{
    auto app = makeApp(1280, 800);
    auto *excel = push<UpdatedExelFileViewerScreen>(*app);
    // A small form in the first two rows, and two styled cells without values in the sheet's very
    // last row and columns. XFD is column 24 * 676 + 6 * 26 + 4 = 16,384, the most an .xlsx sheet
    // can have, as 1,048,576 is for rows.
    const std::string sheet = R"(<row r="1"><c r="A1" t="inlineStr"><is><t>Ref</t></is></c><c r="B1"><v>2</v></c></row>)"
                              R"(<row r="2"><c r="A2"><v>123</v></c></row>)"
                              R"(<row r="1048576"><c r="XFC1048576" s="1"/><c r="XFD1048576" s="1"/></row>)";
    excel->openFile(write(QStringLiteral("form.xlsx"), fixture::singleSheet(sheet)));
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Table);
    TableView *view = excel->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    // The first row serves as the heading, so one is taken off 1,048,576. The next line adds one
    // for "No": 16,384 + 1 = 16,385.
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
    // A bar's value is the negative of the pan, so its maximum is the lowest pan turned round: at
    // ty = view height - 30 - table height the bottom edge stands 30 pixels inside the view.
    QCOMPARE(vbar->maximum(), int(height + 30 - view->height()));
    QCOMPARE(vbar->pageStep(), view->height());
    // The pan moves the thumb; the thumb moves the pan, down to the limit of the drag.
    TableTransformation *t = csv->controller()->transformation();
    t->setFromTransform(QTransform(1, 0, 0, 1, -100, -4900));
    QCOMPARE(vbar->value(), 4900);
    QCOMPARE(hbar->value(), 100);
    vbar->setValue(9800);
    // Moving one bar must leave the other direction alone, so the sideways pan of -100 is still
    // there on the next line.
    QCOMPARE(view->panZoom().ty, -9800.0);
    QCOMPARE(view->panZoom().tx, -100.0);
    vbar->triggerAction(QAbstractSlider::SliderToMaximum);
    // The bar counts whole pixels, but at its maximum the pan must equal the exact limit that a
    // drag reaches, without a remainder.
    QCOMPARE(view->panZoom().ty, view->height() - 30 - height);
    QCOMPARE(view->rowsInView().end, size_t(500));
    QCOMPARE(view->rowsLabel()->text().endsWith(QStringLiteral("–500 of 500")), true);
    QVERIFY(view->rowsLabel()->isVisible());
    QCOMPARE(view->rowsLabel()->accessibleName(), view->rowsLabel()->text());
    // A zoom changes the range at once.
    const int before = vbar->maximum();
    csv->controller()->zoomIn();
    // At 1.25 the table's height may have a fraction. Rounding up keeps the last part of a pixel
    // within reach of the bar.
    QCOMPARE(vbar->maximum(), qCeil(height * 1.25 + 30 - view->height()));
    QVERIFY(vbar->maximum() > before);
    // Back at the top because the zoom button removes the pan.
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
    // Key tests need an active window: without one no widget has the keyboard focus, and the focus
    // check below would time out.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    QTRY_VERIFY(view->hasFocus());
    const core::TableGeometry &g = view->tableGeometry();
    // The furthest the pan goes to the right and down, the same limits as for a drag. End and
    // Ctrl+End must land exactly on them.
    const double right = view->width() - 30 - g.width(), bottom = view->height() - 30 - g.height();
    // A key and the pan and scale expected after it. Values are totals and not changes: Down gives
    // -49, Page Down adds a page to that, and Up takes the 49 off again.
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
    // The steps run on one view without a reset between them, so each starts where the one before
    // ended. Adding or moving a step changes what the following ones must expect.
    for (const Step &step : steps) {
        QTest::keyClick(view, Qt::Key(step.key), step.mods);
        const core::PanZoom pz = view->panZoom();
        // The scale is compared relative to its size, but the pan by its difference, because
        // qFuzzyCompare does not work against zero and many of the pans are zero.
        QVERIFY2(qFuzzyCompare(pz.scale, step.scale) && qAbs(pz.tx - step.tx) < 1e-6 && qAbs(pz.ty - step.ty) < 1e-6,
                 qPrintable(QStringLiteral("key %1: %2 %3 %4").arg(step.key).arg(pz.scale).arg(pz.tx).arg(pz.ty)));
    }
    // Shift+wheel pans sideways; Ctrl+wheel zooms around the pointer like the wheel.
    const QPointF at(300, 200);
    QWheelEvent sideways(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                         Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &sideways);
    // One notch moves three rows' worth of pixels, 3 * 49 = 147, and here it goes sideways: the
    // vertical pan and the scale stay as the last key left them.
    QCOMPARE(view->panZoom().tx, -147.0);
    QCOMPARE(view->panZoom().ty, 0.0);
    QCOMPARE(view->panZoom().scale, 1.0);
    QWheelEvent zoom(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &zoom);
    QCOMPARE(view->panZoom().scale, 1.2);
    // The table is already panned by -147, so the point under the pointer is table x 447. At 1.2
    // it lies at 536.4, and the pan that keeps it under x = 300 is -236.4.
    QVERIFY(qAbs(view->panZoom().tx - (300 - (300 + 147) * 1.2)) < 1e-9);
    // A click gives the table the keys back.
    view->clearFocus();
    // The focus was taken away on the line above, so having it afterwards can only come from the
    // click.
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
    // Zoomed before jumping, so that the jump has to take the scale into account.
    csv->controller()->zoomIn();
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QVERIFY(field->isVisible());
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClicks(field, QStringLiteral("250"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!field->isVisible());
    QCOMPARE(view->rowsInView().first, size_t(249));
    // Row 250 has index 249, and rows are 49 pixels apart. Its place in the view is 249 * 49 *
    // 1.25 = 15,251.25 pixels down, and panning by that puts it right under the frozen headings.
    QCOMPARE(view->panZoom().ty, -249 * 49 * 1.25);
    QCOMPARE(view->panZoom().scale, 1.25);
    QVERIFY(view->rowsLabel()->text().startsWith(QStringLiteral("Rows 250–")));
    // Not a number: refused in place, nothing moves.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("abc"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(field->isVisible());
    // The field holds just what was typed, so the 250 of the last visit was gone when it opened
    // again.
    QCOMPARE(field->text(), QStringLiteral("abc"));
    QCOMPARE(view->rowsInView().first, size_t(249));
    // Esc closes the field, not the screen.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!field->isVisible());
    // The field must consume the key. If it passed on to the screen, the viewer would be left and
    // another screen would be on top.
    QCOMPARE(app->stack()->top(), csv);
    // Beyond the last row: as far down as the pan goes.
    QTest::keyClick(view, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("100000"));
    QTest::keyClick(field, Qt::Key_Enter);
    // 100,000 is far beyond the 500 rows. It is not refused like a text but ends at the lowest
    // pan, here with the table's height taken at the scale of 1.25.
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
    // Each comparison is repeated at the normal size, half and double, because the frozen parts
    // are scaled with the table.
    for (double scale : {1.0, 0.5, 2.0}) {
        // The size of the two frozen strips in view pixels: the heading row down to the first data
        // row, and "No" up to the left of column 1.
        const int headingHeight = int(g.rowTop(0) * scale);
        const int noWidth = int(g.columnLeft(1) * scale);
        const int usableWidth = view->width() - 24;   // clear of the vertical bar
        const int usableBottom = view->height() - 60; // clear of the label and the horizontal bar
        auto grab = [&](double tx, double ty) {
            t->setFromTransform(QTransform(scale, 0, 0, scale, tx, ty));
            return view->grab().toImage();
        };
        // Both frames have the same sideways pan and differ only in height. In the first the
        // heading row stands in its own place, in the second it is frozen, and the two strips must
        // match pixel for pixel.
        const QImage top = grab(-300, 0);
        const QImage down = grab(-300, -4900 * scale);
        QCOMPARE(down.copy(0, 0, usableWidth, headingHeight), top.copy(0, 0, usableWidth, headingHeight));
        // The rows below must differ. Otherwise the comparison above would pass even if the pan
        // had done nothing.
        QVERIFY(down.copy(0, headingHeight, usableWidth, 200) != top.copy(0, headingHeight, usableWidth, 200));
        // The same check for the "No" column: the height stays the same and the sideways pan
        // changes from 0, where the column stands in its own place, to one far past it.
        const QImage left = grab(0, -4900 * scale);
        const QImage panned = grab(-600 * scale, -4900 * scale);
        QCOMPARE(panned.copy(0, 0, noWidth, usableBottom), left.copy(0, 0, noWidth, usableBottom));
        // Panned past the top-left by the margin, both sit where the table has them: the margin stays bare.
        const QImage over = grab(30, 30);
        // With the table 30 pixels in, (15, 15) lies in the bare margin and (40, 40) inside the
        // first heading cell, which is white.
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
    // The field takes the focus through the event loop, so the typing has to wait for it.
    QTRY_VERIFY(field->hasFocus());
    // Cells hold r * 100 + c (c < 30): "4713" is in 4713 and x4713, column 13 of rows 47, 147 ... 447.
    QTest::keyClicks(field, QStringLiteral("4713"));
    // The view starts at row 300. Of the matches in rows 47, 147, 247, 347 and 447 the first from
    // there on is 347, the fourth of five. The search may still be running after the last key,
    // hence the wait on the label.
    QTRY_COMPARE_WITH_TIMEOUT(view->findPositionLabel()->text(), QStringLiteral("4 of 5"), 10000);
    QCOMPARE(view->matches().size(), size_t(5));
    QCOMPARE(view->matches().front(), (core::CellRef{47, 13}));
    QCOMPARE(view->matches().back(), (core::CellRef{447, 13}));
    // The view has moved so that the match is the first row below the frozen headings.
    QCOMPARE(view->rowsInView().first, size_t(347));
    // From the fourth match, one Return goes to the fifth and the next one round to the first.
    // Shift+Return below goes back over the same border: first, fifth, fourth.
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
    // A point on the outline, 4 pixels in from the cell's corner. Column 14 of the geometry is the
    // source's column 13, and no factor is needed because the scale is 1.
    const QPoint corner(int(pz.tx + g.columnLeft(14) + 4), int(pz.ty + g.rowTop(347) + 4));
    // The red part tells the outline from the cell: a white pixel would have 0xFF. After Esc the
    // same point is compared with white.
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
    // Typed in capitals while the headings are in small letters, so the search must ignore case.
    // The digits in the cells cannot match, as they contain no letters.
    QTest::keyClicks(field, QStringLiteral("NUMBER 2"));
    QTRY_COMPARE_WITH_TIMEOUT(view->matches().size(), size_t(11), 10000); // 2 and 20 to 29
    // The third value marks a match in the heading row. Without it, the same numbers would mean
    // the first data row.
    QCOMPARE(view->matches().front(), (core::CellRef{0, 2, true}));
    QCOMPARE(view->findPositionLabel()->text(), QStringLiteral("1 of 11"));
    const core::PanZoom headingView = view->panZoom();
    QVERIFY(headingView.ty < 0); // scrolled down: the headings are frozen at the top
    // The height is a fixed 4 and not taken from the pan, since the heading row is drawn at the
    // top of the view however far the table is scrolled.
    const QPoint headingCorner(int(headingView.tx + g.columnLeft(3) + 4), 4);
    QCOMPARE(QColor(view->grab().toImage().pixel(headingCorner)).red(), 0xE6);
}

void TestTableViewers::toolsTakeRoomBesideTheTable()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    TableView *view = shownWideTable(*app);
    QVERIFY(view);
    // The widgets have different parents, so their own coordinates cannot be compared. Global
    // rectangles put them on one plane.
    auto globalRect = [](const QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    auto clearOfTable = [&](const QWidget *w) {
        QCoreApplication::processEvents(); // the layout settles
        return w->isVisible() && !globalRect(w).intersects(globalRect(view));
    };
    QTRY_VERIFY(clearOfTable(view->rowsLabel()));
    const int tableTop = globalRect(view).top();
    // The top of the table is noted before the field opens, so that the comparison below would
    // show a table that jumps when a tool appears.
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
    // The view's top is back at the body's top, so the hidden row leaves no gap.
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
    // In this interface row 0 is the heading row and column 0 is "No". Data cells therefore lie
    // one further on in both directions than in the source.
    QCOMPARE(grid->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("No"));
    QCOMPARE(grid->cellAt(0, 0)->role(), QAccessible::ColumnHeader);
    QCOMPARE(grid->cellAt(2, 0)->role(), QAccessible::RowHeader);
    QAccessibleInterface *cell = grid->cellAt(2, 3); // data row 2, the third column
    QCOMPARE(cell->role(), QAccessible::Cell);
    // Interface row 2 and column 3 are the source's row 1 and column 2, counted from zero: 1 * 100
    // + 2 = 102.
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("102"));
    QCOMPARE(cell->tableCellInterface()->columnHeaderCells().front()->text(QAccessible::Name),
             QStringLiteral("heading number 2"));
    QCOMPARE(cell->tableCellInterface()->rowHeaderCells().front()->text(QAccessible::Name), QStringLiteral("2"));
    // Asking again gives the same object, so a reader can hold on to a cell and compare it by its
    // pointer.
    QCOMPARE(grid->cellAt(2, 3), cell);
    QVERIFY(!cell->rect().isEmpty());
    // Its children are the cells in view, the heading row first.
    QVERIFY(table->childCount() > 31);
    QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("No"));
    // Going from a cell to its index, to the child there and back to an index must end at the same
    // number.
    QCOMPARE(table->indexOfChild(cell), table->indexOfChild(table->child(table->indexOfChild(cell))));
    // A column's header is asked of its first row, as readers do; a heading is its own header.
    QCOMPARE(grid->cellAt(0, 5)->tableCellInterface()->columnHeaderCells().value(0), grid->cellAt(0, 5));
    QCOMPARE(grid->cellAt(7, 0)->tableCellInterface()->rowHeaderCells().value(0), grid->cellAt(7, 0));
    // Far down, the cell is out of view; the frozen heading row is where it is drawn, and the
    // row under it reports itself hidden.
    csv->controller()->transformation()->setFromTransform(QTransform(1, 0, 0, 1, -200, -49 * 400));
    // The object for the cell lives on when it leaves the view. It reports an empty rectangle and
    // the offscreen state in place of a position that can no longer be seen.
    QVERIFY(cell->rect().isEmpty());
    QVERIFY(cell->state().offscreen);
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    QCOMPARE(grid->cellAt(0, 0)->rect().topLeft(), origin + QPoint(0, 1));
    QCOMPARE(grid->cellAt(0, 3)->rect().top(), origin.y() + 1);
    QVERIFY(!grid->cellAt(0, 3)->state().offscreen);
    // The pan puts the row with index 400 right under the headings. Interface row 400 is index
    // 399, one higher up and so hidden behind them, while 402 is index 401 and in full view.
    QVERIFY(grid->cellAt(400, 3)->rect().isEmpty()); // under the heading row
    QVERIFY(!grid->cellAt(402, 3)->rect().isEmpty());
    // The sideways pan of 200 has pushed the first column behind "No", whose own cells stay at the
    // view's left edge as the next line shows.
    QVERIFY(grid->cellAt(402, 1)->rect().isEmpty()); // under the "No" column
    QCOMPARE(grid->cellAt(402, 0)->rect().left(), origin.x());
    // After the cells come the scroll bars, which lie over them.
    const int cells = table->childCount() - 2;
    // endRow is one past the last data row in view, and the interface counts the heading row as
    // well. The two cancel out: the last cell's row index equals endRow.
    QCOMPARE(table->child(cells - 1)->tableCellInterface()->rowIndex(), int(view->visibleRange().endRow));
    QCOMPARE(table->child(cells)->role(), QAccessible::ScrollBar);
    QCOMPARE(table->child(cells + 1)->text(QAccessible::Name), QStringLiteral("Scroll columns"));
    QCOMPARE(table->indexOfChild(table->child(cells + 1)), cells + 1);
    QCOMPARE(table->child(cells)->parent(), table);
    const QRect bar = view->verticalBar()->geometry();
    // The bar lies over cells, so a hit test at its middle has two candidates and must answer with
    // the bar.
    QCOMPARE(table->childAt(view->mapToGlobal(bar.center()).x(), view->mapToGlobal(bar.center()).y()), table->child(cells));
    csv->openFile(write(QStringLiteral("tiny.csv"), "x\r\n1\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    // The cell was obtained from the wide table. After another file is opened the kept pointer
    // must still answer isValid(), and the answer is no.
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
    // QRect::bottom() is the last line inside the rectangle, so the body begins at that value plus
    // 1 when nothing stands between.
    QCOMPARE(excel->tableBody()->mapTo(excel->frame(), QPoint(0, 0)).y(), excel->frame()->header()->geometry().bottom() + 1);

    // 400 rows with the row number times ten in A and the number itself in B. The first becomes
    // the heading, which is why the view is expected to have 399 rows.
    std::string tall;
    for (int r = 1; r <= 400; ++r)
        tall += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r * 10) +
                "</v></c><c r=\"B" + std::to_string(r) + "\"><v>" + std::to_string(r) + "</v></c></row>";
    excel->openFile(write(QStringLiteral("three.xlsx"),
                          fixture::zipBytes(fixture::workbookParts(
                              {"Short", "Tall", "Broken"},
                              {fixture::sheetXml(R"(<row r="1"><c r="A1"><v>5</v></c></row><row r="2"><c r="A2"><v>6</v></c></row>)"),
                               fixture::sheetXml(tall), "<worksheet><sheetData><row r=\"1\">"}))));
    // The short sheet has two rows, one of them the heading.
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QVERIFY(tabs->isVisible());
    QCOMPARE(tabs->sheets(), (QStringList{"Short", "Tall", "Broken"}));
    QCOMPARE(tabs->selected(), QStringLiteral("Short"));
    QCOMPARE(QAccessible::queryAccessibleInterface(tabs)->child(1)->text(QAccessible::Name), QStringLiteral("Tall"));
    QCOMPARE(tabs->accessibleName(), QStringLiteral("Sheets"));
    // With tabs on show, the body starts where the tab row ends, with no gap or overlap.
    QCOMPARE(excel->tableBody()->mapTo(excel->frame(), QPoint(0, 0)).y(), tabs->mapTo(excel->frame(), QPoint(0, tabs->height())).y());

    // Zoomed, panned and searching, then a click on a tab: the sheet at the same scale from
    // its top-left, the find closed, bars and label for the new rows.
    excel->controller()->transformation()->setFromTransform(QTransform(1.5, 0, 0, 1.5, -20, -10));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(view->findField(), QStringLiteral("6"));
    // In this sheet the heading is 5 and the only data cell is 6, so there is exactly one match.
    // It must be gone after the switch, or it would point into another sheet.
    QTRY_COMPARE_WITH_TIMEOUT(view->findPositionLabel()->text(), QStringLiteral("1 of 1"), 10000);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    // The click starts the decoding on a worker, so the body goes to the spinner before the event
    // loop has turned again.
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
    // The field takes row numbers from 1 and the view counts from 0: row 300 is index 299.
    QCOMPARE(view->rowsInView().first, std::size_t(299));

    // From the keyboard: Shift+Tab reaches the chosen tab; Right moves to the damaged sheet,
    // which fails in the body; Home goes back to the first, and the tabs keep the focus.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(tabs->hasFocus() && tabs->selectedIndex() == 1);
    // Moving along the tabs with an arrow also chooses the sheet, without a further key.
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(tabs->selected(), QStringLiteral("Broken"));
    // A sheet that fails replaces the body only. The tabs stay, and that is the way back to the
    // sheets that work.
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Error);
    QVERIFY(excel->tableBody()->errorText().startsWith(QStringLiteral("Failed to open sheet Broken: Damaged Excel file")));
    QVERIFY(tabs->isVisible());
    QTest::keyClick(tabs, Qt::Key_Home);
    QTRY_VERIFY(view->isReady() && view->tableGeometry().rowCount() == 1);
    QCOMPARE(excel->controller()->selectedSheet(), QStringLiteral("Short"));
    // After a click the table took the focus, but after a choice by key the tabs keep it, so that
    // the arrows go on moving between sheets.
    QTRY_VERIFY(tabs->hasFocus() && tabs->selectedIndex() == 0);
    QVERIFY(tabs->hasKeyboardFocus());
}

void TestTableViewers::fastWidthsMatchTheFontsLayout_data()
{
    QTest::addColumn<QString>("text");
    // The capital pairs at the end, such as AV and To, are ones that fonts set closer together.
    // Adding up single widths would come out too large for them.
    QTest::newRow("latin") << QStringLiteral("Ærøskøbing, Kraków, Łódź: café señor über AVATAR To Wa Yo");
    QTest::newRow("cyrillic") << QStringLiteral("Привет мир, данные таблица Київ");
    QTest::newRow("greek") << QStringLiteral("Γειά σου κόσμε, Αθήνα δεδομένα");
    QTest::newRow("cjk") << QStringLiteral("東京 北京 上海 数据 表格 日本語 図書館");
    QTest::newRow("hangul") << QStringLiteral("서울 부산 데이터 안녕하세요 대한민국");
    QTest::newRow("arabic") << QStringLiteral("مرحبا بالعالم القاهرة بيانات جدول");
    QTest::newRow("devanagari") << QStringLiteral("नमस्ते दुनिया");
    QTest::newRow("thai") << QStringLiteral("สวัสดีชาวโลก สวัสดี");
    // Spaces at both ends, doubled, and a tab beside words whose letters change shape with their
    // neighbours: the cuts between separately measured pieces fall here.
    QTest::newRow("spaces around shaped words") << QStringLiteral("  नमस्ते  दुनिया\tمرحبا ");
    QTest::newRow("shaped among latin") << QStringLiteral("hello नमस्ते world مرحبا!");
    // The accents are separate characters that follow their letters and take no room of their own.
    QTest::newRow("combining marks") << QStringLiteral("e\u0301te\u0301 n\u0303");
    // Each picture is made of several code points: a skin tone, a family held together by joiners,
    // and a flag of two letters. Measured one by one they would count several times.
    QTest::newRow("emoji sequence") << QStringLiteral("ok 👍🏽 👨‍👩‍👧 🇫🇷");
    QTest::newRow("mixed scripts") << QStringLiteral("Zürich 東京 서울 مرحبا Αθήνα 12.5");
    QTest::newRow("number") << QStringLiteral("-686624.4514650695");
    // A line break and a tab inside a cell. The table draws a text on one line, so the width has
    // to match that single line.
    QTest::newRow("line breaks") << QStringLiteral("first line\r\nsecond\tthird");
}

void TestTableViewers::fastWidthsMatchTheFontsLayout()
{
    QFETCH(QString, text);
    const QByteArray utf8 = text.toUtf8();
    for (const QFont &font : {table_style::headingFont(), table_style::cellFont(), table_style::numberFont()}) {
        const core::TextAdvances advances = table_style::advancesFor(font);
        // A view into utf8 without a copy. The byte array is declared outside the loop and
        // outlives it.
        const std::string_view bytes(utf8.constData(), size_t(utf8.size()));
        // The reference is the font's own full layout of the same text after it has been put on
        // one line, which is the form the table draws.
        const double layout = QFontMetricsF(font).horizontalAdvance(table_style::oneLine(bytes));
        // One pixel of difference is allowed over the whole text, not for each character.
        QVERIFY2(std::abs(advances.measure(bytes) - layout) <= 1.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(advances.measure(bytes)).arg(layout)));
        QCOMPARE(advances.measure(bytes), advances.measure(bytes)); // the second time from what was kept
    }
}

void TestTableViewers::clicksAndKeysPickCells_data()
{
    QTest::addColumn<QString>("script");
    // A rectangle is top, left, bottom, right, with the last two one past the end. "click 2,3"
    // means data row 2, which is selection row 3, and so gives {3, 3, 4, 4}. The type can stand in
    // a column because of its metatype declaration at the top.
    QTest::addColumn<core::GridRect>("rect"); // rows with the heading row as 0; the source's columns
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("currentColumn");
    QTest::addColumn<QPointF>("pan");
    // The wide table: the heading row and 500 rows, 30 columns.
    QTest::newRow("a click picks a cell") << "click 2,3" << core::GridRect{3, 3, 4, 4} << 3 << 3 << QPointF(0, 0);
    // The first click stays as the fixed corner at row 3, column 3. The second lands on row 5,
    // column 1, and the rectangle spans both: rows 3 to 5, columns 1 to 3. The current cell is the
    // one clicked last.
    QTest::newRow("shift+click stretches from it") << "click 2,3; shift+click 4,1" << core::GridRect{3, 1, 6, 4} << 5 << 1
                                                   << QPointF(0, 0);
    QTest::newRow("a click again picks one cell") << "click 2,3; shift+click 4,1; click 0,0" << core::GridRect{1, 0, 2, 1} << 1
                                                  << 0 << QPointF(0, 0);
    QTest::newRow("a heading picks its column") << "click -1,2" << core::GridRect{0, 2, 501, 3} << 0 << 2 << QPointF(0, 0);
    QTest::newRow("shift+heading: the columns between") << "click -1,2; shift+click -1,4" << core::GridRect{0, 2, 501, 5}
                                                        << 0 << 4 << QPointF(0, 0);
    QTest::newRow("a row number picks its row") << "click 5,-1" << core::GridRect{6, 0, 7, 30} << 6 << 0 << QPointF(0, 0);
    // Stretching upwards works as well: from selection row 6 to row 3 the rectangle covers rows 3
    // to 6, and the current cell ends on the upper one.
    QTest::newRow("shift+row number: the rows between") << "click 5,-1; shift+click 2,-1" << core::GridRect{3, 0, 7, 30}
                                                        << 3 << 0 << QPointF(0, 0);
    QTest::newRow("the No heading picks all") << "click -1,-1" << core::GridRect{0, 0, 501, 30} << 0 << 0 << QPointF(0, 0);
    QTest::newRow("ctrl+A picks all") << "key ctrl+A" << core::GridRect{0, 0, 501, 30} << 0 << 0 << QPointF(0, 0);
    QTest::newRow("arrows move the current cell") << "click 2,3; key Down; key Right; key Right"
                                                  << core::GridRect{4, 5, 5, 6} << 4 << 5 << QPointF(0, 0);
    // Starting at row 3, column 3, Down and Left move the current cell to row 4, column 2, while
    // the start stays in the rectangle.
    QTest::newRow("shift+arrows stretch") << "click 2,3; key shift+Down; key shift+Left" << core::GridRect{3, 2, 5, 4} << 4
                                          << 2 << QPointF(0, 0);
    // Data row 0 is selection row 1. The first Up reaches the heading row and the second has
    // nowhere to go, so it changes nothing.
    QTest::newRow("up into the headings") << "click 0,3; key Up; key Up" << core::GridRect{0, 3, 1, 4} << 0 << 3
                                          << QPointF(0, 0);
    QTest::newRow("Esc lets go; the arrows pan again") << "click 2,3; key Escape; key Down" << core::GridRect{} << 0 << 0
                                                       << QPointF(0, -49);
    QTest::newRow("a drag pans and picks nothing") << "drag -100,-200" << core::GridRect{} << 0 << 0 << QPointF(-100, -200);
}

void TestTableViewers::clicksAndKeysPickCells()
{
    QFETCH(QString, script);
    QFETCH(core::GridRect, rect);
    QFETCH(int, currentRow);
    QFETCH(int, currentColumn);
    QFETCH(QPointF, pan);
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    // Attached before the script runs, so that signals sent during its clicks and keys are
    // counted.
    QSignalSpy changes(view, &TableView::selectionChanged);
    act(view, script);
    const core::TableSelection &selection = view->selection();
    QCOMPARE(selection.rect(), rect);
    // Where nothing is picked, the current cell in the data is a filler and is not compared.
    if (!rect.empty()) {
        QCOMPARE(selection.current(), (core::GridCell{std::size_t(currentRow), std::size_t(currentColumn)}));
        QVERIFY(!changes.isEmpty());
    }
    // Compared in each case, also for clicks and picks: choosing something that is already in view
    // must not move the table.
    QCOMPARE(QPointF(view->panZoom().tx, view->panZoom().ty), pan);
    // What is picked is drawn in the accent, a veil below the text line; other cells stay white.
    if (!rect.empty() && rect.top > 0) {
        const QImage frame = view->grab().toImage();
        // cellPoint already lies 10 pixels inside the cell, so this comes to (30, 42) in a row of
        // 49: below the text, where no glyph can disturb the colour.
        const QPoint belowText(20, 32);
        const QColor picked = frame.pixel(cellPoint(view, int(rect.top) - 1, int(rect.left)) + belowText);
        // A white pixel has as much blue as red. Under the accent veil the blue must be clearly
        // the stronger.
        QVERIFY2(picked.blue() > picked.red() + 20, qPrintable(picked.name()));
        // Selection row 9 is data row 8, the cell looked at on the next line. Cases that pick it
        // are left out, since there it would rightly be tinted.
        if (!rect.contains({9, 6}))
            QCOMPARE(QColor(frame.pixel(cellPoint(view, 8, 6) + belowText)), QColor(Qt::white));
    }
}

void TestTableViewers::arrowsKeepTheCurrentCellInView()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    TableView *view = shownWideTable(*app);
    QVERIFY(view);
    const core::TableGeometry &g = view->tableGeometry();
    act(view, "click 2,3");
    for (int i = 0; i < 20; ++i)
        act(view, "key Down");
    // Row 22 comes in at the bottom edge, moved no further than needed.
    QCOMPARE(view->selection().current().row, std::size_t(23));
    // The row's lower edge lies exactly on the view's bottom: pan plus row top plus row height
    // equals the view's height.
    QCOMPARE(view->panZoom().ty, view->height() - (g.rowTop(22) + core::kTableRowHeight));
    for (int i = 0; i < 40; ++i)
        act(view, "key Right");
    // Forty steps from column 3 would lead to 43. The cell stops at 29, the last of the 30
    // columns.
    QCOMPARE(view->selection().current().column, std::size_t(29));
    // Column 31 does not exist; its left is the table's right edge. Here it is brought to the
    // view's edge without the 30 pixels of margin that a drag may leave.
    QCOMPARE(view->panZoom().tx, view->width() - g.columnLeft(31));
    // Up to the heading row: row 1 comes in just below the frozen headings, and stays.
    for (int i = 0; i < 25; ++i)
        act(view, "key Up");
    QCOMPARE(view->selection().current().row, std::size_t(0));
    // 25 steps up from selection row 23 are two more than needed, and the extra ones must not pan
    // past the top.
    QCOMPARE(view->panZoom().ty, 0.0);
    // Page keys still pan, leaving the current cell where it is.
    act(view, "click 3,-1");
    QTest::keyClick(view, Qt::Key_PageDown);
    // Data row 3 was picked by its number, so the current cell is in selection row 4, and Page
    // Down has not moved it.
    QCOMPARE(view->selection().current().row, std::size_t(4));
    QVERIFY(view->panZoom().ty < -300);
}

void TestTableViewers::copyPutsTheShownTextsOnTheClipboard_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("tsv");
    QTest::addColumn<QByteArray>("csv");
    // The two formats differ in what they quote. The tab-separated text quotes just the cell with
    // a line break here and has no line end after the last row; the CSV form also quotes commas
    // and quotation marks, doubles the latter and ends each row with a carriage return and line
    // feed.
    QTest::newRow("a column with its heading") << "click -1,1" << "note\na,b\n\"two\nlines\"\nsay \"hi\""
                                               << QByteArray("note\r\n\"a,b\"\r\n\"two\nlines\"\r\n\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("a block of data cells") << "click 0,0; shift+click 1,1" << "Ann\ta,b\nBob\t\"two\nlines\""
                                           << QByteArray("Ann,\"a,b\"\r\nBob,\"two\nlines\"\r\n");
    // The file has 1.50, the table shows 1.5, and the clipboard gets what is shown.
    QTest::newRow("a number as the table shows it") << "click 2,0" << "1.5" << QByteArray("1.5\r\n");
    QTest::newRow("a row: no heading, no number") << "click 2,-1" << "1.5\tsay \"hi\"" << QByteArray("1.5,\"say \"\"hi\"\"\"\r\n");
    QTest::newRow("the whole sheet") << "key ctrl+A"
                                     << "name\tnote\nAnn\ta,b\nBob\t\"two\nlines\"\n1.5\tsay \"hi\""
                                     << QByteArray("name,note\r\nAnn,\"a,b\"\r\nBob,\"two\nlines\"\r\n1.5,\"say \"\"hi\"\"\"\r\n");
}

void TestTableViewers::copyPutsTheShownTextsOnTheClipboard()
{
    QFETCH(QString, script);
    QFETCH(QString, tsv);
    QFETCH(QByteArray, csv);
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto *screen = push<UpdateCsvViewerScreen>(*app);
    screen->openFile(write(QStringLiteral("notes.csv"),
                           "name,note\r\nAnn,\"a,b\"\r\nBob,\"two\nlines\"\r\n1.50,\"say \"\"hi\"\"\"\r\n"));
    TableView *view = screen->tableBody()->tableView();
    QTRY_VERIFY(view->isReady());
    // Emptied first, so that a text left by an earlier case cannot pass for this one's result.
    QApplication::clipboard()->clear();
    QSignalSpy copied(view->copier(), &TableCopier::copied);
    act(view, script + QStringLiteral("; key ctrl+C"));
    // The cells are read on a worker, so the clipboard is filled some time after the key. The
    // signal says when.
    QVERIFY(copied.wait(5000));
    const QMimeData *mime = QApplication::clipboard()->mimeData();
    QCOMPARE(mime->text(), tsv);
    // The same copy offers a second form under its own type, so a program that understands it can
    // take the CSV and others take the plain text.
    QCOMPARE(mime->data(TableCopier::kCsvMimeType), csv);
    QVERIFY(!view->copier()->progressLabel()->isVisible()); // quick: nothing to tell
    // Nothing picked: Ctrl+C leaves the clipboard alone.
    act(view, "key Escape; key ctrl+C");
    // Here a timeout is the good result: the test waits the full 200 ms for a copy that must not
    // come.
    QVERIFY(!copied.wait(200));
    QCOMPARE(QApplication::clipboard()->text(), tsv);
}

namespace {

// One column of 2,000 rows whose cells take half a millisecond each to read on a worker once
// `slow` is set (the window's own frames read at full speed).
class SlowSource final : public core::TableSource
{
public:
    std::size_t columnCount() const override { return 1; }
    std::size_t rowCount() const override { return 2000; }
    std::string_view heading(std::size_t, std::string &) const override { return "h"; }
    std::string_view cell(std::size_t row, std::size_t, std::string &scratch) const override
    {
        // The delay holds only away from the interface thread. If painting were slowed as well,
        // the loop times measured in the test would show this source and not the copying.
        if (slow.load() && QThread::currentThread() != qApp->thread())
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // The returned view points into the caller's scratch string and is good until that string
        // is written again.
        scratch = std::to_string(row);
        return scratch;
    }
    // Set by the test on the interface thread while workers may be reading cells, so it has to be
    // atomic.
    mutable std::atomic<bool> slow{false};
};

} // namespace

void TestTableViewers::slowCopyShowsProgressAndKeepsTheWindowLive()
{
    // The view stands alone here, without application window or controller. The transformation is
    // declared first and so outlives the view that points to it.
    TableTransformation transformation;
    TableView view(&transformation);
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto source = std::make_shared<SlowSource>();
    view.setSource(source);
    QTRY_VERIFY(view.isReady());
    // Switched on only after the view is ready, so that preparing the table is not slowed down.
    source->slow = true;
    QSignalSpy copied(view.copier(), &TableCopier::copied);
    QApplication::clipboard()->clear();
    // A first copy of the rows 1-1000, replaced at once by one of the whole column: only the second lands.
    core::TableSelection first = view.selection();
    first.pickRow(1, false);
    first.pickRow(1000, true);
    view.setSelection(first);
    view.copySelection();
    // Follows the first copy without a turn of the event loop between them, so that copy cannot
    // have finished when the second request replaces it.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    view.copySelection();
    // The window keeps turning: no step of the loop takes long while the worker reads.
    QElapsedTimer clock, step;
    clock.start();
    step.start();
    qint64 longest = 0;
    bool progressShown = false;
    QTimer heartbeat; // wakes the wait below
    heartbeat.start(5);
    while (copied.isEmpty() && clock.elapsed() < 20000) {
        // Sleeps until an event comes. The 5 ms timer guarantees one, so a longer step can only
        // mean that something held the interface thread.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // restart() returns the time since the last turn and begins the next measurement with the
        // same call.
        longest = std::max(longest, step.restart());
        QLabel *label = view.copier()->progressLabel();
        if (label->isVisible()) {
            progressShown = true;
            QVERIFY(label->text().startsWith(QStringLiteral("Copying cells")));
            QCOMPARE(label->accessibleName(), label->text());
        }
    }
    // One signal for two requests: the first copy ends without reporting, and its text does not
    // reach the clipboard.
    QCOMPARE(copied.count(), 1);
    // At half a millisecond for each of 2,000 cells the copy takes a second or more, enough for
    // the progress label to appear.
    QVERIFY(progressShown);
    QVERIFY2(longest < 50, qPrintable(QString::number(longest)));
    QVERIFY(!view.copier()->progressLabel()->isVisible());
    QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("h\n0\n1\n")));
    // The heading and 2,000 rows are 2,001 lines with a break between each two, and none after the
    // last.
    QCOMPARE(QApplication::clipboard()->text().count(QLatin1Char('\n')), 2000);
}

void TestTableViewers::headingEdgesResizeAndFitColumns()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdateCsvViewerScreen *csv = nullptr;
    TableView *view = shownWideTable(*app, &csv);
    QVERIFY(view);
    // A reference to the view's own geometry, so the widths read through it below are the current
    // ones after each resize.
    const core::TableGeometry &g = view->tableGeometry();
    const double initial = g.columnWidth(1), nextLeft = g.columnLeft(2);
    // Over an edge the pointer shows the split cursor; over a heading the hand.
    QTest::mouseMove(view, edgePoint(view, 1, -2));
    QCOMPARE(view->cursor().shape(), Qt::SplitHCursor);
    // Two pixels from the edge still counted as being on it; thirty are well inside the heading.
    QTest::mouseMove(view, edgePoint(view, 1, -30));
    QCOMPARE(view->cursor().shape(), Qt::OpenHandCursor);
    QSignalSpy resized(view, &TableView::columnResized);
    // Dragged 50 to the right: the column widens, the columns after it move, nothing pans or is picked.
    const QPoint start = edgePoint(view, 1, 2);
    // The press is 2 pixels beside the edge. The column must still grow by the 50 pixels moved and
    // not jump to the pointer first.
    QTest::mousePress(view, Qt::LeftButton, {}, start);
    QTest::mouseMove(view, start + QPoint(25, 0));
    QTest::mouseMove(view, start + QPoint(50, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, start + QPoint(50, 0));
    QCOMPARE(g.columnWidth(1), initial + 50);
    QCOMPARE(g.columnLeft(2), nextLeft + 50);
    QCOMPARE(view->panZoom().tx, 0.0);
    QCOMPARE(view->panZoom().ty, 0.0);
    QVERIFY(view->selection().empty());
    QVERIFY(!resized.isEmpty());
    // Far to the left it stops at its narrowest.
    QTest::mousePress(view, Qt::LeftButton, {}, edgePoint(view, 1));
    // The pointer goes to the view's left border, which would make the column narrower than its
    // least width.
    QTest::mouseMove(view, QPoint(0, 20));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(0, 20));
    QCOMPARE(g.columnWidth(1), core::kMinColumnWidth);
    // Its texts stop at its grid line instead of running over the next column's padding.
    const QImage cut = view->grab().toImage();
    // Looks at the first pixels of the next column, between its grid line and its text, once in
    // the heading row and once in the first data row. Any glyph running over from the narrowed
    // column would darken them.
    for (int x = int(g.columnLeft(2)) + 2; x < int(g.columnLeft(2)) + 14; ++x)
        for (int y : {28, int(g.rowTop(0)) + 24})
            QCOMPARE(QColor(cut.pixel(x, y)), QColor(Qt::white));
    // A double click on the edge fits it to its widest text again: the width it opened with.
    QTest::mouseDClick(view, Qt::LeftButton, {}, edgePoint(view, 1));
    // The width is waited for, as the fit may be finished only after the event loop has turned.
    QTRY_COMPARE(g.columnWidth(1), initial);
    // Zoomed, a drag of 50 view pixels is 25 table pixels; panning elsewhere still works.
    csv->controller()->transformation()->setFromTransform(QTransform(2, 0, 0, 2, 0, 0));
    const double second = g.columnWidth(2);
    const QPoint zoomedEdge = edgePoint(view, 2);
    QTest::mousePress(view, Qt::LeftButton, {}, zoomedEdge);
    QTest::mouseMove(view, zoomedEdge + QPoint(50, 0));
    QTest::mouseRelease(view, Qt::LeftButton, {}, zoomedEdge + QPoint(50, 0));
    // The distance is divided by the scale: 50 / 2 = 25 table pixels, so the edge stays under the
    // pointer.
    QCOMPARE(g.columnWidth(2), second + 25);
    QCOMPARE(view->panZoom().tx, 0.0);
    act(view, "drag -100,-100");
    QCOMPARE(view->panZoom().tx, -100.0);
    csv->controller()->transformation()->resetZoom();
    // A text wider than the view fits no further than the view is wide.
    csv->openFile(write(QStringLiteral("long.csv"), "id,text\r\n1," + std::string(3000, 'w') + "\r\n"));
    // The column count tells the new table from the wide one: "No", id and text make 3, where the
    // old table had 31.
    QTRY_VERIFY(view->isReady() && view->tableGeometry().columnCount() == 3);
    QVERIFY(view->tableGeometry().columnWidth(2) > view->width()); // opened as wide as its text
    view->fitColumn(2);
    // The fitted width stops at that of the view, though the 3,000 letters need far more. A wider
    // column could not be seen whole in any case.
    QTRY_COMPARE(view->tableGeometry().columnWidth(2), double(view->width()));
}

void TestTableViewers::cellTextBarShowsACutText()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    auto *screen = push<UpdateCsvViewerScreen>(*app);
    const std::string wide(300, 'w'), giant(20000, 'g');
    // The rows cover one case each: a text that fits, a wide one, one with a line break and one
    // too long for the bar.
    screen->openFile(write(QStringLiteral("bar.csv"), "id,note\r\n1,short\r\n2," + wide + "\r\n3,\"line one\nline two\"\r\n4," +
                                                          giant + "\r\n"));
    TableView *view = screen->tableBody()->tableView();
    CellTextBar *bar = screen->tableBody()->cellTextBar();
    QTRY_VERIFY(view->isReady());
    QCOMPARE(bar->accessibleName(), QStringLiteral("Cell text"));
    QVERIFY(bar->isReadOnly());
    // Measured against the screen, since the view's position in its own parent need not change
    // when the bar pushes it down.
    const int tableTop = view->mapTo(screen, QPoint(0, 0)).y();
    // A text its column shows whole: no bar.
    act(view, "click 0,1");
    QVERIFY(!bar->isVisible());
    // The column made narrow: the bar shows the text whole above the table, which moves down for it.
    const QPoint edge = edgePoint(view, 2), narrow = edge - QPoint(int(view->tableGeometry().columnWidth(2)) - 60, 0);
    // The edge is dragged left until about 60 pixels of the column remain. The cell stays picked
    // during the drag, and the bar appears without another click.
    QTest::mousePress(view, Qt::LeftButton, {}, edge);
    QTest::mouseMove(view, narrow);
    QTest::mouseRelease(view, Qt::LeftButton, {}, narrow);
    QTRY_VERIFY(bar->isVisible());
    QCOMPARE(bar->text(), QStringLiteral("short"));
    // The table has moved down by exactly the bar's height, so the bar covers none of its rows.
    QCOMPARE(view->mapTo(screen, QPoint(0, 0)).y(), tableTop + bar->height());
    QCOMPARE(bar->mapTo(screen, QPoint(0, bar->height())).y(), view->mapTo(screen, QPoint(0, 0)).y());
    // It stays while the current cell moves, so the table does not jump; texts show on one line.
    act(view, "key Down");
    QCOMPARE(bar->text(), QString::fromStdString(wide));
    act(view, "key Down");
    QCOMPARE(bar->text(), QStringLiteral("line one line two"));
    act(view, "key Left");
    // The number fits in its column and would not call up the bar by itself. Once open, the bar
    // stays while cells are picked, or the rows would jump up and down under the keys.
    QCOMPARE(bar->text(), QStringLiteral("3"));
    QCOMPARE(view->mapTo(screen, QPoint(0, 0)).y(), tableTop + bar->height());
    // A giant text shows its beginning.
    act(view, "key Right; key Down");
    // The beginning up to the limit plus one character, the ellipsis checked on the next line.
    QCOMPARE(bar->text().size(), CellTextBar::kMaxCharacters + 1);
    QVERIFY(bar->text().endsWith(QChar(0x2026)));
    // Esc lets go of the cell and the bar; the table takes its room back.
    act(view, "key Escape");
    QVERIFY(!bar->isVisible());
    // The layout follows after an event loop turn, hence the wait for the old position.
    QTRY_COMPARE(view->mapTo(screen, QPoint(0, 0)).y(), tableTop);
    QCOMPARE(app->stack()->top(), screen); // the first Esc did not leave the screen
    // A text wider than the view shows in the bar even where its column holds it.
    screen->openFile(write(QStringLiteral("wide.csv"), "id,note\r\n1," + std::string(400, 'x') + "\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().columnCount() == 3);
    // A wide text alone does not open the bar: nothing is picked in the new table yet.
    QVERIFY(!bar->isVisible());
    act(view, "click 0,1");
    QVERIFY(bar->isVisible());
    // A new table hides it.
    screen->openFile(write(QStringLiteral("tiny.csv"), "a\r\n1\r\n"));
    QTRY_VERIFY(view->isReady() && view->tableGeometry().columnCount() == 2);
    QVERIFY(!bar->isVisible());
}

void TestTableViewers::screenReadersFollowTheSelection()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    TableView *view = shownWideTable(*app);
    QVERIFY(view);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *grid = table->tableInterface();
    QCOMPARE(grid->selectedCellCount(), 0);

    act(view, "click 2,3"); // the interface's row 3, column 4
    QAccessibleInterface *cell = grid->cellAt(3, 4);
    using Events = QList<std::pair<QAccessible::Event, int>>;
    // First the table itself, as child -1, reports that its selection changed, and then the focus
    // goes to the child that is the current cell. The index is the one the interface gives for
    // that cell, so a reader can look it up.
    QCOMPARE(table_accessible::selectionEvents(view), (Events{{QAccessible::SelectionWithin, -1}, {QAccessible::Focus, table->indexOfChild(cell)}}));
    QCOMPARE(grid->selectedCellCount(), 1);
    QCOMPARE(grid->selectedCells(), QList<QAccessibleInterface *>{cell});
    QVERIFY(cell->state().selected && cell->state().focused && cell->state().selectable);
    QVERIFY(!grid->cellAt(3, 5)->state().selected);
    QVERIFY(cell->tableCellInterface()->isSelected());

    // Everything: counted in full, listed only so far.
    act(view, "key ctrl+A");
    // 501 rows with the heading row, times the 30 source columns, is 15,030. The "No" cells are
    // not counted.
    QCOMPARE(grid->selectedCellCount(), 501 * 30);
    // The list has an upper limit because each entry needs a cell object. The count above stays
    // exact, so a reader still learns the true size.
    QCOMPARE(grid->selectedCells().size(), qsizetype(TableViewAccessible::kMaxListed));
    QCOMPARE(grid->selectedRowCount(), 501);
    QCOMPARE(grid->selectedRows().size(), qsizetype(TableViewAccessible::kMaxListed));
    QCOMPARE(grid->selectedColumnCount(), 30);
    // Interface columns are one higher than the selection's, as column 0 is "No"; the first source
    // column is therefore 1.
    QCOMPARE(grid->selectedColumns().front(), 1);
    QVERIFY(grid->isColumnSelected(1) && !grid->isColumnSelected(0)); // "No" holds headers, not cells
    QVERIFY(!grid->cellAt(4, 0)->state().selected);

    // A screen reader picks and lets go of rows and columns through the interface.
    QVERIFY(grid->selectRow(5));
    // Row numbers are the same in the interface and the selection, since both count the heading
    // row as 0. Columns are not: selectColumn(2) further down gives the selection's column 1.
    QCOMPARE(view->selection().rect(), (core::GridRect{5, 0, 6, 30}));
    QVERIFY(grid->isRowSelected(5) && !grid->isRowSelected(4));
    QCOMPARE(grid->selectedRows(), QList<int>{5});
    // A column counts as selected when its whole height is picked. One picked row crosses the 30
    // columns and fills none of them.
    QCOMPARE(grid->selectedColumnCount(), 0);
    QVERIFY(grid->unselectRow(5));
    QVERIFY(view->selection().empty());
    // Nothing is picked at this point, so there is nothing to let go of, and the call reports
    // that.
    QVERIFY(!grid->unselectRow(7));
    QVERIFY(grid->selectColumn(2));
    QCOMPARE(view->selection().rect(), (core::GridRect{0, 1, 501, 2}));
    QCOMPARE(grid->selectedColumns(), QList<int>{2});
    QVERIFY(grid->unselectRow(0)); // the heading off the column's top
    // Taking off the first row leaves a smaller rectangle, from row 1 to the end.
    QCOMPARE(view->selection().rect(), (core::GridRect{1, 1, 501, 2}));
    // The selection is a single rectangle. Without row 200 it would fall into two parts, so the
    // request is refused and nothing changes.
    QVERIFY(!grid->unselectRow(200)); // would split it
    QVERIFY(grid->unselectColumn(2));
    QVERIFY(view->selection().empty());
    // The "No" column holds row headers and cannot be picked as a column.
    QVERIFY(!grid->selectColumn(0));
}

// Makes the main function with the application object and runs the private slots as tests. The
// class is declared in a .cpp file, so its generated meta-object code is included below.
QTEST_MAIN(TestTableViewers)
#include "tst_table_viewers.moc"
