// Video pictures from 4:2:0 YUV: the reference colours in each matrix and range, and the
// chroma layouts (planes of their own, interleaved, shared by 2 x 2 pixels).
#include "core/media/yuv_picture.h"

#include <QtTest>
#include <array>

using namespace core::media;

// Registers the enum with Qt's metatype system, so that it can serve as a column type in addColumn
// and QFETCH.
Q_DECLARE_METATYPE(YuvMatrix)
Q_DECLARE_METATYPE(YuvRange)

class TestYuvPicture : public QObject
{
    Q_OBJECT
private slots:
    void referenceColours_data()
    {
        QTest::addColumn<YuvMatrix>("matrix");
        QTest::addColumn<YuvRange>("range");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("u");
        QTest::addColumn<int>("v");
        QTest::addColumn<uint>("argb");
        QTest::newRow("limited black") << YuvMatrix::Bt601 << YuvRange::Limited << 16 << 128 << 128 << 0xFF000000u;
        QTest::newRow("limited white") << YuvMatrix::Bt601 << YuvRange::Limited << 235 << 128 << 128 << 0xFFFFFFFFu;
        // Luma 0 lies under the limited-range black level of 16, so the scaled value goes negative
        // and has to clamp to 0 instead of wrapping to a bright byte.
        QTest::newRow("below black clamps") << YuvMatrix::Bt601 << YuvRange::Limited << 0 << 128 << 128 << 0xFF000000u;
        // Worked for red: 1.164 * (81 - 16) + 1.596 * (240 - 128) is about 254.4, which is inside
        // the one-step tolerance of 255.
        QTest::newRow("601 red") << YuvMatrix::Bt601 << YuvRange::Limited << 81 << 90 << 240 << 0xFFFF0000u;
        QTest::newRow("709 red") << YuvMatrix::Bt709 << YuvRange::Limited << 63 << 102 << 240 << 0xFFFF0000u;
        QTest::newRow("full-range grey") << YuvMatrix::Bt601 << YuvRange::Full << 128 << 128 << 128 << 0xFF808080u;
    }
    void referenceColours()
    {
        QFETCH(YuvMatrix, matrix);
        QFETCH(YuvRange, range);
        QFETCH(int, y);
        QFETCH(int, u);
        QFETCH(int, v);
        QFETCH(uint, argb);
        const std::uint8_t ys = std::uint8_t(y), us = std::uint8_t(u), vs = std::uint8_t(v);
        std::uint32_t out = 0;
        // A 1 x 1 picture needs just one sample per plane, so single variables stand in for whole
        // planes with a stride of 1.
        yuv420ToArgb({&ys, 1}, {&us, 1}, {&vs, 1}, 1, 1, 1, matrix, range, &out, 1);
        // Within one step of the reference: the integer coefficients round.
        for (int shift : {0, 8, 16, 24}) {
            const int got = int(out >> shift & 0xFF), want = int(argb >> shift & 0xFF);
            QVERIFY2(qAbs(got - want) <= 1, qPrintable(QString::number(out, 16)));
        }
    }

    void chromaLayouts_data()
    {
        QTest::addColumn<bool>("interleaved");
        QTest::newRow("planes of their own (I420)") << false;
        QTest::newRow("interleaved (NV12)") << true;
    }
    void chromaLayouts()
    {
        QFETCH(bool, interleaved);
        // 4 x 2 pixels of mid grey; the left 2 x 2 block blue-ish, the right one red-ish.
        const std::array<std::uint8_t, 8> luma{126, 126, 126, 126, 126, 126, 126, 126};
        // One chroma row serves both luma rows. On the left U = 200 and V = 60 give blue clamped
        // at 255 and red near 20; the right block swaps them.
        const std::array<std::uint8_t, 2> u{200, 60}, v{60, 200};
        const std::array<std::uint8_t, 4> uv{200, 60, 60, 200};
        std::array<std::uint32_t, 8> out{};
        // Interleaved, V starts one byte after U and the chroma step is 2; with separate planes
        // the step is 1.
        if (interleaved)
            yuv420ToArgb({luma.data(), 4}, {uv.data(), 4}, {uv.data() + 1, 4}, 2, 4, 2, YuvMatrix::Bt601,
                         YuvRange::Limited, out.data(), 4);
        else
            yuv420ToArgb({luma.data(), 4}, {u.data(), 2}, {v.data(), 2}, 1, 4, 2, YuvMatrix::Bt601, YuvRange::Limited,
                         out.data(), 4);
        for (int row = 0; row < 2; ++row) {
            for (int col = 0; col < 4; ++col) {
                const std::uint32_t p = out[size_t(row * 4 + col)];
                const int red = int(p >> 16 & 0xFF), blue = int(p & 0xFF);
                // The margin of 100 ignores rounding but fails if U and V are swapped or a chroma
                // sample lands on the wrong columns.
                QVERIFY2(col < 2 ? blue > red + 100 : red > blue + 100, qPrintable(QString::number(p, 16)));
            }
        }
    }
};

// No application object is created, since the conversion needs no event loop.
QTEST_APPLESS_MAIN(TestYuvPicture)
#include "tst_yuv_picture.moc"
