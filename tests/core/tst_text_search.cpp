// Finding text on a page, the order pages are searched in and stepping through matches.
#include "core/pdf/text_search.h"

#include <QtTest>

using namespace core::pdf;

class TestTextSearch : public QObject
{
    Q_OBJECT
private slots:
    void findInText_data();
    void findInText();
    void pagesFromTheCurrentOneAndWrap();
    void matchesInDocumentOrder();
    void pointsSnapToTheNearestText();
    void answersMergeByPage();
    void selectionAcrossPages();
};

void TestTextSearch::findInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<int>>("startsAndLengths");
    QTest::newRow("every occurrence") << "the cat saw the dog" << "the" << QList<int>{0, 3, 12, 3};
    QTest::newRow("not found") << "the cat" << "dog" << QList<int>{};
    QTest::newRow("no overlap") << "aaaa" << "aa" << QList<int>{0, 2, 2, 2};
    QTest::newRow("phrase broken across lines") << "quick brown\r\nfox" << "brown fox" << QList<int>{6, 10};
    QTest::newRow("several spaces match one") << "a  b" << "a b" << QList<int>{0, 4};
    QTest::newRow("a space needs a space") << "ab" << "a b" << QList<int>{};
    QTest::newRow("query's outer spaces ignored") << "x cat y" << " cat " << QList<int>{2, 3};
    QTest::newRow("only spaces finds nothing") << "a b" << "  " << QList<int>{};
    QTest::newRow("at the very end") << "end" << "nd" << QList<int>{1, 2};
    QTest::newRow("cut off at the end") << "brow" << "brown" << QList<int>{};
}

void TestTextSearch::findInText()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QList<int>, startsAndLengths);
    const std::vector<TextRange> found = core::pdf::findInText(text.toStdU16String(), query.toStdU16String());
    QList<int> flat;
    for (const TextRange &r : found)
        flat << int(r.start) << int(r.length);
    QCOMPARE(flat, startsAndLengths);
}

void TestTextSearch::pagesFromTheCurrentOneAndWrap()
{
    QList<int> order;
    for (int i = 0; i < 5; ++i)
        order << searchedPage(i, 3, 5);
    QCOMPARE(order, (QList<int>{3, 4, 0, 1, 2}));
    QCOMPARE(searchedPage(0, 0, 1), 0);
}

void TestTextSearch::matchesInDocumentOrder()
{
    // Pages 5 and 6 were searched first (the view was on page 5), then 0 to 4.
    std::vector<TextMatch> sorted;
    const auto add = [&](int page, int n) {
        const std::size_t at = insertionPoint(sorted, page);
        for (int i = 0; i < n; ++i)
            sorted.insert(sorted.begin() + std::ptrdiff_t(at) + i, TextMatch{page, {{double(i), 0, 1, 1}}});
    };
    add(5, 2);
    add(6, 1);
    QCOMPARE(firstMatchFrom(sorted, 5), 0);
    add(1, 2);
    add(3, 1);
    QList<int> pages;
    for (const TextMatch &m : sorted)
        pages << m.page;
    QCOMPARE(pages, (QList<int>{1, 1, 3, 5, 5, 6}));
    QCOMPARE(sorted[1].rects[0].x, 1.0); // a page's own order is kept
    QCOMPARE(firstMatchFrom(sorted, 4), 3);
    QCOMPARE(firstMatchFrom(sorted, 7), 0); // past the last: wraps to the first
    QCOMPARE(firstMatchFrom({}, 0), -1);
    // Stepping wraps both ways.
    QCOMPARE(steppedMatch(5, 6, true), 0);
    QCOMPARE(steppedMatch(0, 6, false), 5);
    QCOMPARE(steppedMatch(-1, 6, false), 5);
}

void TestTextSearch::pointsSnapToTheNearestText()
{
    const std::vector<RectF> boxes{{60, 90, 10, 12}, {72, 90, 10, 12}, {60, 130, 10, 12}};
    QVERIFY((snappedToText(boxes, {65, 95}) == PointF{65, 95}));     // inside stays
    QVERIFY((snappedToText(boxes, {50, 95}) == PointF{60.5, 95}));   // left of the line
    QVERIFY((snappedToText(boxes, {200, 80}) == PointF{81.5, 90.5})); // past its end, above
    QVERIFY((snappedToText(boxes, {62, 139}) == PointF{62, 139}));   // the second line
    QVERIFY((snappedToText({}, {1, 2}) == PointF{1, 2}));
}

void TestTextSearch::answersMergeByPage()
{
    const auto placed = [](int page, double x) { return TextMatch{page, {{x, 0, 1, 1}}}; };
    const auto unplaced = [](int page) { return TextMatch{page, {}}; };
    const auto pagesOf = [](const std::vector<TextMatch> &ms) {
        QList<int> pages;
        for (const TextMatch &m : ms)
            pages << m.page;
        return pages;
    };
    // From page 5 on: page 5 placed, page 7 not; then page 2 after wrapping, out of order.
    std::vector<TextMatch> sorted;
    int current = -1;
    mergePageMatches(sorted, {placed(5, 1), placed(5, 2), unplaced(7)}, current);
    current = 1; // the second on page 5
    mergePageMatches(sorted, {unplaced(7), unplaced(2), unplaced(2)}, current);
    QCOMPARE(pagesOf(sorted), (QList<int>{2, 2, 5, 5, 7}));
    QCOMPARE(current, 3); // still page 5's second
    QCOMPARE(sorted[3].rects[0].x, 2.0);

    // Searched again from page 7: its places come; page 5 again, unplaced, keeps its places.
    mergePageMatches(sorted, {placed(7, 9), unplaced(5), unplaced(5)}, current);
    QCOMPARE(pagesOf(sorted), (QList<int>{2, 2, 5, 5, 7}));
    QCOMPARE(sorted[2].rects[0].x, 1.0);
    QCOMPARE(sorted[4].rects[0].x, 9.0);
    QCOMPARE(current, 3);

    // A page answered with another number of matches takes the new ones; the current one stays
    // on its page as far as it can.
    mergePageMatches(sorted, {unplaced(5)}, current);
    QCOMPARE(pagesOf(sorted), (QList<int>{2, 2, 5, 7}));
    QVERIFY(sorted[2].rects.empty());
    QCOMPARE(current, 2);
    mergePageMatches(sorted, {}, current);
    QCOMPARE(sorted.size(), size_t(4));
}

void TestTextSearch::selectionAcrossPages()
{
    const PointF a{10, 20}, b{30, 40};
    QCOMPARE(selectionParts(2, a, 2, b), (std::vector<PageSelection>{{2, false, a, b}}));
    const std::vector<PageSelection> down{{1, false, a, kPageEnd}, {2, true, {}, {}}, {3, false, kPageStart, b}};
    QCOMPARE(selectionParts(1, a, 3, b), down);
    // Dragged upwards: the same parts, in page order.
    QCOMPARE(selectionParts(3, b, 1, a), down);
    QCOMPARE(selectionParts(4, a, 5, b), (std::vector<PageSelection>{{4, false, a, kPageEnd}, {5, false, kPageStart, b}}));
}

QTEST_APPLESS_MAIN(TestTextSearch)
#include "tst_text_search.moc"
