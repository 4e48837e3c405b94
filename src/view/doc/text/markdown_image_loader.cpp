#include "view/doc/text/markdown_image_loader.h"

#include "view/doc/text/data_address.h"

#include <QByteArray>
#include <QUrl>

std::optional<MarkdownPicture> loadMarkdownPicture(const core::MarkdownImageAddress &address)
{
    const QString text = QString::fromStdString(address.address);
    MarkdownPicture picture;
    switch (address.source) {
    case core::MarkdownImageSource::DataImage:
        picture.image = QImage::fromData(dataAddressBytes(text));
        break;
    case core::MarkdownImageSource::DataText:
        picture.text = QString::fromUtf8(dataAddressBytes(text));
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
