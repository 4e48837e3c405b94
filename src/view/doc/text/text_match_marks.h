#pragma once
// One block's matches as marks on its laid-out document: ranges the layout draws behind
// the glyphs, over any frame's or cell's background, each match in its colour and the
// current one in its own; and where each match shows, a rectangle per line it covers, in
// the document's coordinates. The block's text (where matches are found) and its laid-out
// text (which may hold markers, pictures and table marks besides) are paired once, by
// core::ShownPositions. Made for one layout and kept with it. Interface thread.
#include "core/text/shown_positions.h"
#include "core/text/text_find.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QList>
#include <QRectF>

#include <optional>
#include <span>
#include <vector>

class QString;
class QTextDocument;

class TextMatchMarks
{
public:
    struct Colors {
        QColor match, current;
    };

    // `matches` all in this block; `current` indexes them.
    TextMatchMarks(QTextDocument &document, const QString &text, std::span<const core::TextMatch> matches,
                   std::optional<std::size_t> current, Colors colors);

    [[nodiscard]] const QList<QAbstractTextDocumentLayout::Selection> &marks() const { return m_marks; }
    // The rectangles of one match of the block, one per line it covers.
    [[nodiscard]] std::vector<QRectF> rectsOf(const QTextDocument &document, const core::TextMatch &match) const;

private:
    core::ShownPositions m_positions;
    QList<QAbstractTextDocumentLayout::Selection> m_marks;
};
