// The JPEG decoder beside the toolkit's own: the same pixels, the n/8 scale that fits the
// budget, and damaged data refused without harm.
#include "view/doc/preview/jpeg_decoder.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

// Writes small JPEG files into a temporary folder, runs them through decodeJpeg and checks the
// optional that comes back. An empty optional means the data was not taken for a JPEG; a filled
// one holds either an image, with ok() true, or an error text. Sound pictures come from writeJpeg,
// whose red and blue halves give known colours to probe, while the damaged cases write raw bytes.
// The tests share nothing but the folder and do not depend on each other's order.
class TestPictureDecoder : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void samePixelsAsTheToolkit()
    {
        // JPEG codes blocks of 8 x 8, and 321 = 40 x 8 + 1 and 203 = 25 x 8 + 3, so blocks at the
        // right and bottom edges are partly padding that must not show.
        const QString path = writeJpeg(QStringLiteral("photo.jpg"), 321, 203);
        const std::optional<DecodedPicture> ours = decodeJpeg(path);
        QVERIFY(ours && ours->ok());
        const QImage theirs = QImage(path).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(ours->image.size(), theirs.size());
        int worst = 0;
        for (int y = 0; y < theirs.height(); ++y)
            for (int x = 0; x < theirs.width(); ++x) {
                const QRgb a = ours->image.pixel(x, y), b = theirs.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // Two levels per channel are allowed, as decoders may round the colour conversion
        // differently.
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
    }

    void largerThanTheBudgetDecodesAtTheEighthThatFits()
    {
        const QString path = writeJpeg(QStringLiteral("large.jpg"), 400, 300);
        // 3/8 gives 150 x 113 = 16,950 pixels; 4/8 would be 30,000.
        const std::optional<DecodedPicture> scaled = decodeJpeg(path, {}, 20000);
        QVERIFY(scaled && scaled->ok());
        // 300 x 3/8 is 112.5, so the height is rounded up.
        QCOMPARE(scaled->image.size(), QSize(150, 113));
        // The left half is red, the right half blue, at any scale.
        QVERIFY(qRed(scaled->image.pixel(20, 50)) > 200 && qBlue(scaled->image.pixel(20, 50)) < 60);
        // The halves meet at x = 75, and the white diagonal crosses row 50 near x = 66, so both
        // probes are clear of them.
        QVERIFY(qBlue(scaled->image.pixel(130, 50)) > 200 && qRed(scaled->image.pixel(130, 50)) < 60);
    }

    void decodedIntoTheTargetOffered()
    {
        const QString path = writeJpeg(QStringLiteral("shared.jpg"), 64, 48);
        std::vector<uchar> memory(64 * 48 * 4);
        // The image only wraps the vector's memory, so the vector is declared first and outlives
        // the picture.
        const std::optional<DecodedPicture> picture = decodeJpeg(path, [&](QSize size, QImage::Format format) {
            return QImage(memory.data(), size.width(), size.height(), size.width() * 4, format);
        });
        QVERIFY(picture && picture->ok());
        QCOMPARE(picture->image.constBits(), memory.data());
    }

    void damagedOrForeignData_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("not a JPEG") << QByteArray("\x89PNG\r\n\x1a\n....") << false;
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
        // The rows share one file name; truncating keeps a longer earlier row from leaving bytes
        // behind a shorter one.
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

    void cutOffFileShowsWhatItHas()
    {
        const QString whole = writeJpeg(QStringLiteral("whole.jpg"), 200, 160);
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString path = m_dir.filePath(QStringLiteral("cut.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The headers stand at the front, so half the file still tells the full picture size.
        out.write(bytes.left(bytes.size() / 2));
        out.close();
        const std::optional<DecodedPicture> picture = decodeJpeg(path);
        QVERIFY(picture && picture->ok());
        QCOMPARE(picture->image.size(), QSize(200, 160));
    }

private:
    QString writeJpeg(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(0, 0, width / 2, height, Qt::red);
        painter.fillRect(width / 2, 0, width - width / 2, height, Qt::blue);
        painter.setPen(Qt::white);
        painter.drawLine(0, 0, width, height);
        painter.end();
        const QString path = m_dir.filePath(name);
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        // QVERIFY cannot be used in a function that returns a value, so a failed write is reported
        // as a null path.
        return writer.write(image) ? path : QString();
    }

    QTemporaryDir m_dir;
};

QTEST_MAIN(TestPictureDecoder)
#include "tst_picture_decoder.moc"
