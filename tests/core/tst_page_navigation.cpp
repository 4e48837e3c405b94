// The PDF view's page label and typed page numbers.
#include "core/pdf/page_navigation.h"

#include <QtTest>

using namespace core::pdf;

// Checks the calculations behind the page label and page navigation: the label's text and opacity,
// the parsing of typed page numbers, and the conversion of layout points to points on a page. The
// opacity and number tests are table-driven, with QtTest running each _data function before the
// test of the same name. All inputs are passed in, including the elapsed time, so nothing waits on
// a clock and the tests share no state.
class TestPageNavigation : public QObject
{
    Q_OBJECT
private slots:
    void labelText();
    void labelOpacity_data();
    void labelOpacity();
    void pageNumber_data();
    void pageNumber();
    void pointsOnPages();
};

void TestPageNavigation::labelText()
{
    QCOMPARE(QString::fromStdString(pageLabelText(1, 1)), QStringLiteral("1 / 1"));
    QCOMPARE(QString::fromStdString(pageLabelText(250, 300)), QStringLiteral("250 / 300"));
}

void TestPageNavigation::labelOpacity_data()
{
    QTest::addColumn<double>("since");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("opacity");
    QTest::newRow("moving from hidden starts hidden") << 0.0 << 0.0 << 0.0;
    // Rows use the timing constants rather than plain milliseconds, so they still fit when a
    // duration is tuned.
    QTest::newRow("half-way through the fade-in") << kLabelFadeInMs / 2.0 << 0.0 << 0.5;
    // The fade covers what remains from the starting opacity: 0.5 + 0.5 * 0.5 = 0.75.
    QTest::newRow("a half-faded label comes back from there") << kLabelFadeInMs / 2.0 << 0.5 << 0.75;
    QTest::newRow("moving while shown stays shown") << 0.0 << 1.0 << 1.0;
    // The hold is counted from the same moment as the fade-in, not from its end.
    QTest::newRow("held until just before the fade") << kLabelHoldMs - 1.0 << 0.0 << 1.0;
    QTest::newRow("half-way out") << kLabelHoldMs + kLabelFadeOutMs / 2.0 << 0.0 << 0.5;
    // Past the end the opacity stays at 0, even for a label that began fully shown.
    QTest::newRow("gone after the fade") << kLabelHoldMs + kLabelFadeOutMs + 1.0 << 1.0 << 0.0;
}

void TestPageNavigation::labelOpacity()
{
    QFETCH(double, since);
    QFETCH(double, from);
    QFETCH(double, opacity);
    // The tolerance allows for rounding in the interpolation.
    QVERIFY2(std::abs(pageLabelOpacity(since, from) - opacity) < 1e-9,
             qPrintable(QString::number(pageLabelOpacity(since, from))));
}

void TestPageNavigation::pageNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page"); // 0: refused
    QTest::newRow("in range") << "250" << 300 << 250;
    QTest::newRow("spaces around") << "  7 " << 300 << 7;
    QTest::newRow("leading zeros") << "007" << 300 << 7;
    QTest::newRow("beyond the last page is the last") << "301" << 300 << 300;
    // Digits that overflow an int are clamped like any number beyond the last page, not refused.
    QTest::newRow("far too long for an int") << "99999999999999999999999" << 300 << 300;
    QTest::newRow("zero is the first") << "0" << 300 << 1;
    QTest::newRow("negative is the first") << "-4" << 300 << 1;
    QTest::newRow("plus sign") << "+3" << 300 << 3;
    QTest::newRow("empty refused") << "" << 300 << 0;
    QTest::newRow("sign alone refused") << "-" << 300 << 0;
    QTest::newRow("word refused") << "ten" << 300 << 0;
    QTest::newRow("fraction refused") << "2.5" << 300 << 0;
    QTest::newRow("inner space refused") << "1 2" << 300 << 0;
    // With no pages there is no range to clamp into, so even a valid number is refused.
    QTest::newRow("no pages: nothing to go to") << "1" << 0 << 0;
}

void TestPageNavigation::pageNumber()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(int, page);
    const std::optional<int> parsed = parsePageNumber(text.toStdString(), count);
    // 0 can stand for a refusal because accepted numbers are clamped to between 1 and the count.
    QCOMPARE(parsed.value_or(0), page);
}

void TestPageNavigation::pointsOnPages()
{
    // Two A4 pages: page 1 at (32, 32), page 2 at (32, 906).
    const std::vector<SizeF> sizes{{595, 842}, {595, 842}};
    const PageLayout layout = PageLayout::compute(sizes, int(sizes.size()));
    // The page index counts from 0, and the point is relative to the page's top left corner: 132 -
    // 32 = 100 and 52 - 32 = 20.
    QVERIFY((pagePointAt(layout, {132, 52}) == PagePoint{0, {100, 20}}));
    // Edges belong to the page, so a point exactly on the border still hits it.
    QVERIFY((pagePointAt(layout, {32, 906 + 842}) == PagePoint{1, {0, 842}})); // the very corner
    // Page 1 ends at 32 + 842 = 874 and page 2 starts at 906, so 890 hits neither.
    QVERIFY(!pagePointAt(layout, {100, 890})); // the margin between them
    QVERIFY(!pagePointAt(layout, {10, 100}));  // left of the page
    // Dragged past the page's edges, the point stays on it.
    QVERIFY((pointOnPage(layout, 0, {0, 2000}) == PointF{0, 842}));
    // Each axis is clamped on its own: 300 - 32 = 268 is kept, while 0 - 906 is negative and
    // becomes 0.
    QVERIFY((pointOnPage(layout, 1, {300, 0}) == PointF{268, 0}));
}

// No application object is created, so tests added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestPageNavigation)
#include "tst_page_navigation.moc"
