#include "view/doc/text/markdown_text_document.h"

#include "core/text/text_view_rules.h"

#include "view/doc/text/markdown_image_loader.h"
#include "view/doc/text/text_body_style.h"
#include "kit/theme_host.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <optional>

namespace {

constexpr double kCodeMargin = 8;
constexpr double kBlockGap = 8;
constexpr double kIndentStep = 24;
constexpr QRgb kCodeBackground = 0xFFF5F5F5;
constexpr QRgb kCodeVeil = 0x14000000; // ink at 8 %
constexpr QRgb kQuoteColor = 0x99000000;

QString textOf(const core::MarkdownDocument &markdown, std::uint32_t begin, std::uint32_t length)
{
    return QString::fromUtf8(markdown.text.data() + begin, qsizetype(length));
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

    void write(std::size_t first, std::size_t end)
    {
        const auto &blocks = m_markdown.blocks;
        m_nextImage = firstImageOf(first);
        for (std::size_t i = first; i < end;) {
            if (blocks[i].kind == core::MarkdownBlockKind::TableCell)
                i = writeTable(i);
            else
                writeBlock(i++);
        }
    }

private:
    std::size_t firstImageOf(std::size_t first) const
    {
        const auto &images = m_markdown.images;
        return std::size_t(std::lower_bound(images.begin(), images.end(), first,
                                            [](const core::MarkdownImage &image, std::size_t block) { return image.block < block; }) -
                           images.begin());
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

    QTextBlockFormat blockFormat(const core::MarkdownBlock &block) const
    {
        QTextBlockFormat format;
        double size = m_base;
        if (block.kind == core::MarkdownBlockKind::Heading)
            size = m_base * headingSizeFactor(block.headingLevel);
        // Lines 1.6 times the font size apart, and taller where a picture needs it.
        format.setLineHeight(size * text_style::kLineHeightPercent / 100, QTextBlockFormat::MinimumHeight);
        format.setBottomMargin(kBlockGap);
        format.setLeftMargin(kIndentStep * core::indentSteps(block.quoteDepth, block.listDepth));
        return format;
    }

    QStringList linesOf(const core::MarkdownBlock &block) const
    {
        return textOf(m_markdown, block.textBegin, block.textEnd - block.textBegin).split(QLatin1Char('\n'));
    }

    void startBlock(const QTextBlockFormat &format, const QTextCharFormat &chars)
    {
        if (m_first) {
            m_cursor.setBlockFormat(format);
            m_cursor.setBlockCharFormat(chars);
            m_first = false;
        } else {
            m_cursor.insertBlock(format, chars);
        }
    }

    // Runs, with the block's pictures where they stand in its text.
    void writeRuns(std::size_t index, const QTextCharFormat &base)
    {
        const core::MarkdownBlock &block = m_markdown.blocks[index];
        const auto &images = m_markdown.images;
        const auto inBlock = [&] { return m_nextImage < images.size() && images[m_nextImage].block == index; };
        for (std::uint32_t r = block.runBegin; r < block.runEnd; ++r) {
            const core::MarkdownRun &run = m_markdown.runs[r];
            std::uint32_t at = run.begin;
            const std::uint32_t end = run.begin + run.length;
            for (; inBlock() && images[m_nextImage].at < end; ++m_nextImage) {
                const std::uint32_t imageAt = std::max(images[m_nextImage].at, at);
                m_cursor.insertText(textOf(m_markdown, at, imageAt - at), runFormat(base, run.style, m_monospace));
                at = imageAt;
                insertPicture(images[m_nextImage], base);
            }
            m_cursor.insertText(textOf(m_markdown, at, end - at), runFormat(base, run.style, m_monospace));
        }
        for (; inBlock(); ++m_nextImage)
            insertPicture(images[m_nextImage], base);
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

    void writeBlock(std::size_t index)
    {
        const core::MarkdownBlock &block = m_markdown.blocks[index];
        const QTextCharFormat base = baseFormat(block);
        if (block.kind == core::MarkdownBlockKind::Code) {
            writeCode(block, base);
            return;
        }
        QTextBlockFormat format = blockFormat(block);
        if (block.kind == core::MarkdownBlockKind::Rule)
            format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        startBlock(format, base);
        if (block.marker != core::MarkdownMarker::None)
            m_cursor.insertText(QString::fromStdString(core::markerText(block)) + QLatin1Char(' '), base);
        writeRuns(index, base);
    }

    // Code keeps its line breaks, inside a frame with an inner margin of 8.
    void writeCode(const core::MarkdownBlock &block, const QTextCharFormat &base)
    {
        const bool first = std::exchange(m_first, false);
        QTextFrameFormat frame;
        frame.setPadding(kCodeMargin);
        // On the dark variant a light block would leave the light ink unreadable: a faint veil of the ink instead.
        frame.setBackground(kit::theme().ink == Qt::black ? QColor::fromRgba(kCodeBackground) : kit::theme().text(kCodeVeil));
        frame.setLeftMargin(kIndentStep * core::indentSteps(block.quoteDepth, block.listDepth));
        // Alone in its document, the gap comes from the document's own margin, below any sideways bar.
        frame.setBottomMargin(first ? 0 : kBlockGap);
        m_cursor.insertFrame(frame);
        QTextBlockFormat lines;
        lines.setNonBreakableLines(true);
        m_cursor.setBlockFormat(lines);
        m_cursor.setBlockCharFormat(base);
        const QStringList codeLines = linesOf(block);
        for (qsizetype i = 0; i < codeLines.size(); ++i) {
            if (i)
                m_cursor.insertBlock(lines, base);
            m_cursor.insertText(codeLines[i], base);
        }
        m_cursor.movePosition(QTextCursor::End);
        if (first)
            flattenTrailingBlock();
    }

    // A document that begins with a frame has an empty block after it, which would add a
    // line below a code block or table that stands alone.
    void flattenTrailingBlock()
    {
        flatten(m_cursor);
        QTextCursor before(m_document->begin());
        if (before.block().length() == 1)
            flatten(before);
    }

    static void flatten(QTextCursor &cursor)
    {
        QTextBlockFormat flat;
        flat.setLineHeight(1, QTextBlockFormat::FixedHeight);
        cursor.setBlockFormat(flat);
        QTextCharFormat tiny;
        tiny.setProperty(QTextFormat::FontPixelSize, 1);
        cursor.setBlockCharFormat(tiny);
    }

    std::size_t writeTable(std::size_t first)
    {
        const auto &blocks = m_markdown.blocks;
        const int table = blocks[first].table;
        std::size_t end = first;
        int rows = 0, columns = 0;
        while (end < blocks.size() && blocks[end].kind == core::MarkdownBlockKind::TableCell && blocks[end].table == table) {
            rows = std::max(rows, int(blocks[end].row) + 1);
            columns = std::max(columns, int(blocks[end].column) + 1);
            ++end;
        }
        const bool firstInDocument = std::exchange(m_first, false);
        if (!firstInDocument)
            m_cursor.insertBlock();
        QTextTableFormat format;
        format.setCellPadding(6);
        format.setCellSpacing(0);
        format.setBorder(1);
        format.setBorderBrush(QColor::fromRgba(0xFFBDBDBD));
        format.setBorderCollapse(true);
        format.setBottomMargin(kBlockGap);
        QTextTable *grid = m_cursor.insertTable(rows, columns, format);
        for (std::size_t i = first; i < end; ++i) {
            const core::MarkdownBlock &cell = blocks[i];
            m_cursor = grid->cellAt(int(cell.row), int(cell.column)).firstCursorPosition();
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
            writeRuns(i, base);
        }
        m_cursor.movePosition(QTextCursor::End);
        if (firstInDocument)
            flattenTrailingBlock();
        return end;
    }

    const core::MarkdownDocument &m_markdown;
    double m_base;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    QString m_monospace; // a generic family: the system's font database is not asked from the worker
    const MarkdownPictureSources &m_pictures;
    bool m_first = true;
    std::size_t m_nextImage = 0;
    int m_pictureCount = 0;
};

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
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    Writer(markdown, scale, document.get(), pictures).write(first, std::min(end, markdown.blocks.size()));
    // The gap below a block, which a document leaves out after its last one.
    QTextFrameFormat root = document->rootFrame()->frameFormat();
    root.setBottomMargin(kBlockGap);
    document->rootFrame()->setFrameFormat(root);
    return document;
}
