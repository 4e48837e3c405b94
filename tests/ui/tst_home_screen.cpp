// The home screen: catalogue grid, cards, drawer, navigateToDocument, and opening files
// from the command line or a drop.
#include "app_fixture.h"

#include "kit/side_drawer.h"
#include "kit/soft_icon_button.h"
#include "kit/soft_scroll_area.h"
#include "kit/theme_host.h"
#include "core/guide/key_guide.h"
#include "shell/key_guide_sheet.h"
#include "shell/viewer_catalog.h"
#include "view/home/about_us_screen.h"
#include "view/home/catalogue_grid.h"
#include "view/home/document_card.h"
#include "view/home/drawer_item.h"
#include "view/home/faq_screen.h"
#include "view/home/home_screen.h"
#include "view/home/privacy_policy_screen.h"
#include "view/home/support_screen.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>
#include <QScrollBar>
#include <QTemporaryDir>

// Checks the home screen's catalogue, card grid, drawer, file opening and keyboard use by driving
// windows from makeApp() and reading the widgets' state back. The home screen stays at the bottom
// of the app's screen stack, so a screen that opens shows as a depth of 2 and a refusal as a depth
// of 1. Viewer registrations belong to the whole process: init() removes the PDF one before each
// test, and a test that needs a viewer calls registerStandIn() before it opens anything. Results
// that may only come through the event loop are polled.
class TestHomeScreen : public QObject
{
    Q_OBJECT
private slots:
    void init() { shell::ViewerCatalog::unregisterViewer(core::DocumentKind::Pdf); }
    void catalogueIsInOrder();
    void gridAt1280ShowsFiveThenTwo();
    void gridReflowsWithTheWindow_data();
    void gridReflowsWithTheWindow();
    void scrollingGridIsLaidOutForTheViewport();
    void cardShadowsHaveRoomInTheViewport();
    void cardLabelIsSizedAndElided();
    void navigateToDocument_data();
    void navigateToDocument();
    void cardOpensItsViewerOnlyOnceBuilt();
    void drawerEntriesOpenTheirScreensAndBackReopensTheDrawer_data();
    void drawerEntriesOpenTheirScreensAndBackReopensTheDrawer();
    void versionRowDoesNothing();
    void openFileRoutesByContentType();
    void openFileReportsMissingAndUnknownFiles_data();
    void openFileReportsMissingAndUnknownFiles();
    void droppedFileOpensLikeTheCommandLine();
    void tabStopsOnlyWhereTheFocusShows();
    void keySheetListsTheKeyTable();

private:
    static HomeScreen *home(MyApp &app) { return qobject_cast<HomeScreen *>(app.stack()->screenAt(0)); }
    static void registerStandIn()
    {
        shell::ViewerCatalog::registerViewer(core::DocumentKind::Pdf,
                                             {shell::Screen::routeNameOf<StandInViewer>(), [] { return new StandInViewer; }});
    }
};

// The name is the card's label and fileType the key that navigateToDocument() takes, so "PDF" and
// "pdf" are not interchangeable. The order matters to other tests as well, which pick a card by
// its index: cards()[2] is the PDF one.
void TestHomeScreen::catalogueIsInOrder()
{
    QStringList names, keys;
    for (const CatalogueEntry &entry : HomeScreen::catalogue()) {
        names << entry.name;
        keys << entry.fileType;
        QVERIFY(entry.asset.startsWith(QStringLiteral("assets/icons/")));
    }
    QCOMPARE(names, (QStringList{"Image", "Video", "PDF", "Excel", "Csv", "Text", "Audio"}));
    QCOMPARE(keys, (QStringList{"image", "video", "pdf", "excel", "csv", "text", "audio"}));
}

void TestHomeScreen::gridAt1280ShowsFiveThenTwo()
{
    auto app = makeApp(1280, 800);
    QCoreApplication::processEvents();
    const auto &cards = home(*app)->grid()->cards();
    QCOMPARE(cards.size(), size_t(7));
    // Available width 1264: grid area 1164 wide, centred (50 on each side), 8 inset, after the screen's 8.
    QCOMPARE(cards[0]->mapTo(home(*app), QPoint(0, 0)).x(), 66);
    // Of the 1164, an inset of 8 on each side leaves 1148; four gaps of 16 between five cards
    // leave 1084, and 1084 / 5 = 216.8. The height fits a ratio of 1.2: 216.8 / 1.2 = 180.7.
    // Widget geometry is in whole pixels, so either may be off by up to one.
    QVERIFY(qAbs(cards[0]->width() - 216.8) <= 1);
    QVERIFY(qAbs(cards[0]->height() - 180.7) <= 1);
    for (int i = 1; i < 5; ++i)
        QCOMPARE(cards[size_t(i)]->y(), cards[0]->y());
    QVERIFY(cards[5]->y() > cards[0]->y() + cards[0]->height());
    QCOMPARE(cards[5]->x(), cards[0]->x());
    QCOMPARE(cards[6]->x(), cards[1]->x());
}

// The expected counts fit one column for each 236 of window width, a card of 220 and a gap of 16.
// 471 / 236 is just under 2 and gives one column, 480 gives two, 960 / 236 = 4.07 gives four, and
// 1800 / 236 = 7.6 gives seven, which puts the whole catalogue in one row.
void TestHomeScreen::gridReflowsWithTheWindow_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("columns");
    QTest::newRow("480 wide: two columns") << 480 << 2;
    QTest::newRow("471 wide: one column") << 471 << 1;
    QTest::newRow("960 wide: four columns") << 960 << 4;
    QTest::newRow("1800 wide: seven columns") << 1800 << 7;
}

void TestHomeScreen::gridReflowsWithTheWindow()
{
    QFETCH(int, windowWidth);
    QFETCH(int, columns);
    auto app = makeApp(1280, 800);
    // resize() does not go below a widget's minimum size, so any minimum is lifted first;
    // otherwise the narrow rows could measure a wider window than they name.
    app->setMinimumSize(0, 0);
    app->resize(windowWidth, 800);
    QCoreApplication::processEvents();
    const auto &cards = home(*app)->grid()->cards();
    int inFirstRow = 0;
    for (DocumentCard *card : cards)
        inFirstRow += card->y() == cards[0]->y();
    QCOMPARE(inFirstRow, columns);
}

void TestHomeScreen::scrollingGridIsLaidOutForTheViewport()
{
    // 480 x 420: the cards do not fit, the thin bar shows and the cards stay clear of it.
    auto app = makeApp(480, 420);
    // The scroll bar can only be visible once the window is shown, and its appearing narrows the
    // viewport and so moves the cards. Both are waited for before anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    kit::SoftScrollArea *scroll = home(*app)->gridScrollArea();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QCOMPARE(scroll->verticalScrollBar()->width(), kit::theme().scrollBarExtent);
    const int viewport = scroll->viewport()->width();
    QCOMPARE(viewport, scroll->width() - kit::theme().scrollBarExtent);
    const auto &cards = home(*app)->grid()->cards();
    int right = 0;
    for (DocumentCard *card : cards)
        right = std::max(right, card->geometry().right() + 1);
    QVERIFY2(right <= viewport - 8, qPrintable(QStringLiteral("cards end at %1 of %2").arg(right).arg(viewport)));
    QCOMPARE(cards[1]->y(), cards[0]->y()); // still two columns: (456 + 16) / 236
}

void TestHomeScreen::cardShadowsHaveRoomInTheViewport()
{
    // Nothing scrolled, the bar shown: the first row's shadows reach neither the viewport's
    // top and left edges nor the bar.
    auto app = makeApp(480, 420);
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    kit::SoftScrollArea *scroll = home(*app)->gridScrollArea();
    QTRY_VERIFY(scroll->verticalScrollBar()->isVisible());
    QCOMPARE(scroll->verticalScrollBar()->value(), 0);
    // How far a shadow of the cards' depth spreads beyond the card. The lower bound of 15 gives
    // the test its meaning: with a reach near 0 the check below would pass whatever room there
    // was.
    const int reach = kit::shadowReach(DocumentCard::kDepth);
    QVERIFY(reach >= 15);
    const auto &cards = home(*app)->grid()->cards();
    // At this width these two cards make up the first row. Mapping to the viewport includes the
    // scroll position, hence the check above that it is 0: scrolled down, the top shadows would
    // fall outside.
    for (DocumentCard *card : {cards[0], cards[1]}) {
        const QRect shadows =
            QRect(card->mapTo(scroll->viewport(), QPoint(0, 0)), card->size()).adjusted(-reach, -reach, reach, reach);
        QVERIFY2(scroll->viewport()->rect().contains(shadows),
                 qPrintable(QStringLiteral("shadows of %1 at %2,%3 %4x%5 in a viewport %6 wide")
                                .arg(card->text())
                                .arg(shadows.x())
                                .arg(shadows.y())
                                .arg(shadows.width())
                                .arg(shadows.height())
                                .arg(scroll->viewport()->width())));
    }
}

// The cards have no window around them and are sized by hand. The long name must be cut to two
// lines that end in U+2026, the ellipsis, while "PDF" stays whole on a card of 217 x 181, about
// the size the grid gives it in a window 1280 wide.
void TestHomeScreen::cardLabelIsSizedAndElided()
{
    DocumentCard card(QString(), QStringLiteral("filled/image"),
                      QStringLiteral("A very long document kind name that cannot possibly fit on two lines of a card"));
    card.resize(120, 100);
    card.show();
    QCOMPARE(card.labelPixelSize(), 12.0);
    QCOMPARE(card.labelLines().size(), 2);
    QVERIFY(card.labelLines().last().endsWith(QChar(0x2026)));
    card.resize(600, 500);
    QCOMPARE(card.labelPixelSize(), 18.0);
    DocumentCard shortName(QString(), QStringLiteral("filled/image"), QStringLiteral("PDF"));
    shortName.resize(217, 181);
    shortName.show();
    QCOMPARE(shortName.labelLines(), QStringList{QStringLiteral("PDF")});
}

void TestHomeScreen::navigateToDocument_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("opens");
    QTest::newRow("pdf") << "pdf" << true;
    QTest::newRow("upper-case is not a key") << "PDF" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("unknown") << "spreadsheet" << false;
}

void TestHomeScreen::navigateToDocument()
{
    QFETCH(QString, key);
    QFETCH(bool, opens);
    // Registered for the refused rows as well, so that they are refused for their key and not for
    // want of a viewer.
    registerStandIn();
    auto app = makeApp();
    home(*app)->navigateToDocument(key);
    QCOMPARE(app->stack()->depth(), opens ? 2 : 1);
    if (!opens) {
        QVERIFY(app->messageBars()->isShowing());
        QCOMPARE(app->messageBars()->bar()->message(), QStringLiteral("Unknown document type"));
    }
}

// The same card is clicked twice in one app, with the registration in between, so the viewer has
// to be looked up at the click and not when the grid is built. Without a viewer the click is
// silent, while an unknown key in navigateToDocument() raises a message bar.
void TestHomeScreen::cardOpensItsViewerOnlyOnceBuilt()
{
    auto app = makeApp();
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    DocumentCard *pdfCard = home(*app)->grid()->cards()[2];
    QCOMPARE(pdfCard->text(), QStringLiteral("PDF"));
    QTest::mouseClick(pdfCard, Qt::LeftButton);
    QCOMPARE(app->stack()->depth(), 1);
    QVERIFY(!app->messageBars()->isShowing());
    registerStandIn();
    QTest::mouseClick(pdfCard, Qt::LeftButton);
    QCOMPARE(app->stack()->depth(), 2);
    QVERIFY(qobject_cast<StandInViewer *>(app->stack()->top()));
}

void TestHomeScreen::drawerEntriesOpenTheirScreensAndBackReopensTheDrawer_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("route");
    QTest::newRow("FAQ") << 0 << shell::Screen::routeNameOf<FaqScreen>();
    QTest::newRow("Support") << 1 << shell::Screen::routeNameOf<SupportScreen>();
    QTest::newRow("About Us") << 2 << shell::Screen::routeNameOf<AboutUsScreen>();
    QTest::newRow("Privacy Policy") << 3 << shell::Screen::routeNameOf<PrivacyPolicyScreen>();
}

void TestHomeScreen::drawerEntriesOpenTheirScreensAndBackReopensTheDrawer()
{
    QFETCH(int, row);
    QFETCH(QString, route);
    auto app = makeApp();
    HomeScreen *screen = home(*app);
    // Without the animation the drawer is open or closed as soon as a click returns, so isOpen()
    // can be checked directly. The screen itself may be pushed a little later, which is why the
    // depth is polled.
    screen->drawer()->setAnimated(false);
    QTest::mouseClick(screen->menuButton(), Qt::LeftButton);
    QVERIFY(screen->drawer()->isOpen());
    QTest::mouseClick(screen->drawerItems()[size_t(row)], Qt::LeftButton);
    QVERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(app->stack()->depth(), 2);
    QCOMPARE(app->stack()->top()->routeName(), route);
    app->stack()->top()->goBack();
    QCOMPARE(app->stack()->depth(), 1);
    QVERIFY(screen->drawer()->isOpen());
}

void TestHomeScreen::versionRowDoesNothing()
{
    auto app = makeApp();
    HomeScreen *screen = home(*app);
    screen->drawer()->setAnimated(false);
    screen->drawer()->open();
    DrawerItem *version = screen->drawerItems().back();
    QCOMPARE(version->text(), QStringLiteral("v1.0.0.2"));
    QTest::mouseClick(version, Qt::LeftButton);
    // Lets a push that was only queued run now; otherwise a depth of 1 would not show that the row
    // does nothing.
    QCoreApplication::processEvents();
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(app->stack()->depth(), 1);
    // A click outside the drawer closes it.
    QTest::mouseClick(screen->drawer(), Qt::LeftButton, {}, QPoint(screen->width() - 5, screen->height() / 2));
    QVERIFY(!screen->drawer()->isOpen());
}

void TestHomeScreen::openFileRoutesByContentType()
{
    registerStandIn();
    QTemporaryDir dir;
    // The extension is in upper case and the file stays empty, so nothing but the name, whatever
    // its case, can tell the kind.
    const QString path = dir.filePath(QStringLiteral("Quarterly REPORT.PDF"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto app = makeApp();
    app->openFile(path);
    QTRY_COMPARE(app->stack()->depth(), 2);
    auto *viewer = qobject_cast<StandInViewer *>(app->stack()->top());
    QVERIFY(viewer);
    QCOMPARE(viewer->opened, QStringList{path});
    QCOMPARE(viewer->frame()->fileNameLineText(), QStringLiteral("Quarterly REPORT.PDF"));
    // The same kind again goes to the viewer on top, not a second copy.
    app->openFile(path);
    QTRY_COMPARE(viewer->opened.size(), 2);
    QCOMPARE(app->stack()->depth(), 2);
    viewer->goBack();
    QVERIFY(qobject_cast<HomeScreen *>(app->stack()->top()));
}

// The start of the message tells the two failures apart. "gone.pdf" has a known extension but is
// never created; "archive.zip" exists but is of no kind in the catalogue; "data" has neither
// content nor an extension to go by.
void TestHomeScreen::openFileReportsMissingAndUnknownFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("messageStart");
    QTest::newRow("missing") << "gone.pdf" << false << "The file";
    QTest::newRow("unknown kind") << "archive.zip" << true << "Pellory cannot show";
    QTest::newRow("empty, without a name that says more") << "data" << true << "Pellory cannot show";
}

void TestHomeScreen::openFileReportsMissingAndUnknownFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, create);
    QFETCH(QString, messageStart);
    registerStandIn();
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto app = makeApp();
    app->openFile(path);
    // The message is awaited first. The depth is 1 from the start, so checking it before the app
    // has dealt with the file would prove nothing.
    QTRY_VERIFY(app->messageBars()->isShowing());
    QCOMPARE(app->stack()->depth(), 1);
    QVERIFY2(app->messageBars()->bar()->message().startsWith(messageStart), qPrintable(app->messageBars()->bar()->message()));
}

void TestHomeScreen::droppedFileOpensLikeTheCommandLine()
{
    registerStandIn();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dropped.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    auto app = makeApp();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // In a real drag, Qt delivers the drop only to a widget that accepted the drag. sendEvent()
    // goes around that rule, so the acceptance needs its own check. Both events merely point to
    // the mime data, which has to outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(app.get(), &drop);
    QTRY_COMPARE(app->stack()->depth(), 2);
    QCOMPARE(qobject_cast<StandInViewer *>(app->stack()->top())->opened, QStringList{path});
}

// Tab goes round the menu button, the cards and nothing unseen between them.
void TestHomeScreen::tabStopsOnlyWhereTheFocusShows()
{
    auto app = makeApp(1280, 800);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    HomeScreen *screen = home(*app);
    QWidget *start = QApplication::focusWidget();
    QVERIFY(start);
    // One round is eight stops, the menu button and seven cards, so twelve presses also cover the
    // step from the last stop back to the first. Each key goes to the widget that has the focus at
    // that moment.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(focused);
        QVERIFY2(!qobject_cast<QAbstractScrollArea *>(focused), "the grid's scroll area took the focus");
        QVERIFY(screen->isAncestorOf(focused));
    }
}

void TestHomeScreen::keySheetListsTheKeyTable()
{
    auto app = makeApp(800, 600);
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    const auto sheet = [&] { return app->findChild<shell::KeyGuideSheet *>(); };
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question)}) {
        QVERIFY(QTest::qWaitForWindowActive(app.get()));
        QTest::keySequence(app.get(), keys);
        QTRY_VERIFY2(sheet(), qPrintable(keys.toString()));
        QTreeWidget *table = sheet()->table();
        QCOMPARE(std::size_t(table->topLevelItemCount()), core::keyGuide().size());
        std::size_t rows = 0;
        for (int i = 0; i < table->topLevelItemCount(); ++i)
            rows += std::size_t(table->topLevelItem(i)->childCount());
        std::size_t entries = 0;
        for (const core::KeyGroup &group : core::keyGuide())
            entries += group.entries.size();
        QCOMPARE(rows, entries);
        QCOMPARE(table->accessibleName(), QStringLiteral("Keyboard shortcuts"));
        sheet()->reject();
        // Waits until the sheet is no longer among the app's children; if the old one were still
        // found, the next key would seem to have worked at once.
        QTRY_VERIFY(!sheet());
    }
    // A field that takes text keeps its question mark.
    auto *field = new QLineEdit(home(*app));
    field->show();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("?"));
    QCOMPARE(field->text(), QStringLiteral("?"));
    QVERIFY(!sheet());
}

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
