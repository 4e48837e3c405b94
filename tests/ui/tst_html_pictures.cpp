// Pictures of the HTML body: data and asset pictures, alternative text in place of what
// cannot be shown, sizes from attributes and style, and network pictures from a local server.
#include "app_fixture.h"

#include "view/doc/text/data_address.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/text/html_block_source.h"
#include "view/doc/text/text_blocks_view.h"
#include "view/doc/text/network_pictures.h"

#include <QBuffer>
#include <QNetworkProxy>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBlock>
#include <QTextDocument>

// Checks how pictures in HTML and Markdown bodies end up in a QTextDocument, and how those on the
// network arrive later. Test pictures are made in memory by png(); picturesOf() and textOf() read
// a built document back as the pictures it holds and the text around or in place of them. Network
// tests fetch from TinyHttpServer, whose answers advance only while the event loop runs, that is,
// during the tests' waits. To see a body with its picture still on the way, a test calls hold()
// before the first request and release() afterwards.
Q_DECLARE_METATYPE(NetworkPictures::State)

namespace {

QByteArray png(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataPng(QSize size) { return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(size).toBase64()); }

struct Picture {
    QSizeF drawn;   // from the element's size; empty when it gives none
    QSize decoded;  // of the picture the document holds for it
    bool operator==(const Picture &) const = default;
};

// Walks the fragments of each block and keeps those with an image format. A picture without stored
// data is still listed, with a decoded size of 0 x 0, because an invalid variant gives a null
// QImage. Neighbouring pictures with the same format would share one fragment and be listed once,
// so the test bodies keep text between theirs.
QList<Picture> picturesOf(QTextDocument *document)
{
    QList<Picture> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QTextImageFormat image = format.toImageFormat();
            const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(image.name()));
            pictures << Picture{QSizeF(image.width(), image.height()), resource.value<QImage>().size()};
        }
    }
    return pictures;
}

// Each picture stands in the plain text as one U+FFFC character. Taking it out leaves two spaces
// between "A" and "B", which simplified() folds into one.
QString textOf(QTextDocument *document)
{
    return document->toPlainText().remove(QChar::ObjectReplacementCharacter).simplified();
}

// Answers GET requests from a table of paths; counts the requests for each path.
class TinyHttpServer : public QObject
{
    Q_OBJECT
public:
    TinyHttpServer()
    {
        // With no port given, the system picks a free one, which url() reads back, so test
        // programs running side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The socket now lives as long as this object and is not deleted when it
                // disconnects, so the pointers in m_held and the keys of m_requests stay valid and
                // distinct.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
            }
        });
    }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    QHash<QString, int> hits;
    // While held, the picture at /red.png is asked for but not sent.
    void hold() { m_holding = true; }
    void release()
    {
        m_holding = false;
        for (QTcpSocket *socket : std::exchange(m_held, {}))
            reply(socket, "200 OK", "image/png", png(QSize(4, 3)));
    }

private:
    // A request may come in pieces, so the bytes are gathered per socket until the blank line that
    // ends the headers. Splitting "GET /red.png HTTP/1.1" at its spaces gives "/red.png" as the
    // second part. The path is counted before an answer is chosen, so a held request shows in hits
    // too.
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString path = QString::fromLatin1(request.split(' ').value(1));
        request.clear();
        ++hits[path];
        if (path == QLatin1String("/red.png") && m_holding)
            m_held.append(socket);
        else if (path == QLatin1String("/red.png"))
            reply(socket, "200 OK", "image/png", png(QSize(4, 3)));
        else if (path == QLatin1String("/moved"))
            reply(socket, "302 Found", "text/plain", {}, "Location: /red.png\r\n");
        else if (path == QLatin1String("/page.png"))
            reply(socket, "200 OK", "text/html", "<html>not a picture</html>");
        else if (path == QLatin1String("/huge.png"))
            reply(socket, "200 OK", "image/png", oversized());
        else if (path == QLatin1String("/unannounced.png")) { // no length: the body ends when the connection does
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: image/png\r\n\r\n" + oversized());
            socket->disconnectFromHost();
        } else
            reply(socket, "404 Not Found", "text/plain", "missing");
    }
    // A picture that decodes, past the size cap: a decoder stops reading at the PNG's end.
    static QByteArray oversized() { return png(QSize(4, 3)) + QByteArray(NetworkPictures::kMaxBytes, '\0'); }
    // extraHeaders has to end in a line break of its own, because the blank line that closes the
    // headers follows it directly. disconnectFromHost() sends what is already written before it
    // closes, so the body arrives whole.
    static void reply(QTcpSocket *socket, const QByteArray &status, const QByteArray &type, const QByteArray &body,
                      const QByteArray &extraHeaders = {})
    {
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_requests;
    bool m_holding = false;
    QList<QTcpSocket *> m_held;
};

} // namespace

class TestHtmlPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A proxy set up on the machine could otherwise take the requests meant for the local
        // server.
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    }
    void picturesOfTheDocumentOrTheirAltText();
    void networkPictureSettles_data();
    void networkPictureSettles();
    void eachAddressIsFetchedOnce();
    void networkPicturesAppearWhenReady_data();
    void networkPicturesAppearWhenReady();
    void dataAddressBytes_data();
    void dataAddressBytes();

private:
    QTemporaryDir m_dir;
};

void TestHtmlPictures::picturesOfTheDocumentOrTheirAltText()
{
    // A picture on disk stays unread, by path or by file address.
    const QString file = writeFile(m_dir, QStringLiteral("red.png"), png(QSize(4, 3)).toStdString());
    // Three of the nine pictures can be shown; the other six must leave their alternative text.
    // The arg() with several arguments fills all places in one pass, so percent signs within the
    // file address are not taken for places to fill.
    const QString html =
        QStringLiteral("<body><p>A <img src=\"%1\" width=\"40\" height=\"30\" alt=\"png\"> B "
                       "<img src=\"data:image/svg+xml;base64,PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciLz4=\" "
                       "alt=\"svg\"> C <img src=\"gopher://x/y.png\" alt=\"gopher\"> D "
                       "<img src=\"data:image/png;base64,bm90IGEgcGljdHVyZQ==\" alt=\"broken\"> E "
                       "<img src=\"%1\" style=\"width: 8px; height: 6px\"> F <img src=\"asset:assets/icons/Pdf.png\"> G "
                       "<img src=\"asset:assets/icons/none.png\" alt=\"no asset\"> H <img src=\"%2\" alt=\"by path\"> "
                       "<img src=\"%3\" alt=\"file address\"></p></body>")
            .arg(dataPng(QSize(4, 3)), file, QUrl::fromLocalFile(file).toString());
    const std::shared_ptr<HtmlBlockSource> source = HtmlBlockSource::prepare(html.toStdString());
    QCOMPARE(source->count(), std::size_t(1));
    const QSize asset = QImage(QStringLiteral(":/assets/icons/Pdf.png")).size();
    // Without the asset the expected size would be 0 x 0, which is also what picturesOf() gives
    // for a picture that has no data.
    QVERIFY(!asset.isEmpty());
    const QList<Picture> expected{{QSizeF(40, 30), QSize(4, 3)}, {QSizeF(8, 6), QSize(4, 3)}, {QSizeF(0, 0), asset}};
    const std::unique_ptr<QTextDocument> document = source->document(0, 1.0);
    QCOMPARE(picturesOf(document.get()), expected);
    QCOMPARE(textOf(document.get()), QStringLiteral("A B svg C gopher D broken E F G no asset H by path file address"));
    // A zoom step builds it at the new size with the same pictures.
    const std::unique_ptr<QTextDocument> zoomed = source->document(0, 2.0);
    // The sizes kept in the document do not follow the zoom: 40 x 30 is still 40 x 30 at 2.0. The
    // zoom shows in the font of the first fragment, the text before the first picture.
    QCOMPARE(picturesOf(zoomed.get()), expected);
    QCOMPARE(zoomed->begin().begin().fragment().charFormat().intProperty(QTextFormat::FontPixelSize), 28);
}

void TestHtmlPictures::networkPictureSettles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<NetworkPictures::State>("state");
    QTest::newRow("picture") << "/red.png" << NetworkPictures::State::Ready;
    QTest::newRow("redirect to a picture") << "/moved" << NetworkPictures::State::Ready;
    QTest::newRow("404") << "/missing.png" << NetworkPictures::State::Failed;
    QTest::newRow("a page, not a picture") << "/page.png" << NetworkPictures::State::Failed;
    QTest::newRow("announced size over the cap") << "/huge.png" << NetworkPictures::State::Failed;
    QTest::newRow("unannounced size over the cap") << "/unannounced.png" << NetworkPictures::State::Failed;
}

void TestHtmlPictures::networkPictureSettles()
{
    QFETCH(QString, path);
    QFETCH(NetworkPictures::State, state);
    TinyHttpServer server;
    NetworkPictures pictures;
    // In place before the request, so no signal is missed. No event loop runs between request()
    // and wait(), so an answer from the server cannot come in before Pending is checked.
    QSignalSpy settled(&pictures, &NetworkPictures::settled);
    const QUrl url = server.url(path);
    pictures.request(url);
    QCOMPARE(pictures.state(url), NetworkPictures::State::Pending);
    QVERIFY(settled.wait(20000));
    // The signal carries the address that was asked for, even after a redirect: "/moved" settles
    // as "/moved" and not as "/red.png".
    QCOMPARE(settled.first().first().toUrl(), url);
    QCOMPARE(pictures.state(url), state);
    QCOMPARE(pictures.image(url).size(), state == NetworkPictures::State::Ready ? QSize(4, 3) : QSize(0, 0));
}

// Four requests for three addresses give three signals, as the second one for /red.png joins the
// fetch already under way. Asking again after an address has settled starts no new fetch, whether
// it ended as a picture or as a failure. The ftp address also settles, as failed, and is never
// looked for at the server.
void TestHtmlPictures::eachAddressIsFetchedOnce()
{
    TinyHttpServer server;
    NetworkPictures pictures;
    QSignalSpy settled(&pictures, &NetworkPictures::settled);
    const QUrl url = server.url(QStringLiteral("/red.png"));
    const QUrl missing = server.url(QStringLiteral("/missing.png"));
    const QUrl ftp(QStringLiteral("ftp://127.0.0.1/red.png"));
    pictures.request(url);
    pictures.request(url);
    pictures.request(missing);
    pictures.request(ftp);
    QCOMPARE(settled.count(), 0); // never from within request()
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 3, 20000);
    pictures.request(url);
    pictures.request(missing);
    QCOMPARE(pictures.state(url), NetworkPictures::State::Ready);
    QCOMPARE(pictures.state(ftp), NetworkPictures::State::Failed);
    // One more address settling later, so that a second fetch of the others would have been seen.
    pictures.request(server.url(QStringLiteral("/page.png")));
    QTRY_COMPARE_WITH_TIMEOUT(settled.count(), 4, 20000);
    QCOMPARE(server.hits.value(QStringLiteral("/red.png")), 1);
    QCOMPARE(server.hits.value(QStringLiteral("/missing.png")), 1);
}

void TestHtmlPictures::networkPicturesAppearWhenReady_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("HTML") << "pictures.html";
    QTest::newRow("Markdown") << "pictures.md";
}

// A picture that arrives builds again only the block that shows it, in either body.
void TestHtmlPictures::networkPicturesAppearWhenReady()
{
    QFETCH(QString, name);
    TinyHttpServer server;
    const QString red = server.url(QStringLiteral("/red.png")).toString();
    const QString missing = server.url(QStringLiteral("/missing.png")).toString();
    QString html;
    // The filler puts the pictures in a later block than the first, which the check that last > 0
    // confirms. Only then can the test show that block 0 is left alone when a picture arrives.
    if (name.endsWith(QLatin1String(".html"))) {
        html = QStringLiteral("<body>");
        for (int i = 0; i < 3000; ++i)
            html += QStringLiteral("<p>filler %1</p>").arg(i);
        html += QStringLiteral("<p><img src=\"%1\" alt=\"red\" width=\"40\" height=\"30\"> and "
                               "<img src=\"%2\" alt=\"lost\"></p></body>")
                    .arg(red, missing);
    } else {
        for (int i = 0; i < 300; ++i)
            html += QStringLiteral("filler %1\n\n").arg(i);
        html += QStringLiteral("<img src=\"%1\" alt=\"red\" width=\"40\" height=\"30\"> and ![lost](%2)\n").arg(red, missing);
    }
    // Held before the body is opened, so the picture cannot arrive until the test has seen its
    // block without it.
    server.hold();
    auto app = makeApp(400, 300);
    app->stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
    auto *screen = qobject_cast<TextFileViewerScreen *>(app->stack()->top());
    screen->openFile(writeFile(m_dir, name, html.toStdString()));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    const std::size_t last = blocks->source()->count() - 1;
    QVERIFY(last > 0);
    // Settled (a scroll bar coming or going changes the width, which builds every block again),
    // every block measured and so every picture asked for.
    QVERIFY(QTest::qWaitForWindowExposed(app.get()));
    QTRY_VERIFY(!blocks->isMeasuring());
    QTRY_COMPARE_WITH_TIMEOUT(server.hits.value(QStringLiteral("/red.png")), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(server.hits.value(QStringLiteral("/missing.png")), 1, 20000);
    QVERIFY(picturesOf(blocks->blockDocument(last)).isEmpty());
    // The QPointer turns null when the document is deleted. Comparing addresses alone would not
    // do, since a new document could be given the address of the old one and pass for it.
    const QPointer<QTextDocument> first = blocks->blockDocument(0);
    server.release();
    QTRY_COMPARE_WITH_TIMEOUT(picturesOf(blocks->blockDocument(last)), (QList<Picture>{{QSizeF(40, 30), QSize(4, 3)}}), 20000);
    QVERIFY(textOf(blocks->blockDocument(last)).contains(QStringLiteral("and")));
    // The other blocks were not built again, and the view stayed where it was.
    QCOMPARE(blocks->topBlock(), std::size_t(0));
    QVERIFY(!first.isNull());
    QCOMPARE(blocks->blockDocument(0), first.data());
}

QTEST_MAIN(TestHtmlPictures)
void TestHtmlPictures::dataAddressBytes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("base64") << QStringLiteral("data:text/plain;base64,SGVsbG8=") << QByteArray("Hello");
    // The base64 marker counts in either case, and line breaks and spaces within the payload are
    // skipped.
    QTest::newRow("base64 broken across lines") << QStringLiteral("data:image/png;BASE64,SGVs\n  bG8=") << QByteArray("Hello");
    QTest::newRow("percent-encoded") << QStringLiteral("data:image/svg+xml,%3Csvg%2F%3E") << QByteArray("<svg/>");
    // This is not form encoding: the plus stays a plus and a bare space is kept. The media type
    // may be left out.
    QTest::newRow("plain text payload") << QStringLiteral("data:,a+b c") << QByteArray("a+b c");
    QTest::newRow("no comma") << QStringLiteral("data:image/png;base64") << QByteArray();
}

void TestHtmlPictures::dataAddressBytes()
{
    QFETCH(QString, address);
    QFETCH(QByteArray, bytes);
    // Inside the class, the test slot of the same name hides the free function. Without the
    // leading :: the call would mean the slot, which takes no arguments, and would not compile.
    QCOMPARE(::dataAddressBytes(address), bytes);
}

#include "tst_html_pictures.moc"
