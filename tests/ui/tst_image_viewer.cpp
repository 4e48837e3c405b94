// The image viewer screen and the picture preview: picking, fitting, EXIF orientation,
// files that cannot be decoded.
#include "app_fixture.h"
#include "engine/jpeg_fixture.h"

#include "core/image/picture_fit.h"
#include "kit/icon_button.h"
#include "kit/soft_label_button.h"
#include "shell/plain_message_bar.h"
#include "view/doc/doc_viewer/image_viewer.h"
#include "view/doc/preview/file_preview.h"
#include "view/doc/preview/engine_client.h"
#include "render/picture_decoder.h"
#include "view/doc/preview/picture_view.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QTemporaryDir>

namespace {

// 32 x 16: red, green across the top; blue, yellow across the bottom.
QImage quadrants()
{
    // Each quadrant is 16 x 8 pixels and has a colour of its own, so the eight EXIF orientations
    // give eight different arrangements. Width and height differ, so a quarter turn also shows in
    // the size.
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, y < 8 ? (x < 16 ? Qt::red : Qt::green) : (x < 16 ? Qt::blue : Qt::yellow));
    return image;
}

// A JPEG of `image` whose EXIF block gives `orientation`.
QByteArray jpegWithOrientation(const QImage &image, int orientation)
{
    return jpeg_fixture::withExifOrientation(jpeg_fixture::jpegOf(image), orientation);
}

// Builds the picture a correct decoder should return for the stored pixels. The horizontal mirror
// has to come before the clockwise turn: with a quarter turn the other order gives a different
// picture. A turn of 90 degrees makes 32 x 16 into 16 x 32.
QImage upright(const QImage &stored, int orientation)
{
    const core::image::Orientation o = core::image::exifOrientation(orientation);
    QImage image = o.mirror ? stored.mirrored(true, false) : stored;
    return image.transformed(QTransform().rotate(o.clockwiseDegrees));
}

// JPEG is lossy, so colours are compared per channel with a tolerance below 40. The four quadrant
// colours differ from one another by 255 in at least one channel, so they can't be confused.
bool sameColour(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

// A short or failed write gives false, because write() returns the number of bytes taken, or -1.
// An existing file is truncated, and the file is closed on return, before the viewer opens it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestImageViewer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots and skips them if it fails, so they can rely on the
    // directory being there.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void acceptedAndRefusedNames_data();
    void acceptedAndRefusedNames();
    void fileNamedDotPngIsNotSupported();
    void pictureIsFittedInsideTheInset_data();
    void pictureIsFittedInsideTheInset();
    void undecodableFileSaysSo_data();
    void undecodableFileSaysSo();
    void exifOrientationShowsThePhotoUpright_data();
    void exifOrientationShowsThePhotoUpright();
    void tiffOrientationToo();
    void newPictureReplacesTheOld();
    void largePictureComesWithAReducedCopy_data();
    void largePictureComesWithAReducedCopy();
    void keysStepThroughTheFolder();

private:
    // The result is null if the top of the stack is not an ImageViewerScreen. The pointer belongs
    // to a screen inside `app`, so use it only while `app` lives.
    ImageViewerScreen *push(MyApp &app)
    {
        app.stack()->pushScreen<ImageViewerScreen>([] { return new ImageViewerScreen; });
        return qobject_cast<ImageViewerScreen *>(app.stack()->top());
    }
    // The answer must be queued before chooseFile() asks for it. The selection can be checked as
    // soon as this returns, but the picture is decoded later, so its size and state have to be
    // waited for.
    void pick(ImageViewerScreen *screen, const QString &path)
    {
        m_dialog.queue(FakeFileDialog::chosen(path));
        screen->chooseFile();
    }
    // The format is passed explicitly, so the contents need not match the extension in the name. A
    // failed write gives an empty path, which callers can test.
    QString writePicture(const QString &name, const QImage &image, const char *format)
    {
        const QString path = m_dir.filePath(name);
        QImageWriter writer(path, format);
        return writer.write(image) ? path : QString();
    }

    // Shared by the test functions and removed with its contents at the end. Files from earlier
    // rows stay in it, so a test that depends on the folder's exact contents needs a directory of
    // its own.
    QTemporaryDir m_dir;
    // Its list of requests outlives a single test, so look at the last entry or at a difference in
    // size, not at an absolute count.
    FakeFileDialog m_dialog;
};

void TestImageViewer::acceptedAndRefusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // Upper case must match the lower-case extension list.
    QTest::newRow("HOLIDAY.JPG") << "HOLIDAY.JPG" << true;
    QTest::newRow("scan.tiff") << "scan.tiff" << true;
    // Refused although .tiff is accepted: the extension has to match in full.
    QTest::newRow("picture.tif") << "picture.tif" << false;
    QTest::newRow("photo.gif") << "photo.gif" << false;
    QTest::newRow("dot only in a folder name") << "folder.png/photo" << false;
}

void TestImageViewer::acceptedAndRefusedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    auto app = makeApp();
    ImageViewerScreen *screen = push(*app);
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("No image selected"));
    QCOMPARE(screen->frame()->chooseButton()->text(), QStringLiteral("Choose File"));
    const QString good = writePicture(QStringLiteral("first.png"), quadrants(), "png");
    pick(screen, good);
    QVERIFY(screen->preview()->pictureView());
    // Waiting here means a finished picture is on show before the second pick. The refused rows
    // rely on it when they compare the natural size below without waiting.
    QTRY_VERIFY(screen->preview()->pictureView()->isDecoded());

    const QString path = m_dir.filePath(name);
    // Needed for the row whose name contains a folder; for the others the directory already
    // exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Even the refused names hold a real picture (photo.gif contains TIFF data), so a refusal can
    // only come from the name. The size of 40 x 20, against 32 x 16 for the first picture, tells
    // which of the two is shown.
    QVERIFY(!writePicture(name, QImage(40, 20, QImage::Format_RGB32), name.endsWith(QLatin1String(".JPG")) ? "jpeg" : "tiff").isEmpty());
    pick(screen, path);
    QCOMPARE(m_dialog.requests.back().extensions,
             (QStringList{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
                          QStringLiteral("tiff")}));
    if (accepted) {
        QCOMPARE(screen->selectedFile(), path);
        QCOMPARE(screen->frame()->fileNameLineText(), QFileInfo(path).fileName());
        QTRY_COMPARE(screen->preview()->pictureView()->naturalSize(), QSize(40, 20));
        QVERIFY(!screen->plainMessageBar());
    } else {
        // A refused pick must leave the earlier selection and its picture in place and only add
        // the message.
        QCOMPARE(screen->selectedFile(), good);
        QVERIFY(screen->plainMessageBar() && screen->plainMessageBar()->isShowing());
        QCOMPARE(screen->plainMessageBar()->accessibleName(), ImageViewerScreen::kWrongTypeMessage);
        QCOMPARE(screen->preview()->pictureView()->naturalSize(), QSize(32, 16));
    }
}

// The screen and the preview judge this name differently: the screen takes it as its selection,
// without a picture view being made, and the preview shows its unsupported label instead.
void TestImageViewer::fileNamedDotPngIsNotSupported()
{
    auto app = makeApp();
    ImageViewerScreen *screen = push(*app);
    const QString path = writePicture(QStringLiteral(".png"), quadrants(), "png");
    pick(screen, path);
    QCOMPARE(screen->selectedFile(), path);
    QVERIFY(!screen->preview()->pictureView());
    QCOMPARE(screen->preview()->unsupportedLabel()->text(), QStringLiteral("File type not supported"));
}

void TestImageViewer::pictureIsFittedInsideTheInset_data()
{
    QTest::addColumn<QSize>("natural");
    // The scale is the smaller of the two ratios, and the result is centred. For 4000 x 3000 that
    // is min(1000/4000, 600/3000) = 0.2, giving 800 x 600 at x = 8 + (1000 - 800) / 2 = 108 and y
    // = 8.
    QTest::addColumn<QRectF>("expected");
    // The view is 1016 x 616: 1000 x 600 inside the 8-pixel inset.
    QTest::newRow("4000x3000 drawn at 800x600") << QSize(4000, 3000) << QRectF(108, 8, 800, 600);
    // Small pictures are centred but not enlarged: x = 8 + (1000 - 200) / 2 = 408, y = 8 + (600 -
    // 100) / 2 = 258.
    QTest::newRow("200x100 drawn as it is") << QSize(200, 100) << QRectF(408, 258, 200, 100);
}

void TestImageViewer::pictureIsFittedInsideTheInset()
{
    QFETCH(QSize, natural);
    QFETCH(QRectF, expected);
    QImage image(natural, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = writePicture(QStringLiteral("fit-%1.png").arg(natural.width()), image, "png");
    PictureView view;
    view.setInset(ImageViewerScreen::kInset);
    view.setBackground(QColor::fromRgba(0xFFEEEEEE));
    view.resize(1016, 616);
    view.show();
    view.setPath(path);
    QTRY_VERIFY(view.isDecoded());
    QCOMPARE(view.naturalSize(), natural);
    QCOMPARE(view.pictureRect(), expected);
    const QImage shot = view.grab().toImage();
    // The point (4, 4) lies within the 8-pixel inset, so it must show the background. Indexing the
    // grab with view coordinates assumes a device pixel ratio of 1.
    QCOMPARE(shot.pixelColor(4, 4), QColor::fromRgba(0xFFEEEEEE));
    // An exact comparison works because PNG is lossless and the picture has a single colour.
    QCOMPARE(shot.pixelColor(expected.center().toPoint()), QColor(Qt::darkCyan));
    // Refitted when the area changes.
    view.resize(416, 216);
    // The inset leaves 400 x 200. The large picture now scales by min(0.1, 0.0667) to about 267 x
    // 200, while the 200 x 100 one already fits.
    QVERIFY(view.pictureRect().width() <= 400 && view.pictureRect().height() <= 200);
}

void TestImageViewer::undecodableFileSaysSo_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text named .png") << "notes.png" << QByteArray("just some words\n");
    // Forty bytes keep the start of a JPEG but are too few to reach its picture data.
    QTest::newRow("truncated jpeg") << "cut.jpg" << jpegWithOrientation(quadrants(), 1).left(40);
    // A header claiming 100000 x 100000 pixels and no picture data.
    QTest::newRow("huge claimed size") << "huge.bmp"
                                       << QByteArray::fromHex("424d36000000000000003600000028000000a0860100a086010001"
                                                              "0018000000000000000000130b0000130b00000000000000000000");
}

// These names pass the extension check, so the failure appears only on decoding. The picture view
// reports it in place, the file name stays on show and no message bar appears. At three bytes a
// pixel the huge row would need about 30 GB, so it has to fail rather than be loaded.
void TestImageViewer::undecodableFileSaysSo()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    auto app = makeApp();
    ImageViewerScreen *screen = push(*app);
    const QString path = m_dir.filePath(name);
    QVERIFY(writeFile(path, bytes));
    pick(screen, path);
    PictureView *view = screen->preview()->pictureView();
    QVERIFY(view);
    QTRY_VERIFY(view->hasFailed());
    QVERIFY(!view->isDecoded());
    QVERIFY(view->refusal() && view->refusal()->isVisible());
    QVERIFY(view->refusal()->text().startsWith(QStringLiteral("This picture could not be shown")));
    QCOMPARE(screen->frame()->fileNameLineText(), name);
    QVERIFY(!screen->plainMessageBar());
}

void TestImageViewer::exifOrientationShowsThePhotoUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 1; o <= 8; ++o)
        QTest::addRow("orientation %d", o) << o;
}

// Calls the decoder directly, without a view, so the result is there on return and no waiting is
// needed.
void TestImageViewer::exifOrientationShowsThePhotoUpright()
{
    QFETCH(int, orientation);
    const QString path = m_dir.filePath(QStringLiteral("exif-%1.jpg").arg(orientation));
    QVERIFY(writeFile(path, jpegWithOrientation(quadrants(), orientation)));
    const DecodedPicture decoded = decodePicture(path);
    QVERIFY(decoded.ok());
    const QImage expected = upright(quadrants(), orientation);
    // Checked before the loop, which takes its bounds from `expected` and reads the decoded image
    // at the same coordinates.
    QCOMPARE(decoded.image.size(), expected.size());
    // Samples at 4, 12, 20 and so on stay four pixels away from the quadrant borders, where JPEG
    // compression mixes neighbouring colours. Each quadrant gets two samples.
    for (int y = 4; y < expected.height(); y += 8)
        for (int x = 4; x < expected.width(); x += 8)
            QVERIFY2(sameColour(decoded.image.pixelColor(x, y), expected.pixelColor(x, y)),
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
}

void TestImageViewer::tiffOrientationToo()
{
    const QString path = m_dir.filePath(QStringLiteral("rotated.tiff"));
    QImageWriter writer(path, "tiff");
    // Without this support QImageWriter turns the pixels themselves before writing. The size would
    // then be 16 x 32 even if the decoder ignored the orientation, and the test would prove
    // nothing.
    if (!writer.supportsOption(QImageIOHandler::ImageTransformation))
        QSKIP("this TIFF writer cannot store an orientation");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(writer.write(quadrants()));
    const DecodedPicture decoded = decodePicture(path);
    QVERIFY(decoded.ok());
    QCOMPARE(decoded.image.size(), QSize(16, 32));
}

void TestImageViewer::newPictureReplacesTheOld()
{
    auto app = makeApp();
    ImageViewerScreen *screen = push(*app);
    pick(screen, writePicture(QStringLiteral("one.bmp"), QImage(30, 10, QImage::Format_RGB32), "bmp"));
    // The first picture must have arrived before the second is picked, so that there is something
    // to replace. The view is looked up again on each attempt, so the wait also works if the
    // preview makes a new one.
    QTRY_COMPARE(screen->preview()->pictureView()->naturalSize(), QSize(30, 10));
    pick(screen, writePicture(QStringLiteral("two.png"), QImage(12, 24, QImage::Format_RGB32), "png"));
    QTRY_COMPARE(screen->preview()->pictureView()->naturalSize(), QSize(12, 24));
    QCOMPARE(screen->frame()->fileNameLineText(), QStringLiteral("two.png"));
}

void TestImageViewer::largePictureComesWithAReducedCopy_data()
{
    QTest::addColumn<bool>("laidOutFirst");
    QTest::newRow("view laid out before the path") << true;
    // Opened from the command line, the path comes before the first layout.
    QTest::newRow("path before the first layout") << false;
}

void TestImageViewer::largePictureComesWithAReducedCopy()
{
    QFETCH(bool, laidOutFirst);
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = writePicture(QStringLiteral("large-%1.jpg").arg(laidOutFirst), image, "jpeg");
    PictureView view;
    view.setInset(ImageViewerScreen::kInset);
    // In the other row the view has no final size yet when setPath() is called, so the reduced
    // copy must still come out right once the size is known.
    if (laidOutFirst) {
        view.resize(1016, 616);
        view.show();
    }
    view.setPath(path);
    view.resize(1016, 616);
    view.show();
    QTRY_VERIFY(view.isDecoded());
    QCOMPARE(view.naturalSize(), QSize(4000, 3000));
    // Smaller than the picture by a whole factor, and never smaller than what shows.
    const QImage &copy = view.reducedCopy();
    QVERIFY(!copy.isNull());
    // The null check above also rules out a division by zero. With the picture drawn 800 wide at a
    // pixel ratio of 1, widths of 800, 1000 or 2000 (factors 5, 4 and 2) would all pass; at a
    // ratio of 2 the copy must be at least 1600 wide.
    QCOMPARE(4000 % copy.width(), 0);
    QVERIFY(copy.width() >= view.pictureRect().width() * view.devicePixelRatioF());
    QVERIFY(copy.height() >= view.pictureRect().height() * view.devicePixelRatioF());
    const QImage shot = view.grab().toImage();
    QVERIFY(sameColour(shot.pixelColor(view.pictureRect().center().toPoint()), QColor(Qt::darkCyan)));
}

void TestImageViewer::keysStepThroughTheFolder()
{
    // A private folder, so that the three files below are the only neighbours to step through.
    QTemporaryDir dir;
    const QImage picture(4, 4, QImage::Format_RGB32);
    for (const char *name : {"a.png", "b.bmp", "c.jpg"})
        QVERIFY(QImageWriter(dir.filePath(QLatin1String(name))).write(picture));
    auto app = makeApp();
    // Key presses go to the focus widget, and a window has to be active for one of its widgets to
    // have focus.
    QVERIFY(QTest::qWaitForWindowActive(app.get()));
    ImageViewerScreen *screen = push(*app);
    pick(screen, dir.filePath("b.bmp"));
    const size_t asked = m_dialog.requests.size();
    // The middle file has a neighbour on both sides, so both buttons become enabled.
    QTRY_VERIFY(screen->frame()->nextButton()->isEnabled() && screen->frame()->previousButton()->isEnabled());
    // The picture takes the keys, not the choose button that opened the dialog.
    QTRY_VERIFY(screen->hasFocus());
    // Sends the key to whatever has focus at that moment, so losing the focus after a step would
    // show up in the next one. The selection is read at once: a step must change it before the key
    // event returns.
    const auto press = [&](Qt::Key key, const char *expected) {
        QTest::keyClick(QApplication::focusWidget(), key);
        return screen->selectedFile() == dir.filePath(QLatin1String(expected));
    };
    QVERIFY(press(Qt::Key_Right, "c.jpg"));
    QVERIFY(press(Qt::Key_Space, "c.jpg")); // the last picture: no wrap
    QVERIFY(press(Qt::Key_Left, "b.bmp"));
    QVERIFY(press(Qt::Key_Backspace, "a.png"));
    // The first picture does not wrap round to the last either.
    QVERIFY(press(Qt::Key_Left, "a.png"));
    QVERIFY(press(Qt::Key_Space, "b.bmp"));
    QCOMPARE(m_dialog.requests.size(), asked); // the steps went past the dialog
    QTRY_COMPARE(screen->preview()->pictureView()->naturalSize(), QSize(4, 4));
}

QTEST_MAIN(TestImageViewer)
#include "tst_image_viewer.moc"
