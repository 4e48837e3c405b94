// GitHub-flavoured Markdown into blocks and runs: what the Markdown view lays out.
#include "core/text/markdown_document.h"
#include "core/text/markdown_pieces.h"

#include <QtTest>

#include <array>

using namespace core;

namespace {

// One line per block: kind (with level), quote and list depth, marker, then the text.
QStringList describe(const MarkdownDocument &document)
{
    QStringList lines;
    for (const MarkdownBlock &block : document.blocks) {
        QString line;
        // There is no default case, so a compiler that warns about unhandled enum values points
        // here when a block kind is added.
        switch (block.kind) {
        case MarkdownBlockKind::Paragraph: line = "P"; break;
        case MarkdownBlockKind::Heading: line = QStringLiteral("H%1").arg(block.headingLevel); break;
        case MarkdownBlockKind::Code: line = "Code"; break;
        case MarkdownBlockKind::Rule: line = "Rule"; break;
        case MarkdownBlockKind::Html: line = "Html"; break;
        case MarkdownBlockKind::TableCell:
            // Reads as table, row, column, then "h" for a heading cell and a letter for the
            // alignment: "Cell0 0,1hr" is table 0, row 0, column 1, heading, right. The
            // alignment's number indexes the array, so its values must run from 0 to 3 in the
            // order none, left, centre, right.
            line = QStringLiteral("Cell%1 %2,%3%4%5")
                       .arg(block.table)
                       .arg(block.row)
                       .arg(block.column)
                       .arg(block.headingCell ? "h" : "")
                       .arg(std::array{"", "l", "c", "r"}[std::size_t(block.cellAlignment)]);
            break;
        }
        // Depths of zero are left out, so a plain paragraph reads "P: text" and the expected lists
        // stay short.
        if (block.quoteDepth)
            line += QStringLiteral(" q%1").arg(block.quoteDepth);
        if (block.listDepth)
            line += QStringLiteral(" l%1").arg(block.listDepth);
        if (block.marker != MarkdownMarker::None)
            line += " " + QString::fromStdString(markerText(block));
        // The colon and a space are added even when the block has no text, which is why a rule is
        // expected as "Rule: " with a space at its end.
        const std::string_view text = document.blockText(block);
        line += ": " + QString::fromUtf8(text.data(), qsizetype(text.size()));
        lines << line;
    }
    return lines;
}

} // namespace

// Qt Test runs a slot once for each row added by the slot of the same name ending in "_data".
// QFETCH picks up a column by its name, so the variable, its type and the column must agree.
class TestMarkdownDocument : public QObject
{
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QStringList>("blocks");
        QTest::newRow("headings and a soft break joined with a space")
            << QByteArray("# One\n\n###### Six\n\nfirst line\nsecond line\n")
            << QStringList{"H1: One", "H6: Six", "P: first line second line"};
        // Two spaces before the line end make a hard break. It stays in the text as a line feed,
        // and the two spaces go.
        QTest::newRow("hard break kept") << QByteArray("a  \nb\n") << QStringList{"P: a\nb"};
        // The indentation inside the fence is kept, but the last line feed before the closing
        // fence is not part of the text, and neither is the language name.
        QTest::newRow("fenced code keeps its line breaks")
            << QByteArray("```cpp\nint a;\n  int b;\n```\n") << QStringList{"Code: int a;\n  int b;"};
        QTest::newRow("rule and quote") << QByteArray("> quoted\n\n---\n") << QStringList{"P q1: quoted", "Rule: "};
        // Both list levels give blocks in one flat sequence. Nesting shows just in the depth, 1
        // for the bullets and 2 for the numbered items under "b".
        QTest::newRow("tight and nested lists")
            << QByteArray("- a\n- b\n  1. c\n  2. d\n")
            << QStringList{"P l1 \u2022: a", "P l1 \u2022: b", "P l2 1.: c", "P l2 2.: d"};
        // The second number is counted on from the first item's 3.
        QTest::newRow("ordered list from its start") << QByteArray("3. x\n4. y\n") << QStringList{"P l1 3.: x", "P l1 4.: y"};
        // The box takes the place of the bullet as the marker, and the brackets are gone from the
        // text.
        QTest::newRow("task list") << QByteArray("- [ ] todo\n- [x] done\n")
                                   << QStringList{"P l1 \u2610: todo", "P l1 \u2611: done"};
        // The heading line is row 0 and the body starts at row 1; the line of dashes is not
        // counted as a row. "--:" aligns its whole column to the right, so both "Age" and "31"
        // carry the "r".
        QTest::newRow("table cells by row and column")
            << QByteArray("| Name | Age |\n|---|--:|\n| Ann | 31 |\n")
            << QStringList{"Cell0 0,0h: Name", "Cell0 0,1hr: Age", "Cell0 1,0: Ann", "Cell0 1,1r: 31"};
        // A column of bare dashes has no alignment of its own, which is kept apart from left: "d"
        // and "4" carry no letter.
        QTest::newRow("table column alignments")
            << QByteArray("| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |\n")
            << QStringList{"Cell0 0,0hl: a", "Cell0 0,1hc: b", "Cell0 0,2hr: c", "Cell0 0,3h: d",
                           "Cell0 1,0l: 1", "Cell0 1,1c: 2", "Cell0 1,2r: 3", "Cell0 1,3: 4"};
        // Named, decimal and hexadecimal entities become UTF-8, here two bytes for 233 and three
        // for 4E2D. An unknown name stays as typed.
        QTest::newRow("entities decoded") << QByteArray("a &amp; b &#233; &#x4E2D; &unknown;\n")
                                          << QStringList{QString::fromUtf8("P: a & b \xC3\xA9 \xE4\xB8\xAD &unknown;")};
        QTest::newRow("empty text") << QByteArray("") << QStringList{};
    }
    void blocks()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QStringList, blocks);
        QCOMPARE(describe(parseMarkdown(markdown.toStdString())), blocks);
    }

    void inlineStyles()
    {
        // The run styles are powers of two: 1 emphasis, 2 strong, 4 code, 8 struck out, 16 link. A
        // bare address is found as a link without any markup. The spaces between the styled words
        // form runs of their own with style 0.
        const MarkdownDocument document =
            parseMarkdown("plain *em* **strong** `code` ~~gone~~ [link](https://x.org) https://auto.org\n");
        QStringList runs;
        // begin and length count bytes of the UTF-8 text, so they suit substr on the std::string
        // and not the converted QString.
        for (const MarkdownRun &run : document.runs)
            runs << QStringLiteral("%1:%2").arg(run.style).arg(QString::fromStdString(document.text.substr(run.begin, run.length)));
        QCOMPARE(runs, (QStringList{"0:plain ", "1:em", "0: ", "2:strong", "0: ", "4:code", "0: ", "8:gone", "0: ",
                                    "16:link", "0: ", "16:https://auto.org"}));
    }

    // Raw HTML in a paragraph is read for what it shows; other tags and comments are dropped.
    void rawHtmlInText()
    {
        const MarkdownDocument document = parseMarkdown(
            "H<sub>2</sub>O x<sup>2</sup> <kbd>Ctrl</kbd> <b>bold</b> <u>under</u> a<br>b <!-- note --> "
            "<span class=x>plain</span> <details><summary>more</summary> <img src=\"https://h/a.png\" width=\"40\" alt=\"logo\"> "
            "<i>open\n\nnext\n");
        QStringList runs;
        for (const MarkdownRun &run : document.runs)
            runs << QStringLiteral("%1:%2").arg(run.style).arg(QString::fromStdString(document.text.substr(run.begin, run.length)));
        // Tags with a Markdown equivalent share its style: kbd is code (4), b is strong (2), i is
        // emphasis (1). The others have their own: u is 32, sub 64, sup 128. Dropped tags and
        // comments do not split a run, but the spaces around them stay, hence the two before
        // "plain" and after "more". The i left open ends with its paragraph, so "next" is back to
        // 0.
        QCOMPARE(runs, (QStringList{"0:H", "64:2", "0:O x", "128:2", "0: ", "4:Ctrl", "0: ", "2:bold", "0: ", "32:under",
                                    "0: a\nb  plain more  ", "1:open", "0:next"}));
        QCOMPARE(document.images.size(), size_t(1));
        const MarkdownImage &image = document.images[0];
        QVERIFY(image.html);
        QCOMPARE(QString::fromStdString(image.address), "https://h/a.png");
        QCOMPARE(QString::fromStdString(image.alt), "logo");
        QCOMPARE(image.width, 40.0);
        // No height was given in the tag, which reads as 0.
        QCOMPARE(image.height, 0.0);
        // A block of raw HTML keeps its source, for the HTML body's rules.
        const MarkdownDocument block = parseMarkdown("<p align=\"center\">\n<img src=\"x.png\">\n</p>\n\ntext\n");
        // Unlike code, a raw HTML block keeps its last line feed.
        QCOMPARE(describe(block), (QStringList{"Html: <p align=\"center\">\n<img src=\"x.png\">\n</p>\n", "P: text"}));
    }

    void imagesKeepTheirAddressAndAlternativeText()
    {
        const MarkdownDocument document = parseMarkdown("See ![a *cat*](img/cat.png#20x10) here\n");
        // The image leaves no character behind, so the spaces on both sides of it meet.
        QCOMPARE(QString::fromStdString(document.text), "See  here");
        QCOMPARE(document.images.size(), size_t(1));
        // Position in bytes of the text where the image belongs: right after the four bytes of
        // "See ".
        QCOMPARE(document.images[0].at, 4u);
        QCOMPARE(QString::fromStdString(document.images[0].address), "img/cat.png#20x10");
        // The alternative text is flattened: the emphasis inside it leaves its word but no stars
        // and no run.
        QCOMPARE(QString::fromStdString(document.images[0].alt), "a cat");
    }

    // Long blocks in pieces of at most 16 bytes here, each cut where the text allows.
    void piecesOfLongBlocks_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QStringList>("pieces");
        // Exactly 16 bytes, so the limit itself still fits.
        QTest::newRow("short enough stays whole") << QByteArray("sixteen bytes ok\n") << QStringList{"sixteen bytes ok"};
        // The first 16 bytes are "one two three fo". The last space in them ends at byte 14, so
        // the piece is cut there and keeps the space. The next piece, "four five six ", is 14
        // bytes again, and "seven" is left over.
        QTest::newRow("after the last space in the second half")
            << QByteArray("one two three four five six seven\n") << QStringList{"one two three ", "four five six ", "seven"};
        // The backslash makes a hard break, whose line feed is byte 15 and so still fits. The
        // piece ends with it.
        QTest::newRow("a line break rather than a space")
            << QByteArray("alpha beta gam\\\nma delta\n") << QStringList{"alpha beta gam\n", "ma delta"};
        // The first 16 bytes are "int a = 1;\nint b". A space ends at byte 15, but the line feed
        // at byte 11 is chosen although it comes earlier.
        QTest::newRow("code after a line break") << QByteArray("```\nint a = 1;\nint bb = 2;\n```\n")
                                                 << QStringList{"int a = 1;\n", "int bb = 2;"};
        // The text has 21 bytes and no space. The emphasis starts after 12 of them, in the second
        // half of the limit, and the cut falls there.
        QTest::newRow("no space: where another style begins")
            << QByteArray("abcdefghijkl*mnopqrstu*\n") << QStringList{"abcdefghijkl", "mnopqrstu"};
        // The brackets open no link, so they are 40 bytes of plain text in one style, cut into 16,
        // 16 and 8.
        QTest::newRow("nothing to go by: at the limit") << QByteArray(40, '[') + "\n"
                                                        << QStringList{QString(16, '['), QString(16, '['), QString(8, '[')};
        // Three bytes a character: the limit falls inside the sixth.
        QTest::newRow("never inside a character") << QString(7, QChar(0x20AC)).toUtf8() + "\n"
                                                  << QStringList{QString(5, QChar(0x20AC)), QString(2, QChar(0x20AC))};
        // The second cell has 23 bytes, over the limit, and is still not cut.
        QTest::newRow("a table cell stays whole")
            << QByteArray("| a |\n|---|\n| one two three four five |\n") << QStringList{"a", "one two three four five"};
    }
    void piecesOfLongBlocks()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QStringList, pieces);
        const MarkdownDocument document = parseMarkdown(markdown.toStdString());
        QStringList shown;
        for (const MarkdownBlock &block : document.blocks) {
            std::uint32_t from = block.textBegin;
            // The starts leave out the block's own beginning, so a block that fits gives an empty
            // list. With the block's end added, the list can be read as the end of each piece.
            std::vector<std::uint32_t> starts = markdownPieceStarts(document, block, 16);
            starts.push_back(block.textEnd);
            for (const std::uint32_t end : starts) {
                // A start equal to the one before would make an empty piece, which also rules out
                // blocks without text in the rows above.
                QVERIFY(end > from && (end - from <= 16 || block.kind == MarkdownBlockKind::TableCell));
                shown << QString::fromStdString(document.text.substr(from, end - from));
                from = end;
            }
        }
        QCOMPARE(shown, pieces);
    }

    // A long table in pieces of whole rows: at most 3 rows or, past 24 bytes, the row that crosses them.
    void piecesOfLongTables_data()
    {
        QTest::addColumn<QByteArray>("markdown");
        QTest::addColumn<QList<int>>("firstRows");
        QTest::newRow("short enough stays whole") << QByteArray("| a | b |\n|---|---|\n| 1 | 2 |\n") << QList<int>{0};
        // The heading row counts too: five rows are split into 0 to 2 and 3 to 4.
        QTest::newRow("by rows") << QByteArray("| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n| 7 | 8 |\n")
                                 << QList<int>{0, 3};
        // The heading has 8 bytes and row 1 has 18, which makes 26. Row 1 crosses the limit of 24
        // but stays in the first piece, so the next one starts at row 2, before the limit of three
        // rows is reached.
        QTest::newRow("by bytes") << QByteArray("| head | line |\n|---|---|\n| long cell text | more |\n| x | y |\n")
                                  << QList<int>{0, 2};
    }
    void piecesOfLongTables()
    {
        QFETCH(QByteArray, markdown);
        QFETCH(QList<int>, firstRows);
        const MarkdownDocument document = parseMarkdown(markdown.toStdString());
        // The first piece is not among the starts returned, so its row 0 is put in by hand.
        QList<int> rows{0};
        for (const std::size_t start : markdownTablePieceStarts(document, 0, document.blocks.size(), 3, 24)) {
            // The starts are indexes of blocks, that is of cells. A piece must begin at a row's
            // first cell, or the row would be torn apart.
            QCOMPARE(document.blocks[start].column, 0u);
            rows << int(document.blocks[start].row);
        }
        QCOMPARE(rows, firstRows);
    }

    // Thousands of tables, each cell its own block (the benchmark times the pass).
    void manyTablesAreReadCellByCell()
    {
        std::string markdown;
        for (int t = 0; t < 2000; ++t) {
            markdown += "| a | b | c |\n|---|---|---|\n";
            for (int r = 0; r < 20; ++r)
                markdown += "| " + std::to_string(r) + " | x | y |\n";
            // The empty line ends the table. Without it the next heading line would be read as one
            // more body row.
            markdown += "\n";
        }
        const MarkdownDocument document = parseMarkdown(markdown);
        QCOMPARE(document.tableCount, 2000);
        // 21 rows a table, the heading and 20 of the body, with three cells each: 126,000 blocks.
        QCOMPARE(document.blocks.size(), size_t(2000 * 21 * 3));
    }
};

QTEST_APPLESS_MAIN(TestMarkdownDocument)
#include "tst_markdown_document.moc"
