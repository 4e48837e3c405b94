// The text viewer: frame, body by extension, one-step loading, failures, the shared zoom and the keys.
#include "app_fixture.h"

#include "kit/theme_host.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "core/text/markdown_pieces.h"
#include "view/doc/text/markdown_block_source.h"
#include "view/doc/text/markdown_image_loader.h"
#include "view/doc/text/plain_text_source.h"
#include "view/doc/text/markdown_text_document.h"
#include "view/doc/text/html_block_source.h"
#include "view/doc/text/text_blocks_view.h"
#include "view/home/home_screen.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

// Drives a text viewing screen through a running app, and checks finer layout on the Markdown and
// plain text sources directly, without a window. The screen tests build an app, push the screen
// onto its stack, write a file, open it, wait from the event loop for the body, and then read the
// text documents behind the blocks of the view. The source tests parse a string, build documents
// from ranges of blocks and measure those. A slot ending in _data fills a table by column name,
// and the slot it is named after runs once for each row. The temporary directory and the theme
// host outlive a single test, so a test that turns the theme dark turns it back.
Q_DECLARE_METATYPE(core::TextBody)

namespace {
// Where a key leaves the view, from its scroll bar's steps.
enum class Lands { Top, Bottom, PageDown, PageUp, LineDown, LineUp };
} // namespace
// Registered so that a test table can carry it in a column, as the key test does. The macro has to
// stand at global scope, which is why it follows the unnamed namespace instead of sitting in it.
Q_DECLARE_METATYPE(Lands)

class TestTextViewer : public QObject
{
    Q_OBJECT
private slots:
    // When this check fails Qt Test runs none of the test slots, so the others can use the
    // directory without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cardOpensTheEmptyScreen();
    void bodyFollowsTheExtension_data();
    void bodyFollowsTheExtension();
    void failedReadKeepsWhatWasShown();
    void zoomByPinchAndDoubleTap();
    void markdownHeadingsScaleWithTheText();
    void htmlBodyKeepsTheScreensSize_data();
    void htmlBodyKeepsTheScreensSize();
    void bodiesTakeTheVariantsInk_data();
    void bodiesTakeTheVariantsInk();
    void linksReadOnTheVariantsBackground_data();
    void linksReadOnTheVariantsBackground();
    void dialogOffersTheTextExtensions();
    void longTextShowsAtOnce();
    void markdownSelectionStaysInItsBlock();
    void wideCodeScrollsSideways();
    void htmlLinkToAnIdScrollsThere();
    void markdownPicturesByTheirAddress();
    void markdownTableColumnsKeepTheirAlignment();
    void deeplyNestedMarkdownStaysInView();
    void markdownRawHtmlIsRendered();
    void keysScrollAtOnce_data();
    void keysScrollAtOnce();
    void longLinesComeInShortPieces_data();
    void longLinesComeInShortPieces();
    void longMarkdownBlocksComeInPieces();
    void longTablesComeInPiecesOfRows();
    void quotesHaveABarForEachLevel_data();
    void quotesHaveABarForEachLevel();
    void listMarkersHangInTheIndent_data();
    void listMarkersHangInTheIndent();
    void paragraphOfFailedPicturesTakesNoSpace_data();
    void paragraphOfFailedPicturesTakesNoSpace();

private:
    // Takes bytes and not a QString, so that a test can write text that is not valid UTF-8, such
    // as "caf\xE9". Several tests reuse a name like a.md in the same directory, so a test writes
    // its file anew before it opens it.
    QString write(const QString &name, const std::string &bytes) { return writeFile(m_dir, name, bytes); }
    // Puts the screen on the stack directly, past the home screen, and hands back the stack's new
    // top. The pointer is borrowed: no test deletes it, and it is used only while the app is
    // alive. It is null if the top is not this kind of screen.
    TextFileViewerScreen *push(MyApp &app)
    {
        app.stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
        return qobject_cast<TextFileViewerScreen *>(app.stack()->top());
    }
    // Lasts as long as the test object and removes its files when it is destroyed.
    QTemporaryDir m_dir;
};

// Takes the way through the home screen, unlike push(), so the name "text" must lead to this
// screen.
void TestTextViewer::cardOpensTheEmptyScreen()
{
    auto app = makeApp();
    qobject_cast<HomeScreen *>(app->stack()->top())->navigateToDocument(QStringLiteral("text"));
    auto *screen = qobject_cast<TextFileViewerScreen *>(app->stack()->top());
    QVERIFY(screen);
    QCOMPARE(screen->frame()->params().title, QStringLiteral("Text View"));
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("No Text file selected"));
    // No body exists before the first file has loaded. The other tests rest on this: they wait for
    // bodyWidget() to become non-null as the sign that loading is done.
    QVERIFY(!screen->bodyWidget());
}

// The rows cover an extension in capitals, a name with two suffixes where the last one decides,
// the short form of the HTML extension, and a name with no extension, which falls back to plain
// text.
void TestTextViewer::bodyFollowsTheExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<core::TextBody>("body");
    QTest::newRow("README.MD is Markdown") << "README.MD" << core::TextBody::Markdown;
    QTest::newRow("notes.md.txt is plain") << "notes.md.txt" << core::TextBody::Plain;
    QTest::newRow("page.htm is HTML") << "page.htm" << core::TextBody::Html;
    QTest::newRow("no extension is plain") << "LICENSE" << core::TextBody::Plain;
}

void TestTextViewer::bodyFollowsTheExtension()
{
    QFETCH(QString, name);
    QFETCH(core::TextBody, body);
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    // One content serves the three kinds of body and tells them apart. "# " is a heading mark only
    // in Markdown, and "&amp;" is decoded by Markdown and HTML but stays as written in plain text.
    // The first three bytes are the UTF-8 byte order mark.
    screen->openFile(write(name, "\xEF\xBB\xBF# Title\n\nText &amp; more\n"));
    QTRY_VERIFY(screen->bodyWidget());
    QCOMPARE(screen->body(), body);
    QCOMPARE(screen->frame()->fileNameLineText(), name);
    QCOMPARE(screen->fileContent(), QStringLiteral("# Title\n\nText &amp; more\n")); // the mark is dropped
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks);
    QCOMPARE(blocks->isSelectable(), body != core::TextBody::Html); // rendered HTML is not selectable
    if (body == core::TextBody::Html) {
        // To HTML the number sign is an ordinary character and the blank line is white space, so
        // everything runs together into one line, with the entity decoded.
        QCOMPARE(blocks->blockDocument(0)->toPlainText().trimmed(), QStringLiteral("# Title Text & more"));
        return;
    }
    const QString first = blocks->blockDocument(0)->toPlainText();
    // Markdown makes the heading a block of its own, while the plain text fits in one block. The
    // final line break is not part of that block's document, though fileContent() has it.
    QCOMPARE(first, body == core::TextBody::Markdown ? QStringLiteral("Title") : QStringLiteral("# Title\n\nText &amp; more"));
    // Assistive technology reads the whole text.
    QAccessibleInterface *readable = QAccessible::queryAccessibleInterface(blocks);
    QVERIFY(readable && readable->textInterface());
    QCOMPARE(readable->text(QAccessible::Name), body == core::TextBody::Markdown ? QStringLiteral("Document") : QStringLiteral("Text"));
    // The accessible text joins the blocks: a line break stands between the two Markdown blocks
    // and none after the last. Plain text keeps the closing line break that its block document
    // leaves out.
    const QString whole = readable->textInterface()->text(0, readable->textInterface()->characterCount());
    QCOMPARE(whole, body == core::TextBody::Markdown ? QStringLiteral("Title\nText & more") : QStringLiteral("# Title\n\nText &amp; more\n"));
}

// Loads a good file, then a bad one, and checks that path, text and zoom are still those of the
// good one. An empty file follows, because it must count as a success and not as another failure.
void TestTextViewer::failedReadKeepsWhatWasShown()
{
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(QStringLiteral("good.txt"), "hello"));
    QTRY_COMPARE(screen->fileContent(), QStringLiteral("hello"));
    // Moves the zoom away from 1.0, so that the later checks can tell a kept zoom from a reset
    // one.
    screen->doubleTapped();
    QCOMPARE(screen->scale(), 2.0);
    // Also makes the test fail if the message is never logged. The letters c, a and f take offsets
    // 0 to 2, so the bad byte is at offset 3.
    QTest::ignoreMessage(QtDebugMsg, "Pick file error: Invalid UTF-8 sequence at byte offset 3");
    // The spy has to exist before openFile(), or a signal sent early would be missed.
    QSignalSpy finished(screen, &TextFileViewerScreen::fileLoadFinished);
    // In UTF-8 the byte E9 opens a sequence of three bytes, and here the file ends right after it.
    screen->openFile(write(QStringLiteral("latin1.txt"), "caf\xE9"));
    QVERIFY(finished.wait());
    QCOMPARE(finished.first().first().toBool(), false);
    // The selection must still name the file that is shown, not the one that was asked for last.
    QCOMPARE(screen->selectedFile(), m_dir.filePath(QStringLiteral("good.txt")));
    QCOMPARE(screen->fileContent(), QStringLiteral("hello"));
    QCOMPARE(screen->scale(), 2.0);
    // An empty file shows its name and an empty body; a new file resets the zoom.
    screen->openFile(write(QStringLiteral("empty.txt"), ""));
    // Waits on the name, since the body widget is there already from the first file and would end
    // the wait at once.
    QTRY_COMPARE(screen->frame()->fileNameLineText(), QStringLiteral("empty.txt"));
    QCOMPARE(screen->fileContent(), QString());
    QCOMPARE(screen->scale(), 1.0);
}

// Walks the zoom through both limits, a pinch from the middle of the range and the double tap,
// reading the scale and, at first, the font size that follows from it.
void TestTextViewer::zoomByPinchAndDoubleTap()
{
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(QStringLiteral("z.txt"), "zoom me"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *plain = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    // Asks for the block's document on each call, so the reading holds even if a zoom step puts
    // another document in its place.
    const auto pixels = [plain] { return plain->blockDocument(0)->defaultFont().pixelSize(); };
    QCOMPARE(pixels(), 14);
    screen->pinchStarted();
    screen->pinchChanged(10);
    // 1.0 x 10 would be 10, so the upper limit of 3.0 applies, and the font becomes 14 x 3 = 42
    // pixels.
    QCOMPARE(screen->scale(), 3.0);
    QCOMPARE(pixels(), 42);
    screen->pinchStarted();
    screen->pinchChanged(0.01);
    // 3.0 x 0.01 would be 0.03, so the lower limit of 0.8 applies.
    QCOMPARE(screen->scale(), 0.8);
    screen->pinchStarted();
    screen->pinchChanged(1.875); // 0.8 x 1.875 = 1.5, from where this pinch began
    QCOMPARE(screen->scale(), 1.5);
    // A double tap at 1.5 returns to 1.0, and the next one, at 1.0, goes to 2.0. It is a toggle
    // around 1.0 and not a doubling.
    screen->doubleTapped();
    QCOMPARE(screen->scale(), 1.0);
    screen->doubleTapped();
    QCOMPARE(screen->scale(), 2.0);
    // A double click on the text is a double tap.
    QTest::mouseDClick(plain->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(screen->scale(), 1.0);
}

void TestTextViewer::markdownHeadingsScaleWithTheText()
{
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(QStringLiteral("h.md"), "# One\n\n### Three\n\nbody\n"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    // The size is read from the first fragment's own format, because headings differ from the
    // document's default font. The property reads as 0 when it was never set, which no check below
    // would accept.
    auto pixelsOfBlock = [blocks](std::size_t n) {
        return blocks->blockDocument(n)->begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize);
    };
    // 25.2 and 19.6 come out as 25 and 20, so sizes are rounded to the nearest pixel and not cut
    // off.
    QCOMPARE(pixelsOfBlock(0), 25); // 1.8 x 14
    QCOMPARE(pixelsOfBlock(1), 20); // 1.4 x 14
    QCOMPARE(pixelsOfBlock(2), 14);
    screen->doubleTapped();
    QCOMPARE(pixelsOfBlock(0), 50); // 1.8 x 28
    QCOMPARE(pixelsOfBlock(2), 28);
}

// Each row reaches the body element by another route: an inline style, a rule for the element,
// both together, an id, a class, an attribute, and a child selector. In CSS an id outranks an
// element name, so a screen rule written for "body" alone would lose in some of these rows.
void TestTextViewer::htmlBodyKeepsTheScreensSize_data()
{
    QTest::addColumn<QByteArray>("bodyStyle");
    QTest::addColumn<QByteArray>("bodyAttributes");
    QTest::newRow("style attribute") << QByteArray() << QByteArray(" style=\"font-size: 31px; color: red\"");
    // This row also asks for serif in code elements, which the monospace check further down must
    // still withstand.
    QTest::newRow("style element") << QByteArray("body { font-size: 30px; color: red; line-height: 3 } code { font-family: serif }")
                                   << QByteArray();
    QTest::newRow("both") << QByteArray("html body { font-size: 30px }") << QByteArray(" style=\"font-size: 31px\"");
    QTest::newRow("by id") << QByteArray("#b { font-size: 30px; color: red }") << QByteArray(" id=\"b\"");
    QTest::newRow("by class") << QByteArray(".c { font-size: 30px; color: red }") << QByteArray(" class=\"x c\"");
    QTest::newRow("by attribute") << QByteArray("[id=b] { font-size: 30px; color: red }") << QByteArray(" id=\"b\"");
    QTest::newRow("by id from a wrapper") << QByteArray("html > #b { font-size: 30px; line-height: 5 }") << QByteArray(" id=\"b\"");
}

// Opens one page for each row, with the row's styles put in its head and on its body tag. The
// screen's size, ink and line spacing must win on the body, while the page's styles for the
// heading and for the last paragraph must stay.
void TestTextViewer::htmlBodyKeepsTheScreensSize()
{
    QFETCH(QByteArray, bodyStyle);
    QFETCH(QByteArray, bodyAttributes);
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    // The document sets the body's size and colour: the screen's 14 x scale and colour win.
    screen->openFile(write(QStringLiteral("p.html"), "<html><head><style>h1 { font-size: 40px } " + bodyStyle.toStdString() +
                                                      "</style></head><body" + bodyAttributes.toStdString() +
                                                      "><h1>Big</h1><p>Hello <b>bold</b></p>"
                                                      "<p><code>mono</code></p><p style=\"line-height: 300%\">own</p></body></html>"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks->blockDocument(0)->toPlainText().contains(QStringLiteral("Hello bold")));
    // Blocks count in page order: 0 the heading, 1 "Hello bold", 2 the code, 3 the paragraph with
    // its own line height. Only the first fragment is read, so block 1 gives the format of "Hello"
    // and not that of the bold word.
    auto formatOf = [blocks](int block) {
        return blocks->blockDocument(0)->findBlockByNumber(block).begin().fragment().charFormat();
    };
    QCOMPARE(formatOf(0).intProperty(QTextFormat::FontPixelSize), 40); // the document may style other elements
    QCOMPARE(formatOf(1).intProperty(QTextFormat::FontPixelSize), 14);
    // The value is ARGB: black with an alpha of DE. A red from any row would show up here.
    QCOMPARE(formatOf(1).foreground().color().rgba(), 0xDE000000u);
    // The body's line height reaches the paragraphs: 1.6 x 14.
    const QTextBlockFormat lines = blocks->blockDocument(0)->findBlockByNumber(1).blockFormat();
    // The spacing is set as a minimum height in pixels, 22.4 here, and not as a percentage. The
    // rows that ask for a line height of 3 or 5 on the body must give the same value.
    QCOMPARE(lines.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
    QCOMPARE(lines.lineHeight(), 14 * 1.6);
    // A paragraph that sets its own keeps it.
    QCOMPARE(blocks->blockDocument(0)->findBlockByNumber(3).blockFormat().lineHeight(), 300.0);
    // Either answer will do: a family name containing "mono", or a family list that names
    // monospace. Which of the two is filled in may depend on the fonts of the machine.
    QVERIFY(formatOf(2).font().family().contains(QStringLiteral("mono"), Qt::CaseInsensitive) ||
            formatOf(2).fontFamilies().toStringList().contains(QStringLiteral("monospace")));
    screen->doubleTapped();
    // The rules must win at the new scale as well: 14 x 2 = 28.
    QCOMPARE(formatOf(1).intProperty(QTextFormat::FontPixelSize), 28);
}

void TestTextViewer::bodiesTakeTheVariantsInk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("ink");
    // Each extension picks another kind of body, and the three must agree on one ink for each
    // variant: black or white, both with an alpha of DE.
    for (const char *name : {"a.txt", "a.md", "a.html"}) {
        QTest::addRow("%s light", name) << QString::fromLatin1(name) << false << QRgb(0xDE000000);
        QTest::addRow("%s dark", name) << QString::fromLatin1(name) << true << QRgb(0xDEFFFFFF);
    }
}

// Sets the variant, opens one file of the given kind and compares the colours its text really has.
// For HTML it also checks a colour set by the page, and for Markdown the background of a code
// block.
void TestTextViewer::bodiesTakeTheVariantsInk()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QFETCH(QRgb, ink);
    // The variant is chosen before the app is built, so the screen is made under it from the
    // start.
    kit::ThemeHost::instance().setDark(dark);
    // A failed check returns from the test at once, so the way back to light is left to a guard.
    // The theme host is a single shared instance, and a dark variant left behind would reach the
    // tests that follow.
    const auto light = qScopeGuard([] { kit::ThemeHost::instance().setDark(false); });
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(name, name.endsWith(QLatin1String(".html"))
                                     ? "<html><body><p>Body</p><p style=\"color: #c62828\">Own</p></body></html>"
                                     : "Body\n\n    code\n"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks);
    // The view's own ink is checked for the three kinds. Plain text needs nothing more, so its
    // rows end after the two branches below.
    QCOMPARE(blocks->textColor().rgba(), ink);
    if (name.endsWith(QLatin1String(".html"))) {
        QTextDocument *document = blocks->blockDocument(0);
        QVERIFY(document->toPlainText().contains(QStringLiteral("Own")));
        auto colourOf = [document](int block) {
            return document->findBlockByNumber(block).begin().fragment().charFormat().foreground().color().rgba();
        };
        QCOMPARE(colourOf(0), ink);
        // The alpha is FF: the page's colour is taken as it stands, without the ink's DE.
        QCOMPARE(colourOf(1), 0xFFC62828u); // a colour the document gives an element stays
        return;
    }
    if (name.endsWith(QLatin1String(".md"))) {
        // The code block is the second block, and its document may arrive after the first one,
        // hence the wait.
        QTRY_VERIFY(blocks->blockDocument(1));
        const QTextCharFormat body = blocks->blockDocument(0)->begin().begin().fragment().charFormat();
        QCOMPARE(body.foreground().color().rgba(), ink);
        // The code block's background lets the ink read: darker than the ink on the dark variant.
        const QTextFrameFormat code = blocks->blockDocument(1)->rootFrame()->childFrames().value(0)
                                          ? blocks->blockDocument(1)->rootFrame()->childFrames().value(0)->frameFormat()
                                          : QTextFrameFormat();
        // The background sits on a frame inside the root frame. With no such frame the default
        // format is used, which has no brush, so a missing background fails here and not by a null
        // pointer.
        QVERIFY(code.background().style() != Qt::NoBrush);
        // Dark needs a background that is dark or less than half opaque. Light needs the opposite
        // on both counts: a lightness and an alpha of at least 0.5. One comparison covers both
        // variants.
        QCOMPARE(code.background().color().lightnessF() < 0.5 || code.background().color().alphaF() < 0.5, dark);
    }
}

// Plain text has no row, as it has no links. The quote has its own row because quoted text is laid
// out in a table.
void TestTextViewer::linksReadOnTheVariantsBackground_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("own"); // the colour the document gives its link; 0 for none
    for (bool dark : {false, true}) {
        const char *variant = dark ? "dark" : "light";
        QTest::addRow("Markdown, %s", variant) << "a.md" << QByteArray("See [the link](https://example.com) here.\n") << dark << QRgb(0);
        QTest::addRow("Markdown in a quote, %s", variant) << "q.md" << QByteArray("> See [the link](#top).\n") << dark << QRgb(0);
        QTest::addRow("HTML, %s", variant)
            << "a.html" << QByteArray("<p>See <a href=\"https://example.com\">the link</a> here.</p>") << dark << QRgb(0);
        QTest::addRow("HTML with its own link colour, %s", variant)
            << "b.html" << QByteArray("<style>a { color: #c62828 }</style><p><a href=\"#x\">the link</a></p>") << dark
            << QRgb(0xFFC62828);
    }
}

// Finds the link's text in the laid out document and reads its colour. A colour from the page must
// be unchanged; otherwise it must be the theme's link colour and stand out enough from the
// background.
void TestTextViewer::linksReadOnTheVariantsBackground()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(bool, dark);
    QFETCH(QRgb, own);
    kit::ThemeHost::instance().setDark(dark);
    const auto light = qScopeGuard([] { kit::ThemeHost::instance().setDark(false); });
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(name, text.toStdString()));
    QTRY_VERIFY(screen->bodyWidget());
    QTextDocument *document = nullptr;
    if (auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget()))
        QTRY_VERIFY((document = blocks->blockDocument(0)));
    QVERIFY(document);
    QColor link;
    // Walking block by block also reaches text inside tables, so the quoted link is found too. A
    // link has a format of its own, which makes its words a fragment that can be compared as a
    // whole.
    for (QTextBlock block = document->begin(); block.isValid() && !link.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == QStringLiteral("the link"))
                link = it.fragment().charFormat().foreground().color();
    QVERIFY(link.isValid());
    if (own) {
        QCOMPARE(link.rgba(), own); // a colour the document chose stays
        return;
    }
    // Relative luminance and contrast ratio as the accessibility guidelines define them.
    const auto luminance = [](const QColor &c) {
        // Undoes the gamma curve of a colour channel: a straight line near black and a power curve
        // above it.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const QColor background = kit::theme().baseColor;
    // The added 0.05 keeps the ratio finite on black. Black on white gives 1.05 / 0.05 = 21, the
    // highest value there is.
    const double a = luminance(link) + 0.05, b = luminance(background) + 0.05;
    // The luminance above leaves alpha out, so the ratio means something only for an opaque
    // colour.
    QCOMPARE(link.alpha(), 255);
    // 4.5 is the least contrast the guidelines ask for with text of normal size. Larger over
    // smaller makes the test the same for light on dark and dark on light.
    QVERIFY2(std::max(a, b) / std::min(a, b) >= 4.5,
             qPrintable(link.name() + QStringLiteral(" on ") + background.name()));
    QCOMPARE(link, kit::theme().linkColor);
}

void TestTextViewer::dialogOffersTheTextExtensions()
{
    auto app = makeApp();
    // Answers the file choice in place of a real dialog. An answer has to be queued before
    // chooseFile() asks for it.
    FakeFileDialog dialog;
    TextFileViewerScreen *screen = push(*app);
    dialog.queue(FakeFileDialog::cancelled());
    screen->chooseFile();
    QCOMPARE(dialog.requests.size(), size_t(1));
    QCOMPARE(dialog.requests[0].extensions, (QStringList{"txt", "md", "markdown", "html", "htm"}));
    // A cancelled dialog must leave the screen as empty as it was.
    QVERIFY(!screen->bodyWidget());
    // A name of another kind typed into the dialog is read as plain text.
    dialog.queue(FakeFileDialog::chosen(write(QStringLiteral("data.csv"), "a,b\r\n")));
    screen->chooseFile();
    QTRY_VERIFY(screen->bodyWidget());
    QCOMPARE(screen->body(), core::TextBody::Plain);
}

// Uses a file of three million bytes to check that the start is readable while the rest is still
// being measured, and that the whole text comes back unchanged through the selection.
void TestTextViewer::longTextShowsAtOnce()
{
    auto app = makeApp();
    TextFileViewerScreen *screen = push(*app);
    std::string text;
    for (int i = 0; text.size() < 3'000'000; ++i)
        text += "line " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
    text += std::string(100'000, 'x') + "\n"; // one line longer than any piece
    screen->openFile(write(QStringLiteral("long.txt"), text));
    QTRY_VERIFY(screen->bodyWidget());
    auto *plain = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    // This has to come right after the body appears, because measuring goes on in the event loop
    // and a further wait here could let it finish.
    QVERIFY(plain->isMeasuring()); // the first screen is there before the rest is measured
    QVERIFY(plain->blockDocument(0)->toPlainText().startsWith(QStringLiteral("line 0\nline 1\n")));
    // Lines 1.6 times the font size apart.
    QTextDocument *first = plain->blockDocument(0);
    // The first document's height shared among its lines. 14 x 1.6 is 22.4, so anything from 21.9
    // up to 24.4 passes.
    const double lineHeight = first->size().height() / first->blockCount();
    QVERIFY2(lineHeight >= 14 * 1.6 - 0.5 && lineHeight < 14 * 1.6 + 2, qPrintable(QString::number(lineHeight)));
    // The event loop has not run since isMeasuring() was true, so the signal is still to come when
    // the spy is made.
    QSignalSpy measured(plain, &TextBlocksView::measured);
    QVERIFY(measured.wait(30000));
    QVERIFY(plain->contentHeight() > 100'000 * lineHeight);
    plain->selectAll();
    QString expected = QString::fromStdString(text);
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The selection has single line feeds whatever the file used. The line of 100,000 letters must
    // come back without a break, although it was cut into pieces.
    QCOMPARE(plain->selectedText(), expected);
}

void TestTextViewer::markdownSelectionStaysInItsBlock()
{
    auto app = makeApp(800, 600);
    TextFileViewerScreen *screen = push(*app);
    screen->openFile(write(QStringLiteral("sel.md"), "First paragraph here.\n\nSecond paragraph.\n\n| a | b |\n|---|---|\n| 1 | 2 |\n"));
    QTRY_VERIFY(screen->bodyWidget());
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks->source() && blocks->source()->count() == 3); // the table is one block
    // The drag starts in the first paragraph and ends far below it. The selection must stop at the
    // end of the block it began in, and not run on into the second paragraph or the table.
    QTest::mousePress(blocks->viewport(), Qt::LeftButton, {}, QPoint(1, 5));
    QTest::mouseMove(blocks->viewport(), QPoint(300, 200));
    QTest::mouseRelease(blocks->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    QCOMPARE(blocks->selectedText(), QStringLiteral("First paragraph here."));
    blocks->copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("First paragraph here."));
}

void TestTextViewer::wideCodeScrollsSideways()
{
    auto app = makeApp(800, 600);
    TextFileViewerScreen *screen = push(*app);
    // The first code block fits the window and the second has a line of 400 wide letters, so only
    // the second should get a bar of its own.
    screen->openFile(write(QStringLiteral("code.md"), "```\nshort\n```\n\n```\n" + std::string(400, 'w') + "\nnext\n```\n"));
    QTRY_VERIFY(screen->bodyWidget());
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QTRY_VERIFY(blocks->isVisible()); // the body is shown from the event loop
    QVERIFY(!blocks->sidewaysBar(0));
    QScrollBar *bar = blocks->sidewaysBar(1);
    QVERIFY(bar);
    QVERIFY(bar->maximum() > 0);
    // The code keeps its line breaks: the long line is one line.
    QTextDocument *code = blocks->blockDocument(1);
    QCOMPARE(code->toPlainText().trimmed().count(QLatin1Char('\n')), 1);
    // A wrapped line would keep the document within the viewport. A document wider than that shows
    // that the line was left whole.
    QVERIFY(code->size().width() > blocks->viewport()->width());
    // Below the code, above the next block.
    QVERIFY(bar->geometry().top() > blocks->blockTop(1) && bar->geometry().bottom() < blocks->blockTop(2));
}

void TestTextViewer::htmlLinkToAnIdScrollsThere()
{
    auto app = makeApp(800, 600);
    TextFileViewerScreen *screen = push(*app);
    std::string html = "<html><body><p><a href=\"#part2\">to part 2</a> <a href=\"https://example.org\">away</a></p>";
    // The filler puts the target far below the window and makes the page long enough to be split,
    // so the link has to lead from one piece to another.
    for (int i = 0; i < 3000; ++i)
        html += "<p>filler " + std::to_string(i) + "</p>";
    html += "<h2 id=\"part2\">Part 2</h2><p>end</p></body></html>";
    screen->openFile(write(QStringLiteral("links.html"), html));
    QTRY_VERIFY(screen->bodyWidget());
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks->source()->count() > 2); // the target is in a later piece
    // Clicks on the links themselves, where they are drawn.
    auto clickOn = [blocks](const QString &text) {
        // Turns the link's text into a click position: two characters into the link, at half the
        // height of its line. The result is in the document's coordinates and is used for the
        // viewport as it is, which holds only for block 0 while the view is at the top.
        QTextDocument *document = blocks->blockDocument(0);
        const QTextCursor found = document->find(text);
        const QTextBlock block = found.block();
        const QTextLine line = block.layout()->lineForTextPosition(found.selectionStart() - block.position());
        const QPointF at(line.cursorToX(found.selectionStart() - block.position() + 2),
                         document->documentLayout()->blockBoundingRect(block).top() + line.y() + line.height() / 2);
        QTest::mouseClick(blocks->viewport(), Qt::LeftButton, {}, at.toPoint());
    };
    QCOMPARE(blocks->verticalScrollBar()->value(), 0);
    // The outside link is clicked first, since it must not move the view and the click positions
    // are right only before any scrolling.
    clickOn(QStringLiteral("away"));
    QCOMPARE(blocks->verticalScrollBar()->value(), 0);
    clickOn(QStringLiteral("to part 2"));
    QTRY_VERIFY(blocks->verticalScrollBar()->value() > 0);
    const auto source = dynamic_cast<const HtmlBlockSource *>(blocks->source());
    // The source knows which piece holds the id. The result is dereferenced unchecked, as the page
    // written above does contain it.
    const std::size_t piece = *source->blockOfAnchor(QStringLiteral("part2"));
    QTextDocument *document = blocks->blockDocument(piece);
    const QTextBlock target = document->find(QStringLiteral("Part 2"), 0, QTextDocument::FindCaseSensitively).block();
    // The piece's top in the whole text, plus the heading's top within the piece, less the
    // distance scrolled, gives the heading's place in the viewport. It may be anywhere in sight,
    // not just at the upper edge.
    const double top = blocks->blockTop(piece) + document->documentLayout()->blockBoundingRect(target).top() -
                       blocks->verticalScrollBar()->value();
    QVERIFY2(top >= 0 && top < blocks->viewport()->height(), qPrintable(QString::number(top)));
}

// Builds documents straight from parsed Markdown and checks what each kind of picture address
// leaves behind: a sized image, some text or nothing. It then repeats this in a table cell, with a
// lookup for network pictures, and right after a table.
void TestTextViewer::markdownPicturesByTheirAddress()
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString file = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(picture.save(file));
    // The same picture as PNG bytes in memory, for the data addresses below.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::string md = "A ![file](" + QUrl::fromLocalFile(file).toString().toStdString() + "#40x30) B "
                           "![missing](no/such/picture.png) C ![data](data:image/png;base64," + png.toBase64().toStdString() +
                           ") D ![note](data:text/plain,hello%20there) E ![web](ftp://x/y.png)\n";
    const core::MarkdownDocument markdown = core::parseMarkdown(md);
    const MarkdownPictures pictures(markdown);
    // The third and fourth arguments are a half-open range of blocks, here the whole document. The
    // pictures are passed by address, so they have to live until the build returns.
    std::unique_ptr<QTextDocument> document = buildMarkdownBlocksDocument(markdown, 1.0, 0, markdown.blocks.size(), {&pictures});
    QList<QSizeF> sizes;
    // Everything is in one paragraph, so the fragments of the first block are enough.
    for (QTextBlock::iterator it = document->begin().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (format.isImageFormat())
            sizes << QSizeF(format.toImageFormat().width(), format.toImageFormat().height());
    }
    // The suffix "#40x30" sets the size of the first picture. The data picture has no suffix and
    // keeps its own 4 by 3. The other three addresses must not add an image.
    QCOMPARE(sizes, (QList<QSizeF>{QSizeF(40, 30), QSizeF(4, 3)}));
    // Missing and unsupported pictures take no space; a text data address shows its text.
    QCOMPARE(document->toPlainText().remove(QChar::ObjectReplacementCharacter), QStringLiteral("A  B  C  D hello there E "));
    // A picture in a table cell stands in its cell.
    const core::MarkdownDocument inCell =
        core::parseMarkdown("| a | b |\n|---|---|\n| x ![p](data:image/png;base64," + png.toBase64().toStdString() + ") | y |\n");
    const MarkdownPictures cellPictures(inCell);
    std::unique_ptr<QTextDocument> table = buildMarkdownBlocksDocument(inCell, 1.0, 0, inCell.blocks.size(), {&cellPictures});
    QTextTable *grid = table->rootFrame()->childFrames().isEmpty() ? nullptr : qobject_cast<QTextTable *>(table->rootFrame()->childFrames().first());
    QVERIFY(grid);
    // Row 0 is the header, so row 1 holds the "x" and the picture. The cursor spans the cell from
    // its first to its last position, which would also show stray text.
    QTextCursor cellText = grid->cellAt(1, 0).firstCursorPosition();
    cellText.setPosition(grid->cellAt(1, 0).lastCursorPosition().position(), QTextCursor::KeepAnchor);
    QCOMPARE(cellText.selectedText(), QStringLiteral("x ") + QChar::ObjectReplacementCharacter);
    // Network pictures come from the lookup, with the size suffix; until then they take no space.
    const core::MarkdownDocument web = core::parseMarkdown("X ![w](https://example.org/p.png#20x10) Y\n");
    // Answers only to the address without "#20x10", so the picture can appear only if the suffix
    // is taken off before the lookup is asked.
    const auto fetched = [&picture](const QString &address) {
        return address == QStringLiteral("https://example.org/p.png") ? picture : QImage();
    };
    std::unique_ptr<QTextDocument> arrived = buildMarkdownBlocksDocument(web, 1.0, 0, 1, {nullptr, fetched});
    // The first fragment is the text "X ", so the picture is the second.
    QTextBlock::iterator second = arrived->begin().begin();
    ++second;
    const QTextCharFormat shown = second.fragment().charFormat();
    QVERIFY(shown.isImageFormat());
    QCOMPARE(QSizeF(shown.toImageFormat().width(), shown.toImageFormat().height()), QSizeF(20, 10));
    // An empty image stands for a picture that has not arrived. Nothing is put in its place, so
    // the spaces on either side of it meet.
    QCOMPARE(buildMarkdownBlocksDocument(web, 1.0, 0, 1, {nullptr, [](const QString &) { return QImage(); }})->toPlainText(),
             QStringLiteral("X  Y"));
    // A picture that opens the paragraph right after a table belongs to the paragraph.
    const core::MarkdownDocument afterTable =
        core::parseMarkdown("| a |\n|---|\n| 1 |\n\n![data](data:image/png;base64," + png.toBase64().toStdString() + ") after\n");
    // The paragraph is the last block, however many blocks the table takes up.
    const std::size_t paragraph = afterTable.blocks.size() - 1;
    const MarkdownPictures afterPictures(afterTable);
    // Only the paragraph is built, although the pictures were collected for the whole document.
    // The picture must still be matched to its own paragraph and not to the table before it.
    std::unique_ptr<QTextDocument> last = buildMarkdownBlocksDocument(afterTable, 1.0, paragraph, paragraph + 1, {&afterPictures});
    QCOMPARE(last->toPlainText(), QString(QChar::ObjectReplacementCharacter) + QStringLiteral(" after"));
}

void TestTextViewer::markdownTableColumnsKeepTheirAlignment()
{
    // One column for each form of the rule line: left, centred, right, and one without a colon.
    const core::MarkdownDocument markdown = core::parseMarkdown("| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |\n");
    std::unique_ptr<QTextDocument> document = buildMarkdownBlocksDocument(markdown, 1.0, 0, markdown.blocks.size());
    QTextTable *table = nullptr;
    for (QTextFrame *frame : document->rootFrame()->childFrames())
        if ((table = qobject_cast<QTextTable *>(frame)))
            break;
    QVERIFY(table);
    const QList<Qt::Alignment> columns{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            // The mask drops the vertical part of the alignment, so only the horizontal part is
            // compared. Header and body rows are both checked.
            const Qt::Alignment shown =
                table->cellAt(row, column).firstCursorPosition().blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            // A column without a colon keeps the text's own direction: left here.
            QCOMPARE(shown == Qt::Alignment() ? Qt::AlignLeft : shown, columns[column]);
        }
}

void TestTextViewer::deeplyNestedMarkdownStaysInView()
{
    // Two hundred quotes deep: the text moves right only so far.
    std::string md;
    for (int i = 0; i < 200; ++i)
        md += "> ";
    md += "deep\n";
    const core::MarkdownDocument markdown = core::parseMarkdown(md);
    std::unique_ptr<QTextDocument> document = buildMarkdownBlocksDocument(markdown, 1.0, 0, markdown.blocks.size());
    // A document built outside the view has no width until one is set, and asking for its size
    // below is what makes the layout run.
    document->setTextWidth(800);
    QVERIFY(document->size().height() > 0); // laid out
    const QTextBlock block = document->find(QStringLiteral("deep")).block();
    QVERIFY2(block.isValid() && block.layout()->lineCount() == 1, qPrintable(QString::number(block.layout()->lineCount())));
    // The text's distance from the left edge: where the block begins plus where its line begins in
    // it. With 200 levels, 300 pixels would leave 1.5 for each, so the limit holds only if the
    // indent stops growing at some depth.
    const double left = document->documentLayout()->blockBoundingRect(block).left() + block.layout()->lineAt(0).x();
    QVERIFY2(left <= 300 && left > 0, qPrintable(QString::number(left)));
}

void TestTextViewer::longLinesComeInShortPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("one line of one letter") << QString(100'000, QLatin1Char('x'));
    // The limit would fall between the two halves of a character beyond the basic plane.
    QTest::newRow("a surrogate pair at the cut") << QString(16383, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x98\x80") +
                                                        QString(20'000, QLatin1Char('y'));
    // The long line has line breaks on both sides, so real breaks and cuts within a line have to
    // be told apart when the pieces are joined.
    QTest::newRow("short lines around a long one")
        << QStringLiteral("a\nb\n") + QString(40'000, QLatin1Char('z')) + QStringLiteral("\nc");
}

void TestTextViewer::longLinesComeInShortPieces()
{
    QFETCH(QString, text);
    // Text with no place to wrap lays out in time that grows with the square of its length.
    const PlainTextSource source(text);
    // Joining the pieces with their separators must give the text back. This works only if a cut
    // inside a line has an empty separator and a real line break keeps its own.
    QString joined;
    for (std::size_t i = 0; i < source.count(); ++i) {
        const QString piece = source.text(i);
        // The limit counts UTF-16 units, so 100,000 letters need at least seven pieces.
        QVERIFY2(piece.size() <= 16384, qPrintable(QString::number(piece.size())));
        // A piece that began with the second half of a surrogate pair would mean the character was
        // split, and neither half could be drawn.
        QVERIFY(piece.isEmpty() || !piece.front().isLowSurrogate());
        joined += piece + (i + 1 < source.count() ? source.separatorAfter(i) : QString());
    }
    QCOMPARE(joined, text);
}

// Cuts two overlong blocks and follows each piece three ways at once: its text, which must add up
// to the original, the left edge of its lines, and the gap below it.
void TestTextViewer::longMarkdownBlocksComeInPieces()
{
    // A list item of 15 KB and one of a single bracket repeated: each in pieces that end at a space
    // where there is one, the item's text aligned across them, the gap below the last alone.
    std::string md = "- ";
    for (int i = 0; i < 2000; ++i)
        md += "word" + std::to_string(i % 10) + " ";
    md += "\n\n" + std::string(20'000, '[') + "\n";
    // The parsed document is shared with the source and constant, so the test can compare against
    // it later on.
    auto markdown = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(md));
    const MarkdownBlockSource source(markdown);
    QVERIFY(source.count() > 6);
    QString whole;
    QList<double> textLefts;
    QList<double> gaps;
    for (std::size_t i = 0; i < source.count(); ++i) {
        const QString text = source.text(i);
        // This limit counts UTF-8 bytes, unlike the one for plain text.
        QVERIFY(text.toUtf8().size() <= qsizetype(core::kMarkdownPieceBytes));
        // The separator after the last piece is added too, which is why the expected text ends
        // with a line break.
        whole += text + source.separatorAfter(i);
        std::unique_ptr<QTextDocument> document = source.document(i, 1.0);
        document->setTextWidth(600);
        QVERIFY(document->size().height() > 0); // laid out
        gaps << document->rootFrame()->frameFormat().bottomMargin();
        QTextLayout *lines = document->begin().layout();
        // Takes the second line of the first three documents that wrap. The first line of the item
        // starts further left because of its marker, so only a later line shows where the text is
        // aligned.
        if (textLefts.size() < 3 && lines->lineCount() > 1)
            textLefts << lines->lineAt(1).x();
    }
    const std::string_view item = markdown->blockText(markdown->blocks[0]);
    const std::string_view brackets = markdown->blockText(markdown->blocks[1]);
    QCOMPARE(whole, QString::fromStdString(std::string(item) + "\n" + std::string(brackets) + "\n"));
    QVERIFY(source.text(0).endsWith(QLatin1Char(' ')));
    // The bullet belongs to the first piece alone. On a later piece it would look like a new list
    // item.
    QVERIFY(source.document(0, 1.0)->toPlainText().startsWith(QStringLiteral("\u2022 word0")));
    QVERIFY(!source.document(1, 1.0)->toPlainText().startsWith(QStringLiteral("\u2022")));
    QCOMPARE(textLefts[1], textLefts[0]);
    QCOMPARE(textLefts[2], textLefts[0]);
    // A gap on any other piece would show as a hole in the middle of a block.
    QCOMPARE(gaps.count(8.0), 2); // below the item and below the brackets
    QCOMPARE(gaps.back(), 8.0);
}

void TestTextViewer::longTablesComeInPiecesOfRows()
{
    std::string md = "| id | name |\n|---|---|\n";
    for (int i = 0; i < 150; ++i)
        md += "| " + std::to_string(i) + " | a somewhat longer name " + std::to_string(i) + " |\n";
    // The blank line ends the table, so "after" becomes a paragraph of its own.
    auto markdown = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(md + "\nafter\n"));
    const MarkdownBlockSource source(markdown);
    // 150 rows and the header make 151, and 64 + 64 + 23 = 151.
    QCOMPARE(source.count(), size_t(4)); // 64, 64 and 23 rows, then the paragraph
    QList<QList<QTextLength>> widths;
    QStringList firstCells;
    for (std::size_t i = 0; i < 3; ++i) {
        std::unique_ptr<QTextDocument> document = source.document(i, 1.0);
        QTextTable *table = document->rootFrame()->childFrames().isEmpty()
                                ? nullptr
                                : qobject_cast<QTextTable *>(document->rootFrame()->childFrames().first());
        QVERIFY(table);
        QCOMPARE(table->columns(), 2);
        widths << table->format().columnWidthConstraints();
        firstCells << table->cellAt(0, 0).firstCursorPosition().block().text();
        // The gap below the table comes after its last piece only, so that the pieces meet and
        // look like one table.
        QCOMPARE(table->format().bottomMargin(), i == 2 ? 8.0 : 0.0);
    }
    // The header is row 0, so row 64, the first of the second piece, has the id 63, and row 128
    // has the id 127. The header is not repeated in the later pieces.
    QCOMPARE(firstCells, (QStringList{"id", "63", "127"}));
    // The columns keep their widths from piece to piece, the narrow one narrow.
    QCOMPARE(widths[1], widths[0]);
    QCOMPARE(widths[2], widths[0]);
    QCOMPARE(widths[0].size(), 2);
    QVERIFY(widths[0][0].rawValue() < widths[0][1].rawValue());
}

void TestTextViewer::quotesHaveABarForEachLevel_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Reads the bars as solid left borders of table cells, one column for each level of quoting, and
// compares their number, length and colour on the given variant.
void TestTextViewer::quotesHaveABarForEachLevel()
{
    QFETCH(bool, dark);
    kit::ThemeHost::instance().setDark(dark);
    const auto light = qScopeGuard([] { kit::ThemeHost::instance().setDark(false); });
    auto markdown = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown("> one\n>\n> > two\n\nafter\n"));
    const MarkdownBlockSource source(markdown);
    QCOMPARE(source.count(), size_t(3));
    // Returns the document along with the colours because the table belongs to it: the table
    // pointer is good only while the caller keeps that document.
    const auto barsOf = [&](std::size_t block, QTextTable *&table) {
        std::unique_ptr<QTextDocument> document = source.document(block, 1.0);
        table = nullptr;
        for (QTextFrame *frame : document->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable *>(frame);
        QList<QColor> bars;
        // With no table the condition is false at once, and the list stays empty, which is the
        // result for unquoted text.
        for (int column = 0; table && column < table->columns(); ++column) {
            const QTextTableCellFormat cell = table->cellAt(0, column).format().toTableCellFormat();
            if (cell.leftBorder() > 0 && cell.leftBorderStyle() == QTextFrameFormat::BorderStyle_Solid)
                bars << cell.leftBorderBrush().color();
        }
        return std::pair(std::move(document), bars);
    };
    QTextTable *table = nullptr;
    const auto [first, firstBars] = barsOf(0, table);
    QCOMPARE(firstBars.size(), 1);
    // The bar runs on through the gap into the quote's next block.
    QCOMPARE(first->rootFrame()->frameFormat().bottomMargin(), 0.0);
    // The gap lies inside the cell as padding, so the cell's border runs past it. As a margin
    // below the table it would break the bar between two blocks.
    QCOMPARE(table->cellAt(0, 1).format().toTableCellFormat().bottomPadding(), 8.0);
    const auto [nested, nestedBars] = barsOf(1, table);
    QCOMPARE(nestedBars.size(), 2);
    // The quote ends with this block, so the gap is a margin again and the bars stop above it.
    QCOMPARE(nested->rootFrame()->frameFormat().bottomMargin(), 8.0);
    const auto [after, afterBars] = barsOf(2, table);
    QVERIFY(afterBars.isEmpty());
    // Muted: between the base colour and the text's ink, and opaque, on either variant.
    const auto luminance = [](const QColor &c) {
        // The same formula as in the link test, but with the 0.05 already added, so two results
        // can be divided directly.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF()) + 0.05;
    };
    const double base = luminance(kit::theme().baseColor), bar = luminance(firstBars[0]), ink = luminance(kit::theme().ink);
    // Luminance leaves alpha out, so the two ratios below hold only for an opaque bar.
    QCOMPARE(firstBars[0].alpha(), 255);
    QVERIFY2(std::max(base, bar) / std::min(base, bar) >= 1.8, qPrintable(firstBars[0].name()));
    QVERIFY2(std::max(ink, bar) / std::min(ink, bar) >= 1.8, qPrintable(firstBars[0].name()));
}

// The marker length is counted in the text as it is shown: "1. " takes three characters, while a
// bullet or a task box takes two with its space. In the last two rows a forced break starts the
// second line, where the others wrap.
void TestTextViewer::listMarkersHangInTheIndent_data()
{
    QTest::addColumn<QByteArray>("markdown");
    QTest::addColumn<int>("markerLength"); // characters before the item's text
    const QByteArray words = "wrapping words that run on and on until they take up a second line";
    QTest::newRow("bullet") << "- " + words << 2;
    QTest::newRow("number") << "1. " + words << 3;
    QTest::newRow("task") << "- [ ] " + words << 2;
    QTest::newRow("in a quote") << "> - " + words << 2;
    QTest::newRow("after a hard break") << "- short\\\n" + words << 2;
    QTest::newRow("after a raw line break") << "- short<br>" + words << 2;
}

void TestTextViewer::listMarkersHangInTheIndent()
{
    QFETCH(QByteArray, markdown);
    QFETCH(int, markerLength);
    const core::MarkdownDocument parsed = core::parseMarkdown(markdown.toStdString() + "\n");
    std::unique_ptr<QTextDocument> document = buildMarkdownBlocksDocument(parsed, 1.0, 0, parsed.blocks.size());
    // Narrow enough for the words to wrap, so that there is a second line to compare.
    document->setTextWidth(300);
    QVERIFY(document->size().height() > 0); // laid out
    const QTextBlock item = document->find(QStringLiteral("wrapping")).block();
    QTextLayout *layout = item.layout();
    QVERIFY(layout->lineCount() >= 2);
    // The continuation starts where the text after the marker does, not under the marker.
    const double text = layout->lineAt(0).cursorToX(markerLength);
    // Compared in whole pixels, since the positions come from font measures and may differ by a
    // fraction.
    QCOMPARE(qRound(layout->lineAt(1).x()), qRound(text));
    // The marker has to start left of the text below it, and the next check keeps it from hanging
    // out past the document's left edge.
    QVERIFY(layout->lineAt(0).x() < layout->lineAt(1).x());
    QVERIFY(document->documentLayout()->blockBoundingRect(item).left() + layout->lineAt(0).x() >= 0);
}

// A paragraph counts as empty when only failed pictures and spaces are left in it. Any text, be it
// a caption, text from a data address or a list marker, gives it height.
void TestTextViewer::paragraphOfFailedPicturesTakesNoSpace_data()
{
    QTest::addColumn<QByteArray>("markdown");
    QTest::addColumn<bool>("empty");
    QTest::newRow("one missing picture") << QByteArray("![x](no/such.png)") << true;
    QTest::newRow("two missing pictures and a space") << QByteArray("![a](no/a.png) ![b](no/b.png)") << true;
    QTest::newRow("in a quote") << QByteArray("> ![a](no/a.png)") << true;
    QTest::newRow("a missing picture and text") << QByteArray("![a](no/a.png) caption") << false;
    QTest::newRow("a text data picture") << QByteArray("![a](data:text/plain,hello)") << false;
    QTest::newRow("a list item keeps its marker") << QByteArray("- ![a](no/a.png)") << false;
}

void TestTextViewer::paragraphOfFailedPicturesTakesNoSpace()
{
    QFETCH(QByteArray, markdown);
    QFETCH(bool, empty);
    auto parsed = std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(markdown.toStdString() + "\n"));
    const MarkdownBlockSource source(parsed, MarkdownPictures(*parsed));
    // The block is still counted when it shows nothing, so the numbering of blocks does not depend
    // on which pictures loaded.
    QCOMPARE(source.count(), size_t(1));
    std::unique_ptr<QTextDocument> document = source.document(0, 1.0);
    document->setTextWidth(600);
    // Empty means a height of exactly zero, margins included. The comparison works both ways, so a
    // paragraph with text must not collapse.
    QCOMPARE(document->size().height() == 0, empty);
}

// Blocks of raw HTML, as README files use them, render by the HTML body's rules; what shows
// nothing takes no space, and no tag is printed as text.
void TestTextViewer::markdownRawHtmlIsRendered()
{
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The first block is raw HTML with a picture, a break and a caption. After it come a comment,
    // a details element around ordinary Markdown, and inline tags in a paragraph.
    const std::string md = "<p align=\"center\">\n  <img src=\"data:image/png;base64," + png.toBase64().toStdString() +
                           "\" width=\"40\" height=\"30\"><br><sub>Logo</sub>\n</p>\n\n"
                           "<!-- a comment -->\n\n<details><summary>More</summary>\n\nHidden *text*\n\n</details>\n\n"
                           "Press <kbd>Ctrl</kbd>+<kbd>F</kbd>\n";
    MarkdownBlockSource source(std::make_shared<const core::MarkdownDocument>(core::parseMarkdown(md)));
    QStringList texts;
    for (std::size_t i = 0; i < source.count(); ++i)
        texts << source.document(i, 1.0)->toPlainText().trimmed();
    // Four blocks remain: the comment and the closing details tag do not become blocks. The
    // picture counts as the object replacement character and the break tag as a line feed.
    QCOMPARE(texts, (QStringList{QStringLiteral("\uFFFC\nLogo"), "More", "Hidden text", "Press Ctrl+F"}));
    const std::unique_ptr<QTextDocument> first = source.document(0, 1.0);
    const QTextBlock centred = first->begin();
    QCOMPARE(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    const QTextImageFormat image = centred.begin().fragment().charFormat().toImageFormat();
    // The size given by the tag's attributes wins over the picture's own 4 by 3.
    QCOMPARE(QSizeF(image.width(), image.height()), QSizeF(40, 30));
    // The decoded picture must be stored in the document under the name its format refers to, as
    // that is where the layout looks for it.
    QVERIFY(first->resource(QTextDocument::ImageResource, QUrl(image.name())).isValid());
}

// The ends are tried with and without Ctrl. The Markdown row checks that the keys work for a
// second kind of body.
void TestTextViewer::keysScrollAtOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Lands>("lands");
    const Qt::KeyboardModifiers none, ctrl(Qt::ControlModifier);
    QTest::newRow("Page Down") << "long.txt" << int(Qt::Key_PageDown) << none << Lands::PageDown;
    QTest::newRow("Page Up") << "long.txt" << int(Qt::Key_PageUp) << none << Lands::PageUp;
    QTest::newRow("Down") << "long.txt" << int(Qt::Key_Down) << none << Lands::LineDown;
    QTest::newRow("Up") << "long.txt" << int(Qt::Key_Up) << none << Lands::LineUp;
    QTest::newRow("Home") << "long.txt" << int(Qt::Key_Home) << none << Lands::Top;
    QTest::newRow("End") << "long.txt" << int(Qt::Key_End) << none << Lands::Bottom;
    QTest::newRow("Ctrl+Home") << "long.txt" << int(Qt::Key_Home) << ctrl << Lands::Top;
    QTest::newRow("Ctrl+End") << "long.txt" << int(Qt::Key_End) << ctrl << Lands::Bottom;
    QTest::newRow("Markdown too") << "long.md" << int(Qt::Key_PageDown) << none << Lands::PageDown;
}

void TestTextViewer::keysScrollAtOnce()
{
    QFETCH(QString, name);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Lands, lands);
    auto app = makeApp(800, 600);
    TextFileViewerScreen *screen = push(*app);
    std::string text;
    // The blank lines make each line a paragraph of its own in Markdown, and both kinds of file
    // become far longer than the window.
    for (int i = 0; i < 2000; ++i)
        text += "Paragraph " + std::to_string(i) + "\n\n";
    screen->openFile(write(name, text));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QVERIFY(blocks);
    // The shown text takes the keys: no click into it first.
    QTRY_COMPARE(QApplication::focusWidget(), blocks);
    QSignalSpy measured(blocks, &TextBlocksView::measured);
    // Measuring may be over before the spy is made, and then the signal would not come again, so
    // the state is asked first. The bar's range has to be final before its middle is worked out.
    QVERIFY(!blocks->isMeasuring() || measured.wait(10000));
    QScrollBar *bar = blocks->verticalScrollBar();
    // From the middle there is room in both directions, so neither end cuts a step short.
    const int middle = bar->maximum() / 2;
    bar->setValue(middle);
    // The key goes to whatever has the focus, as it would for a user, and not to the view by name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    const int expected = lands == Lands::Top        ? 0
                         : lands == Lands::Bottom   ? bar->maximum()
                         : lands == Lands::PageDown ? middle + bar->pageStep()
                         : lands == Lands::PageUp   ? middle - bar->pageStep()
                         : lands == Lands::LineDown ? middle + bar->singleStep()
                                                    : middle - bar->singleStep();
    // The value is compared straight after the key without waiting, so a scroll that glided to its
    // place over time would fail here.
    QCOMPARE(bar->value(), expected);
}

// Makes the main function, with an application object for the widgets. The .moc file is included
// below because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestTextViewer)
#include "tst_text_viewer.moc"
