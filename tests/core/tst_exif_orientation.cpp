// The EXIF orientation read from a JPEG's APP1 bytes: both byte orders, the tag wherever it
// stands in the first directory, and damaged or hostile blocks read as "none" without reading
// past their end (each input is copied into a buffer of its exact size, for the sanitizers).
#include "core/image/exif_orientation.h"

#include <QtTest>

#include <memory>
#include <optional>
#include <vector>

using core::image::readExifOrientation;

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Entry {
    std::uint16_t tag = 0x0112;
    std::uint16_t type = 3; // SHORT
    std::uint32_t count = 1;
    std::uint32_t value = 1;
};

struct Block {
    bool bigEndian = true;
    std::vector<Entry> entries;
    std::uint32_t directory = 8;               // where the first directory starts, from the TIFF header
    std::optional<std::uint16_t> entryCount;   // the count written, when it is not the entries' own
    std::uint16_t magic = 42;
    const char *order = nullptr;                // the byte-order mark written, when it is not the true one
};

void put(Bytes &out, std::uint32_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i)
        out.push_back(std::uint8_t(value >> (8 * (bigEndian ? size - 1 - i : i))));
}

// "Exif\0\0", the TIFF header, padding up to the directory, the directory and no next one.
Bytes app1(const Block &block)
{
    Bytes out{'E', 'x', 'i', 'f', 0, 0};
    const char *order = block.order ? block.order : (block.bigEndian ? "MM" : "II");
    out.push_back(std::uint8_t(order[0]));
    out.push_back(std::uint8_t(order[1]));
    put(out, block.magic, 2, block.bigEndian);
    put(out, block.directory, 4, block.bigEndian);
    while (out.size() < 6 + std::size_t(block.directory) && block.directory < 64)
        out.push_back(0);
    put(out, block.entryCount.value_or(std::uint16_t(block.entries.size())), 2, block.bigEndian);
    for (const Entry &e : block.entries) {
        put(out, e.tag, 2, block.bigEndian);
        put(out, e.type, 2, block.bigEndian);
        put(out, e.count, 4, block.bigEndian);
        // A SHORT is left-aligned in the four-byte value field.
        if (e.type == 3) {
            put(out, e.value, 2, block.bigEndian);
            put(out, 0, 2, block.bigEndian);
        } else {
            put(out, e.value, 4, block.bigEndian);
        }
    }
    put(out, 0, 4, block.bigEndian);
    return out;
}

int read(const Bytes &bytes)
{
    // A heap buffer of exactly this size: a read one byte past it is an error under the sanitizer.
    const auto exact = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return readExifOrientation(std::span<const std::uint8_t>(exact.get(), bytes.size()));
}

QByteArray asBytes(const Bytes &bytes) { return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())); }
Bytes fromBytes(const QByteArray &bytes) { return Bytes(bytes.begin(), bytes.end()); }

const Entry kMake{0x010F, 2, 6, 0x40};
const Entry kXResolution{0x011A, 5, 1, 0x50};

} // namespace

class TestExifOrientation : public QObject
{
    Q_OBJECT
private slots:
    void readsTheTag_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("orientation");
        for (int value = 1; value <= 8; ++value) {
            QTest::addRow("big-endian %d", value) << asBytes(app1({.bigEndian = true, .entries = {{.value = std::uint32_t(value)}}})) << value;
            QTest::addRow("little-endian %d", value) << asBytes(app1({.bigEndian = false, .entries = {{.value = std::uint32_t(value)}}})) << value;
        }
        QTest::newRow("after other tags") << asBytes(app1({.entries = {kMake, kXResolution, {.value = 6}}})) << 6;
        QTest::newRow("directory further on") << asBytes(app1({.bigEndian = false, .entries = {{.value = 3}}, .directory = 26})) << 3;
        QTest::newRow("count above one: the first value") << asBytes(app1({.entries = {{.count = 2, .value = 8}}})) << 8;
        QTest::newRow("any pad byte after Exif") << [] {
            Bytes b = app1({.entries = {{.value = 5}}});
            b[5] = 0xFF;
            return asBytes(b);
        }() << 5;
        QTest::newRow("more entries claimed than there are, tag among the real ones")
            << asBytes(app1({.entries = {kMake, {.value = 7}}, .entryCount = 0xFFFF})) << 7;

        QTest::newRow("no orientation tag") << asBytes(app1({.entries = {kMake, kXResolution}})) << 0;
        QTest::newRow("no entries") << asBytes(app1({})) << 0;
        QTest::newRow("value 0") << asBytes(app1({.entries = {{.value = 0}}})) << 0;
        QTest::newRow("value 9") << asBytes(app1({.entries = {{.value = 9}}})) << 0;
        QTest::newRow("value 0xFFFF") << asBytes(app1({.entries = {{.value = 0xFFFF}}})) << 0;
        QTest::newRow("wrong type (LONG)") << asBytes(app1({.entries = {{.type = 4, .value = 6}}})) << 0;
        QTest::newRow("count 0") << asBytes(app1({.entries = {{.count = 0, .value = 6}}})) << 0;
        QTest::newRow("mixed byte-order mark") << asBytes(app1({.entries = {{.value = 6}}, .order = "MI"})) << 0;
        QTest::newRow("magic not 42") << asBytes(app1({.entries = {{.value = 6}}, .magic = 43})) << 0;
        QTest::newRow("more entries claimed than there are, tag missing")
            << asBytes(app1({.entries = {kMake}, .entryCount = 0xFFFF})) << 0;
        QTest::newRow("directory far past the end") << asBytes(app1({.entries = {{.value = 6}}, .directory = 0xFFFFFFF0})) << 0;
        QTest::newRow("directory at the header itself") << asBytes(app1({.entries = {{.value = 6}}, .directory = 0})) << 0;
        const Bytes whole = app1({.entries = {{.value = 6}}});
        const std::uint32_t tiffSize = std::uint32_t(whole.size() - 6);
        for (std::uint32_t back : {0u, 1u}) {
            Bytes b = whole;
            const std::uint32_t at = tiffSize - back;
            for (int i = 0; i < 4; ++i)
                b[10 + i] = std::uint8_t(at >> (8 * (3 - i)));
            QTest::addRow("directory %u byte(s) before the end", back) << asBytes(b) << 0;
        }
        QTest::newRow("XMP block") << QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41) << 0;
        QTest::newRow("Exif without the zero") << QByteArray("ExifMM\0\x2A\0\0\0\x08\0\0", 14) << 0;
        QTest::newRow("prefix only") << QByteArray("Exif\0\0", 6) << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void readsTheTag()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, orientation);
        QCOMPARE(read(fromBytes(bytes)), orientation);
    }

    // A block cut off anywhere gives the orientation only once its whole entry is there.
    void truncatedAnywhere()
    {
        for (bool bigEndian : {true, false}) {
            const Bytes whole = app1({.bigEndian = bigEndian, .entries = {kMake, {.value = 6}, kXResolution}});
            const std::size_t entryEnd = 6 + 8 + 2 + 2 * 12; // the orientation is the second entry
            for (std::size_t length = 0; length <= whole.size(); ++length) {
                const int got = read(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(length)));
                QVERIFY2(got == (length >= entryEnd ? 6 : 0), qPrintable(QStringLiteral("length %1: %2").arg(length).arg(got)));
            }
        }
    }

    // Every single byte of a valid block set to each hostile value: no read past the end, and
    // any answer a valid orientation or none.
    void anyByteCorrupted()
    {
        const Bytes whole = app1({.bigEndian = false, .entries = {kMake, {.value = 3}, kXResolution}});
        for (std::size_t at = 0; at < whole.size(); ++at)
            for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                Bytes b = whole;
                b[at] = value;
                const int got = read(b);
                QVERIFY2(got >= 0 && got <= 8, qPrintable(QStringLiteral("byte %1 = %2: %3").arg(at).arg(value).arg(got)));
            }
    }
};

QTEST_APPLESS_MAIN(TestExifOrientation)
#include "tst_exif_orientation.moc"
