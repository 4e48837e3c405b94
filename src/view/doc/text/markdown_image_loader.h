#pragma once
// Pictures of a Markdown document by their address, as the Markdown view shows them:
// local files (from the working directory), application assets, data addresses. Network
// pictures are not fetched here. Any thread.
#include "core/text/text_view_rules.h"

#include <QImage>
#include <QString>
#include <optional>

struct MarkdownPicture {
    QImage image;    // a picture, or
    QString text;    // the text of a "text/" data address
};

// Nothing when the address names nothing that can be shown: such a picture takes no space.
[[nodiscard]] std::optional<MarkdownPicture> loadMarkdownPicture(const core::MarkdownImageAddress &address);
