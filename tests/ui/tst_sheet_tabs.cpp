// The Excel viewer's sheet tabs: where tabs lie as the row scrolls, every way of choosing one,
// what a screen reader sees, and a sheet that fails after its workbook opened.
#include "app_fixture.h"
#include "core/xlsx_fixture.h"

#include "view/doc/doc_viewer/excel_viewer_controller.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/table/sheet_tabs.h"
#include "core/table/sheet_tabs_layout.h"
#include "view/doc/table/table_body.h"
#include "view/doc/table/table_view.h"
#include "view/doc/table/zoom_buttons.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

namespace {

// Tests the sheet tabs at two levels: core::SheetTabsLayout alone, with plain numbers, and the
// whole Excel screen in an application window, with workbooks built in memory. The sheets a test
// expects to see hold one cell, so the text of cell (0, 0) tells which sheet is loaded. Choosing a
// tab changes the selection at once but the sheet arrives later, so tests poll sheetShown before
// they compare the rest. The values below name the ways a user or a screen reader can choose a
// tab.
enum class Way { Click, RightKey, EndKey, SpaceOnChosen, AccessiblePress, AccessibleFocus };

// The text goes into the XML as it is, so it must not hold characters such as < or &. An inline
// string needs no shared string table.
std::string cellSheet(const std::string &text)
{
    return fixture::sheetXml(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>)" + text + "</t></is></c></row>");
}

// Sheets "S1" to "S<count>"; only the first and the last hold a cell, which names them.
std::string manySheets(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i)
        names.push_back("S" + std::to_string(i));
    // One sheet body is given for all the names; the last sheet's part is then set by its path,
    // which for 10,000 sheets is xl/worksheets/sheet10000.xml.
    auto parts = fixture::workbookParts(names, {cellSheet("first")});
    parts["xl/worksheets/sheet" + std::to_string(count) + ".xml"] = cellSheet("last");
    return fixture::zipBytes(parts);
}

// Gives a null string when the table has no rows, so it can be polled while nothing is loaded. The
// cell's length is passed along, so no terminating zero is relied on.
QString shownText(UpdatedExelFileViewerScreen *excel)
{
    const auto &rows = excel->controller()->rows();
    return rows->rowCount() > 0 ? QString::fromUtf8(rows->cell(0, 0).data(), qsizetype(rows->cell(0, 0).size()))
                                : QString();
}

} // namespace

// Lets a test data column carry a Way and QFETCH read it back.
Q_DECLARE_METATYPE(Way)

class TestSheetTabs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void layoutLooksOnlyAtTheTabsInView_data();
    void layoutLooksOnlyAtTheTabsInView();
    void everyWayOfChoosingLoadsTheSheet_data();
    void everyWayOfChoosingLoadsTheSheet();
    void endReachesTheLastOfManySheets();
    void screenReadersSeeAPageTabList();
    void damagedSheetIsToldWhereItFails_data();
    void damagedSheetIsToldWhereItFails();

private:
    // The Excel screen showing the first sheet of `bytes`.
    UpdatedExelFileViewerScreen *open(MyApp &app, const QString &name, const std::string &bytes)
    {
        app.stack()->pushScreen<UpdatedExelFileViewerScreen>([] { return new UpdatedExelFileViewerScreen; });
        auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app.stack()->top());
        excel->openFile(writeFile(m_dir, name, bytes));
        TableView *view = excel->tableBody()->tableView();
        // The controller may be done before the view is, so both are waited for. After 20 seconds
        // the result is null, which callers must check before using the screen.
        if (!QTest::qWaitFor([excel, view] { return !excel->controller()->isLoading() && view->isReady(); }, 20000))
            return nullptr;
        return excel;
    }
    // The tab names begin with capitals and the cell texts do not, so a name can never pass for a
    // loaded cell.
    UpdatedExelFileViewerScreen *openThree(MyApp &app)
    {
        return open(app, QStringLiteral("three.xlsx"),
                    fixture::zipBytes(fixture::workbookParts(
                        {"One", "Two", "Three"}, {cellSheet("one"), cellSheet("two"), cellSheet("three")})));
    }
    // The text counts only once loading is over, the view is ready and the body shows a table
    // rather than an error. It is one look without waiting, meant for the QTRY macros.
    static bool sheetShown(UpdatedExelFileViewerScreen *excel, const QString &text)
    {
        return !excel->controller()->isSheetLoading() && excel->tableBody()->tableView()->isReady() &&
               excel->tableBody()->shows() == TableBody::Shows::Table && shownText(excel) == text;
    }

    QTemporaryDir m_dir;
};

void TestSheetTabs::layoutLooksOnlyAtTheTabsInView_data()
{
    // Tabs of one width, 2 apart, 12 in from either edge: 7 tabs of 50 fill a view of 400.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("tabWidth");
    QTest::addColumn<int>("viewWidth");
    QTest::addColumn<int>("scrolledTo");
    // The tab to bring into view after scrolling, or -1 for none.
    QTest::addColumn<int>("revealed");
    QTest::addColumn<int>("first");
    // The furthest that scrolling can go, given as the index of the tab then at the left; 0 when
    // all tabs fit.
    QTest::addColumn<int>("lastFirst");
    // Three tabs take 12 + 3 x 50 + 2 x 2 + 12 = 178 of 400, so even a scroll to 2 ends at 0.
    QTest::newRow("all fit: nothing scrolls") << 3 << 50 << 400 << 2 << 2 << 0 << 0;
    // With tab 4 first, tab 10 is the seventh and ends at 12 + 6 x 52 + 50 = 374, inside the limit
    // of 388. From tab 3 it would be the eighth and end at 426. The last possible first tab is 20
    // - 7 = 13.
    QTest::newRow("a far tab comes in at the right edge") << 20 << 50 << 400 << 0 << 10 << 4 << 13;
    QTest::newRow("an earlier tab comes in at the left edge") << 20 << 50 << 400 << 10 << 3 << 3 << 13;
    // From tab 5 the view holds tabs 5 to 11, so 9 is already in it.
    QTest::newRow("a tab in view moves nothing") << 20 << 50 << 400 << 5 << 9 << 5 << 13;
    QTest::newRow("scrolling stops where the last tab ends in view") << 20 << 50 << 400 << 100 << -1 << 13 << 13;
    QTest::newRow("the last of 65,536") << 65536 << 50 << 400 << 0 << 65535 << 65529 << 65529;
    // No tab of 500 fits into 300, so each stands alone at the left and the last one can be
    // scrolled to as well.
    QTest::newRow("a tab wider than the view stands at its left") << 3 << 500 << 300 << 0 << 1 << 1 << 2;
}

void TestSheetTabs::layoutLooksOnlyAtTheTabsInView()
{
    QFETCH(int, count);
    QFETCH(int, tabWidth);
    QFETCH(int, viewWidth);
    QFETCH(int, scrolledTo);
    QFETCH(int, revealed);
    QFETCH(int, first);
    QFETCH(int, lastFirst);
    core::SheetTabsLayout layout({.insetLeft = 12, .insetRight = 12, .spacing = 2});
    // Counts calls of the width callback. The limit checked below is 3 x (400 / 50 + 2) = 30 for
    // tabs of 50 in a view of 400, and it stays 30 for 65,536 tabs, so a layout that measures the
    // whole row fails.
    int measured = 0;
    layout.setViewWidth(viewWidth);
    layout.reset(count, [&](int) {
        ++measured;
        return tabWidth;
    });
    layout.scrollTo(scrolledTo);
    layout.reveal(revealed);
    QCOMPARE(layout.first(), first);
    QCOMPARE(layout.lastFirst(), lastFirst);
    QCOMPARE(layout.overflows(), lastFirst > 0);
    // Each tab is measured once, and only those near the view: the two ends and what it holds.
    QVERIFY2(measured <= 3 * (viewWidth / tabWidth + 2), qPrintable(QString::number(measured)));
    const auto &placed = layout.placed();
    QVERIFY(!placed.empty());
    // Scrolling goes by whole tabs: the first one placed starts exactly at the left inset and is
    // never cut.
    QCOMPARE(placed.front(), (core::SheetTabsLayout::Placed{first, 12, tabWidth}));
    // The placed tabs reach the view's right edge unless the row ends sooner, so no gap is left
    // while more tabs follow.
    QVERIFY(placed.back().index == count - 1 || placed.back().right() >= viewWidth);
    if (revealed >= 0) {
        const core::SheetTabsLayout::Placed *tab = layout.find(revealed);
        QVERIFY(tab);
        // The second case is for a tab wider than the view: at 12 + 500 = 512 it cannot end before
        // 288, so it has to stand first.
        QVERIFY(tab->right() <= viewWidth - 12 || tab->index == first);
        QCOMPARE(layout.indexAt(tab->left), revealed);
        // A tab from 12 to 62 does not include 62 itself, and the next one starts at 64.
        QCOMPARE(layout.indexAt(tab->right()), -1); // the gap between tabs
    }
}

void TestSheetTabs::everyWayOfChoosingLoadsTheSheet_data()
{
    QTest::addColumn<Way>("way");
    QTest::addColumn<QString>("shown");
    // Whether the keyboard focus is on the tabs once the sheet is shown. A click or a screen
    // reader's press leaves it elsewhere, while keys and a focus request keep it there.
    QTest::addColumn<bool>("tabsKeepTheKeys");
    QTest::newRow("click") << Way::Click << "three" << false;
    QTest::newRow("Right") << Way::RightKey << "two" << true;
    QTest::newRow("End") << Way::EndKey << "three" << true;
    QTest::newRow("Space on the chosen tab") << Way::SpaceOnChosen << "one" << true;
    QTest::newRow("screen reader's press") << Way::AccessiblePress << "three" << false;
    QTest::newRow("screen reader's focus") << Way::AccessibleFocus << "two" << true;
}

void TestSheetTabs::everyWayOfChoosingLoadsTheSheet()
{
    QFETCH(Way, way);
    QFETCH(QString, shown);
    QFETCH(bool, tabsKeepTheKeys);
    auto app = makeApp();
    // Widgets get keyboard focus only in an active window, and several of the ways below depend on
    // it.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdatedExelFileViewerScreen *excel = openThree(*app);
    QVERIFY(excel);
    SheetTabs *tabs = excel->sheetTabs();
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(tabs);
    QSignalSpy chosen(tabs, &SheetTabs::chosen);
    switch (way) {
    case Way::Click: QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center()); break;
    case Way::RightKey:
        // Shift+Tab arrives as Key_Backtab. It is sent to the table, so this row also checks that
        // the focus chain leads from the table back to the tabs.
        QTest::keyClick(excel->tableBody()->tableView(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(tabs->hasKeyboardFocus());
        QTest::keyClick(tabs, Qt::Key_Right);
        break;
    case Way::EndKey:
        tabs->focusSelected();
        QTest::keyClick(tabs, Qt::Key_End);
        break;
    case Way::SpaceOnChosen:
        // Chosen again, as after a failed read; the shown sheet simply stays.
        tabs->focusSelected();
        QTest::keyClick(tabs, Qt::Key_Space);
        // The signal comes during the key press, so no waiting is needed, and it comes even though
        // the selection does not change.
        QCOMPARE(chosen.count(), 1);
        break;
    case Way::AccessiblePress:
        // Goes through the accessibility interface, as assistive tools do, with no mouse or key
        // event. Child 2 is the third tab.
        row->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        break;
    case Way::AccessibleFocus:
        row->child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        break;
    }
    QTRY_VERIFY(sheetShown(excel, shown));
    QCOMPARE(tabs->selected(), excel->controller()->selectedSheet());
    // The name and the index have to agree, so both are checked against the controller's list.
    QCOMPARE(excel->controller()->selectedSheet(), excel->controller()->sheetNames().value(tabs->selectedIndex()));
    // Polled, because the focus may settle only after the sheet is shown.
    QTRY_COMPARE(tabs->hasKeyboardFocus(), tabsKeepTheKeys);
}

void TestSheetTabs::endReachesTheLastOfManySheets()
{
    constexpr int kSheets = 10'000;
    auto app = makeApp(900, 700);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    UpdatedExelFileViewerScreen *excel = open(*app, QStringLiteral("many.xlsx"), manySheets(kSheets));
    QVERIFY(excel);
    SheetTabs *tabs = excel->sheetTabs();
    QCOMPARE(tabs->count(), kSheets);
    QVERIFY(tabs->scrollBar()->isVisible());
    // A tab that is out of view has an empty rectangle, so this shows that the last one is not
    // placed yet.
    QVERIFY(tabs->tabRect(kSheets - 1).isEmpty());

    tabs->focusSelected();
    QTest::keyClick(tabs, Qt::Key_End);
    // The selection and the scroll position change at once; the sheet's content is waited for
    // further down.
    QCOMPARE(tabs->selectedIndex(), kSheets - 1);
    QVERIFY(tabs->rect().contains(tabs->tabRect(kSheets - 1)));
    QVERIFY(tabs->tabRect(0).isEmpty());
    QCOMPARE(tabs->scrollBar()->value(), tabs->scrollBar()->maximum());
    QTRY_VERIFY_WITH_TIMEOUT(sheetShown(excel, QStringLiteral("last")), 20000);
    QCOMPARE(excel->controller()->selectedSheet(), QStringLiteral("S10000"));
    QTRY_VERIFY(tabs->hasKeyboardFocus());

    // The wheel scrolls without choosing; the scroll bar too; Home brings the first back.
    const int first = tabs->tabLayout().first();
    // One wheel notch is 120, so 240 is two notches upwards, and each moves the row back by one
    // tab.
    QWheelEvent up(QPointF(20, 10), tabs->mapToGlobal(QPointF(20, 10)), {}, QPoint(0, 240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &up);
    QCOMPARE(tabs->tabLayout().first(), first - 2);
    // The bar's value is the index of the first tab in view, not a number of pixels.
    tabs->scrollBar()->setValue(100);
    QCOMPARE(tabs->tabLayout().first(), 100);
    QVERIFY(!tabs->tabRect(100).isEmpty());
    QCOMPARE(tabs->selectedIndex(), kSheets - 1);
    // Home is pressed while the row stands at tab 100 and the last tab is chosen, so it has to
    // both scroll and choose.
    QTest::keyClick(tabs, Qt::Key_Home);
    QCOMPARE(tabs->tabLayout().first(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(sheetShown(excel, QStringLiteral("first")), 20000);
}

void TestSheetTabs::screenReadersSeeAPageTabList()
{
    // At 360 pixels wide the twelve tabs do not fit, which puts some of them off screen and brings
    // up the scroll bar.
    auto app = makeApp(360, 700);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    std::vector<std::string> names, sheets;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("Month " + std::to_string(i));
        sheets.push_back(cellSheet("month " + std::to_string(i)));
    }
    UpdatedExelFileViewerScreen *excel =
        open(*app, QStringLiteral("months.xlsx"), fixture::zipBytes(fixture::workbookParts(names, sheets)));
    QVERIFY(excel);
    SheetTabs *tabs = excel->sheetTabs();
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(tabs);
    QCOMPARE(row->role(), QAccessible::PageTabList);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Sheets"));
    // One page tab per sheet, then the scroll bar, which the narrow window needs.
    QCOMPARE(row->childCount(), 13);
    QCOMPARE(row->child(12)->role(), QAccessible::ScrollBar);
    QAccessibleInterface *first = row->child(0);
    QAccessibleInterface *last = row->child(11);
    QCOMPARE(first->role(), QAccessible::PageTab);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("Month 12"));
    QCOMPARE(first->parent(), row);
    QCOMPARE(row->indexOfChild(last), 11);
    QCOMPARE(row->child(11), last); // one interface per tab, kept
    QVERIFY(first->state().selected && first->state().selectable && first->state().focusable);
    // Accessible rectangles are in screen coordinates, so the row's own rectangle is moved there
    // before the two are compared.
    QVERIFY(!first->state().offscreen && tabs->rect().translated(tabs->mapToGlobal(QPoint())).contains(first->rect()));
    // A tab scrolled out of view stays a child with its name, but it has no place on the screen.
    QVERIFY(last->state().offscreen && last->state().invisible && last->rect().isEmpty());
    QVERIFY(!last->state().selected && !first->state().focused);
    QCOMPARE(row->childAt(first->rect().center().x(), first->rect().center().y()), first);
    QVERIFY(last->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    // Focus on the row is focus on the chosen tab, and moves with it.
    tabs->focusSelected();
    // The widget holding the keys is the row, yet the focus is reported on the chosen tab, so a
    // reader speaks the sheet's name.
    QVERIFY(first->state().focused);
    QCOMPARE(row->focusChild(), first);
    QTest::keyClick(tabs, Qt::Key_End);
    QVERIFY(last->state().selected && last->state().focused && !last->state().offscreen);
    QVERIFY(!first->state().selected && first->state().offscreen);
    QTRY_VERIFY(sheetShown(excel, QStringLiteral("month 12")));

    // Another workbook: the old tabs' interfaces are gone, the new ones are new.
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    excel->openFile(writeFile(m_dir, QStringLiteral("two.xlsx"),
                              fixture::zipBytes(fixture::workbookParts({"A", "B"}, {cellSheet("a"), cellSheet("b")}))));
    QTRY_VERIFY(sheetShown(excel, QStringLiteral("a")));
    // Two tabs fit, so the scroll bar is no longer a child either.
    QCOMPARE(row->childCount(), 2);
    QCOMPARE(row->child(1)->text(QAccessible::Name), QStringLiteral("B"));
    // Looked up by id, because the pointers first and last must not be used once the old tabs'
    // interfaces are gone.
    QVERIFY(!QAccessible::accessibleInterface(lastId));
}

void TestSheetTabs::damagedSheetIsToldWhereItFails_data()
{
    // Counts sheets from 0, while the part names count from 1: sheet 1 is sheet2.xml.
    QTest::addColumn<int>("damaged");
    QTest::addColumn<QString>("bodyText");
    QTest::addColumn<QString>("barText");
    const QString reason = QStringLiteral("Damaged Excel file: malformed XML in xl/worksheets/sheet");
    QTest::newRow("a later sheet: in the body, by name")
        << 1 << QStringLiteral("Failed to open sheet Plan B: ") + reason + "2" << QString();
    QTest::newRow("the first sheet: the workbook does not open")
        << 0 << QString() << QStringLiteral("Failed to open Excel file: ") + reason + "1";
}

void TestSheetTabs::damagedSheetIsToldWhereItFails()
{
    QFETCH(int, damaged);
    QFETCH(QString, bodyText);
    QFETCH(QString, barText);
    auto app = makeApp();
    std::vector<std::string> sheets{cellSheet("good"), cellSheet("good")};
    // The XML stops inside an open row, so the part is found in the workbook but cannot be read to
    // its end.
    sheets[std::size_t(damaged)] = "<worksheet><sheetData><row r=\"1\">";
    app->stack()->pushScreen<UpdatedExelFileViewerScreen>([] { return new UpdatedExelFileViewerScreen; });
    auto *excel = qobject_cast<UpdatedExelFileViewerScreen *>(app->stack()->top());
    excel->openFile(writeFile(m_dir, QStringLiteral("damaged.xlsx"),
                              fixture::zipBytes(fixture::workbookParts({"Plan A", "Plan B"}, sheets))));
    QTRY_VERIFY(!excel->controller()->isLoading());
    // With the first sheet damaged the workbook itself fails to open: the message goes to the bar,
    // the body stays empty and no tabs are shown.
    if (!barText.isEmpty()) {
        QTRY_VERIFY(app->messageBars()->isShowing());
        // Only the start is compared, so the message may go on with details of the error.
        QVERIFY2(app->messageBars()->bar()->message().startsWith(barText),
                 qPrintable(app->messageBars()->bar()->message()));
        QCOMPARE(excel->tableBody()->shows(), TableBody::Shows::Nothing);
        QVERIFY(!excel->sheetTabs()->isVisible());
        return;
    }
    QTRY_VERIFY(sheetShown(excel, QStringLiteral("good")));
    excel->sheetTabs()->choose(1);
    QTRY_COMPARE(excel->tableBody()->shows(), TableBody::Shows::Error);
    QVERIFY2(excel->tableBody()->errorText().startsWith(bodyText), qPrintable(excel->tableBody()->errorText()));
    // A single sheet's failure is told in the body alone; the file name stays, because the
    // workbook is still open.
    QVERIFY(!app->messageBars()->isShowing());
    QCOMPARE(excel->frame()->fileNameLineText(), QStringLiteral("damaged.xlsx"));
    // With no table shown there is nothing to zoom.
    QVERIFY(!excel->zoomButtons()->isVisible());
    // The workbook is still open: the first sheet comes back, and the message goes.
    excel->sheetTabs()->choose(0);
    QTRY_VERIFY(sheetShown(excel, QStringLiteral("good")));
    QVERIFY(excel->controller()->sheetError().isEmpty());
}

QTEST_MAIN(TestSheetTabs)
#include "tst_sheet_tabs.moc"
