// Find in the text viewer: Ctrl+F, marks where the text shows, stepping, the count, and
// a search on a worker that a newer query replaces.
#include "app_fixture.h"

#include "kit/theme_host.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/text/text_blocks_view.h"
#include "view/doc/text/text_find.h"
#include "kit/find_bar.h"
#include "view/doc/text/text_searcher.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

// Drives find in the text viewer through its real widgets. A test writes a file into the shared
// temporary directory, opens it in a viewer screen, takes the find object from the text body and
// sets a query by keys or by code. The search answers later, so a test waits for the Finished
// phase before it trusts the list of matches. It then checks that list against the source text,
// the count label, the laid-out document and, in one test, the painted pixels. The theme test
// needs no window and computes contrast from the colours alone.
class TestTextViewerFind : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this first and skips all tests if it fails, so none starts without a directory
    // to write its file into.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void findStepsThroughEveryMatch();
    void marksStandOnTheFoundText_data();
    void marksStandOnTheFoundText();
    void newerQueryReplacesTheSearch();
    void marksKeepTheInkReadable_data();
    void marksKeepTheInkReadable();

private:
    // The viewer showing `bytes` as `name`, its text body, and the body's find.
    TextBlocksView *show(MyApp &app, const QString &name, const std::string &bytes)
    {
        app.stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
        auto *screen = qobject_cast<TextFileViewerScreen *>(app.stack()->top());
        screen->openFile(writeFile(m_dir, name, bytes));
        // The body is built some time after openFile() returns. The result is null when it does
        // not come in time, and also when the body is of another type, so callers verify it before
        // use.
        if (!QTest::qWaitFor([screen] { return screen->bodyWidget() != nullptr; }))
            return nullptr;
        return qobject_cast<TextBlocksView *>(screen->bodyWidget());
    }
    static TextFind *findOf(TextBlocksView *view) { return view->findChild<TextFind *>(); }
    // qWaitFor tests the condition before it waits, so a Finished left from the previous query
    // would pass at once. Callers rely on a changed query leaving that phase straight away.
    static bool finished(TextFind *find)
    {
        return QTest::qWaitFor([find] { return find->phase() == TextFind::Phase::Finished; }, 20000);
    }
    // Cuts the match out of the block's source text, so the result has the spelling of the file
    // and not that of the query.
    static QString matchedText(TextBlocksView *view, const core::TextMatch &match)
    {
        return view->source()->text(match.block).mid(match.offset, match.length);
    }
    static bool inSight(TextBlocksView *view, std::size_t match)
    {
        const QRectF rect = view->matchRect(match);
        // The whole rectangle must lie inside the viewport; a match cut by its edge does not
        // count, nor does an empty rectangle.
        return !rect.isEmpty() && QRectF(view->viewport()->rect()).contains(rect);
    }
    QTemporaryDir m_dir;
};

// Follows one find field through its life on 8000 lines, five of which hold the word: open, step,
// close, open again, change the query and clear it.
void TestTextViewerFind::findStepsThroughEveryMatch()
{
    auto app = makeApp(800, 600);
    std::string text;
    const std::vector<int> lines{3, 40, 2500, 2501, 7000}; // the last two far out of sight
    for (int i = 0; i < 8000; ++i)
        text += std::find(lines.begin(), lines.end(), i) != lines.end() ? "a Needle in line " + std::to_string(i) + "\n"
                                                                       : "hay " + std::to_string(i) + "\n";
    TextBlocksView *view = show(*app, QStringLiteral("hay.txt"), text);
    QVERIFY(view);
    QTRY_COMPARE(QApplication::focusWidget(), view);
    TextFind *find = findOf(view);
    kit::FindBar *bar = find->bar();
    QVERIFY(!bar->isVisible());

    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QVERIFY(bar->field()->hasFocus());
    QCOMPARE(bar->field()->accessibleName(), QStringLiteral("Find in text"));
    QCOMPARE(bar->countLabel()->accessibleName(), QStringLiteral("Matches"));
    QVERIFY(bar->geometry().right() < view->width() && bar->geometry().top() < 20); // top right

    // Typed in capitals while the text has "Needle", so the five matches also show that case is
    // ignored.
    QTest::keyClicks(bar->field(), QStringLiteral("NEEDLE"));
    QVERIFY(finished(find));
    QCOMPARE(view->matches().size(), lines.size());
    for (std::size_t i = 0; i < view->matches().size(); ++i)
        QCOMPARE(matchedText(view, view->matches()[i]), QStringLiteral("Needle"));
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("1 of 5"));
    QCOMPARE(bar->countLabel()->accessibleDescription(), QStringLiteral("1 of 5")); // what a screen reader reads
    QVERIFY(inSight(view, 0));

    // Enter and Shift+Enter step, wrapping, and the current match comes into sight.
    const QList<std::pair<Qt::KeyboardModifiers, int>> steps{
        {Qt::NoModifier, 2}, {Qt::NoModifier, 3}, {Qt::NoModifier, 4}, {Qt::NoModifier, 5}, {Qt::NoModifier, 1},
        {Qt::ShiftModifier, 5}, {Qt::ShiftModifier, 4}};
    for (const auto &[modifiers, shown] : steps) {
        QTest::keyClick(bar->field(), Qt::Key_Return, modifiers);
        QCOMPARE(bar->countLabel()->text(), QStringLiteral("%1 of 5").arg(shown));
        // The label counts from 1 and the view from 0: "5 of 5" goes with current match 4.
        QCOMPARE(view->currentMatch(), std::optional<std::size_t>(shown - 1));
        QVERIFY2(inSight(view, std::size_t(shown - 1)), qPrintable(QString::number(shown)));
    }

    // Esc closes the field only: the marks go, the keys are the text's again.
    const TextFileViewerScreen *screen = qobject_cast<TextFileViewerScreen *>(app->stack()->top());
    QTest::keyClick(bar->field(), Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QVERIFY(view->matches().empty());
    QVERIFY(view->hasFocus());
    QCOMPARE(app->stack()->top(), screen);

    // Opened again, the field holds the text, selected, and marks it again; typing replaces it.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(bar->field()->selectedText(), QStringLiteral("NEEDLE"));
    // Closing emptied the matches, so opening again has to run the search anew, and the test waits
    // for it as for a typed query.
    QVERIFY(finished(find));
    QCOMPARE(view->matches().size(), lines.size());
    // The old text is selected, so the first key replaces it. Without the selection the field
    // would hold "NEEDLEline 250" and find nothing.
    QTest::keyClicks(bar->field(), QStringLiteral("line 250"));
    QVERIFY(finished(find));
    QCOMPARE(view->matches().size(), 2u);
    QTest::keyClicks(bar->field(), QStringLiteral("x"));
    QVERIFY(finished(find));
    QCOMPARE(bar->countLabel()->text(), QStringLiteral("No matches"));
    QTest::keyClick(bar->field(), Qt::Key_Return); // nothing to step to
    // With no matches there is no valid index, so the current match stays unset rather than
    // becoming 0.
    QCOMPARE(view->currentMatch(), std::nullopt);
    bar->field()->clear();
    // Read without waiting: an empty field takes effect at once. It is a phase of its own, with a
    // blank label instead of "No matches".
    QCOMPARE(find->phase(), TextFind::Phase::Empty);
    QCOMPARE(bar->countLabel()->text(), QString());
}

// Each row holds the word once, in a place where its offset in the source text and its position in
// the layout can easily differ.
void TestTextViewerFind::marksStandOnTheFoundText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("block"); // where the one match is
    // Both lines belong to block 0, so the match needs an offset past the line break and the tab.
    QTest::newRow("plain") << "a.txt" << QByteArray("first line\n\tthe nEEdle here\n") << 0;
    QTest::newRow("Markdown heading") << "a.md" << QByteArray("# The Needle\n") << 0;
    QTest::newRow("list item after its marker") << "a.md" << QByteArray("intro\n\n- a needle\n") << 1;
    // The item's text begins with the same digit as its marker, so mistaking one for the other
    // would shift the mark.
    QTest::newRow("numbered item like its marker") << "a.md" << QByteArray("3. 3 needles\n") << 0;
    QTest::newRow("table cell") << "a.md" << QByteArray("| a | b |\n|---|---|\n| x | the needle |\n") << 0;
    QTest::newRow("code block") << "a.md" << QByteArray("```\nline\n  needle\n```\n") << 0;
    QTest::newRow("wide code scrolls sideways")
        << "a.md" << QByteArray("```\n" + QByteArray(400, 'w') + " needle\n```\n") << 0;
    QTest::newRow("after a picture's text")
        << "a.md" << QByteArray("see ![note](data:text/plain,hello) the needle\n") << 0;
    // The line break and the runs of spaces collapse, and the word itself is split by the end of
    // the bold text.
    QTest::newRow("HTML, whitespace collapsed") << "a.html" << QByteArray("<p>first</p><ul><li>a\n   the  <b>nee</b>dle</ul>") << 0;
    QTest::newRow("HTML table cell") << "a.html" << QByteArray("<table><tr><td>x</td><td>a needle</td></tr></table>") << 0;
    QTest::newRow("raw HTML in Markdown") << "a.md" << QByteArray("intro\n\n<div align=center><p>the <i>needle</i></p></div>\n") << 1;
}

// Checks the mark twice: by asking the layout which characters lie under it, and by reading a
// pixel of the painted window.
void TestTextViewerFind::marksStandOnTheFoundText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(int, block);
    auto app = makeApp(800, 600);
    TextBlocksView *view = show(*app, name, text.toStdString());
    QVERIFY(view);
    QTRY_VERIFY(view->isVisible());
    TextFind *find = findOf(view);
    find->open();
    find->bar()->field()->setText(QStringLiteral("needle"));
    QVERIFY(finished(find));
    QCOMPARE(view->matches().size(), 1u);
    QCOMPARE(view->matches()[0].block, std::size_t(block));
    QCOMPARE(view->currentMatch(), std::optional<std::size_t>(0));
    QVERIFY(inSight(view, 0));
    // The mark covers the word as laid out, wherever the layout put it.
    QTextDocument *document = view->blockDocument(std::size_t(block));
    // A second search, by Qt and independent of the viewer's. It ignores case by default, so it
    // finds "nEEdle" too.
    const QTextCursor word = document->find(QStringLiteral("needle"));
    QVERIFY(!word.isNull());
    const QScrollBar *sideways = view->sidewaysBar(std::size_t(block));
    // From viewport to document coordinates: the sideways scroll is added and the block's top
    // taken off. With the bar at 300 and the block's top at 40, a mark at (50, 60) is at (350, 20)
    // in the document.
    const QRectF rect = view->matchRect(0).translated(sideways ? sideways->value() : 0, -view->blockTop(std::size_t(block)));
    // Samples inside the word and not at its edges, where a fuzzy hit may round to a neighbour.
    // Hits are cursor positions between characters, so both ends of the word are allowed.
    for (const double share : {0.1, 0.5, 0.9}) {
        const QPointF at(rect.left() + share * rect.width(), rect.center().y());
        const int position = document->documentLayout()->hitTest(at, Qt::FuzzyHit);
        QVERIFY2(position >= word.selectionStart() && position <= word.selectionEnd(),
                 qPrintable(QStringLiteral("%1 at %2, word %3-%4").arg(share).arg(position).arg(word.selectionStart()).arg(word.selectionEnd())));
    }
    // And shows there, over a code block's or a cell's own background too: orange, not grey.
    const QImage shot = app->grab().toImage();
    const QPoint inside = view->viewport()->mapTo(app.get(), view->matchRect(0).topLeft().toPoint() + QPoint(2, 2));
    // The grab is in device pixels: at a ratio of 2, the logical point (100, 50) is pixel (200,
    // 100).
    const QColor seen = shot.pixelColor(inside * shot.devicePixelRatio());
    QVERIFY2(seen.red() - seen.blue() > 60, qPrintable(seen.name()));
}

void TestTextViewerFind::newerQueryReplacesTheSearch()
{
    auto app = makeApp(800, 600);
    std::string text;
    // Every line has "alpha", 100,000 matches in all; every thousandth has "needle", which makes
    // 100.
    for (int i = 0; i < 100'000; ++i)
        text += i % 1000 == 999 ? "alpha and a needle\n" : "alpha beta gamma delta\n";
    TextBlocksView *view = show(*app, QStringLiteral("big.txt"), text);
    QVERIFY(view);
    TextFind *find = findOf(view);
    auto *searcher = find->findChild<TextSearcher *>();
    std::vector<std::size_t> batches;
    // Connected before the field opens, so that the very first batch is recorded as well.
    connect(searcher, &TextSearcher::found, this, [&batches](const core::TextMatches::Batch &m) { batches.push_back(m->size()); });
    find->open();
    // A hundred thousand matches asked for, then something else before they are in.
    find->bar()->field()->setText(QStringLiteral("alpha"));
    // Set with no event loop turn in between, so nothing of the first query can have been
    // delivered yet.
    find->bar()->field()->setText(QStringLiteral("needle"));
    QVERIFY(finished(find));
    QCOMPARE(view->matches().size(), 100u);
    for (std::size_t i = 0; i < view->matches().size(); ++i) {
        QCOMPARE(matchedText(view, view->matches()[i]), QStringLiteral("needle"));
        // Strictly rising blocks rule out disorder and duplicates together.
        QVERIFY(i == 0 || view->matches()[i - 1].block < view->matches()[i].block); // in order, one a line
    }
    // The first match came by itself, ahead of the rest.
    QVERIFY(batches.size() >= 2);
    QCOMPARE(batches.front(), 1u);
    QCOMPARE(find->bar()->countLabel()->text(), QStringLiteral("1 of 100"));

    // A hundred thousand: the count still reads whole beside the field.
    find->bar()->field()->setText(QStringLiteral("alpha"));
    QVERIFY(finished(find));
    const QLabel *count = find->bar()->countLabel();
    QVERIFY2(count->text().endsWith(QStringLiteral(" of 100000")), qPrintable(count->text())); // from where the view is
    QTRY_VERIFY(count->width() >= count->sizeHint().width());
    QVERIFY(find->bar()->geometry().right() < view->width());

    // A search given up when the field closes: nothing of it arrives later.
    find->bar()->field()->setText(QStringLiteral("alpha"));
    find->close();
    QTest::qWait(200);
    QVERIFY(view->matches().empty());
    QCOMPARE(find->phase(), TextFind::Phase::Closed);
}

void TestTextViewerFind::marksKeepTheInkReadable_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestTextViewerFind::marksKeepTheInkReadable()
{
    QFETCH(bool, dark);
    kit::ThemeHost::instance().setDark(dark);
    // The theme is shared by the whole process. The guard puts light back even when a failed check
    // returns early.
    const auto light = qScopeGuard([] { kit::ThemeHost::instance().setDark(false); });
    const kit::SoftTheme &theme = kit::theme();
    // Relative luminance and contrast ratio as the accessibility guidelines define them.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Blends a translucent colour over an opaque one: black at alpha 0.5 over white gives 0.5 in
    // each channel.
    const auto over = [](const QColor &top, const QColor &bottom) {
        const double a = top.alphaF();
        return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a), top.greenF() * a + bottom.greenF() * (1 - a),
                                top.blueF() * a + bottom.blueF() * (1 - a));
    };
    const QColor ink = theme.text(0xDE000000); // the text body's ink
    for (const QColor &mark : {theme.findMatch, theme.findCurrentMatch}) {
        const QColor background = over(mark, theme.baseColor);
        // The ink may be translucent, so it is blended over the marked background before it is
        // measured.
        const double a = luminance(over(ink, background)) + 0.05, b = luminance(background) + 0.05;
        // The lighter one is divided by the darker, so the check also holds for light ink on a
        // dark theme. 4.5 is the usual minimum for body text.
        QVERIFY2(std::max(a, b) / std::min(a, b) >= 4.5, qPrintable(mark.name(QColor::HexArgb)));
    }
    // The current match stands out from the others.
    QVERIFY(theme.findCurrentMatch.alpha() > theme.findMatch.alpha()
            || std::abs(theme.findCurrentMatch.hslHue() - theme.findMatch.hslHue()) > 15);
}

QTEST_MAIN(TestTextViewerFind)
#include "tst_text_viewer_find.moc"
