#pragma once
// An HTML document as blocks for the long text view: each piece of it (see core::splitHtml)
// becomes a small document at 14 x scale pixels when it comes into sight. Data and asset
// pictures were decoded with the pieces, off the interface thread; network pictures come
// from a lookup and appear when their blocks are built again.
#include "core/text/html_pieces.h"
#include "view/doc/text/markdown_text_document.h"
#include "view/doc/text/text_block_source.h"

#include <QHash>
#include <QImage>
#include <QUrl>

#include <optional>
#include <vector>

class HtmlBlockSource : public TextBlockSource
{
public:
    // Data and asset pictures by source address; a null image when undecodable.
    using OwnPictures = QHash<QString, QImage>;

    // Cuts the text and decodes its own pictures: the long part, for a worker.
    [[nodiscard]] static std::shared_ptr<HtmlBlockSource> prepare(const std::string &html);

    HtmlBlockSource(std::shared_ptr<const core::HtmlPieces> pieces, OwnPictures own);

    // Decodes the data and asset pictures of `pieces` that `own` does not hold yet. Any thread.
    static void addOwnPictures(const core::HtmlPieces &pieces, OwnPictures &own);

    void setNetworkPictures(NetworkPictureLookup lookup) { m_network = std::move(lookup); }

    [[nodiscard]] std::size_t count() const override { return m_pieces->pieces.size(); }
    [[nodiscard]] std::unique_ptr<QTextDocument> document(std::size_t block, double scale) const override;
    [[nodiscard]] double estimatedHeight(std::size_t block, double lineHeight, double charactersPerLine) const override;
    [[nodiscard]] bool selectionCrossesBlocks() const override { return true; }
    [[nodiscard]] QString text(std::size_t block) const override;

    [[nodiscard]] std::vector<std::size_t> blocksShowing(const QUrl &address) const override;
    // The block holding the element of this id, if any does.
    [[nodiscard]] std::optional<std::size_t> blockOfAnchor(const QString &name) const;

private:
    [[nodiscard]] QImage pictureFor(const QString &source) const;

    std::shared_ptr<const core::HtmlPieces> m_pieces;
    OwnPictures m_own;
    NetworkPictureLookup m_network;
};
