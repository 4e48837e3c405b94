#pragma once
// The pictures of a Markdown document that do not come from the network, read and decoded
// once, ahead of layout, on the worker that parsed the document: local files (from the
// working directory), application assets, data addresses. Laying a block out then never
// waits on a disk or a decoder. Local files are read only when they are regular files, and
// every picture is bounded in bytes and in pixels, each alone and all together; a picture
// past a bound, like one that cannot be read, takes no space. Network pictures are fetched
// by NetworkPictures instead.
#include "core/text/markdown_document.h"

#include <QImage>
#include <QString>

#include <string>
#include <unordered_map>

struct MarkdownPicture {
    QImage image;    // a picture, or
    QString text;    // the text of a "text/" data address
};

class MarkdownPictures
{
public:
    static constexpr qint64 kMaxBytes = 32 * 1024 * 1024;      // one file or data address
    static constexpr qint64 kMaxPixels = 32 * 1024 * 1024;     // one picture, decoded
    static constexpr qint64 kMaxTotalPixels = 64 * 1024 * 1024; // all of a document's

    MarkdownPictures() = default;
    // Reads every picture that `markdown` names, each address once. Any thread.
    explicit MarkdownPictures(const core::MarkdownDocument &markdown);

    // The picture at `address` (without its "#WxH" suffix); null when it cannot be shown.
    [[nodiscard]] const MarkdownPicture *find(const std::string &address) const;
    // The picture of a raw HTML img element's data or asset source, by the HTML body's rules; null when none.
    [[nodiscard]] const QImage *findHtml(const std::string &source) const;

private:
    std::unordered_map<std::string, MarkdownPicture> m_pictures;
    std::unordered_map<std::string, QImage> m_htmlPictures;
};
