/*
 * Turns the image addresses of a parsed Markdown document into decoded pictures, held in two maps
 * that the lookups only read. The constructor walks the images in document order and sends each
 * down one of two paths, Markdown syntax or raw HTML, since the two accept different sources. Both
 * paths end in the same decoding helpers and draw on one shared pixel budget, so earlier pictures
 * can leave too little for later ones.
 */
#include "view/doc/text/markdown_image_loader.h"

#include "core/text/text_view_rules.h"
#include "view/doc/text/data_address.h"
#include "view/doc/text/regular_file.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

#include <optional>
#include <unordered_set>

namespace {

// Pixels are counted before decoding where the format tells the size, and after it always.
QImage decode(QIODevice *device, qint64 maxPixels)
{
    QImageReader reader(device);
    reader.setDecideFormatFromContent(true);
    // The product is taken in 64 bits: 65536 x 65536 would overflow an int and could slip under
    // the limit.
    const QSize stored = reader.size();
    if (stored.isValid() && qint64(stored.width()) * stored.height() > maxPixels)
        return {};
    // A failed read gives a null image, whose 0 x 0 pixels pass the check below, so callers see
    // every failure as a null image.
    QImage image = reader.read();
    if (qint64(image.width()) * image.height() > maxPixels)
        return {};
    return image;
}

QImage decodeBytes(QByteArray bytes, qint64 maxPixels)
{
    if (bytes.size() > MarkdownPictures::kMaxBytes)
        return {};
    // The buffer reads from the local array without copying it, so decoding has to finish before
    // this function returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(&buffer, maxPixels);
}

std::optional<MarkdownPicture> load(const core::MarkdownImageAddress &address, qint64 maxPixels)
{
    const QString text = QString::fromStdString(address.address);
    MarkdownPicture picture;
    switch (address.source) {
    case core::MarkdownImageSource::DataImage:
        picture.image = decodeBytes(dataAddressBytes(text), maxPixels);
        break;
    case core::MarkdownImageSource::DataText:
        picture.text = QString::fromUtf8(dataAddressBytes(text));
        // Returns ahead of the null check below, which would drop a picture that has text and no
        // image.
        return picture;
    case core::MarkdownImageSource::Resource: {
        QString path = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        while (path.startsWith(QLatin1Char('/')))
            path.remove(0, 1);
        QFile asset(QStringLiteral(":/") + path);
        if (asset.open(QIODevice::ReadOnly))
            picture.image = decode(&asset, maxPixels);
        break;
    }
    case core::MarkdownImageSource::LocalFile: {
        // A relative path is taken from the working directory, not from the document's folder.
        const QString path = core::addressScheme(address.address) == "file" ? QUrl(text).toLocalFile() : text;
        if (std::optional<QByteArray> bytes = readRegularFile(path, MarkdownPictures::kMaxBytes))
            picture.image = decodeBytes(std::move(*bytes), maxPixels);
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

// A raw HTML img element's picture by the HTML body's table: data and asset sources only.
QImage loadHtml(const std::string &source, qint64 maxPixels)
{
    const QString text = QString::fromStdString(source);
    switch (core::readHtmlImageSource(source)) {
    case core::HtmlImageSource::DataImage:
        return decodeBytes(dataAddressBytes(text), maxPixels);
    case core::HtmlImageSource::Asset: {
        QString name = text.mid(text.indexOf(QLatin1Char(':')) + 1);
        while (name.startsWith(QLatin1Char('/')))
            name.remove(0, 1);
        QFile asset(QStringLiteral(":/") + name);
        return !name.isEmpty() && asset.open(QIODevice::ReadOnly) ? decode(&asset, maxPixels) : QImage();
    }
    case core::HtmlImageSource::Network:
    case core::HtmlImageSource::AltText:
        break;
    }
    return {};
}

} // namespace

MarkdownPictures::MarkdownPictures(const core::MarkdownDocument &markdown)
{
    std::unordered_set<std::string> tried;
    // Never falls below zero, as a picture larger than what is left comes back null and costs
    // nothing. After pictures of 30 and 20 Mi pixels, 14 Mi remain for the next, and a smaller one
    // may still fit after a larger was refused.
    qint64 pixelsLeft = kMaxTotalPixels;
    for (const core::MarkdownImage &image : markdown.images) {
        if (image.html) {
            if (m_htmlPictures.contains(image.address))
                continue;
            QImage picture = loadHtml(image.address, std::min(kMaxPixels, pixelsLeft));
            pixelsLeft -= qint64(picture.width()) * picture.height();
            if (!picture.isNull())
                m_htmlPictures.emplace(image.address, std::move(picture));
            continue;
        }
        core::MarkdownImageAddress address = core::readMarkdownImage(image.address);
        // Addresses that fail are remembered too, so a repeated one is not read again. The set
        // takes a copy, as the address is still needed for loading and as the map's key.
        if (!tried.insert(address.address).second)
            continue;
        std::optional<MarkdownPicture> picture = load(address, std::min(kMaxPixels, pixelsLeft));
        if (!picture)
            continue;
        // Text from a data address has a null image and uses none of the budget.
        pixelsLeft -= qint64(picture->image.width()) * picture->image.height();
        m_pictures.emplace(std::move(address.address), std::move(*picture));
    }
}

const QImage *MarkdownPictures::findHtml(const std::string &source) const
{
    const auto found = m_htmlPictures.find(source);
    return found == m_htmlPictures.end() ? nullptr : &found->second;
}

const MarkdownPicture *MarkdownPictures::find(const std::string &address) const
{
    const auto found = m_pictures.find(address);
    // The pointer leads into the map, so it must not outlive this object.
    return found == m_pictures.end() ? nullptr : &found->second;
}
