// Markdown pictures read with the text: only from regular files, within their bounds, and never
// again while the document is laid out.
#include "app_fixture.h"

#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/text/markdown_image_loader.h"
#include "view/doc/text/regular_file.h"
#include "view/doc/text/text_blocks_view.h"

#include <QTextDocument>
#include <QTextBlock>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A PBM bitmap: one bit a pixel, so that a picture of many pixels is a small file.
std::string bitmap(int width, int height)
{
    return "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n" +
           std::string(std::size_t((width + 7) / 8) * std::size_t(height), '\0');
}

int pictureCount(QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat();
    return count;
}

// Counts the readers that open a named pipe, and lets each go at once, so that a reader that
// should never have come cannot hang the test.
class PipeWatch
{
public:
    explicit PipeWatch(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
              while (!m_stop) {
                  // A write end opens without waiting only while a reader has the pipe open.
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      ++readers;
                      ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              }
          })
    {
    }
    ~PipeWatch()
    {
        m_stop = true;
        m_thread.join();
    }
    std::atomic<int> readers = 0;

private:
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
};

} // namespace

class TestMarkdownPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void aPipeForAPictureNeverHoldsTheViewer();
    void picturesAreReadOnceWithTheText();
    void picturesStayWithinTheirBounds();

private:
    QString write(const QString &name, const std::string &bytes) { return writeFile(m_dir, name, bytes); }
    QTemporaryDir m_dir;
};

void TestMarkdownPictures::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("larger than the limit") << "large" << false;
    QTest::newRow("named pipe") << "pipe" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestMarkdownPictures::onlyRegularFilesAreRead()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QString path = m_dir.filePath(kind);
    if (kind == QLatin1String("file"))
        write(kind, "1234");
    else if (kind == QLatin1String("large"))
        write(kind, "12345");
    else if (kind == QLatin1String("pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/zero"); // endless: read, it would pass any limit only after the read
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(m_dir.path()).mkdir(kind));
    const std::optional<QByteArray> bytes = readRegularFile(path, 4);
    QCOMPARE(bytes.has_value(), read);
    if (read)
        QCOMPARE(*bytes, QByteArray("1234"));
}

void TestMarkdownPictures::aPipeForAPictureNeverHoldsTheViewer()
{
    const QString pipe = m_dir.filePath(QStringLiteral("pipe.png"));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const PipeWatch watch(pipe);
    auto app = makeApp();
    app->stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
    auto *screen = qobject_cast<TextFileViewerScreen *>(app->stack()->top());
    screen->openFile(write(QStringLiteral("pipe.md"), "Before ![x](" + pipe.toStdString() + ") after.\n"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QCOMPARE(blocks->blockDocument(0)->toPlainText(), QStringLiteral("Before  after."));
    screen->doubleTapped(); // laid out again
    QCOMPARE(blocks->blockDocument(0)->toPlainText(), QStringLiteral("Before  after."));
    QCOMPARE(watch.readers.load(), 0);
}

void TestMarkdownPictures::picturesAreReadOnceWithTheText()
{
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString file = m_dir.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(file));
    auto app = makeApp();
    app->stack()->pushScreen<TextFileViewerScreen>([] { return new TextFileViewerScreen; });
    auto *screen = qobject_cast<TextFileViewerScreen *>(app->stack()->top());
    screen->openFile(write(QStringLiteral("red.md"), "![red](" + file.toStdString() + ")\n"));
    QTRY_VERIFY(screen->bodyWidget());
    auto *blocks = qobject_cast<TextBlocksView *>(screen->bodyWidget());
    QCOMPARE(pictureCount(blocks->blockDocument(0)), 1);
    // Gone from the disk, still in the document at another zoom.
    QVERIFY(QFile::remove(file));
    screen->doubleTapped();
    QCOMPARE(pictureCount(blocks->blockDocument(0)), 1);
}

void TestMarkdownPictures::picturesStayWithinTheirBounds()
{
    // One picture of more pixels than any may have; then pictures of two fifths of what a
    // document's may have together: the first two show, the third does not.
    const QString huge = write(QStringLiteral("huge.pbm"), bitmap(8192, MarkdownPictures::kMaxPixels / 8192 + 1));
    std::string md = "![huge](" + huge.toStdString() + ")\n";
    const int side = int(std::sqrt(double(MarkdownPictures::kMaxTotalPixels) * 0.4));
    for (int i = 0; i < 3; ++i)
        md += "\n![part](" + write(QStringLiteral("part%1.pbm").arg(i), bitmap(side, side)).toStdString() + ")\n";
    const core::MarkdownDocument markdown = core::parseMarkdown(md);
    const MarkdownPictures pictures(markdown);
    QList<bool> shown;
    for (const core::MarkdownImage &image : markdown.images)
        shown << (pictures.find(image.address) != nullptr);
    QCOMPARE(shown, (QList<bool>{false, true, true, false}));
}

QTEST_MAIN(TestMarkdownPictures)
#include "tst_markdown_pictures.moc"
