// The JPEG decoder beside the toolkit's own: the same pixels, the n/8 scale that fits the
// budget, photos turned upright by their EXIF orientation, and damaged data refused without harm.
#include "engine/jpeg_fixture.h"

#include "render/jpeg_decoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Writes small JPEG files into one shared temporary directory, decodes them by path and compares
// the result with pixels or sizes known beforehand. Qt Test runs the private slots as tests, and a
// slot with a _data partner runs once for each row of its table. The decoders' answer has two
// levels that the checks keep apart: an empty optional means the file was declined, while a value
// that is not ok means it was taken and then failed with an error text. Drawing and colour naming
// are shared through the private helpers at the end.
class TestPictureDecoder : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so they can use
    // the directory without checking it again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void samePixelsAsTheToolkit()
    {
        // Neither side is a multiple of 8 (321 = 40 x 8 + 1, 203 = 25 x 8 + 3), so the JPEG blocks
        // at the right and bottom edges are only partly used.
        const QString path = writeJpeg(QStringLiteral("photo.jpg"), 321, 203);
        const std::optional<DecodedPicture> ours = decodeJpeg(path);
        QVERIFY(ours && ours->ok());
        const QImage theirs = QImage(path).convertToFormat(QImage::Format_RGB32);
        // Must come before the loop, which reads our image at the toolkit image's coordinates; a
        // failed QCOMPARE leaves the test here.
        QCOMPARE(ours->image.size(), theirs.size());
        int worst = 0;
        for (int y = 0; y < theirs.height(); ++y)
            for (int x = 0; x < theirs.width(); ++x) {
                const QRgb a = ours->image.pixel(x, y), b = theirs.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // A small difference is allowed because JPEG decoders may round the inverse transform and
        // the colour conversion differently. The message gives the worst channel difference found.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    void largerThanTheBudgetDecodesAtTheEighthThatFits()
    {
        const QString path = writeJpeg(QStringLiteral("large.jpg"), 400, 300);
        // 3/8 gives 150 x 113 = 16,950 pixels; 4/8 would be 30,000.
        const std::optional<DecodedPicture> scaled = decodeJpeg(path, {}, 20000);
        QVERIFY(scaled && scaled->ok());
        // The height rounds up: 300 x 3/8 = 112.5 becomes 113.
        QCOMPARE(scaled->image.size(), QSize(150, 113));
        // The left half is red, the right half blue, at any scale.
        QVERIFY(qRed(scaled->image.pixel(20, 50)) > 200 && qBlue(scaled->image.pixel(20, 50)) < 60);
        // Both sample points keep clear of the edges in the drawing: at this scale the colours
        // meet at x = 75, and the white diagonal crosses row 50 near x = 66. The loose limits
        // leave room for JPEG loss.
        QVERIFY(qBlue(scaled->image.pixel(130, 50)) > 200 && qRed(scaled->image.pixel(130, 50)) < 60);
    }

    void decodedIntoTheTargetOffered()
    {
        const QString path = writeJpeg(QStringLiteral("shared.jpg"), 64, 48);
        // Exactly one full-size picture at four bytes a pixel without row padding, 12,288 bytes.
        // It is declared before the picture so that it outlives the image that points into it.
        std::vector<uchar> memory(64 * 48 * 4);
        const std::optional<DecodedPicture> picture = decodeJpeg(path, [&](QSize size, QImage::Format format) {
            return QImage(memory.data(), size.width(), size.height(), size.width() * 4, format);
        });
        QVERIFY(picture && picture->ok());
        // Equal addresses show that the pixels were written in place and not copied in afterwards.
        // constBits is used because bits could detach a shared image and give another address.
        QCOMPARE(picture->image.constBits(), memory.data());
    }

    // A 64 x 32 picture of four colours, red green over blue yellow, stored turned as EXIF
    // orientation 1 to 8 says; the colours of the upright picture's corners, clockwise from top left.
    void exifOrientationTurnsThePhotoUpright_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("bigEndian");
        QTest::addColumn<bool>("xmpFirst");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("corners");
        // Orientations 5 to 8 swap the sides, so the 64 x 32 file comes out as 32 x 64.
        const QSize wide(64, 32), tall(32, 64);
        QTest::newRow("1 upright") << 1 << true << false << wide << "RGYB";
        QTest::newRow("2 mirrored") << 2 << true << false << wide << "GRBY";
        QTest::newRow("3 half turn") << 3 << true << false << wide << "YBRG";
        QTest::newRow("4 flipped") << 4 << true << false << wide << "BYGR";
        QTest::newRow("5 transposed") << 5 << true << false << tall << "RBYG";
        // The stored corners read R G Y B clockwise. A quarter turn to the right brings the bottom
        // left, B, to the top left and the old top left, R, to the top right, which gives BRGY.
        QTest::newRow("6 quarter turn right") << 6 << true << false << tall << "BRGY";
        QTest::newRow("7 transversed") << 7 << true << false << tall << "YGRB";
        QTest::newRow("8 quarter turn left") << 8 << true << false << tall << "GYBR";
        QTest::newRow("6, little-endian") << 6 << false << false << tall << "BRGY";
        QTest::newRow("3, little-endian") << 3 << false << false << wide << "YBRG";
        // XMP also travels in an APP1 segment, so the reader must go past the first APP1 that is
        // not EXIF to find the orientation.
        QTest::newRow("8, after an XMP block") << 8 << true << true << tall << "GYBR";
    }
    void exifOrientationTurnsThePhotoUpright()
    {
        QFETCH(int, orientation);
        QFETCH(bool, bigEndian);
        QFETCH(bool, xmpFirst);
        QFETCH(QSize, size);
        QFETCH(QString, corners);
        QImage stored(64, 32, QImage::Format_RGB32);
        QPainter painter(&stored);
        painter.fillRect(0, 0, 32, 16, Qt::red);
        painter.fillRect(32, 0, 32, 16, Qt::green);
        painter.fillRect(0, 16, 32, 16, Qt::blue);
        painter.fillRect(32, 16, 32, 16, Qt::yellow);
        painter.end();
        const QString path = m_dir.filePath(QStringLiteral("turned.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(jpeg_fixture::withExifOrientation(jpeg_fixture::jpegOf(stored), orientation, bigEndian, xmpFirst));
        // Closing writes out what QFile still buffers; the decoder opens the file separately by
        // its path.
        file.close();

        // Only an upright picture lands in the memory offered: a turned one is made anew.
        std::vector<uchar> memory(64 * 64 * 4);
        // The memory holds 64 x 64 pixels, enough for either the wide or the tall shape, whichever
        // size is asked for.
        const std::optional<DecodedPicture> picture = decodeJpeg(path, [&](QSize decoded, QImage::Format format) {
            return QImage(memory.data(), decoded.width(), decoded.height(), decoded.width() * 4, format);
        });
        QVERIFY(picture && picture->ok());
        QCOMPARE(picture->image.size(), size);
        // Compares two truth values, so it fails both when an upright picture misses the memory
        // and when a turned one claims to be in it.
        QCOMPARE(picture->image.constBits() == memory.data(), orientation == 1);
        const int w = size.width(), h = size.height();
        // In the same clockwise order as the letters in corners. For a 32 x 64 picture these are
        // (8,16), (24,16), (24,48) and (8,48), well away from the borders where JPEG colours bleed
        // into each other.
        const QPoint centres[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {3 * w / 4, 3 * h / 4}, {w / 4, 3 * h / 4}};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(colourLetter(picture->image.pixel(centres[i])), corners[i]);
    }

    void damagedOrForeignData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n....") << false;
        // The opening bytes are enough for the file to be taken as a JPEG. The segment length then
        // reads 0x1717 = 5,911, far more than the 200 bytes that follow.
        QTest::newRow("JPEG start, then garbage") << (QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, '\x17')) << true;
        QTest::newRow("only the start marker") << QByteArray("\xFF\xD8\xFF", 3) << true;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void damagedOrForeignData()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        const QString path = m_dir.filePath(QStringLiteral("damaged.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const std::optional<DecodedPicture> picture = decodeJpeg(path);
        QCOMPARE(picture.has_value(), taken);
        if (picture) {
            QVERIFY(!picture->ok());
            QVERIFY(!picture->error.isEmpty());
        }
    }

    void streamedRowsAndPreview()
    {
        // The rows handed over band by band are the picture decoded whole, and the preview is
        // that picture reduced by the whole factor its display area allows.
        const QString path = writeJpeg(QStringLiteral("streamed.jpg"), 403, 301);
        const std::optional<DecodedPicture> whole = decodeJpeg(path);
        QVERIFY(whole && whole->ok());
        QByteArray rows;
        QSize begun;
        PictureStream stream;
        // At a factor of 3 the width still covers the area, as 3 x 130 = 390 is within 403, but 4
        // x 130 = 520 is not. One column and one row are left over and drop out: 3 x 134 = 402 and
        // 3 x 100 = 300.
        stream.displayArea = QSize(130, 130); // 403 x 301 fits as 130 x 97; reduced by 3 to 134 x 100
        stream.begin = [&](QSize size) {
            begun = size;
            return true;
        };
        // Bands are joined end to end, so the later comparison holds only if they arrive from top
        // to bottom, without gaps or row padding.
        stream.write = [&](const uchar *data, qsizetype bytes) {
            rows.append(reinterpret_cast<const char *>(data), bytes);
            return true;
        };
        const std::optional<DecodedPicture> streamed = decodeJpegStreamed(path, stream);
        QVERIFY(streamed && streamed->ok());
        QCOMPARE(streamed->streamed, QSize(403, 301));
        QCOMPARE(begun, QSize(403, 301));
        QVERIFY(streamed->image.isNull());
        // This image only points into rows, which must stay unchanged while it is used. No pixel
        // is read until the size check on the next line has passed.
        const QImage fromRows(reinterpret_cast<const uchar *>(rows.constData()), 403, 301, 403 * 4, QImage::Format_RGB32);
        QCOMPARE(rows.size(), 403 * 4 * 301);
        QCOMPARE(fromRows, whole->image);
        QCOMPARE(streamed->preview.size(), QSize(134, 100));
        // The first, a middle and the last preview pixel. The last one's block ends at (401, 299),
        // still inside the 403 x 301 picture.
        for (const QPoint at : {QPoint(0, 0), QPoint(70, 50), QPoint(133, 99)}) {
            int red = 0, green = 0, blue = 0;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const QRgb p = whole->image.pixel(at.x() * 3 + dx, at.y() * 3 + dy);
                    red += qRed(p), green += qGreen(p), blue += qBlue(p);
                }
            const QRgb got = streamed->preview.pixel(at);
            // Adding 4 before dividing by 9 rounds the mean to the nearest whole number: a sum of
            // 104 gives 12, not 11. One step of difference is accepted.
            QVERIFY(std::abs(qRed(got) - (red + 4) / 9) <= 1 && std::abs(qGreen(got) - (green + 4) / 9) <= 1
                    && std::abs(qBlue(got) - (blue + 4) / 9) <= 1);
        }
    }

    void streamDeclinesOrFails_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("beginAccepts");
        QTest::addColumn<bool>("writeAccepts");
        QTest::addColumn<int>("outcome"); // 0 declined, 1 failed
        QTest::newRow("not a JPEG") << QStringLiteral("png") << true << true << 0;
        // With orientation 6 the top row of the upright picture is the left column of the stored
        // one, so rows cannot be passed on in the order they are decoded.
        QTest::newRow("turned by its EXIF orientation") << QStringLiteral("turned") << true << true << 0;
        QTest::newRow("the stream cannot start") << QStringLiteral("plain") << false << true << 0;
        // Refusing in begin counts as declined, but once begin has accepted, a refused write is a
        // failure with an error.
        QTest::newRow("the stream cannot take rows") << QStringLiteral("plain") << true << false << 1;
        QTest::newRow("damaged") << QStringLiteral("damaged") << true << true << 1;
    }
    void streamDeclinesOrFails()
    {
        QFETCH(QString, file);
        QFETCH(bool, beginAccepts);
        QFETCH(bool, writeAccepts);
        QFETCH(int, outcome);
        QString path;
        if (file == QLatin1String("plain")) {
            path = writeJpeg(QStringLiteral("plain.jpg"), 64, 48);
        } else {
            path = m_dir.filePath(file + QStringLiteral(".bin"));
            // Being local to this block, the file is closed and written out before the decoder
            // opens it.
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            if (file == QLatin1String("png"))
                out.write("\x89PNG\r\n\x1a\n....");
            else if (file == QLatin1String("damaged"))
                out.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(200, '\x17'));
            else
                out.write(jpeg_fixture::withExifOrientation(jpeg_fixture::jpegOf(QImage(64, 32, QImage::Format_RGB32)), 6, true, false));
        }
        PictureStream stream;
        stream.begin = [&](QSize) { return beginAccepts; };
        stream.write = [&](const uchar *, qsizetype) { return writeAccepts; };
        const std::optional<DecodedPicture> picture = decodeJpegStreamed(path, stream);
        QCOMPARE(picture.has_value(), outcome == 1);
        if (picture) {
            QVERIFY(!picture->ok());
            QVERIFY(!picture->error.isEmpty());
        }
    }

    void cutOffFileShowsWhatItHas()
    {
        const QString whole = writeJpeg(QStringLiteral("whole.jpg"), 200, 160);
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString path = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // A JPEG's size and tables come before its pixel data, so half of the bytes still give the
        // full size; the missing part must not turn the result into an error.
        out.write(bytes.left(bytes.size() / 2));
        out.close();
        const std::optional<DecodedPicture> picture = decodeJpeg(path);
        QVERIFY(picture && picture->ok());
        QCOMPARE(picture->image.size(), QSize(200, 160));
    }

    void longDecodesReportProgress_data()
    {
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<bool>("streamed");
        // A progressive picture does most of its work before its first row comes out.
        QTest::newRow("progressive, whole") << true << false;
        QTest::newRow("progressive, streamed") << true << true;
        QTest::newRow("baseline, whole") << false << false;
    }
    void longDecodesReportProgress()
    {
        QFETCH(bool, progressive);
        QFETCH(bool, streamed);
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The flag becomes 1 or 0 in the name, so the two progressive rows write the same file in
        // turn.
        const QString path = m_dir.filePath(QStringLiteral("progress-%1.jpg").arg(progressive));
        QImageWriter writer(path, "jpeg");
        writer.setProgressiveScanWrite(progressive);
        QVERIFY(writer.write(image));
        int reports = 0;
        const PictureProgress progress = [&] { ++reports; };
        QByteArray rows;
        PictureStream stream;
        stream.begin = [](QSize) { return true; };
        stream.write = [&](const uchar *data, qsizetype bytes) {
            rows.append(reinterpret_cast<const char *>(data), bytes);
            return true;
        };
        const DecodedPicture picture = decodePicture(path, {}, streamed ? &stream : nullptr, progress);
        QVERIFY(picture.ok());
        // A streamed picture gives its size in streamed, a whole one through its image.
        QCOMPARE(streamed ? picture.streamed : picture.image.size(), QSize(1200, 900));
        // Often enough that a decode which keeps moving is never taken for a stall.
        QVERIFY2(reports >= 100, qPrintable(QString::number(reports)));
    }

private:
    // Names a pixel by which channels exceed 160, a limit that tolerates JPEG loss. A blend or any
    // other colour gives '?', which matches no expected letter and so fails the comparison.
    static QChar colourLetter(QRgb pixel)
    {
        const bool red = qRed(pixel) > 160, green = qGreen(pixel) > 160, blue = qBlue(pixel) > 160;
        if (red && green && !blue)
            return QLatin1Char('Y');
        if (red && !green && !blue)
            return QLatin1Char('R');
        if (!red && green && !blue)
            return QLatin1Char('G');
        if (!red && !green && blue)
            return QLatin1Char('B');
        return QLatin1Char('?');
    }

    // Returns the path written, or an empty string if writing failed. The diagonal adds sharp
    // detail to the otherwise flat halves.
    QString writeJpeg(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height, Qt::red);
        // Takes the remainder, so an odd width is fully painted: 321 splits into 160 and 161.
        painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
        painter.setPen(Qt::white);
        painter.drawLine(0, 0, width, height);
        painter.end();
        const QString path = m_dir.filePath(name);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        return writer.write(image) ? path : QString();
    }

    // Shared by the tests and deleted with its files when the object goes, so a new test needs a
    // file name of its own or must truncate the old file.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPictureDecoder)
#include "tst_picture_decoder.moc"
