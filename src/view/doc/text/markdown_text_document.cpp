#include "view/doc/text/markdown_text_document.h"

#include "core/text/markdown_pieces.h"
#include "core/text/text_view_rules.h"

#include "view/doc/text/markdown_image_loader.h"
#include "view/doc/text/text_body_style.h"
#include "kit/theme_host.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <cctype>
#include <cmath>
#include <numeric>
#include <optional>

namespace {

constexpr double kCodeMargin = 8;
constexpr double kBlockGap = 8;
constexpr double kIndentStep = 24;
constexpr QRgb kCodeBackground = 0xFFF5F5F5;
constexpr QRgb kCodeVeil = 0x14000000; // ink at 8 %
constexpr QRgb kQuoteColor = 0x99000000;
constexpr double kQuoteBarWidth = 3;
constexpr double kQuoteBarInk = 0.35; // of the ink over the base colour: muted, on either variant

QString textOf(const core::MarkdownDocument &markdown, std::uint32_t begin, std::uint32_t length)
{
    return QString::fromUtf8(markdown.text.data() + begin, qsizetype(length));
}

// A hard line break goes on in the same paragraph, under its text, not in a block of its own
// that would take the marker's hanging place.
QString runText(const core::MarkdownDocument &markdown, std::uint32_t begin, std::uint32_t length)
{
    return textOf(markdown, begin, length).replace(QLatin1Char('\n'), QChar::LineSeparator);
}

// Opaque, as the border where two cells meet may be drawn twice.
QColor quoteBarColor()
{
    const QColor ink = kit::theme().ink, base = kit::theme().baseColor;
    const auto mix = [](double a, double b) { return a + (b - a) * kQuoteBarInk; };
    return QColor::fromRgbF(float(mix(base.redF(), ink.redF())), float(mix(base.greenF(), ink.greenF())),
                            float(mix(base.blueF(), ink.blueF())));
}

QTextCharFormat runFormat(const QTextCharFormat &base, std::uint16_t style, const QString &monospace)
{
    QTextCharFormat format = base;
    if (style & core::kMarkdownEmphasis)
        format.setFontItalic(true);
    if (style & core::kMarkdownStrong)
        format.setFontWeight(QFont::Bold);
    if (style & core::kMarkdownCode) {
        format.setFontFamilies({monospace});
        format.setFontStyleHint(QFont::TypeWriter);
    }
    if (style & core::kMarkdownStrike)
        format.setFontStrikeOut(true);
    if (style & core::kMarkdownLink) {
        format.setForeground(kit::theme().linkColor);
        format.setFontUnderline(true);
    }
    if (style & core::kMarkdownUnderline)
        format.setFontUnderline(true);
    if (style & core::kMarkdownSubscript)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (style & core::kMarkdownSuperscript)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return format;
}

class Writer
{
public:
    Writer(const core::MarkdownDocument &markdown, double scale, QTextDocument *document,
           const MarkdownPictureSources &pictures)
        : m_markdown(markdown), m_base(text_style::pixelSize(scale)), m_document(document), m_cursor(document),
          m_monospace(QStringLiteral("monospace")), m_pictures(pictures)
    {
        QFont font = document->defaultFont();
        font.setPixelSize(qRound(m_base));
        document->setDefaultFont(font);
        document->setDocumentMargin(0);
    }

    void writeBlocks(std::size_t first, std::size_t end)
    {
        const auto &blocks = m_markdown.blocks;
        m_nextImage = firstImageOf(first, 0);
        for (std::size_t i = first; i < end;) {
            const std::size_t next = blocks[i].kind == core::MarkdownBlockKind::TableCell ? tableEnd(i, end) : i + 1;
            writeUnit(i, next, blocks[i].textBegin, blocks[next - 1].textEnd, next == end);
            i = next;
        }
    }

    void writePiece(std::size_t block, std::uint32_t from, std::uint32_t to)
    {
        m_nextImage = firstImageOf(block, from);
        writeUnit(block, block + 1, from, to, true);
    }

    // The gap below the last block goes to the document: it leaves out its last block's own.
    [[nodiscard]] double gapBelow() const { return m_gap; }

    // A document that begins or ends with a frame or table has an empty block before or after
    // it, as has one within a table cell: each would add a line.
    void flattenAroundFrames()
    {
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
            if (block.length() != 1 || block.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
                continue;
            QTextFrame *frame = m_document->frameAt(block.position());
            const auto opensInto = [&](const QTextBlock &other) {
                if (!other.isValid())
                    return false;
                for (QTextFrame *f = m_document->frameAt(other.position()); f && f != frame; f = f->parentFrame())
                    if (f->parentFrame() == frame)
                        return true;
                return false;
            };
            if (opensInto(block.next()) || opensInto(block.previous())) {
                QTextCursor cursor(block);
                flatten(cursor);
            }
        }
    }

private:
    std::size_t firstImageOf(std::size_t block, std::uint32_t from) const
    {
        const auto &images = m_markdown.images;
        return std::size_t(std::lower_bound(images.begin(), images.end(), std::pair(block, from),
                                            [](const core::MarkdownImage &image, std::pair<std::size_t, std::uint32_t> at) {
                                                return image.block < at.first || (image.block == at.first && image.at < at.second);
                                            }) -
                           images.begin());
    }

    // The end of the cells from `first` on that belong to its table, up to `limit`.
    std::size_t tableEnd(std::size_t first, std::size_t limit) const
    {
        std::size_t end = first;
        while (end < limit && continuesTable(end, m_markdown.blocks[first].table))
            ++end;
        return end;
    }

    bool continuesTable(std::size_t index, int table) const
    {
        const auto &blocks = m_markdown.blocks;
        return index < blocks.size() && blocks[index].kind == core::MarkdownBlockKind::TableCell && blocks[index].table == table;
    }

    // The block's runs that overlap from..to, found without going through the others: a long
    // block is written piece by piece.
    std::pair<std::uint32_t, std::uint32_t> runsWithin(const core::MarkdownBlock &block, std::uint32_t from,
                                                       std::uint32_t to) const
    {
        const auto runs = m_markdown.runs.begin();
        const auto first = std::partition_point(runs + block.runBegin, runs + block.runEnd,
                                                [from](const core::MarkdownRun &run) { return run.begin + run.length <= from; });
        const auto end = std::partition_point(first, runs + block.runEnd, [to](const core::MarkdownRun &run) { return run.begin < to; });
        return {std::uint32_t(first - runs), std::uint32_t(end - runs)};
    }

    // Whether the picture m_nextImage stands within the text from..to of block `index`: one at
    // the very end of a piece belongs to the next, unless the piece ends the block.
    bool pictureWithin(std::size_t index, std::uint32_t to) const
    {
        const auto &images = m_markdown.images;
        if (m_nextImage >= images.size() || images[m_nextImage].block != index)
            return false;
        return images[m_nextImage].at < to || (to == m_markdown.blocks[index].textEnd && images[m_nextImage].at == to);
    }

    // One block, one piece of a block, or rows of a table; first to end are parsed blocks.
    void writeUnit(std::size_t first, std::size_t end, std::uint32_t from, std::uint32_t to, bool lastInDocument)
    {
        const auto &blocks = m_markdown.blocks;
        const core::MarkdownBlock &block = blocks[first];
        // A table may come in pieces of whole rows, any other block in pieces of its text.
        const bool endsBlock = block.kind == core::MarkdownBlockKind::TableCell ? !continuesTable(end, block.table)
                                                                                : to >= block.textEnd;
        if (block.kind == core::MarkdownBlockKind::Paragraph && block.marker == core::MarkdownMarker::None &&
            !showsAnything(first, from, to)) {
            writeNothing(first, to);
            return;
        }
        const double gap = endsBlock ? kBlockGap : 0;
        // The bars of a quote run on through the gap into the quote's next block.
        const bool barsRunOn = block.quoteDepth > 0 && (!endsBlock || (end < blocks.size() && blocks[end].quoteDepth > 0));
        if (block.quoteDepth > 0)
            openQuote(block, barsRunOn ? gap : 0, barsRunOn || lastInDocument ? 0 : gap);
        if (block.kind == core::MarkdownBlockKind::TableCell)
            writeTable(first, end, endsBlock);
        else if (block.kind == core::MarkdownBlockKind::Code)
            writeCode(block, from, to);
        else
            writeBlock(first, from, to, gap);
        if (block.quoteDepth > 0) {
            m_cursor.movePosition(QTextCursor::End);
            m_indentTaken = 0;
            m_first = false;
        }
        m_gap = barsRunOn ? 0 : gap;
    }

    // A paragraph of pictures alone, none of which can be shown, takes no space at all.
    bool showsAnything(std::size_t index, std::uint32_t from, std::uint32_t to)
    {
        const auto [firstRun, endRun] = runsWithin(m_markdown.blocks[index], from, to);
        for (std::uint32_t r = firstRun; r < endRun; ++r) {
            const core::MarkdownRun &run = m_markdown.runs[r];
            const std::uint32_t begin = std::max(run.begin, from), end = std::min(run.begin + run.length, to);
            for (std::uint32_t i = begin; i < end; ++i)
                if (!std::isspace(static_cast<unsigned char>(m_markdown.text[i])))
                    return true;
        }
        const std::size_t images = m_nextImage;
        bool shown = false;
        for (; !shown && pictureWithin(index, to); ++m_nextImage)
            shown = picture(m_markdown.images[m_nextImage]).has_value();
        m_nextImage = images;
        return shown;
    }

    void writeNothing(std::size_t index, std::uint32_t to)
    {
        while (pictureWithin(index, to))
            ++m_nextImage;
        startBlock(QTextBlockFormat(), QTextCharFormat());
        flatten(m_cursor);
        m_gap = 0;
    }

    // The bars stand in a one-row table: a narrow column for each level, its cell's left
    // border the bar, then a column for the block itself.
    void openQuote(const core::MarkdownBlock &block, double paddingBelow, double marginBelow)
    {
        if (!std::exchange(m_first, false))
            m_cursor.insertBlock();
        const int bars = std::min<int>(block.quoteDepth, core::kMaxIndentSteps);
        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderCollapse(true);
        format.setCellPadding(0);
        format.setCellSpacing(0);
        format.setBottomMargin(marginBelow);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QList<QTextLength> widths(bars, QTextLength(QTextLength::FixedLength, kIndentStep));
        widths.append(QTextLength(QTextLength::VariableLength, 0));
        format.setColumnWidthConstraints(widths);
        QTextTable *table = m_cursor.insertTable(1, bars + 1, format);
        QTextTableCellFormat bar;
        bar.setLeftBorder(kQuoteBarWidth);
        bar.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        bar.setLeftBorderBrush(quoteBarColor());
        for (int column = 0; column < bars; ++column) {
            table->cellAt(0, column).setFormat(bar);
            QTextCursor empty = table->cellAt(0, column).firstCursorPosition();
            flatten(empty);
        }
        QTextTableCellFormat text;
        text.setBottomPadding(paddingBelow);
        table->cellAt(0, bars).setFormat(text);
        m_cursor = table->cellAt(0, bars).firstCursorPosition();
        m_first = true;
        m_indentTaken = bars * kIndentStep;
    }

    QTextCharFormat baseFormat(const core::MarkdownBlock &block) const
    {
        QTextCharFormat format;
        format.setForeground(kit::theme().text(block.quoteDepth ? kQuoteColor : text_style::kTextColor));
        double size = m_base;
        if (block.kind == core::MarkdownBlockKind::Heading) {
            size = m_base * headingSizeFactor(block.headingLevel);
            format.setFontWeight(headingWeight(block.headingLevel));
        }
        format.setProperty(QTextFormat::FontPixelSize, std::max(1, qRound(size)));
        if (block.kind == core::MarkdownBlockKind::Code || block.kind == core::MarkdownBlockKind::Html) {
            format.setFontFamilies({m_monospace});
            format.setFontStyleHint(QFont::TypeWriter);
        }
        return format;
    }

    double indentOf(const core::MarkdownBlock &block) const
    {
        return std::max(0.0, kIndentStep * core::indentSteps(block.quoteDepth, block.listDepth) - m_indentTaken);
    }

    QTextBlockFormat blockFormat(const core::MarkdownBlock &block, double gap) const
    {
        QTextBlockFormat format;
        double size = m_base;
        if (block.kind == core::MarkdownBlockKind::Heading)
            size = m_base * headingSizeFactor(block.headingLevel);
        // Lines 1.6 times the font size apart, and taller where a picture needs it. In whole
        // pixels: blocks then meet on pixel edges, where a quote's bar runs on without a seam.
        format.setLineHeight(std::round(size * text_style::kLineHeightPercent / 100), QTextBlockFormat::MinimumHeight);
        format.setBottomMargin(gap);
        format.setLeftMargin(indentOf(block));
        return format;
    }

    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &chars)
    {
        if (m_first) {
            // Merged: the first block of a table cell carries the cell's format.
            m_cursor.setBlockFormat(format);
            m_cursor.mergeBlockCharFormat(chars);
            m_first = false;
        } else {
            m_cursor.insertBlock(format, chars);
        }
    }

    // Runs from..to, with the block's pictures where they stand in its text. A piece that
    // was cut after a line break leaves it out, as the next piece begins a line anyway.
    void writeRuns(std::size_t index, const QTextCharFormat &base, std::uint32_t from, std::uint32_t to)
    {
        const core::MarkdownBlock &block = m_markdown.blocks[index];
        const auto &images = m_markdown.images;
        const std::uint32_t last = to < block.textEnd && to > from && m_markdown.text[to - 1] == '\n' ? to - 1 : to;
        const auto [firstRun, endRun] = runsWithin(block, from, last);
        for (std::uint32_t r = firstRun; r < endRun; ++r) {
            const core::MarkdownRun &run = m_markdown.runs[r];
            std::uint32_t at = std::max(run.begin, from);
            const std::uint32_t end = std::min(run.begin + run.length, last);
            if (at >= end)
                continue;
            for (; pictureWithin(index, to) && images[m_nextImage].at < end; ++m_nextImage) {
                const std::uint32_t imageAt = std::max(images[m_nextImage].at, at);
                m_cursor.insertText(runText(m_markdown, at, imageAt - at), runFormat(base, run.style, m_monospace));
                at = imageAt;
                insertPicture(images[m_nextImage], base);
            }
            m_cursor.insertText(runText(m_markdown, at, end - at), runFormat(base, run.style, m_monospace));
        }
        for (; pictureWithin(index, to); ++m_nextImage)
            insertPicture(images[m_nextImage], base);
    }

    // An img element of raw HTML, by the HTML body's rules: its picture, or its alternative text.
    void insertHtmlPicture(const core::MarkdownImage &image, const QTextCharFormat &base)
    {
        QImage picture;
        if (core::readHtmlImageSource(image.address) == core::HtmlImageSource::Network)
            picture = m_pictures.network ? m_pictures.network(QString::fromStdString(image.address)) : QImage();
        else if (const QImage *read = m_pictures.read ? m_pictures.read->findHtml(image.address) : nullptr)
            picture = *read;
        if (picture.isNull()) {
            m_cursor.insertText(QString::fromStdString(image.alt), base);
            return;
        }
        const QString name = QStringLiteral("markdown-picture:%1").arg(m_pictureCount++);
        m_document->addResource(QTextDocument::ImageResource, QUrl(name), picture);
        QTextImageFormat format;
        format.setName(name);
        // One given size keeps the picture's proportions, as in a browser.
        const double scale = image.width > 0    ? image.width / picture.width()
                             : image.height > 0 ? image.height / picture.height()
                                                : 1;
        format.setWidth(image.width > 0 ? image.width : picture.width() * scale);
        format.setHeight(image.height > 0 ? image.height : picture.height() * scale);
        m_cursor.insertImage(format);
    }

    std::optional<MarkdownPicture> picture(const core::MarkdownImage &image) const
    {
        const core::MarkdownImageAddress address = core::readMarkdownImage(image.address);
        if (address.source == core::MarkdownImageSource::Network) {
            // Not there yet, or failed: no space, as for any picture that cannot be shown.
            QImage fetched = m_pictures.network ? m_pictures.network(QString::fromStdString(address.address)) : QImage();
            if (fetched.isNull())
                return std::nullopt;
            return MarkdownPicture{std::move(fetched), {}};
        }
        const MarkdownPicture *read = m_pictures.read ? m_pictures.read->find(address.address) : nullptr;
        return read ? std::optional(*read) : std::nullopt;
    }

    void insertPicture(const core::MarkdownImage &image, const QTextCharFormat &base)
    {
        if (image.html) {
            insertHtmlPicture(image, base);
            return;
        }
        const std::optional<MarkdownPicture> found = picture(image);
        if (!found)
            return; // takes no space
        if (found->image.isNull()) {
            m_cursor.insertText(found->text, base);
            return;
        }
        const core::MarkdownImageAddress address = core::readMarkdownImage(image.address);
        const QString name = QStringLiteral("markdown-picture:%1").arg(m_pictureCount++);
        m_document->addResource(QTextDocument::ImageResource, QUrl(name), found->image);
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(address.width.value_or(found->image.width()));
        format.setHeight(address.height.value_or(found->image.height()));
        m_cursor.insertImage(format);
    }

    void writeBlock(std::size_t index, std::uint32_t from, std::uint32_t to, double gap)
    {
        const core::MarkdownBlock &block = m_markdown.blocks[index];
        const QTextCharFormat base = baseFormat(block);
        QTextBlockFormat format = blockFormat(block, gap);
        if (block.kind == core::MarkdownBlockKind::Rule)
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        QString marker;
        if (block.marker != core::MarkdownMarker::None) {
            // The marker hangs in the indent, so that wrapped lines align with the item's text,
            // the item's later pieces too; it widens the indent only where the indent is too narrow.
            marker = QString::fromStdString(core::markerText(block)) + QLatin1Char(' ');
            const double hang = QFontMetricsF(base.font()).horizontalAdvance(marker);
            format.setLeftMargin(std::max(format.leftMargin(), hang));
            if (from == block.textBegin)
                format.setTextIndent(-hang);
            else
                marker.clear();
        }
        startBlock(format, base);
        if (!marker.isEmpty())
            m_cursor.insertText(marker, base);
        writeRuns(index, base, from, to);
    }

    // Code keeps its line breaks, in a one-cell table with an inner margin of 8. A cell, unlike
    // a frame, has a margin for each side: the pieces of a long code block join without a gap.
    void writeCode(const core::MarkdownBlock &block, std::uint32_t from, std::uint32_t to)
    {
        const bool first = std::exchange(m_first, false);
        if (!first)
            m_cursor.insertBlock();
        const bool opensBlock = from == block.textBegin, endsBlock = to >= block.textEnd;
        QTextTableFormat format;
        format.setBorder(0);
        format.setCellSpacing(0);
        format.setCellPadding(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // On the dark variant a light block would leave the light ink unreadable: a faint veil of the ink instead.
        format.setBackground(kit::theme().ink == Qt::black ? QColor::fromRgba(kCodeBackground) : kit::theme().text(kCodeVeil));
        format.setLeftMargin(indentOf(block));
        // Alone in its document, the gap comes from the document's own margin, below any sideways bar.
        format.setBottomMargin(first || !endsBlock ? 0 : kBlockGap);
        QTextTable *code = m_cursor.insertTable(1, 1, format);
        QTextTableCellFormat margins;
        margins.setLeftPadding(kCodeMargin);
        margins.setRightPadding(kCodeMargin);
        margins.setTopPadding(opensBlock ? kCodeMargin : 0);
        margins.setBottomPadding(endsBlock ? kCodeMargin : 0);
        code->cellAt(0, 0).setFormat(margins);
        m_cursor = code->cellAt(0, 0).firstCursorPosition();
        QTextBlockFormat lines;
        lines.setNonBreakableLines(true);
        m_cursor.setBlockFormat(lines);
        const QTextCharFormat base = baseFormat(block);
        m_cursor.mergeBlockCharFormat(base);
        QString text = textOf(m_markdown, from, to - from);
        if (!endsBlock && text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        const QStringList codeLines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < codeLines.size(); ++i) {
            if (i)
                m_cursor.insertBlock(lines, base);
            m_cursor.insertText(codeLines[i], base);
        }
        m_cursor.movePosition(QTextCursor::End);
    }

    // An empty block as good as absent: no height, no margins.
    static void flatten(QTextCursor &cursor)
    {
        QTextBlockFormat flat;
        flat.setLineHeight(0, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(flat);
        QTextCharFormat tiny;
        tiny.setProperty(QTextFormat::FontPixelSize, 1);
        cursor.mergeBlockCharFormat(tiny);
    }

    // A table in pieces keeps its columns' widths from piece to piece: in proportion to the
    // longest cell of each column in the table's first rows, within bounds.
    QList<QTextLength> columnWidths(std::size_t tableStart, int columns) const
    {
        std::vector<double> longest(std::size_t(columns), 3);
        const int table = m_markdown.blocks[tableStart].table;
        for (std::size_t i = tableStart; continuesTable(i, table) && m_markdown.blocks[i].row < core::kMarkdownTablePieceRows; ++i) {
            const core::MarkdownBlock &cell = m_markdown.blocks[i];
            double &column = longest[std::min<std::size_t>(cell.column, longest.size() - 1)];
            column = std::max(column, std::min(40.0, double(cell.textEnd - cell.textBegin)));
        }
        const double total = std::accumulate(longest.begin(), longest.end(), 0.0);
        QList<QTextLength> widths;
        for (const double column : longest)
            widths.append(QTextLength(QTextLength::PercentageLength, 100 * column / total));
        return widths;
    }

    // Cells first to end: a whole table, or whole rows of one.
    void writeTable(std::size_t first, std::size_t end, bool endsTable)
    {
        const auto &blocks = m_markdown.blocks;
        const std::uint32_t firstRow = blocks[first].row;
        int rows = 0, columns = 0;
        for (std::size_t i = first; i < end; ++i) {
            rows = std::max(rows, int(blocks[i].row - firstRow) + 1);
            columns = std::max(columns, int(blocks[i].column) + 1);
        }
        if (!std::exchange(m_first, false))
            m_cursor.insertBlock();
        QTextTableFormat format;
        format.setCellPadding(6);
        format.setCellSpacing(0);
        format.setBorder(1);
        format.setBorderBrush(QColor::fromRgba(0xFFBDBDBD));
        format.setBorderCollapse(true);
        format.setBottomMargin(endsTable ? kBlockGap : 0);
        if (firstRow > 0 || !endsTable) {
            // Every row has the table's count of cells.
            format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            format.setColumnWidthConstraints(columnWidths(first - std::size_t(firstRow) * std::size_t(columns), columns));
        }
        QTextTable *grid = m_cursor.insertTable(rows, columns, format);
        for (std::size_t i = first; i < end; ++i) {
            const core::MarkdownBlock &cell = blocks[i];
            m_cursor = grid->cellAt(int(cell.row - firstRow), int(cell.column)).firstCursorPosition();
            if (cell.cellAlignment != core::CellAlignment::Default) {
                QTextBlockFormat aligned = m_cursor.blockFormat();
                aligned.setAlignment(cell.cellAlignment == core::CellAlignment::Center  ? Qt::AlignHCenter
                                     : cell.cellAlignment == core::CellAlignment::Right ? Qt::AlignRight
                                                                                        : Qt::AlignLeft);
                m_cursor.setBlockFormat(aligned);
            }
            QTextCharFormat base = baseFormat(cell);
            if (cell.headingCell)
                base.setFontWeight(QFont::Bold);
            writeRuns(i, base, cell.textBegin, cell.textEnd);
        }
        m_cursor.movePosition(QTextCursor::End);
    }

    const core::MarkdownDocument &m_markdown;
    double m_base;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    QString m_monospace; // a generic family: the system's font database is not asked from the worker
    const MarkdownPictureSources &m_pictures;
    bool m_first = true;          // the cursor stands in an empty block to write into
    double m_indentTaken = 0;     // the indent that a quote's bars already make
    double m_gap = kBlockGap;
    std::size_t m_nextImage = 0;
    int m_pictureCount = 0;
};

std::unique_ptr<QTextDocument> writtenDocument(const core::MarkdownDocument &markdown, double scale,
                                               const MarkdownPictureSources &pictures,
                                               const std::function<void(Writer &)> &write)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    Writer writer(markdown, scale, document.get(), pictures);
    {
        // One edit for the whole document: edited insertion by insertion, a block with many
        // runs would be gone through again after each.
        QTextCursor edit(document.get());
        edit.beginEditBlock();
        write(writer);
        writer.flattenAroundFrames();
        edit.endEditBlock();
    }
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setBottomMargin(writer.gapBelow());
    document->rootFrame()->setFrameFormat(root);
    return document;
}

} // namespace

double headingSizeFactor(int level)
{
    static constexpr double kFactors[] = {1.8, 1.6, 1.4, 1.2, 1.1, 1.0};
    return kFactors[std::clamp(level, 1, 6) - 1];
}

int headingWeight(int level) { return level <= 3 ? 700 : 600; }

std::unique_ptr<QTextDocument> buildMarkdownBlocksDocument(const core::MarkdownDocument &markdown, double scale,
                                                           std::size_t first, std::size_t end,
                                                           const MarkdownPictureSources &pictures)
{
    end = std::min(end, markdown.blocks.size());
    return writtenDocument(markdown, scale, pictures, [&](Writer &writer) { writer.writeBlocks(first, end); });
}

std::unique_ptr<QTextDocument> buildMarkdownPieceDocument(const core::MarkdownDocument &markdown, double scale,
                                                          std::size_t block, std::uint32_t from, std::uint32_t to,
                                                          const MarkdownPictureSources &pictures)
{
    if (block >= markdown.blocks.size())
        return writtenDocument(markdown, scale, pictures, [](Writer &) {});
    const core::MarkdownBlock &parsed = markdown.blocks[block];
    to = std::clamp(to, parsed.textBegin, parsed.textEnd);
    from = std::clamp(from, parsed.textBegin, to);
    return writtenDocument(markdown, scale, pictures, [&](Writer &writer) { writer.writePiece(block, from, to); });
}
