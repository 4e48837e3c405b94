#pragma once
// JPEG files made in the test: a picture's bytes at full quality, and the same with APP1
// segments giving an EXIF orientation.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace jpeg_fixture {

inline QByteArray jpegOf(const QImage &image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(100);
    writer.write(image);
    return jpeg;
}

// The JPEG with APP1 segments put right after its start marker: an EXIF block with the one
// orientation tag, after an XMP block when asked.
inline QByteArray withExifOrientation(const QByteArray &jpeg, int orientation, bool bigEndian = true,
                                      bool xmpFirst = false)
{
    const auto u16 = [bigEndian](int v) {
        const char high = char(v >> 8), low = char(v & 0xFF);
        return bigEndian ? QByteArray(1, high) + low : QByteArray(1, low) + high;
    };
    const auto u32 = [&](int v) { return bigEndian ? u16(0) + u16(v) : u16(v) + u16(0); };
    QByteArray tiff = QByteArray(bigEndian ? "MM" : "II") + u16(42) + u32(8);
    tiff += u16(1);                                                    // one entry:
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0); // orientation, one SHORT
    tiff += u32(0);                                                    // no next directory
    const auto segment = [](const QByteArray &payload) {
        const int length = int(payload.size()) + 2;
        return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
    };
    QByteArray segments = segment(QByteArray("Exif\0\0", 6) + tiff);
    if (xmpFirst)
        segments.prepend(segment(QByteArray("http://ns.adobe.com/xap/1.0/\0<x:xmpmeta/>", 41)));
    return jpeg.left(2) + segments + jpeg.mid(2);
}

} // namespace jpeg_fixture
