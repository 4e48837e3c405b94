/*
 * Serves a split HTML document block by block. The costly work happens once in prepare, which
 * splits the text and decodes data and asset pictures into a map keyed by source address. A
 * block's document is built on demand and gets its pictures through pictureFor, from that map or
 * from the network lookup. Block numbers index the pieces directly, so callers must keep them
 * below count().
 */
#include "view/doc/text/html_block_source.h"

#include "core/text/text_view_rules.h"
#include "view/doc/text/html_text_document.h"

#include <QTextDocument>

#include <algorithm>

std::shared_ptr<HtmlBlockSource> HtmlBlockSource::prepare(const std::string &html)
{
    auto pieces = std::make_shared<core::HtmlPieces>(core::splitHtml(html));
    OwnPictures own;
    addOwnPictures(*pieces, own);
    return std::make_shared<HtmlBlockSource>(std::move(pieces), std::move(own));
}

void HtmlBlockSource::addOwnPictures(const core::HtmlPieces &pieces, OwnPictures &own)
{
    for (const core::HtmlPiece &piece : pieces.pieces) {
        for (const std::string &source : piece.pictures) {
            const core::HtmlImageSource kind = core::readHtmlImageSource(source);
            if (kind != core::HtmlImageSource::DataImage && kind != core::HtmlImageSource::Asset)
                continue;
            const QString address = QString::fromStdString(source);
            // A picture used several times is decoded once. A failed decode is stored as a null
            // image, so it is not tried again either.
            if (!own.contains(address))
                own.insert(address, loadHtmlDocumentPicture(address));
        }
    }
}

HtmlBlockSource::HtmlBlockSource(std::shared_ptr<const core::HtmlPieces> pieces, OwnPictures own)
    : m_pieces(std::move(pieces)), m_own(std::move(own))
{
}

QImage HtmlBlockSource::pictureFor(const QString &source) const
{
    if (core::readHtmlImageSource(source.toStdString()) == core::HtmlImageSource::Network)
        return m_network ? m_network(source) : QImage();
    // An address without an entry gives a null image, which makes the document show the
    // alternative text.
    return m_own.value(source);
}

std::unique_ptr<QTextDocument> HtmlBlockSource::document(std::size_t block, double scale) const
{
    const QString html = QString::fromStdString(m_pieces->document(block));
    return std::unique_ptr<QTextDocument>(
        buildHtmlTextDocument(html, scale, [this](const QString &source) { return pictureFor(source); }));
}

// Takes the larger of two guesses: one row per line of text, or half a row per line plus the rows
// its length would fill. For 3 lines, 400 bytes and 80 characters per line this is max(3, 1.5 + 5)
// = 6.5 rows. Length is in bytes, so non-ASCII text is guessed taller.
double HtmlBlockSource::estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const
{
    const std::string &text = m_pieces->pieces[block].text;
    const double lines = double(std::count(text.begin(), text.end(), '\n')) + 1;
    return std::max(lines, lines * 0.5 + double(text.size()) / charactersPerLine) * lineHeight;
}

QString HtmlBlockSource::text(std::size_t block) const { return QString::fromStdString(m_pieces->pieces[block].text); }

std::vector<std::size_t> HtmlBlockSource::blocksShowing(const QUrl &address) const
{
    std::vector<std::size_t> blocks;
    for (std::size_t i = 0; i < m_pieces->pieces.size(); ++i) {
        const auto &pictures = m_pieces->pieces[i].pictures;
        // Both sides are compared as parsed URLs, and a block with several matching pictures is
        // still listed once.
        if (std::any_of(pictures.begin(), pictures.end(),
                        [&](const std::string &source) { return QUrl(QString::fromStdString(source)) == address; }))
            blocks.push_back(i);
    }
    return blocks;
}

std::optional<std::size_t> HtmlBlockSource::blockOfAnchor(const QString &name) const
{
    return m_pieces->pieceOf(name.toStdString());
}
