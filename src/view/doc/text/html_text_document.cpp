#include "view/doc/text/html_text_document.h"

#include "kit/theme_host.h"
#include "core/text/html_screen_rules.h"
#include "core/text/text_view_rules.h"
#include "view/doc/text/data_address.h"
#include "view/doc/text/text_body_style.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <utility>
#include <vector>

namespace {

// Loads nothing by itself: every picture it shows was given to it, and a style sheet or picture
// named by the text is never read from disk or anywhere else.
class ClosedTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

QImage loadAsset(const QString &address)
{
    QString name = address.mid(address.indexOf(QLatin1Char(':')) + 1);
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return name.isEmpty() ? QImage() : QImage(QStringLiteral(":/") + name);
}

// The rich-text importer passes the body's line height on to some blocks, as a share of each
// line's own height, and to others not at all; by CSS every block that sets none of its own
// gets the body's, 1.6 times the body's font size. A taller font or picture still gets the
// room it needs.
void inheritLineHeight(QTextDocument *document, double pixels)
{
    QTextCursor cursor(document);
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat own = block.blockFormat();
        const bool fromBody = !own.hasProperty(QTextFormat::LineHeightType) ||
                              own.lineHeightType() == QTextBlockFormat::SingleHeight ||
                              (own.lineHeightType() == QTextBlockFormat::ProportionalHeight &&
                               qFuzzyCompare(own.lineHeight(), text_style::kLineHeightPercent));
        if (!fromBody)
            continue;
        QTextBlockFormat lines;
        lines.setLineHeight(pixels, QTextBlockFormat::MinimumHeight);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(lines);
    }
}

} // namespace

QImage loadHtmlDocumentPicture(const QString &source)
{
    switch (core::readHtmlImageSource(source.toStdString())) {
    case core::HtmlImageSource::DataImage:
        return QImage::fromData(dataAddressBytes(source));
    case core::HtmlImageSource::Asset:
        return loadAsset(source);
    case core::HtmlImageSource::Network:
    case core::HtmlImageSource::AltText:
        break;
    }
    return {};
}

QTextDocument *buildHtmlTextDocument(const QString &html, double scale, const HtmlPictureLookup &pictures,
                                     QObject *parent)
{
    auto *document = new ClosedTextDocument(parent);
    document->setUndoRedoEnabled(false);
    document->setDocumentMargin(0);
    QFont font = document->defaultFont();
    font.setPixelSize(qRound(text_style::pixelSize(scale)));
    document->setDefaultFont(font);
    // The screen's rules for body and code outrank the document's own style sheets and
    // style attributes there; everything else keeps the document's style.
    const std::string body = "font-size:" + std::to_string(qRound(text_style::pixelSize(scale))) +
                             "px;line-height:" + std::to_string(int(text_style::kLineHeightPercent)) + "%;color:#" +
                             QString::number(kit::theme().text(text_style::kTextColor).rgba(), 16).toStdString() + ";margin:0";
    // A picture the lookup cannot give becomes alternative text, so the document never
    // falls back to loading a source itself (from disk, for one) or draws a broken picture.
    std::vector<std::pair<QString, QImage>> shown;
    const core::PictureFilter showPicture = [&](std::string_view source) {
        const QString address = QString::fromUtf8(source.data(), qsizetype(source.size()));
        QImage image = pictures ? pictures(address) : QImage();
        if (image.isNull())
            return false;
        shown.emplace_back(address, std::move(image));
        return true;
    };
    // Below the document's own style sheets: a link colour the document gives stays, and
    // links without one read on the variant's background instead of taking the palette's.
    document->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(kit::theme().linkColor.name()));
    const QByteArray utf8 = html.toUtf8();
    const std::string rewritten = core::withScreenStyleRules(std::string_view(utf8.constData(), size_t(utf8.size())),
                                                             body, "font-family:monospace", showPicture);
    for (const auto &[address, image] : shown)
        document->addResource(QTextDocument::ImageResource, QUrl(address), image);
    document->setHtml(QString::fromStdString(rewritten));
    inheritLineHeight(document, text_style::pixelSize(scale) * text_style::kLineHeightPercent / 100);
    return document;
}

QTextDocument *buildHtmlTextDocument(const QString &html, double scale, QObject *parent)
{
    return buildHtmlTextDocument(html, scale, loadHtmlDocumentPicture, parent);
}
