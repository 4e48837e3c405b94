/*
 * Turns md4c's callbacks into a flat document: one text string, with blocks, style runs and images
 * that refer to it by offset. Block callbacks open and close the current block, span callbacks
 * change the style or collect an image, and text callbacks append decoded text under that style.
 * Raw inline tags become line breaks, images or style bits kept apart from Markdown's own. A block
 * enters the document only when it closes, so finish() must follow the parse.
 */
#include "core/text/markdown_document.h"

#include "core/text/inline_html.h"
#include "core/text/utf8_encode.h"

#include <md4c.h>

#include <algorithm>
#include <charconv>
#include <utility>

namespace core {
namespace {

// Entities may name anything: what is no scalar value becomes U+FFFD.
void appendCodePoint(std::string &out, std::uint32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    appendUtf8(out, cp);
}

// Numeric entities and the named ones that plain documents use; others stay as written.
void appendEntity(std::string &out, std::string_view entity)
{
    const std::string_view name = entity.substr(1, entity.size() - 2); // without & and ;
    if (name.starts_with('#')) {
        const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        std::uint32_t cp = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
        // The digits must be read to their end and fit 32 bits: &#x2014; in base 16 and &#8212; in
        // base 10 give the same dash. Otherwise the entity falls through the name table and is
        // kept as written.
        if (error == std::errc() && end == digits.data() + digits.size()) {
            appendCodePoint(out, cp);
            return;
        }
    }
    static constexpr std::pair<std::string_view, std::uint32_t> kNamed[] = {
        {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},     {"apos", '\''},
        {"nbsp", 0xA0},    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026},
        {"mdash", 0x2014}, {"ndash", 0x2013}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"middot", 0xB7},
        {"times", 0xD7},   {"deg", 0xB0},     {"euro", 0x20AC},  {"rarr", 0x2192},  {"larr", 0x2190},
    };
    for (const auto &[known, cp] : kNamed)
        if (name == known) {
            appendUtf8(out, cp);
            return;
        }
    out += entity;
}

// md4c splits an attribute at its entities and ends the offsets with the size: a&amp;b has offsets
// 0, 1, 6, 7 and becomes a&b. Without offsets the result is empty.
std::string attributeText(const MD_ATTRIBUTE &attribute)
{
    std::string out;
    for (unsigned i = 0; attribute.substr_offsets && attribute.substr_offsets[i] < attribute.size; ++i) {
        const std::string_view piece(attribute.text + attribute.substr_offsets[i],
                                     attribute.substr_offsets[i + 1] - attribute.substr_offsets[i]);
        if (attribute.substr_types[i] == MD_TEXT_ENTITY)
            appendEntity(out, piece);
        else if (attribute.substr_types[i] == MD_TEXT_NULLCHAR)
            appendUtf8(out, 0xFFFD);
        else
            out += piece;
    }
    return out;
}

// Holds at most one open block in m_block, while text and runs go straight into the document. The
// handlers return 0 because any other value makes md4c stop.
class Builder
{
public:
    MarkdownDocument document;

    int enterBlock(MD_BLOCKTYPE type, void *detail)
    {
        if (isContainer(type) && m_open)
            close(); // the loose text of a tight list item ends where a nested block begins
        switch (type) {
        case MD_BLOCK_QUOTE: ++m_quoteDepth; break;
        case MD_BLOCK_UL: m_lists.push_back({false, 0}); break;
        case MD_BLOCK_OL: m_lists.push_back({true, static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start}); break;
        case MD_BLOCK_LI: enterItem(*static_cast<MD_BLOCK_LI_DETAIL *>(detail)); break;
        case MD_BLOCK_HR: open(MarkdownBlockKind::Rule); close(); break;
        case MD_BLOCK_H:
            open(MarkdownBlockKind::Heading).headingLevel = std::uint8_t(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_CODE: open(MarkdownBlockKind::Code); break;
        case MD_BLOCK_HTML: open(MarkdownBlockKind::Html); break;
        case MD_BLOCK_P: open(MarkdownBlockKind::Paragraph); break;
        // Each row adds one before its cells are read, so starting at -1 makes the first row 0.
        case MD_BLOCK_TABLE: m_table = document.tableCount++; m_row = -1; break;
        case MD_BLOCK_TR: ++m_row; m_column = 0; break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: {
            MarkdownBlock &cell = open(MarkdownBlockKind::TableCell);
            cell.table = m_table;
            cell.row = std::uint32_t(m_row);
            cell.column = std::uint32_t(m_column++);
            cell.headingCell = type == MD_BLOCK_TH;
            switch (static_cast<MD_BLOCK_TD_DETAIL *>(detail)->align) {
            case MD_ALIGN_LEFT: cell.cellAlignment = CellAlignment::Left; break;
            case MD_ALIGN_CENTER: cell.cellAlignment = CellAlignment::Center; break;
            case MD_ALIGN_RIGHT: cell.cellAlignment = CellAlignment::Right; break;
            case MD_ALIGN_DEFAULT: break;
            }
            break;
        }
        default: break;
        }
        return 0;
    }

    int leaveBlock(MD_BLOCKTYPE type)
    {
        // Loose text in a tight list item has no paragraph callback to close it, so the end of the
        // item does.
        if (isContainer(type) && m_open)
            close();
        switch (type) {
        case MD_BLOCK_QUOTE: --m_quoteDepth; break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL: m_lists.pop_back(); break;
        // An item that opened no block leaves its marker unused; clearing it keeps it off a later
        // block.
        case MD_BLOCK_LI: m_pendingMarker = MarkdownMarker::None; break;
        case MD_BLOCK_H:
        case MD_BLOCK_CODE:
        case MD_BLOCK_HTML:
        case MD_BLOCK_P:
        case MD_BLOCK_TH:
        case MD_BLOCK_TD: close(); break;
        default: break;
        }
        return 0;
    }

    int enterSpan(MD_SPANTYPE type, void *detail)
    {
        switch (type) {
        case MD_SPAN_EM: m_style |= kMarkdownEmphasis; break;
        case MD_SPAN_STRONG: m_style |= kMarkdownStrong; break;
        case MD_SPAN_CODE: m_style |= kMarkdownCode; break;
        case MD_SPAN_DEL: m_style |= kMarkdownStrike; break;
        // Counted, so that the end of an inner link does not clear the style of an outer one.
        case MD_SPAN_A: ++m_linkDepth; m_style |= kMarkdownLink; break;
        case MD_SPAN_IMG: {
            // The image stores the index its block will get when close() pushes it. Without an
            // open block, an item holding only an image would get no block, and the index would
            // refer to a later one.
            ensureBlock();
            const auto *image = static_cast<MD_SPAN_IMG_DETAIL *>(detail);
            document.images.push_back({std::uint32_t(document.text.size()), std::uint32_t(document.blocks.size()),
                                       attributeText(image->src), {}});
            ++m_imageDepth;
            break;
        }
        default: break;
        }
        return 0;
    }

    int leaveSpan(MD_SPANTYPE type)
    {
        switch (type) {
        case MD_SPAN_EM: m_style &= ~kMarkdownEmphasis; break;
        case MD_SPAN_STRONG: m_style &= ~kMarkdownStrong; break;
        case MD_SPAN_CODE: m_style &= ~kMarkdownCode; break;
        case MD_SPAN_DEL: m_style &= ~kMarkdownStrike; break;
        case MD_SPAN_A:
            if (--m_linkDepth == 0)
                m_style &= ~kMarkdownLink;
            break;
        case MD_SPAN_IMG: --m_imageDepth; break;
        default: break;
        }
        return 0;
    }

    int text(MD_TEXTTYPE type, std::string_view text)
    {
        // The kind counts only while a block is open, since close() does not reset it. HTML blocks
        // keep their tags as text; elsewhere a tag is interpreted, except within an image, where
        // it joins the alternative text.
        if (type == MD_TEXT_HTML && !(m_open && m_block.kind == MarkdownBlockKind::Html) && m_imageDepth == 0)
            return inlineHtml(text);
        // The text inside an image is its alternative text, not part of the flow.
        std::string decoded;
        std::string_view piece = text;
        switch (type) {
        case MD_TEXT_NULLCHAR: appendUtf8(decoded, 0xFFFD); piece = decoded; break;
        case MD_TEXT_BR: piece = "\n"; break;
        case MD_TEXT_SOFTBR: piece = " "; break;
        case MD_TEXT_ENTITY: appendEntity(decoded, text); piece = decoded; break;
        default: break;
        }
        if (m_imageDepth > 0) {
            document.images.back().alt += piece;
            return 0;
        }
        ensureBlock();
        const std::uint32_t begin = std::uint32_t(document.text.size());
        document.text += piece;
        MarkdownRun &last = document.runs.empty() ? m_none : document.runs.back();
        const std::uint16_t style = m_style | m_htmlStyle;
        // Extends the last run only if it belongs to this block, has the same style and ends where
        // the piece begins. A plain "a &amp; b" arrives as pieces of 2, 1 and 2 bytes and ends as
        // one run of length 5.
        if (document.runs.size() > m_block.runBegin && last.style == style && last.begin + last.length == begin)
            last.length += std::uint32_t(piece.size());
        else
            document.runs.push_back({begin, std::uint32_t(piece.size()), style});
        return 0;
    }

    // A tag of raw HTML in the text: what it means for the text, or nothing.
    int inlineHtml(std::string_view raw)
    {
        const InlineHtmlTag tag = readInlineHtmlTag(raw);
        if (tag.kind == InlineHtmlTag::Kind::Other)
            return 0;
        const bool start = tag.kind == InlineHtmlTag::Kind::Start;
        // The break goes through text() so that it joins runs just as a Markdown break does.
        if (tag.name == "br")
            return start ? text(MD_TEXT_BR, "\n") : 0;
        if (tag.name == "img") {
            if (!start)
                return 0;
            ensureBlock();
            const std::string *source = tag.attribute("src");
            const std::string *alt = tag.attribute("alt");
            document.images.push_back({std::uint32_t(document.text.size()), std::uint32_t(document.blocks.size()),
                                       source ? *source : std::string(), alt ? *alt : std::string(), true,
                                       htmlPixels(tag.attribute("width")), htmlPixels(tag.attribute("height"))});
            return 0;
        }
        static constexpr std::pair<std::string_view, std::uint16_t> kStyles[] = {
            {"b", kMarkdownStrong},      {"strong", kMarkdownStrong},  {"i", kMarkdownEmphasis},
            {"em", kMarkdownEmphasis},   {"cite", kMarkdownEmphasis},  {"var", kMarkdownEmphasis},
            {"code", kMarkdownCode},     {"kbd", kMarkdownCode},       {"samp", kMarkdownCode},
            {"tt", kMarkdownCode},       {"s", kMarkdownStrike},       {"del", kMarkdownStrike},
            {"strike", kMarkdownStrike}, {"u", kMarkdownUnderline},    {"ins", kMarkdownUnderline},
            {"sub", kMarkdownSubscript}, {"sup", kMarkdownSuperscript}, {"a", kMarkdownLink},
        };
        // Bits are set and cleared, not counted, so one end tag clears the style however many
        // start tags set it. Tags with other names change nothing, and the text between them still
        // arrives through text().
        for (const auto &[name, style] : kStyles)
            if (tag.name == name)
                m_htmlStyle = start ? std::uint16_t(m_htmlStyle | style) : std::uint16_t(m_htmlStyle & ~style);
        return 0;
    }

    // Call once after md_parse: a block still open would otherwise be absent from the document,
    // though its text is there.
    void finish()
    {
        if (m_open)
            close();
    }

private:
    static bool isContainer(MD_BLOCKTYPE type)
    {
        return type == MD_BLOCK_QUOTE || type == MD_BLOCK_UL || type == MD_BLOCK_OL || type == MD_BLOCK_LI ||
               type == MD_BLOCK_TABLE || type == MD_BLOCK_HR;
    }

    struct List {
        bool ordered;
        unsigned next;
    };

    // Only notes the marker; open() gives it to the item's first block. The number advances for
    // tasks too: in a list starting at 3, a task in first place is followed by 4.
    void enterItem(const MD_BLOCK_LI_DETAIL &item)
    {
        if (m_lists.empty())
            return;
        List &list = m_lists.back();
        if (item.is_task)
            m_pendingMarker = item.task_mark == ' ' ? MarkdownMarker::Unchecked : MarkdownMarker::Checked;
        else
            m_pendingMarker = list.ordered ? MarkdownMarker::Number : MarkdownMarker::Bullet;
        m_pendingNumber = list.next++;
    }

    // Closes the previous block first, so that blocks stay in text order and the new ranges start
    // at the final sizes. The returned reference is for filling in details before close() moves
    // the block away.
    MarkdownBlock &open(MarkdownBlockKind kind)
    {
        if (m_open)
            close();
        m_block = {};
        m_block.kind = kind;
        // The depth is stored in 8 bits: 300 nested quotes give 255, where a plain cast would wrap
        // to 44.
        m_block.quoteDepth = std::uint8_t(std::min(m_quoteDepth, 255));
        m_block.listDepth = std::uint8_t(std::min<std::size_t>(m_lists.size(), 255));
        // Taking the marker also clears it, so a second paragraph of the same item gets none.
        m_block.marker = std::exchange(m_pendingMarker, MarkdownMarker::None);
        m_block.markerNumber = m_pendingNumber;
        m_block.textBegin = std::uint32_t(document.text.size());
        m_block.runBegin = std::uint32_t(document.runs.size());
        m_open = true;
        return m_block;
    }

    // Text of a tight list item arrives without a paragraph around it.
    void ensureBlock()
    {
        if (!m_open)
            open(MarkdownBlockKind::Paragraph);
    }

    void close()
    {
        // The size test keeps an empty code block from removing text of the block before it. The
        // run must shrink with the text: a block of just one line break ends with no text and no
        // run, while "x = 1;" and its break shrink from 7 bytes to 6.
        if (m_block.kind == MarkdownBlockKind::Code && document.text.size() > m_block.textBegin &&
            document.text.back() == '\n') {
            document.text.pop_back(); // the code block's last line break ends the block
            MarkdownRun &last = document.runs.back();
            if (--last.length == 0)
                document.runs.pop_back();
        }
        m_block.textEnd = std::uint32_t(document.text.size());
        m_block.runEnd = std::uint32_t(document.runs.size());
        document.blocks.push_back(std::move(m_block));
        m_open = false;
        m_htmlStyle = 0; // a tag left open ends with its block
    }

    MarkdownBlock m_block;
    bool m_open = false;
    int m_quoteDepth = 0;
    std::vector<List> m_lists;
    MarkdownMarker m_pendingMarker = MarkdownMarker::None;
    std::uint32_t m_pendingNumber = 0;
    int m_table = -1, m_row = 0, m_column = 0;
    std::uint16_t m_style = 0;
    std::uint16_t m_htmlStyle = 0; // from raw HTML tags, which need not be balanced
    int m_linkDepth = 0;
    int m_imageDepth = 0;
    // Gives text() something to refer to while there are no runs; its size test fails then, so
    // this is never changed.
    MarkdownRun m_none;
};

} // namespace

// The number matters only for the Number marker, where 12 gives "12."; blocks without a marker may
// carry a leftover number.
std::string markerText(const MarkdownBlock &block)
{
    switch (block.marker) {
    case MarkdownMarker::None: return {};
    case MarkdownMarker::Bullet: return "\u2022";
    case MarkdownMarker::Number: return std::to_string(block.markerNumber) + ".";
    case MarkdownMarker::Unchecked: return "\u2610";
    case MarkdownMarker::Checked: return "\u2611";
    }
    return {};
}

MarkdownDocument parseMarkdown(const std::string &utf8)
{
    Builder builder;
    // Room for the usual proportions up front: growing by copies would touch the memory twice.
    builder.document.text.reserve(utf8.size());
    // For 1200 bytes of input this reserves 150 runs and 100 blocks; both can still grow.
    builder.document.runs.reserve(utf8.size() / 8);
    builder.document.blocks.reserve(utf8.size() / 12);
    MD_PARSER parser{};
    parser.abi_version = 0;
    // This dialect enables the tables, strikethrough and task lists that the Builder handles.
    parser.flags = MD_DIALECT_GITHUB;
    // md4c takes plain function pointers, so the lambdas capture nothing and get the Builder back
    // from the user pointer given to md_parse.
    parser.enter_block = [](MD_BLOCKTYPE type, void *detail, void *self) {
        return static_cast<Builder *>(self)->enterBlock(type, detail);
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void *, void *self) { return static_cast<Builder *>(self)->leaveBlock(type); };
    parser.enter_span = [](MD_SPANTYPE type, void *detail, void *self) {
        return static_cast<Builder *>(self)->enterSpan(type, detail);
    };
    parser.leave_span = [](MD_SPANTYPE type, void *, void *self) { return static_cast<Builder *>(self)->leaveSpan(type); };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR *text, MD_SIZE size, void *self) {
        return static_cast<Builder *>(self)->text(type, std::string_view(text, size));
    };
    // md4c takes a 32-bit size; documents beyond that are parsed in their first 4 GiB.
    md_parse(utf8.data(), MD_SIZE(std::min<std::size_t>(utf8.size(), 0xFFFFFFFFu)), &parser, &builder);
    builder.finish();
    // A member is not moved on return by itself; without the move the whole document would be
    // copied.
    return std::move(builder.document);
}

} // namespace core
