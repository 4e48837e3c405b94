// The text viewer's rules: body by extension, zoom arithmetic, picture addresses.
#include "core/text/block_heights.h"
#include "core/text/html_screen_rules.h"
#include "core/text/text_file.h"
#include "core/text/text_view_rules.h"

#include <QtTest>
#include <QTemporaryDir>

#include <random>

using namespace core;

// QTest::addColumn and QFETCH pass values through QVariant, which needs these enums declared as
// metatypes, at global scope and before the class that uses them.
Q_DECLARE_METATYPE(core::TextBody)
Q_DECLARE_METATYPE(core::MarkdownImageSource)
Q_DECLARE_METATYPE(core::HtmlImageSource)

class TestTextViewRules : public QObject
{
    Q_OBJECT

private slots:
    // Tops and lookups agree with plain running sums through random re-measures.
    void blockHeightsFollowEachMeasure()
    {
        // The fixed seed replays the same draws, so a failure can be repeated. Heights run from 0
        // to 40 inclusive; 0 is wanted, because a block with no height is the awkward case for
        // lookups.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> heights(0, 40);
        for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(5), std::size_t(1000)}) {
            std::vector<double> naive(count);
            for (double &h : naive)
                h = heights(random);
            core::BlockHeights column(naive);
            for (int round = 0; round < 300; ++round) {
                // An empty column has no block to change, and random() % 0 would be undefined.
                if (count) {
                    const std::size_t block = random() % count;
                    naive[block] = heights(random);
                    column.setHeight(block, naive[block]);
                }
                double top = 0;
                for (std::size_t i = 0; i < count; ++i) {
                    QCOMPARE(column.top(i), top);
                    // A block of height 0 covers no point, so a lookup at its top finds the next
                    // block that has height. With heights 10, 0 and 5, blocks 1 and 2 both begin
                    // at 10, and blockAt(10) is 2.
                    if (naive[i] > 0) {
                        QCOMPARE(column.blockAt(top), i);
                        // Heights here are whole numbers, so half a pixel before the end is still
                        // inside the block, even one of height 1.
                        QCOMPARE(column.blockAt(top + naive[i] - 0.5), i);
                    }
                    top += naive[i];
                }
                QCOMPARE(column.total(), top);
                QCOMPARE(column.top(count), top);
                if (count) {
                    // Points above the first block or below the last are held to the nearest end
                    // instead of failing.
                    QCOMPARE(column.blockAt(-5), std::size_t(0));
                    QCOMPARE(column.blockAt(top + 100), count - 1);
                }
            }
        }
    }

    void bodyByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<core::TextBody>("body");
        QTest::newRow("upper-case Markdown") << "/docs/README.MD" << "md" << TextBody::Markdown;
        QTest::newRow("long Markdown name") << "notes.markdown" << "markdown" << TextBody::Markdown;
        QTest::newRow("last dot decides") << "notes.md.txt" << "txt" << TextBody::Plain;
        QTest::newRow("htm is HTML") << "page.htm" << "htm" << TextBody::Html;
        QTest::newRow("html is HTML") << "C:\\web\\Index.HTML" << "html" << TextBody::Html;
        // With no dot the whole path comes back in lower case, and a dot in a folder name gives
        // "md/notes". Neither equals a known extension, so both fall to plain text.
        QTest::newRow("no dot: the whole path") << "/tmp/LICENSE" << "/tmp/license" << TextBody::Plain;
        QTest::newRow("dot in a folder name") << "/home/a.md/notes" << "md/notes" << TextBody::Plain;
        QTest::newRow("another kind typed in the dialog") << "data.csv" << "csv" << TextBody::Plain;
    }
    void bodyByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(core::TextBody, body);
        QCOMPARE(QString::fromStdString(textExtensionOf(path.toStdString())), extension);
        QCOMPARE(textBodyFor(path.toStdString()), body);
    }

    void zoom_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("pixels");
        // Base times factor gives the scale, and then the limits apply. In the third row 2.0 *
        // 1.25 = 2.5 gives 35 px, which is 14 px for each 1.0 of scale, so the stops of 42 and
        // 11.2 px are scales 3.0 and 0.8.
        QTest::newRow("pinch out stops at 42 px") << 1.0 << 10.0 << 42.0;
        QTest::newRow("pinch in stops at 11.2 px") << 1.0 << 0.1 << 11.2;
        QTest::newRow("from the base of the pinch") << 2.0 << 1.25 << 35.0;
        QTest::newRow("a base outside comes back inside") << 3.0 << 1.0 << 42.0;
    }
    void zoom()
    {
        QFETCH(double, base);
        QFETCH(double, factor);
        QFETCH(double, pixels);
        QCOMPARE(textPixels(pinchScale(base, factor)), pixels);
    }

    void doubleTap_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("after");
        QTest::newRow("1.5 goes back to 1.0") << 1.5 << 1.0;
        QTest::newRow("1.0 goes to 2.0") << 1.0 << 2.0;
        QTest::newRow("0.9 goes to 2.0") << 0.9 << 2.0;
        QTest::newRow("3.0 goes back to 1.0") << 3.0 << 1.0;
    }
    void doubleTap()
    {
        QFETCH(double, scale);
        QFETCH(double, after);
        QCOMPARE(doubleTapScale(scale), after);
    }

    void indentStopsDeep_data()
    {
        QTest::addColumn<int>("quotes");
        QTest::addColumn<int>("lists");
        QTest::addColumn<int>("steps");
        QTest::newRow("top level") << 0 << 0 << 0;
        QTest::newRow("a list in a quote") << 1 << 2 << 3;
        QTest::newRow("at the cap") << 6 << 6 << kMaxIndentSteps;
        // As deep as the parser counts (255 each): the text stays in view.
        QTest::newRow("far past the cap") << 255 << 255 << kMaxIndentSteps;
    }
    void indentStopsDeep()
    {
        QFETCH(int, quotes);
        QFETCH(int, lists);
        QFETCH(int, steps);
        QCOMPARE(indentSteps(quotes, lists), steps);
    }

    void markdownImages_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<core::MarkdownImageSource>("source");
        QTest::addColumn<QString>("location");
        QTest::addColumn<double>("width"); // 0 when there is no size suffix
        QTest::addColumn<double>("height");
        using S = MarkdownImageSource;
        QTest::newRow("https") << "https://example.org/a.png" << S::Network << "https://example.org/a.png" << 0.0 << 0.0;
        // The suffix is cut from the address and becomes width 200 and height 100. A suffix that
        // gives no usable size, such as #top or #0x10 below, stays part of the address.
        QTest::newRow("http with a size") << "http://x/a.png#200x100" << S::Network << "http://x/a.png" << 200.0 << 100.0;
        QTest::newRow("data image") << "data:image/png;base64,iVBO" << S::DataImage << "data:image/png;base64,iVBO" << 0.0 << 0.0;
        QTest::newRow("data text") << "data:text/plain;charset=utf-8,Hi" << S::DataText << "data:text/plain;charset=utf-8,Hi" << 0.0 << 0.0;
        QTest::newRow("data of another type") << "data:application/pdf;base64,JVBE" << S::None << "data:application/pdf;base64,JVBE" << 0.0 << 0.0;
        QTest::newRow("resource asset") << "resource:assets/icons/app_logo.png" << S::Resource << "resource:assets/icons/app_logo.png" << 0.0 << 0.0;
        QTest::newRow("relative path") << "img/cat.png#32x24" << S::LocalFile << "img/cat.png" << 32.0 << 24.0;
        QTest::newRow("file address") << "file:///tmp/cat.png" << S::LocalFile << "file:///tmp/cat.png" << 0.0 << 0.0;
        QTest::newRow("Windows drive path") << "C:\\pictures\\cat.png" << S::None << "C:\\pictures\\cat.png" << 0.0 << 0.0;
        QTest::newRow("other scheme") << "ftp://x/a.png" << S::None << "ftp://x/a.png" << 0.0 << 0.0;
        QTest::newRow("a fragment that is no size") << "a.png#top" << S::LocalFile << "a.png#top" << 0.0 << 0.0;
        QTest::newRow("a zero size is no size") << "a.png#0x10" << S::LocalFile << "a.png#0x10" << 0.0 << 0.0;
    }
    void markdownImages()
    {
        QFETCH(QString, address);
        QFETCH(core::MarkdownImageSource, source);
        QFETCH(QString, location);
        QFETCH(double, width);
        QFETCH(double, height);
        const MarkdownImageAddress image = readMarkdownImage(address.toStdString());
        QCOMPARE(image.source, source);
        QCOMPARE(QString::fromStdString(image.address), location);
        QCOMPARE(image.width.value_or(0), width);
        QCOMPARE(image.height.value_or(0), height);
    }

    void screenRulesOutrankTheDocument_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("expected");
        // B is passed as the body's declarations and C as those of code elements. They go at both
        // ends of a matching rule and into the tag's style. Between equal CSS declarations the
        // later one wins, so the closing copy outranks the document's font-size.
        QTest::newRow("body tag without style")
            << "<html><head><style>body{font-size:30px}</style></head><body><p>x</p></body></html>"
            << "<html><head><style>body{B;font-size:30px;B}</style></head><body style=\"B\"><p>x</p></body></html>";
        // One matching selector in a list is enough, so html > BODY.x:hover brings p along, while
        // div body p is about p and stays as it was. Braces in comments and strings do not count,
        // @media is entered, and @font-face is left alone. The last rule reaches both subjects, so
        // it gets B and C.
        QTest::newRow("style sheet rules whose subject is body or code")
            << "<style>/* body { */ html > BODY.x:hover, p{color:red} @media screen { code{font:serif} } "
               "div body p{a:'}'} @font-face{x:y} body, code{}</style><body class=x>"
            << "<style>/* body { */ html > BODY.x:hover, p{B;color:red;B} @media screen { code{C;font:serif;C} } "
               "div body p{a:'}'} @font-face{x:y} body, code{B;C;;B;C}</style><body style=\"B\" class=x>";
        // Selectors are tested against the body tag's own attributes: #b, .c and data-k match, #z
        // and .z do not. The trailing i makes 'a b' match "A B". body::before and the selectors
        // ending in p have another subject and stay unchanged, while :root is treated as reaching
        // the body.
        QTest::newRow("any selector that reaches the body")
            << "<style>#b{x:1} .c{x:2} [id=b]{x:3} [class~=\"c\"]{x:4} *{x:5} #z{x:6} .z{x:7} p{x:8} body::before{x:9} "
               "div > p{x:10} [data-k='a b' i]{x:11} body:not(.z) > p{x:12} [data-k^=A]{x:13} :root{x:14}</style>"
               "<body id=b class=\"c d\" data-k=\"A B\">"
            << "<style>#b{B;x:1;B} .c{B;x:2;B} [id=b]{B;x:3;B} [class~=\"c\"]{B;x:4;B} *{B;x:5;B} #z{x:6} .z{x:7} p{x:8} "
               "body::before{x:9} div > p{x:10} [data-k='a b' i]{B;x:11;B} body:not(.z) > p{x:12} [data-k^=A]{B;x:13;B} "
               ":root{B;x:14;B}</style><body style=\"B\" id=b class=\"c d\" data-k=\"A B\">";
        QTest::newRow("unclosed rule is left alone") << "<style>body{color:red</style>x"
                                                     << "<style>body{color:red</style><body style=\"B\">x";
        QTest::newRow("body's own style comes first") << "<body style=\"font-size:30px\">x</body>"
                                                      << "<body style=\"font-size:30px;B\">x</body>";
        QTest::newRow("single quotes") << "<BODY class=a style='color:red'>x" << "<BODY class=a style='color:red;B'>x";
        // Without a body tag, one is put in before the first content to carry B; the empty
        // document gets one too.
        QTest::newRow("implied body") << "<p>hi</p>" << "<body style=\"B\"><p>hi</p>";
        QTest::newRow("code elements") << "<body><code>a</code><pre><code class=x>b</code></pre></body>"
                                       << "<body style=\"B\"><code style=\"C\">a</code><pre><code style=\"C\" class=x>b</code></pre></body>";
        QTest::newRow("empty document") << "" << "<body style=\"B\">";
        // The alt value is decoded from the attribute and escaped again as text, so its angle
        // brackets show as characters and start no element.
        QTest::newRow("picture not shown becomes its escaped alt text")
            << "<body><p><img src=\"images/a.png\" alt=\"A &amp; <b>\"> x</p></body>"
            << "<body style=\"B\"><p>A &amp; &lt;b&gt; x</p></body>";
        QTest::newRow("self-closing, no alt") << "<body>a<img src=\"ftp://x/y.png\"/>b</body>" << "<body style=\"B\">ab</body>";
        QTest::newRow("uppercase IMG with an SVG") << "<body><IMG SRC=\"data:image/svg+xml;base64,PHN2\" ALT=logo></body>"
                                                   << "<body style=\"B\">logo</body>";
        QTest::newRow("alt text where the implied body begins") << "<img alt=x>y" << "<body style=\"B\">xy";
        // The tag is written anew from what was parsed: the first src wins over the second, "
        // 10px" becomes 10, the percentage height and the malformed attribute are dropped, and the
        // quotes in the alt value are escaped.
        QTest::newRow("shown picture keeps the parser's attributes, sizes as numbers")
            << "<body><img class=x src=\"https://h/a.png?a=1&amp;b=2\" src=\"/etc/b.png\" width=\" 10px\" height=5% "
               "alt='\"hi\"' a\"b=1></body>"
            << "<body style=\"B\"><img class=\"x\" src=\"https://h/a.png?a=1&amp;b=2\" alt=\"&quot;hi&quot;\" "
               "width=\"10\"></body>";
        // Pixel sizes from the style replace the attributes: 40 for 1 and 30.5 for 2, with upper
        // case and !important accepted. The later width:9em is not in pixels and does not displace
        // the 40.
        QTest::newRow("style size outranks the attributes")
            << "<body><img src=\"asset:a.png\" width=1 height=2 style=\"WIDTH: 40px; height:30.5PX !important; width:9em\"></body>"
            << "<body style=\"B\"><img src=\"asset:a.png\" style=\"WIDTH: 40px; height:30.5PX !important; width:9em\" "
               "width=\"40\" height=\"30.5\"></body>";
    }
    void screenRulesOutrankTheDocument()
    {
        QFETCH(QString, html);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(withScreenStyleRules(html.toStdString(), "B", "C")), expected);
    }

    void pictureFilterDecidesPerSource()
    {
        // A filter takes over the choice of what to show: "keep" passes although it is a plain
        // relative name, and the https picture, which is shown without a filter, gives way to its
        // alt text.
        const auto onlyKeep = [](std::string_view source) { return source == "keep"; };
        QCOMPARE(QString::fromStdString(withScreenStyleRules("<body><img src=keep alt=1><img src=\"https://h/a.png\" alt=2>",
                                                             "B", "C", onlyKeep)),
                 QStringLiteral("<body style=\"B\"><img src=\"keep\" alt=\"1\">2"));
    }

    // Style sheets cut anywhere or made of stray punctuation are read without reading past them.
    void brokenStyleSheetsAreHarmless()
    {
        std::mt19937 random(11);
        // The letters can spell body, code and @media, so random text can form rules that get
        // rewritten. There is no g or s, so neither an img tag nor an early end of the style
        // element can arise.
        static constexpr std::string_view kAlphabet = "{}();:'\"/*@ bodycode,>\\\n<mia";
        for (int round = 0; round < 3000; ++round) {
            std::string css;
            const int length = int(random() % 40);
            for (int i = 0; i < length; ++i)
                css += kAlphabet[random() % kAlphabet.size()];
            const std::string html = "<style>" + css + "</style><p>x</p>";
            const std::string out = withScreenStyleRules(html, "B", "C");
            // The rewrite adds declarations and a body tag and, with no picture to swap for
            // shorter alt text, removes nothing, so the output cannot be shorter.
            QVERIFY(out.size() >= html.size());
        }
    }

    void htmlImages_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<core::HtmlImageSource>("shown");
        using S = HtmlImageSource;
        QTest::newRow("base64 PNG") << "data:image/png;base64,iVBO" << S::DataImage;
        // SVG becomes alt text whether it comes as data, as an asset or over the network. The
        // extension check ignores case and any query, as logo.SVG and logo.svg?v=1 show.
        QTest::newRow("base64 SVG") << "data:image/svg+xml;base64,PHN2" << S::AltText;
        QTest::newRow("data not in base64") << "data:image/png,abc" << S::AltText;
        QTest::newRow("asset") << "asset:assets/icons/pdf.png" << S::Asset;
        QTest::newRow("SVG asset") << "asset:logo.SVG" << S::AltText;
        QTest::newRow("https picture") << "https://x/a.jpg?size=2" << S::Network;
        QTest::newRow("https SVG") << "https://x/logo.svg?v=1" << S::AltText;
        // Relative and file addresses give alt text here, whereas readMarkdownImage takes both as
        // local files.
        QTest::newRow("relative path") << "images/a.png" << S::AltText;
        QTest::newRow("file address") << "file:///tmp/a.png" << S::AltText;
    }
    void readingTextFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // its start
        QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9\n") << QString::fromUtf8("caf\xC3\xA9\n") << "";
        QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBFhi") << "hi" << "";
        QTest::newRow("empty file") << QByteArray() << "" << "";
        // 0xE9 opens a three-byte character whose other bytes never come; the offset names where
        // the bad sequence begins, after c, a and f.
        QTest::newRow("a Windows code page") << QByteArray("caf\xE9") << "" << "Invalid UTF-8 sequence at byte offset 3";
        // The length is given because the bytes contain zeros, and without it the QByteArray would
        // end at the first. 0xFF occurs nowhere in UTF-8, so the offset is 0.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEh\0i\0", 6) << "" << "Invalid UTF-8 sequence at byte offset 0";
        QTest::newRow("cut inside a character") << QByteArray("ab\xE2\x82") << "" << "Invalid UTF-8 sequence at byte offset 2";
    }
    void readingTextFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QFile file(dir.filePath("t.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const TextFileResult result = readTextFile(file.fileName().toStdString());
        QCOMPARE(QString::fromStdString(result.text), text);
        // An empty expected error is a prefix of any message, so this line proves nothing for the
        // good rows; the ok() check below covers them.
        QVERIFY2(QString::fromStdString(result.error).startsWith(error), result.error.c_str());
        QCOMPARE(result.ok(), error.isEmpty());
        const TextFileResult missing = readTextFile(dir.filePath("none.txt").toStdString());
        QVERIFY(!missing.ok());
    }

    void htmlImages()
    {
        QFETCH(QString, source);
        QFETCH(core::HtmlImageSource, shown);
        QCOMPARE(readHtmlImageSource(source.toStdString()), shown);
    }
};

QTEST_APPLESS_MAIN(TestTextViewRules)
#include "tst_text_view_rules.moc"
