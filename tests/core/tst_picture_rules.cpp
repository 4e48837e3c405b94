// The preview chosen for a path, picture fitting, EXIF orientations and the decode budget.
#include "core/files/file_kinds.h"
#include "core/image/box_reduce.h"
#include "core/image/picture_fit.h"
#include "core/preview/preview_kind.h"

#include <QtTest>

using core::PreviewKind;
using namespace core::image;

// Checks the rules that decide how a file is previewed and how large a picture is decoded and
// drawn. The path tests go from a file name to an extension and a preview kind; the picture tests
// take sizes through orientation, the decode budget, the reduction factor and the final fit, and
// one runs the pixel averaging on real bytes. The functions are called directly with plain values
// and no picture file is read. Most tests are tables, for which the two size types are declared as
// metatypes.
Q_DECLARE_METATYPE(PixelSize)
Q_DECLARE_METATYPE(FitRect)

class TestPictureRules : public QObject
{
    Q_OBJECT
private slots:
    void previewByLastComponent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        // Kept as an int so that the enum needs no metatype of its own.
        QTest::addColumn<int>("kind");
        // The extension comes back in lower case, dot included.
        QTest::newRow("upper-case pdf") << R"(C:\Docs\REPORT.PDF)" << ".pdf" << int(PreviewKind::Pdf);
        // A dot that starts the name does not begin an extension.
        QTest::newRow("file named .pdf has none") << R"(C:\Docs\.pdf)" << "" << int(PreviewKind::Unsupported);
        QTest::newRow("file named .png has none") << "/home/ann/.png" << "" << int(PreviewKind::Unsupported);
        QTest::newRow("jpeg") << "/p/HOLIDAY.JPEG" << ".jpeg" << int(PreviewKind::Picture);
        QTest::newRow("tiff") << "/p/scan.tiff" << ".tiff" << int(PreviewKind::Picture);
        QTest::newRow("tif is not in the table") << "/p/scan.tif" << ".tif" << int(PreviewKind::Unsupported);
        QTest::newRow("dot only in a folder") << R"(C:\my.docs\readme)" << "" << int(PreviewKind::Unsupported);
        QTest::newRow("trailing separator skipped") << "/p/a.pdf/" << ".pdf" << int(PreviewKind::Pdf);
        // Both kinds of slash separate components, whatever system the test runs on.
        QTest::newRow("mixed separators") << R"(C:\x.y/photo.BMP)" << ".bmp" << int(PreviewKind::Picture);
    }
    void previewByLastComponent()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(int, kind);
        QCOMPARE(QString::fromStdString(core::previewExtension(path.toStdString())), extension);
        QCOMPARE(int(core::previewKindForPath(path.toStdString())), kind);
    }

    void screensExtensionTests_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("pdf");
        QTest::addColumn<bool>("image");
        QTest::newRow("REPORT.PDF") << R"(C:\Docs\REPORT.PDF)" << true << false;
        // This test looks just at how the path ends, so a file named .pdf passes, though the
        // preview rule above finds no extension in it.
        QTest::newRow(".pdf passes the test") << R"(C:\Docs\.pdf)" << true << false;
        QTest::newRow("notes.txt") << R"(C:\Docs\notes.txt)" << false << false;
        QTest::newRow("HOLIDAY.JPG") << R"(C:\Pics\HOLIDAY.JPG)" << false << true;
        QTest::newRow("picture.tif") << R"(C:\Pics\picture.tif)" << false << false;
        QTest::newRow("photo.gif") << R"(C:\Pics\photo.gif)" << false << false;
        QTest::newRow("dot only in a folder name") << R"(C:\my.png\photo)" << false << false;
        QTest::newRow(".png passes the test") << R"(C:\Pics\.png)" << false << true;
    }
    void screensExtensionTests()
    {
        QFETCH(QString, path);
        QFETCH(bool, pdf);
        QFETCH(bool, image);
        const std::string p = path.toStdString();
        // The accepted extensions depend on the document kind, so the same path is tried against
        // two lists.
        QCOMPARE(core::passesExtensionTest(p, core::acceptedExtensions(core::DocumentKind::Pdf)), pdf);
        QCOMPARE(core::passesExtensionTest(p, core::acceptedExtensions(core::DocumentKind::Image)), image);
    }

    void fit_data()
    {
        QTest::addColumn<PixelSize>("natural");
        QTest::addColumn<FitRect>("expected");
        const FitRect area{8, 8, 1000, 600};
        // The scale is the lower of 1000 / 4000 and 600 / 3000, which is 0.2. The 200 columns left
        // over are split evenly: 8 + 100 = 108.
        QTest::newRow("4000x3000 shrinks to 800x600") << PixelSize{4000, 3000} << FitRect{108, 8, 800, 600};
        // Small pictures are centred but not enlarged: 8 + (1000 - 200) / 2 = 408 and 8 + (600 -
        // 100) / 2 = 258.
        QTest::newRow("200x100 stays") << PixelSize{200, 100} << FitRect{408, 258, 200, 100};
        QTest::newRow("exactly the area") << PixelSize{1000, 600} << area;
        // The width sets the scale to 0.1, so y is 8 + (600 - 10) / 2 = 303.
        QTest::newRow("wide panorama") << PixelSize{10000, 100} << FitRect{8, 303, 1000, 10};
        // A zero size would divide by zero if it were scaled; the result is an empty rectangle at
        // the area's centre.
        QTest::newRow("empty picture draws nothing") << PixelSize{0, 0} << FitRect{508, 308, 0, 0};
    }
    void fit()
    {
        QFETCH(PixelSize, natural);
        QFETCH(FitRect, expected);
        QCOMPARE(fitPicture(natural, {8, 8, 1000, 600}), expected);
    }

    void exifOrientations_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("mirror");
        QTest::addColumn<int>("degrees");
        QTest::newRow("1 upright") << 1 << false << 0;
        QTest::newRow("2 mirrored") << 2 << true << 0;
        QTest::newRow("3 upside down") << 3 << false << 180;
        // Mirroring left to right and turning by half is the same as flipping top to bottom.
        QTest::newRow("4 flipped") << 4 << true << 180;
        QTest::newRow("5 transposed") << 5 << true << 270;
        QTest::newRow("6 on its side") << 6 << false << 90;
        QTest::newRow("7 transversed") << 7 << true << 90;
        QTest::newRow("8 on its other side") << 8 << false << 270;
        // Values outside 1 to 8 are not valid orientations and leave the picture as stored.
        QTest::newRow("0 is upright") << 0 << false << 0;
        QTest::newRow("9 is upright") << 9 << false << 0;
    }
    void exifOrientations()
    {
        QFETCH(int, value);
        QFETCH(bool, mirror);
        QFETCH(int, degrees);
        const Orientation o = exifOrientation(value);
        QCOMPARE(o, (Orientation{mirror, degrees}));
        // Quarter turns exchange width and height, while mirroring alone does not. The expected
        // size follows swapsAxes, so this checks that the two agree.
        QCOMPARE(orientedSize({40, 30}, o), o.swapsAxes() ? (PixelSize{30, 40}) : (PixelSize{40, 30}));
    }

    void decodeBudget()
    {
        QCOMPARE(decodeSize({8000, 6000}), (PixelSize{8000, 6000})); // 48 MP at full size
        const PixelSize huge = decodeSize({20000, 15000});           // 300 MP
        QVERIFY(std::int64_t(huge.width) * huge.height <= kMaxDecodedPixels);
        // Guards against shrinking too far: 12000 x 9000 is 108 MP, and there is still room above
        // it.
        QVERIFY(huge.width > 12000);
        // The 4:3 shape has to survive the rounding to whole pixels.
        QCOMPARE(huge.width * 3 / 4, huge.height);
        // The second argument replaces the budget. Scaling both sides alike would round the height
        // to 0, so it is held at 1 and the width takes the whole 1000 pixels.
        QCOMPARE(decodeSize({1000000, 1}, 1000), (PixelSize{1000, 1}));
    }

    void jpegEighthsFitTheBudget_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("eighths");
        QTest::newRow("48 MP: whole") << 8000 << 6000 << 8;
        // The budget is inclusive: 12000 x 10000 is still decoded whole.
        QTest::newRow("120 MP exactly: whole") << 12000 << 10000 << 8;
        // 7/8 of 143 MP is 109.5 MP: the step below the budget, not the whole picture.
        QTest::newRow("143 MP") << 13800 << 10350 << 7;
        QTest::newRow("150 MP") << 15000 << 10000 << 7;
        // 7/8 would give 12950 x 9757, about 126 MP and over the budget; 6/8 gives 11100 x 8363,
        // about 93 MP.
        QTest::newRow("165 MP") << 14800 << 11150 << 6;
        QTest::newRow("190 MP") << 15900 << 11950 << 6;
        // 6/8 is 12960 x 9720, about 126 MP, so it takes one more step down.
        QTest::newRow("224 MP") << 17280 << 12960 << 5;
        QTest::newRow("260 MP") << 18600 << 14000 << 5;
        // 2/8 would be about 268 MP, while 1/8 is 8192 x 8192, about 67 MP.
        QTest::newRow("largest a JPEG can be") << 65535 << 65535 << 1;
    }
    void jpegEighthsFitTheBudget()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, eighths);
        const EighthsScale scale = jpegDecodeScale({width, height});
        QCOMPARE(scale.eighths, eighths);
        // Adding 7 before dividing by 8 rounds up, so a side that does not divide evenly keeps its
        // partial last pixel.
        QCOMPARE(scale.size, (PixelSize{int((qint64(width) * eighths + 7) / 8), int((qint64(height) * eighths + 7) / 8)}));
        // The product is taken in 64 bits because the sides of a large picture can overflow an
        // int. One eighth is the lowest step, so the budget is not asserted for it.
        if (eighths > 1)
            QVERIFY(qint64(scale.size.width) * scale.size.height <= kMaxDecodedPixels);
    }

    void reduceFactorKeepsTheCopyAsLargeAsItShows_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("areaWidth");
        QTest::addColumn<int>("areaHeight");
        QTest::addColumn<int>("factor");
        // The height limits the fit: 3000 / 720 = 4.17, cut to 4. The copy of 1000 x 750 still
        // covers the 960 x 720 shown, which a factor of 5 would not.
        QTest::newRow("12 MP in a laptop window") << 4000 << 3000 << 1280 << 720 << 4;
        // 4000 / 720 = 5.56 gives 5, a copy of 200 x 800 for 180 x 720 on screen.
        QTest::newRow("tall picture: its height decides") << 1000 << 4000 << 1280 << 720 << 5;
        // The ratios are 1.56 and 1.88; a factor of 2 would leave the copy smaller than what is
        // shown.
        QTest::newRow("under twice the area") << 2000 << 1500 << 1280 << 800 << 1;
        QTest::newRow("smaller than the area") << 300 << 200 << 1280 << 800 << 1;
        // An area of zero gives nothing to divide by, so the picture is left whole.
        QTest::newRow("unknown area") << 4000 << 3000 << 0 << 0 << 1;
        QTest::newRow("huge picture, tiny area: capped") << 60000 << 60000 << 100 << 100 << kMaxReduceFactor;
    }
    void reduceFactorKeepsTheCopyAsLargeAsItShows()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, areaWidth);
        QFETCH(int, areaHeight);
        QFETCH(int, factor);
        QCOMPARE(reduceFactor({width, height}, {areaWidth, areaHeight}), factor);
        // Factor 1 is left out because the picture may be smaller than the area, and the cap
        // because its value is not set by the fit.
        if (factor > 1 && factor < kMaxReduceFactor) {
            // The copy covers the fitted picture on the axis that limits it.
            const double fitted = std::min(double(areaWidth) / width, double(areaHeight) / height);
            QVERIFY(width / factor >= int(width * fitted) && height / factor >= int(height * fitted));
        }
    }

    void reduceRowsAveragesEachBlock()
    {
        // Two rows of five pixels reduced by 2: two blocks, the fifth column left out.
        const std::uint8_t rows[2][20] = {
            {0, 10, 200, 255, 4, 20, 100, 255, 9, 9, 9, 255, 1, 1, 1, 255, 77, 77, 77, 77},
            {2, 30, 0, 255, 6, 40, 101, 255, 9, 9, 9, 255, 3, 3, 3, 255, 77, 77, 77, 77},
        };
        std::uint8_t out[12] = {};
        // Filled with a marker so that a write past the second block would show.
        std::fill(std::begin(out), std::end(out), std::uint8_t(0xEE));
        // The arguments after the data are the bytes in a row, the pixels in a row and the block
        // size. 5 / 2 gives two whole blocks.
        reduceRows(&rows[0][0], 20, 5, 2, out);
        // Channels are averaged over four pixels and rounded to nearest: (0 + 4 + 2 + 6) / 4 = 3
        // and 401 / 4 = 100.25 gives 100, while (9 + 1 + 9 + 3) / 4 = 5.5 goes up to 6. The last
        // four bytes keep the marker.
        const std::uint8_t expected[12] = {3, 25, 100, 255, 6, 6, 6, 255, 0xEE, 0xEE, 0xEE, 0xEE};
        for (int i = 0; i < 12; ++i)
            QCOMPARE(out[i], expected[i]);
    }
};


// Plain calculations, so no application object is created.
QTEST_APPLESS_MAIN(TestPictureRules)
#include "tst_picture_rules.moc"
