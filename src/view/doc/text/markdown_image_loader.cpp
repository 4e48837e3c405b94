#include "view/doc/text/markdown_image_loader.h"

#include <QByteArray>
#include <QUrl>

namespace {

// The bytes of a data address and whether they were Base64.
QByteArray dataBytes(const QString &address)
{
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return {};
    const QString header = address.left(comma);
    const QByteArray payload = address.mid(comma + 1).toUtf8();
    if (header.contains(QLatin1String(";base64"), Qt::CaseInsensitive))
        return QByteArray::fromBase64(payload);
    return QByteArray::fromPercentEncoding(payload);
}

} // namespace

std::optional<MarkdownPicture> loadMarkdownPicture(const core::MarkdownImageAddress &address)
{
    const QString text = QString::fromStdString(address.address);
    MarkdownPicture picture;
    switch (address.source) {
    case core::MarkdownImageSource::DataImage:
        picture.image = QImage::fromData(dataBytes(text));
        break;
    case core::MarkdownImageSource::DataText:
        picture.text = QString::fromUtf8(dataBytes(text));
        return picture;
    case core::MarkdownImageSource::Resource: {
        QString path = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        picture.image = QImage(QStringLiteral(":/") + path);
        break;
    }
    case core::MarkdownImageSource::LocalFile: {
        // A relative path is taken from the working directory, not from the document's folder.
        const QString path = core::addressScheme(address.address) == "file" ? QUrl(text).toLocalFile() : text;
        picture.image = QImage(path);
        break;
    }
    case core::MarkdownImageSource::Network:
    case core::MarkdownImageSource::None:
        return std::nullopt;
    }
    if (picture.image.isNull())
        return std::nullopt;
    return picture;
}
