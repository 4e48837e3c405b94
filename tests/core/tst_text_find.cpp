// Finding text in the text viewer's blocks: case folding, matching in slices, stepping and
// counting, and where a match in a block's text shows in the block as laid out.
#include "core/text/case_fold.h"
#include "core/text/shown_positions.h"
#include "core/text/text_find.h"

#include <QtTest>

namespace {

// Borrows the string's own buffer, so the QString must outlive the view and stay unchanged
// meanwhile. The length is passed along, so the view does not depend on a terminating zero.
std::u16string_view view(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

// Flattens matches to one string such as "0:5 6:5", which lets a table row state them and a
// failure print them. The block number is left out and has to be checked separately.
QString spans(const std::vector<core::TextMatch> &found)
{
    QStringList out;
    for (const core::TextMatch &match : found)
        out << QStringLiteral("%1:%2").arg(match.offset).arg(match.length);
    return out.join(u' ');
}

} // namespace

class TestTextFind : public QObject
{
    Q_OBJECT
private slots:
    void findsRegardlessOfCase_data();
    void findsRegardlessOfCase();
    void foldingKeepsEveryUnitsPlace();
    void stepsAndCounts();
    void shownPositions_data();
    void shownPositions();
};

void TestTextFind::findsRegardlessOfCase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // offset:length of each match
    QTest::newRow("ASCII in any case") << "Hello hello HELLO" << "hELLo" << "0:5 6:5 12:5";
    QTest::newRow("accented capitals") << QStringLiteral("\u00C9T\u00C9 \u00E9t\u00E9") << QStringLiteral("\u00E9t\u00E9")
                                       << "0:3 4:3";
    QTest::newRow("Greek: capital, small and final sigma")
        << QStringLiteral("\u03A3\u039F\u03A6\u039F\u03A3 \u03C3\u03BF\u03C6\u03BF\u03C2")
        << QStringLiteral("\u03C3\u03BF\u03C6\u03BF\u03C3") << "0:5 6:5";
    QTest::newRow("Cyrillic") << QStringLiteral("\u0416\u0418\u0417\u041D\u042C")
                              << QStringLiteral("\u0436\u0438\u0437\u043D\u044C") << "0:5";
    QTest::newRow("Latin Extended pairs") << QStringLiteral("\u0141\u00F3d\u017A \u0142\u00D3D\u0179")
                                          << QStringLiteral("\u0142\u00F3d\u017A") << "0:4 5:4";
    QTest::newRow("Kelvin sign is a k") << QStringLiteral("5 \u212A, 5 k") << "K" << "2:1 7:1";
    QTest::newRow("sharp s is not two letters") << QStringLiteral("STRASSE stra\u00DFe") << QStringLiteral("STRA\u00DFE")
                                                << "8:6";
    QTest::newRow("next match begins after the last") << "aaaaa" << "aa" << "0:2 2:2";
    // The first try, from 0, fails at the sixth letter, b against c, yet the match begins at 2,
    // inside what was already read. Starting afresh after the failed stretch would miss it.
    QTest::newRow("query that overlaps itself") << "abababac" << "ababac" << "2:6";
    QTest::newRow("repeated first letter") << "aaab" << "aab" << "1:3";
    // Offsets count UTF-16 units and the pictograph takes two: x is 0, the pictograph 1 and 2, y
    // 3, and the second pictograph starts at 4.
    QTest::newRow("pictographs beyond the plane") << QStringLiteral("x\U0001F600y\U0001F600") << QStringLiteral("\U0001F600")
                                                  << "1:2 4:2";
    QTest::newRow("line break inside a match") << "end\nstart" << "D\nS" << "2:3";
    QTest::newRow("empty query") << "abc" << "" << "";
    QTest::newRow("query longer than the text") << "ab" << "abc" << "";
    QTest::newRow("empty text") << "" << "a" << "";
}

void TestTextFind::findsRegardlessOfCase()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const core::TextQuery search(view(query));
    QCOMPARE(spans(search.findIn(view(text), 7)), expected);
    // A scan stopped anywhere and taken up again finds the same, in the same block.
    for (const std::size_t budget : {1, 2, 3, 5}) {
        std::vector<core::TextMatch> found;
        core::TextScan scan;
        std::size_t slices = 0;
        // scan() returns false while text is left to search. The TextScan and the vector of
        // matches carry over from one call to the next, so both are declared outside the loop.
        while (!search.scan(view(text), 7, scan, budget, found))
            ++slices;
        QCOMPARE(spans(found), expected);
        QVERIFY(std::all_of(found.begin(), found.end(), [](const core::TextMatch &m) { return m.block == 7; }));
        // Only unfinished calls are counted. Five units with a budget of 2 go as 2 + 2 + 1, so (5
        // - 1) / 2 = 2 calls return false. Empty text is set apart because 0 - 1 would wrap round
        // in an unsigned type.
        QCOMPARE(slices, text.isEmpty() ? 0 : (std::size_t(text.size()) - 1) / budget);
    }
}

void TestTextFind::foldingKeepsEveryUnitsPlace()
{
    // Every unit folds to one unit that folds to itself: offsets in the folded text are the text's.
    for (char32_t unit = 0; unit < 0x10000; ++unit) {
        // The counter is wider than char16_t because a 16-bit one would wrap to 0 and never reach
        // 0x10000.
        const char16_t folded = core::foldCase(char16_t(unit));
        QVERIFY2(core::foldCase(folded) == folded, qPrintable(QString::number(unit, 16)));
        if (unit >= 0xD800 && unit < 0xE000)
            QCOMPARE(folded, char16_t(unit)); // halves of a pair are left alone
    }
    QCOMPARE(core::foldCase(u'\u00DF'), u'\u00DF');
    QCOMPARE(core::foldCase(u'\u1E9E'), u'\u00DF'); // capital sharp s
    QCOMPARE(core::foldCase(u'\u0130'), u'\u0130'); // dotted capital I folds only in Turkish
    QCOMPARE(core::foldCase(u'\uFF21'), u'\uFF41'); // full-width A
}

void TestTextFind::stepsAndCounts()
{
    using Index = std::optional<std::size_t>;
    using Batch = std::vector<core::TextMatch>;
    core::TextMatches matches;
    QCOMPARE(matches.firstFrom(0), Index());
    // The fields are block, offset and length. Batches arrive in block order, and matches within
    // one batch may share a block, as the two in block 2 do.
    QVERIFY(matches.append(std::make_shared<const Batch>(Batch{{2, 0, 1}, {2, 5, 1}, {5, 0, 1}})));
    QVERIFY(matches.append(std::make_shared<const Batch>(Batch{{9, 3, 1}})));
    // A batch must begin after the last block so far: a stale one is refused whole.
    QVERIFY(!matches.append(std::make_shared<const Batch>(Batch{{9, 8, 1}, {12, 0, 1}})));
    QVERIFY(!matches.append(std::make_shared<const Batch>(Batch{{1, 0, 1}})));
    // Still 3 + 1: {12, 0, 1} would have fitted by itself, but it came with a stale match and was
    // dropped too.
    QCOMPARE(matches.size(), 4u);
    QCOMPARE(matches[1], (core::TextMatch{2, 5, 1}));
    QCOMPARE(matches[3], (core::TextMatch{9, 3, 1}));
    // first is the index among all matches, not within the block: three matches precede block 9,
    // so its first is 3.
    QCOMPARE(matches.inBlock(2).first, 0u);
    QCOMPARE(matches.inBlock(2).matches.size(), 2u);
    QCOMPARE(matches.inBlock(9).first, 3u);
    QVERIFY(matches.inBlock(4).matches.empty());
    QCOMPARE(matches.firstFrom(0), Index(0));
    QCOMPARE(matches.firstFrom(3), Index(2));
    QCOMPARE(matches.firstFrom(9), Index(3));
    QCOMPARE(matches.firstFrom(10), Index(0)); // past the last: wraps to the first

    // The arguments are the current index, the count and whether to go forward. With no current
    // match, stepping starts at the first or the last, depending on direction.
    QCOMPARE(core::steppedMatch(1, 4, true), Index(2));
    QCOMPARE(core::steppedMatch(3, 4, true), Index(0));
    QCOMPARE(core::steppedMatch(0, 4, false), Index(3));
    QCOMPARE(core::steppedMatch(std::nullopt, 4, true), Index(0));
    QCOMPARE(core::steppedMatch(std::nullopt, 4, false), Index(3));
    QCOMPARE(core::steppedMatch(std::nullopt, 0, true), Index());

    using core::FindProgress;
    // The index counts from 0 and the label from 1, so 2 reads as 3. "No matches" waits until the
    // search has finished, since some may still turn up before that.
    QCOMPARE(core::matchCountText(2, 12, FindProgress::Finished), std::string("3 of 12"));
    QCOMPARE(core::matchCountText(2, 40, FindProgress::Searching), std::string("3 of 40"));
    QCOMPARE(core::matchCountText(std::nullopt, 5, FindProgress::Searching), std::string("0 of 5"));
    QCOMPARE(core::matchCountText(std::nullopt, 0, FindProgress::Searching), std::string("0 of 0"));
    QCOMPARE(core::matchCountText(std::nullopt, 0, FindProgress::Finished), std::string("No matches"));
}

void TestTextFind::shownPositions_data()
{
    // U+2029 ends a paragraph in a laid-out text; U+FDD0 and U+FDD1 begin and end a frame.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<int>>("offsets");
    QTest::addColumn<QList<int>>("positions");
    QTest::newRow("plain lines") << "ab\ncd" << QStringLiteral("ab\u2029cd") << QList{0, 3, 5} << QList{0, 3, 5};
    QTest::newRow("no-break space") << "a b" << QStringLiteral("a\u00A0b") << QList{2, 3} << QList{2, 3};
    // The marker and its space take two places on each line, so n, at offset 5 on the second line,
    // shows at 5 + 2 + 2 = 9.
    QTest::newRow("list marker") << "item\nnext" << QStringLiteral("\u2022 item\u2029\u2022 next") << QList{0, 4, 5, 9}
                                 << QList{2, 6, 9, 13};
    // The marker also begins with a 3, so pairing the first equal character would be wrong: the
    // text itself begins at 3, after "3. ".
    QTest::newRow("number marker like the text's start")
        << "3 apples" << QStringLiteral("3. 3 apples") << QList{0, 1, 8} << QList{3, 4, 11};
    QTest::newRow("code in a frame") << "one\ntwo" << QStringLiteral("\uFDD0one\u2029two\uFDD1") << QList{0, 3, 4, 7}
                                     << QList{1, 4, 5, 8};
    QTest::newRow("table with an empty cell")
        << "a\nb\n\nd" << QStringLiteral("\u2029\uFDD0a\u2029b\u2029\u2029d\uFDD1") << QList{0, 2, 5} << QList{2, 4, 7};
    QTest::newRow("picture inside a line")
        << "ab cd" << QStringLiteral("ab \uFFFCcd") << QList{0, 3, 4, 5} << QList{0, 4, 5, 6};
    QTest::newRow("lines the text leaves out")
        << "a\nb" << QStringLiteral("a\u2029\u2029\u2029b\u2029") << QList{0, 2, 3} << QList{0, 4, 5};
    // Never past the end, whatever the texts.
    QTest::newRow("text that is not shown") << "xyz\nlonger line" << "abc" << QList{0, 3, 4, 15} << QList{0, 3, 3, 3};
}

void TestTextFind::shownPositions()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QList<int>, offsets);
    QFETCH(QList<int>, positions);
    const core::ShownPositions map(view(text), view(shown));
    QList<int> found;
    for (const int offset : offsets)
        found << int(map.at(std::size_t(offset)));
    QCOMPARE(found, positions);
}

// No application object is created, as nothing here needs one. The moc output is included below
// because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_APPLESS_MAIN(TestTextFind)
#include "tst_text_find.moc"
