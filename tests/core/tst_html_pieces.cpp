// Cutting HTML into pieces that render on their own: nothing lost or repeated, bounded
// pieces and nesting whatever the input, lists that go on counting, anchors found.
#include "core/text/html_nesting.h"
#include "core/text/html_pieces.h"
#include "core/text/style_sheet_index.h"

#include <QtTest>

#include <regex>

using namespace core;

namespace {

// Cuts documents with splitHtml and checks each piece on its own: its size, nesting, text, style
// rules, anchors and pictures. The helpers measure the results without the code under test: one
// walks a piece's tags to find its depth, others join and count text. The larger inputs are
// generated with numbered markers or rows, so that loss and wrong order show up as a number. Two
// further parts are tested directly as well, the bounding of nesting before parsing and the index
// that picks style rules.
bool isVoid(std::string_view name)
{
    return name == "br" || name == "img" || name == "hr" || name == "wbr" || name == "col" || name == "input";
}

// The deepest element nesting in a piece's body, and how deep tables go in it.
struct Depths {
    // The largest values met, not those at the end, where a balanced piece is back at 0.
    int elements = 0, tables = 0;
};

// A plain scan for '<', meant for the balanced markup that splitHtml writes. For
// "<body><table><tr>" it finds 3 elements and 1 table.
Depths depthsOf(std::string_view html)
{
    Depths most;
    std::vector<std::string> open;
    int tables = 0;
    for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
        const bool closing = at + 1 < html.size() && html[at + 1] == '/';
        std::size_t begin = at + (closing ? 2 : 1), end = begin;
        // The cast is needed because isalnum is undefined for negative values, which a char of a
        // UTF-8 sequence can have.
        while (end < html.size() && std::isalnum(static_cast<unsigned char>(html[end])))
            ++end;
        const std::string name(html.substr(begin, end - begin));
        // An empty name is a comment, a doctype or a lone '<'. Void elements have no end tag, so
        // counting them would deepen the result with each one.
        if (name.empty() || isVoid(name))
            continue;
        if (closing) {
            tables -= name == "table";
            // Closes the innermost element without comparing names, which is right only for
            // properly nested tags. The check for empty keeps a stray end tag harmless.
            if (!open.empty())
                open.pop_back();
        } else {
            tables += name == "table";
            open.push_back(name);
        }
        most.elements = std::max(most.elements, int(open.size()));
        most.tables = std::max(most.tables, tables);
    }
    return most;
}

// The line break after each piece keeps texts of two pieces apart, so a marker cut in half between
// them is not found and fails the test.
std::string allText(const HtmlPieces &pieces)
{
    std::string text;
    for (const HtmlPiece &piece : pieces.pieces)
        text += piece.text + "\n";
    return text;
}

// Counts matches that do not overlap. The needle must not be empty: the search would then find the
// same place again without end.
std::size_t occurrences(const std::string &text, const std::string &needle)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

std::string repeated(const std::string &part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

} // namespace

class TestHtmlPieces : public QObject
{
    Q_OBJECT
private slots:
    void smallDocumentIsOnePiece()
    {
        // Attribute values come without quotes, and title, script and svg hold text that must not
        // show up in the piece.
        const HtmlPieces pieces = splitHtml("<html class=x><head><title>T</title><style>p{color:red}</style>"
                                            "<script>alert(1)</script></head><body id=b><p>Hello <b>big</b>\n  world</p>"
                                            "<style>h1{}</style><svg><text>no</text></svg></body></html>");
        QCOMPARE(pieces.pieces.size(), std::size_t(1));
        QCOMPARE(pieces.prologue, std::string("<!DOCTYPE html><html class=\"x\">"));
        QCOMPARE(pieces.pieces[0].styleSheet, std::string("p{color:red}")); // no h1 stands in it
        QCOMPARE(pieces.pieces[0].body, std::string("<body id=\"b\"><p>Hello <b>big</b>\n  world</p></body>"));
        // The plain text folds the line break and spaces into one space, while the body above
        // keeps them as written.
        QCOMPARE(pieces.pieces[0].text, std::string("Hello big world"));
        QCOMPARE(pieces.pieceOf("b"), std::optional<std::size_t>(0));
        QCOMPARE(pieces.pieceOf("nowhere"), std::nullopt);
    }

    // Every shape is cut into bounded pieces with nothing lost, nesting bounded.
    void hostileShapes_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<int>("texts"); // "t<n>." markers, each to be found once
        std::string divs, tables, lists, rows = "<table>", paragraph = "<p>";
        // These divs, and the tables and lists below, are left unclosed, so each stands inside the
        // one before it and the nesting grows as deep as the loop is long.
        for (int i = 0; i < 20000; ++i)
            divs += "<div>t" + std::to_string(i) + ".";
        for (int i = 0; i < 3000; ++i)
            tables += "<table><tr><td>t" + std::to_string(i) + ".";
        for (int i = 0; i < 5000; ++i)
            lists += "<ul><li>t" + std::to_string(i) + ".";
        for (int i = 0; i < 5000; ++i) {
            rows += "<tr>";
            for (int c = 0; c < 4; ++c)
                rows += c ? "<td>cell</td>" : "<td>t" + std::to_string(i) + ".</td>";
            rows += "</tr>";
        }
        // Even numbers stand in i and odd ones in b, giving one paragraph of 30000 short elements
        // with no block inside at which to cut.
        for (int i = 0; i < 30000; ++i)
            paragraph += (i % 2 ? "<b>t" : "<i>t") + std::to_string(i) + (i % 2 ? ".</b> " : ".</i> ");
        QTest::newRow("nested divs") << QByteArray::fromStdString(divs) << 20000;
        QTest::newRow("nested tables") << QByteArray::fromStdString(tables) << 3000;
        QTest::newRow("nested lists") << QByteArray::fromStdString(lists) << 5000;
        QTest::newRow("long table") << QByteArray::fromStdString(rows + "</table>") << 5000;
        QTest::newRow("one long paragraph") << QByteArray::fromStdString(paragraph) << 30000;
        // Five bytes per repeat and no space to cut at: a cut made by byte count alone could fall
        // between the two bytes of the last character.
        QTest::newRow("one long word") << QByteArray::fromStdString("<pre>" + repeated("t0.\xC3\xA9", 40000)) << 40000;
    }

    void hostileShapes()
    {
        QFETCH(QByteArray, html);
        QFETCH(int, texts);
        const HtmlPieces pieces = splitHtml(html.toStdString());
        QVERIFY(pieces.pieces.size() > 1);
        for (const HtmlPiece &piece : pieces.pieces) {
            // The margin of 4096 is for what a piece carries beyond its share of content, such as
            // the outer tags opened again in each piece.
            QVERIFY2(piece.body.size() < kHtmlLongestPiece + 4096, std::to_string(piece.body.size()).c_str());
            const Depths depths = depthsOf(piece.body);
            QVERIFY(depths.elements <= kHtmlMaxNesting + 1); // the body, and what it holds
            QVERIFY(depths.tables <= kHtmlMaxTableNesting);
            QVERIFY(QByteArray::fromStdString(piece.body).isValidUtf8());
        }
        const std::string text = allText(pieces);
        // The markers in this row are all alike, so order cannot be checked; the two-byte
        // characters are counted instead, and one cut in half would be missing.
        if (html.startsWith("<pre>")) {
            QCOMPARE(occurrences(text, "\xC3\xA9"), std::size_t(texts)); // never cut inside a character
            return;
        }
        std::size_t at = 0;
        for (int i = 0; i < texts; ++i) {
            const std::string marker = "t" + std::to_string(i) + ".";
            // Searching on from the last match checks the order and keeps the search short. The
            // dot ends the number, so "t1." does not match inside "t12.".
            const std::size_t found = text.find(marker, at);
            QVERIFY2(found != std::string::npos, marker.c_str()); // and in order
            at = found + marker.size();
        }
    }

    void longTablesAreCutBetweenRows()
    {
        std::string html = "<table border=1>";
        for (int i = 0; i < 3000; ++i)
            html += "<tr><td>row</td><td>" + std::to_string(i) + "</td></tr>";
        const HtmlPieces pieces = splitHtml(html + "</table>");
        std::size_t rows = 0;
        for (const HtmlPiece &piece : pieces.pieces) {
            // Each piece opens the table again with its attributes, now in quotes, and with the
            // tbody an HTML parser adds. A cut inside a row would break this start or the end
            // checked next.
            QVERIFY(piece.body.starts_with("<body><table border=\"1\"><tbody><tr>"));
            QVERIFY(piece.body.ends_with("</tr></tbody></table></body>"));
            rows += occurrences(piece.body, "<tr>");
        }
        QCOMPARE(rows, std::size_t(3000));
    }

    void orderedListsGoOnCounting()
    {
        std::string html = "<ol start=5>";
        for (int i = 0; i < 3000; ++i)
            html += "<li>item " + std::to_string(i) + "</li>";
        const HtmlPieces pieces = splitHtml(html + "</ol>");
        // More than two, so that at least one piece with a cut on both sides is checked.
        QVERIFY(pieces.pieces.size() > 2);
        int expected = 5;
        const std::regex start("^<body><ol start=\"(\\d+)\">");
        for (const HtmlPiece &piece : pieces.pieces) {
            std::smatch match;
            QVERIFY(std::regex_search(piece.body, match, start));
            // The start value must be 5 plus the items of all pieces before: if the first piece
            // held 100 items, the second has to start at 105.
            QCOMPARE(std::stoi(match[1]), expected);
            expected += int(occurrences(piece.body, "<li>"));
        }
        QCOMPARE(expected, 5 + 3000);
    }

    void anchorsAndPicturesAreFoundInTheirPiece()
    {
        std::string html;
        for (int i = 0; i < 2000; ++i)
            html += "<p id=p" + std::to_string(i) + ">paragraph of some length " + std::to_string(i) + "</p>";
        html += "<p><a name=end>end</a> <img src=\"https://h/a.png\" alt=a></p>";
        const HtmlPieces pieces = splitHtml(html);
        const std::size_t last = pieces.pieces.size() - 1;
        // The name of an a element is found as an anchor just like an id.
        QCOMPARE(pieces.pieceOf("end"), std::optional<std::size_t>(last));
        QCOMPARE(pieces.pieces[last].pictures, std::vector<std::string>{"https://h/a.png"});
        // The first, a middle and the last paragraph, so pieces at both ends and between are
        // looked up.
        for (const int i : {0, 700, 1999}) {
            const std::optional<std::size_t> piece = pieces.pieceOf("p" + std::to_string(i));
            QVERIFY(piece);
            // The closing quote matters: without it, "p0" and the like could match the start of a
            // longer id.
            QVERIFY(pieces.pieces[*piece].body.find("id=\"p" + std::to_string(i) + "\"") != std::string::npos);
        }
    }

    // Deep nesting loses its tags before any parser sees it; untidy documents of normal depth pass unchanged.
    void nestingIsBoundedBeforeParsing_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QByteArray>("expected");
        // Tags left open 200 times over, and "<div>" inside a script, a comment and an attribute,
        // where it is not a tag. Counting those as elements would change the output.
        const std::string untidy = repeated("<p>a<li>b<td>c<b>d</b><script>\"<div>\"</script><!-- <div> -->"
                                            "<img alt='>'><div title=\"<div>\"><br/>", 200) +
                                   repeated("</div>", 200);
        QTest::newRow("untidy but shallow") << QByteArray::fromStdString(untidy) << QByteArray::fromStdString(untidy);
        // At a depth of 2 the third and fourth div lose both their tags, and a br takes the place
        // of each start so that the lines stay apart. The inline span in the next row goes without
        // one.
        QTest::newRow("deep blocks") << QByteArray::fromStdString(repeated("<div>x", 4) + repeated("</div>", 4))
                                     << QByteArray("<div>x<div>x<br>x<br>x</div></div>");
        QTest::newRow("deep inline") << QByteArray("<b>1<i>2<span>3</span>4</i>5</b>") << QByteArray("<b>1<i>234</i>5</b>");
        QTest::newRow("stray end tags") << QByteArray("</div></b>x<div></div>") << QByteArray("</div></b>x<div></div>");
    }

    void nestingIsBoundedBeforeParsing()
    {
        QFETCH(QByteArray, html);
        QFETCH(QByteArray, expected);
        // Only the untidy row begins with a paragraph and is held to the real limit; the others
        // use 2, so their expected output stays readable.
        const int depth = html.startsWith("<p>") ? kHtmlParsedNesting : 2;
        QCOMPARE(QByteArray::fromStdString(withBoundedNesting(html.toStdString(), depth)), expected);
    }

    // Each piece gets the rules that may reach its own elements, in the sheet's order.
    void piecesGetTheRulesThatReachThem()
    {
        // Braces in a comment and in a string, and a comma inside an attribute selector, must not
        // end a rule or split a selector.
        const StyleSheetIndex index("/* { */ p { a: 1 } .x, .gone { b: 2 } div > p.y#z:hover { c: '}' } "
                                    "@media screen { li { d: 4 } h1 { e: 5 } } @media print { h2 {} } @font-face { f: 6 } "
                                    "@import 'x.css'; * { g: 7 } [data-k=\"a,b\"] { h: 8 } td.x.w { i: 9 } body{}");
        StyleVocabulary vocabulary;
        // There is no div here, yet the rule for "div > p.y#z:hover" is expected: what counts is
        // the last part, the element itself. By contrast td.x.w goes, as no class w is present,
        // and so does the print block, left without a rule.
        vocabulary.tags = {"body", "p", "li", "td"};
        vocabulary.ids = {"z"};
        vocabulary.classes = {"x", "y"};
        QCOMPARE(QString::fromStdString(index.sheetFor(vocabulary)),
                 QStringLiteral("/* { */ p { a: 1 } .x, .gone { b: 2 } div > p.y#z:hover { c: '}' } @media screen { li { d: 4 }} "
                                "* { g: 7 } [data-k=\"a,b\"] { h: 8 } body{}"));
        // Past the bound, the last of the rules that reach a piece, which win where they meet.
        std::string many;
        for (std::size_t i = 0; i < StyleSheetIndex::kMaxRulesPerPiece + 100; ++i)
            many += "p{n:" + std::to_string(i) + "}";
        const std::string kept = StyleSheetIndex(many).sheetFor(vocabulary);
        // Each rule has one opening brace, so braces count rules. The first 100 are dropped, which
        // leaves p{n:100} as the first one kept.
        QCOMPARE(std::size_t(std::count(kept.begin(), kept.end(), '{')), StyleSheetIndex::kMaxRulesPerPiece);
        QVERIFY(kept.starts_with("p{n:100}") && kept.ends_with("p{n:" + std::to_string(StyleSheetIndex::kMaxRulesPerPiece + 99) + "}"));
        // A page's sheets of many rules reach each piece only where its elements stand.
        std::string html = "<style>";
        for (int i = 0; i < 500; ++i)
            html += ".c" + std::to_string(i) + " { color: red }\n";
        html += "</style>";
        // The whole sheet has some 10000 bytes, so a piece that got all of it would break the
        // limit of 2000 below.
        for (int i = 0; i < 500; ++i)
            html += "<div class=c" + std::to_string(i) + "><p>" + std::string(200, 'x') + "</p></div>";
        const HtmlPieces pieces = splitHtml(html);
        QVERIFY(pieces.pieces.size() > 2);
        for (const HtmlPiece &piece : pieces.pieces)
            QVERIFY(piece.styleSheet.size() < 2000);
    }

    void documentsAreWhole()
    {
        // An HTML parser drops the first line break after a pre tag, so both must be written out
        // again or the next parse would lose the empty line. The '<' in the textarea is text and
        // comes out escaped.
        const HtmlPieces pieces = splitHtml("<pre>\n\nfirst line kept</pre><textarea>a<b</textarea>");
        QCOMPARE(pieces.document(0), std::string("<!DOCTYPE html><html><head><style></style></head><body><pre>\n\nfirst line kept</pre>"
                                                 "<textarea>a&lt;b</textarea></body></html>"));
        // Empty input gives no piece at all, not an empty one, so index 0 cannot be taken for
        // granted.
        QVERIFY(splitHtml("").pieces.empty());
    }
};

QTEST_APPLESS_MAIN(TestHtmlPieces)
#include "tst_html_pieces.moc"
