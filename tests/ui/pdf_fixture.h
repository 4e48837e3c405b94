#pragma once
// Small PDF files written by the tests: plain pages, a damaged file, a password-protected one.
#include <QCryptographicHash>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace pdf_fixture {

// `count` A4 pages (595 x 842 points), each with a coloured block and its number.
inline bool writePages(const QString &path, int count, const QPageSize &size = QPageSize(QPageSize::A4))
{
    QPdfWriter writer(path);
    writer.setPageSize(size);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            writer.newPage();
        painter.fillRect(QRectF(50, 50, 200, 100), QColor::fromHsv((i * 40) % 360, 200, 220));
        painter.drawText(QPointF(60, 200), QStringLiteral("Page %1").arg(i + 1));
    }
    return true;
}

// One page per size, in points, each with its number.
inline bool writeSizedPages(const QString &path, const QList<QSizeF> &sizes)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(sizes.value(0), QPageSize::Point));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(sizes[i], QPageSize::Point));
            writer.newPage();
        }
        painter.drawText(QPointF(60, 60), QStringLiteral("Page %1").arg(i + 1));
    }
    return true;
}

// One A4 page per entry, each line of text on a line of its own.
inline bool writeText(const QString &path, const QList<QStringList> &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    if (!painter.isActive())
        return false;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    painter.setFont(font);
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        for (qsizetype line = 0; line < pages[i].size(); ++line)
            painter.drawText(QPointF(60, 100 + 40 * line), pages[i][line]);
    }
    return true;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(key[i % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    QByteArray out(data.size(), Qt::Uninitialized);
    for (int n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = char(data[n] ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

// A one-page PDF under the standard security handler (revision 2), with a user password. With
// `content`, the page carries `boxes` and draws `content` in Helvetica (font F1).
inline QByteArray passwordProtected(const QByteArray &userPassword = "secret", const QByteArray &boxes = {},
                                    const QByteArray &content = {})
{
    static const unsigned char pad[32] = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                          0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                          0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};
    const QByteArray padding(reinterpret_cast<const char *>(pad), 32);
    const auto padded = [&](const QByteArray &pw) { return (pw + padding).left(32); };
    const QByteArray id = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    const qint32 permissions = -4;
    const QByteArray ownerKey = QCryptographicHash::hash(padded("owner"), QCryptographicHash::Md5).left(5);
    const QByteArray o = rc4(ownerKey, padded(userPassword));
    QByteArray p(4, 0);
    for (int i = 0; i < 4; ++i)
        p[i] = char((quint32(permissions) >> (8 * i)) & 0xFF);
    const QByteArray key = QCryptographicHash::hash(padded(userPassword) + o + p + id, QCryptographicHash::Md5).left(5);
    const QByteArray u = rc4(key, padding);

    QByteArray body = "%PDF-1.4\n";
    QList<int> offsets;
    const auto object = [&](const QByteArray &text) {
        offsets << int(body.size());
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    if (content.isEmpty())
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
    else
        object("<< /Type /Page /Parent 2 0 R " + boxes + " /Resources << /Font << /F1 5 0 R >> >> /Contents 6 0 R >>");
    object("<< /Filter /Standard /V 1 /R 2 /O <" + o.toHex() + "> /U <" + u.toHex() + "> /P " +
           QByteArray::number(permissions) + " >>");
    if (!content.isEmpty()) {
        object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
        // Object 6, generation 0: its own key from the file's key, its number and generation.
        const QByteArray objectKey =
            QCryptographicHash::hash(key + QByteArray("\x06\x00\x00\x00\x00", 5), QCryptographicHash::Md5).left(10);
        object("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + rc4(objectKey, content) +
               "\nendstream");
    }
    const int xref = int(body.size());
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Encrypt 4 0 R /ID [<" +
            id.toHex() + "> <" + id.toHex() + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

// Objects numbered from 1 in order, with the cross-reference table and a trailer naming `root`.
inline QByteArray assemble(const QList<QByteArray> &objects, int root = 1)
{
    QByteArray body = "%PDF-1.4\n";
    QList<int> offsets;
    for (const QByteArray &text : objects) {
        offsets << int(body.size());
        body += QByteArray::number(offsets.size()) + " 0 obj\n" + text + "\nendobj\n";
    }
    const int xref = int(body.size());
    body += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        body += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root " + QByteArray::number(root) +
            " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

// Three A4 pages with an outline: "Chapter 1" (page 1), "Chapter 2" (page 2) holding
// "Section 2.1" (page 2, 400 points from its bottom, so 442 from its top), "Appendix" (page 3).
inline QByteArray withOutline()
{
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 6 0 R /PageMode /UseOutlines >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Outlines /First 7 0 R /Last 9 0 R /Count 4 >>",
        "<< /Title (Chapter 1) /Parent 6 0 R /Next 8 0 R /Dest [3 0 R /Fit] >>",
        "<< /Title (Chapter 2) /Parent 6 0 R /Prev 7 0 R /Next 9 0 R /First 10 0 R /Last 10 0 R /Count 1 "
        "/Dest [4 0 R /Fit] >>",
        "<< /Title (Appendix) /Parent 6 0 R /Prev 8 0 R /Dest [5 0 R /Fit] >>",
        "<< /Title (Section 2.1) /Parent 8 0 R /Dest [4 0 R /XYZ 0 400 0] >>",
    });
}

// One page with "HIX" in 40-point Helvetica from user-space point (200, 400), inside the given
// page-dictionary boxes and turn (e.g. "/MediaBox [0 0 612 792] /CropBox [100 50 500 700] /Rotate 90").
inline QByteArray framedWord(const QByteArray &boxes)
{
    const QByteArray content = "BT /F1 40 Tf 200 400 Td (HIX) Tj ET";
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R " + boxes + " /Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
    });
}

// One page whose outline items point at each other in a circle: the last one's /Next is the
// first again, and the first's child is the root's first item.
inline QByteArray loopingOutline()
{
    return assemble({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
        "<< /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >>",
        "<< /Title (One) /Parent 4 0 R /Next 6 0 R /First 5 0 R /Count 1 /Dest [3 0 R /Fit] >>",
        "<< /Title (Two) /Parent 4 0 R /Prev 5 0 R /Next 5 0 R /Dest [3 0 R /Fit] >>",
    });
}

// A page tree of `levels` nodes, each naming the next one twice as its kids: one real page
// that the document claims 2^levels times.
inline QByteArray claimedPages(int levels)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>"};
    const int leaf = levels + 2;
    for (int level = 0; level < levels; ++level) {
        const int self = level + 2;
        const QByteArray kid = QByteArray::number(self + 1) + " 0 R";
        QByteArray node = "<< /Type /Pages /Kids [" + kid + " " + kid + "] /Count " +
                          QByteArray::number(qint64(1) << (levels - level));
        if (level > 0)
            node += " /Parent " + QByteArray::number(self - 1) + " 0 R";
        objects << node + " >>";
    }
    objects << "<< /Type /Page /Parent " + QByteArray::number(leaf - 1) + " 0 R /MediaBox [0 0 595 842] >>";
    return assemble(objects);
}

} // namespace pdf_fixture
