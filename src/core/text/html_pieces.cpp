/*
 * Parses HTML with gumbo and writes its body out again as a series of documents that render on
 * their own. splitHtml bounds the nesting of the text, parses it and hands the tree to a
 * PieceWriter, which gathers the style sheets first and then walks the body once in document
 * order. The writer keeps a stack of the elements whose tags it has written: ending a piece closes
 * them all, and starting the next opens them again from the same stack. Anchors are noted by piece
 * number on the way, then clamped and sorted at the end, which the lookup by name relies on.
 */
#include "core/text/html_pieces.h"

#include "core/text/html_nesting.h"
#include "core/text/markup_text.h"
#include "core/text/style_sheet_index.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>

namespace core {
namespace {

using markup::appendEscaped;
using markup::isSpace;

// What an element is to the cutting: where a piece may end, and how it reads once flattened.
enum class Role : std::uint8_t {
    Inline,    // a piece never ends inside it, unless it must
    Block,     // a block of its own that is not cut (a paragraph, a heading, a row)
    Container, // holds blocks: a piece may end between them
    Cell,      // a table cell: a container that reads as a space when flattened
    Omitted,   // left out with everything in it
    Void,      // no content and no end tag
};

// Decides both the cutting and the flattening. A tag not listed, an unknown one included, is
// Inline: no piece ends inside it before the hard limit, and losing its tags puts no break in the
// text. TR is a Block here, but mayEnd lets a cut pass through it when the cut falls inside one of
// its cells.
Role roleOf(GumboTag tag)
{
    switch (tag) {
    case GUMBO_TAG_DIV: case GUMBO_TAG_SECTION: case GUMBO_TAG_ARTICLE: case GUMBO_TAG_MAIN:
    case GUMBO_TAG_HEADER: case GUMBO_TAG_FOOTER: case GUMBO_TAG_NAV: case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE: case GUMBO_TAG_CENTER: case GUMBO_TAG_UL: case GUMBO_TAG_OL:
    case GUMBO_TAG_DL: case GUMBO_TAG_DD: case GUMBO_TAG_LI: case GUMBO_TAG_MENU: case GUMBO_TAG_DIR:
    case GUMBO_TAG_TABLE: case GUMBO_TAG_TBODY: case GUMBO_TAG_THEAD: case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_FORM: case GUMBO_TAG_FIELDSET: case GUMBO_TAG_FIGURE: case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_ADDRESS: case GUMBO_TAG_HGROUP: case GUMBO_TAG_NOSCRIPT: case GUMBO_TAG_NOFRAMES:
        return Role::Container;
    case GUMBO_TAG_TD: case GUMBO_TAG_TH:
        return Role::Cell;
    case GUMBO_TAG_P: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3: case GUMBO_TAG_H4:
    case GUMBO_TAG_H5: case GUMBO_TAG_H6: case GUMBO_TAG_PRE: case GUMBO_TAG_LISTING: case GUMBO_TAG_XMP:
    case GUMBO_TAG_PLAINTEXT: case GUMBO_TAG_DT: case GUMBO_TAG_TR: case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_FIGCAPTION: case GUMBO_TAG_SUMMARY: case GUMBO_TAG_LEGEND: case GUMBO_TAG_TEXTAREA:
        return Role::Block;
    case GUMBO_TAG_SCRIPT: case GUMBO_TAG_STYLE: case GUMBO_TAG_TEMPLATE: case GUMBO_TAG_LINK:
    case GUMBO_TAG_META: case GUMBO_TAG_TITLE: case GUMBO_TAG_BASE: case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_EMBED: case GUMBO_TAG_OBJECT: case GUMBO_TAG_APPLET: case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH: case GUMBO_TAG_CANVAS: case GUMBO_TAG_VIDEO: case GUMBO_TAG_AUDIO:
    case GUMBO_TAG_HEAD: case GUMBO_TAG_FRAMESET: case GUMBO_TAG_SELECT: case GUMBO_TAG_DATALIST:
    case GUMBO_TAG_MAP: case GUMBO_TAG_PARAM: case GUMBO_TAG_SOURCE: case GUMBO_TAG_TRACK:
        return Role::Omitted;
    case GUMBO_TAG_IMG: case GUMBO_TAG_BR: case GUMBO_TAG_HR: case GUMBO_TAG_WBR: case GUMBO_TAG_COL:
    case GUMBO_TAG_INPUT: case GUMBO_TAG_AREA: case GUMBO_TAG_KEYGEN: case GUMBO_TAG_IMAGE:
        return Role::Void;
    default:
        return Role::Inline;
    }
}

// The elements that share the limit kHtmlMaxListNesting, so a quote inside a list uses up a level
// as another list would. LI is not among them: the items of a flattened list still get their tags
// while the general depth allows.
bool isList(GumboTag tag)
{
    return tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL || tag == GUMBO_TAG_DL || tag == GUMBO_TAG_BLOCKQUOTE ||
           tag == GUMBO_TAG_MENU || tag == GUMBO_TAG_DIR;
}

// The elements that lose their tags along with a flattened table, as rows and cells mean nothing
// to a parser outside one.
bool isTablePart(GumboTag tag)
{
    return tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD || tag == GUMBO_TAG_TFOOT ||
           tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION ||
           tag == GUMBO_TAG_COLGROUP || tag == GUMBO_TAG_COL;
}

bool keepsWhitespace(GumboTag tag)
{
    return tag == GUMBO_TAG_PRE || tag == GUMBO_TAG_LISTING || tag == GUMBO_TAG_TEXTAREA || tag == GUMBO_TAG_XMP ||
           tag == GUMBO_TAG_PLAINTEXT;
}

// Only for element and template nodes, whose children are in v.element; `i` must be below the
// child count.
const GumboNode *child(const GumboNode *node, unsigned i)
{
    return static_cast<const GumboNode *>(node->v.element.children.data[i]);
}

// The start of a UTF-8 character at or before `at`.
std::size_t characterStart(std::string_view text, std::size_t at)
{
    // Steps back over continuation bytes (10xxxxxx): in a text that starts with the two bytes of
    // "é", 1 becomes 0. The end of the text counts as a boundary and is returned as it is.
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

// Writes the pieces of one parsed document, for a single call of write. Elements with written tags
// are on m_open and flattened ones are not, so the stack is exactly what endPiece must close and
// startPiece must open again. The tree must outlive the writer, as the stack points into it.
class PieceWriter
{
public:
    explicit PieceWriter(HtmlPieces &out) : m_out(out) {}

    // Takes the document node. The order matters: the style index must exist before a piece ends,
    // and m_bodyTag and m_always must be filled before startPiece copies them. A last piece
    // without content is dropped, which can leave anchors pointing one past the end; splitHtml
    // pulls those back.
    void write(const GumboNode *root)
    {
        const GumboNode *html = nullptr, *body = nullptr;
        for (unsigned i = 0; i < root->v.document.children.length; ++i) {
            const auto *node = static_cast<const GumboNode *>(root->v.document.children.data[i]);
            if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HTML)
                html = node;
        }
        if (!html)
            return;
        for (unsigned i = 0; i < html->v.element.children.length; ++i)
            if (const GumboNode *node = child(html, i);
                node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY)
                body = node;
        m_out.prologue = "<!DOCTYPE html><html" + attributesOf(html->v.element) + ">";
        std::string css;
        collectStyleSheets(html, css);
        m_styles = StyleSheetIndex(css);
        if (!body)
            return;
        m_bodyTag = "<body" + attributesOf(body->v.element) + ">";
        noteAnchors(body->v.element);
        noteVocabulary(html->v.element, m_always);
        noteVocabulary(body->v.element, m_always);
        startPiece();
        walk(body);
        if (m_hasContent)
            endPiece();
    }

private:
    struct Open {
        const GumboElement *element;
        GumboTag tag;
        std::string name;
        std::string attributes; // without an ordered list's start
        long long start = 1;    // an ordered list's first number
        long long items = 0;    // items of it written so far
    };

    // Every style sheet, wherever it stands, so that each piece is styled by all of them.
    static void collectStyleSheets(const GumboNode *html, std::string &css)
    {
        // Children are pushed last to first, so they are popped in document order. The rules must
        // keep that order, since of two equal ones the later wins.
        std::vector<const GumboNode *> pending{html};
        while (!pending.empty()) {
            const GumboNode *node = pending.back();
            pending.pop_back();
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
                continue;
            const GumboElement &element = node->v.element;
            if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
                continue;
            if (element.tag == GUMBO_TAG_STYLE) {
                for (unsigned i = 0; i < element.children.length; ++i)
                    if (const GumboNode *text = child(node, i); text->type == GUMBO_NODE_TEXT || text->type == GUMBO_NODE_WHITESPACE)
                        css += text->v.text.text;
                // Keeps the last word of one sheet from running into the first of the next.
                css += '\n';
                continue;
            }
            for (unsigned i = element.children.length; i > 0; --i)
                pending.push_back(child(node, i - 1));
        }
    }

    // The element's name, id and classes, for the rules that may reach it.
    static void noteVocabulary(const GumboElement &element, StyleVocabulary &vocabulary)
    {
        if (element.tag != GUMBO_TAG_UNKNOWN)
            vocabulary.tags.insert(gumbo_normalized_tagname(element.tag));
        if (const GumboAttribute *id = gumbo_get_attribute(&element.attributes, "id"))
            vocabulary.ids.insert(id->value);
        if (const GumboAttribute *classes = gumbo_get_attribute(&element.attributes, "class")) {
            const std::string_view list(classes->value);
            // Splits the class list at whitespace: " a  b " gives "a" and "b", and the empty
            // stretch after the last space is skipped.
            std::size_t at = 0;
            while (at < list.size()) {
                while (at < list.size() && isSpace(list[at]))
                    ++at;
                std::size_t end = at;
                while (end < list.size() && !isSpace(list[end]))
                    ++end;
                if (end > at)
                    vocabulary.classes.emplace(list.substr(at, end - at));
                at = end;
            }
        }
    }

    // Each attribute brings its own leading space, so the result goes straight after a tag name
    // and is empty when there is nothing to write. An ordered list leaves out "start" because
    // openTag works out a new one for each piece.
    static std::string attributesOf(const GumboElement &element, bool withoutStart = false)
    {
        std::string out;
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            const std::string_view name(attribute->name);
            if (!markup::isPlainAttributeName(name) || (withoutStart && name == "start"))
                continue;
            out += ' ';
            out += name;
            out += "=\"";
            appendEscaped(out, attribute->value, true);
            out += '"';
        }
        return out;
    }

    // Iterative, so that no depth of nesting can exhaust the stack.
    void walk(const GumboNode *body)
    {
        struct Frame {
            const GumboNode *node;
            unsigned next = 0;
            bool opened = false; // its tags are written; otherwise it is flattened
        };
        // The body's frame is never entered or left like the others: its tags belong to startPiece
        // and endPiece.
        std::vector<Frame> frames{{body, 0, false}};
        while (!frames.empty()) {
            Frame &frame = frames.back();
            const GumboElement &element = frame.node->v.element;
            if (frame.next == element.children.length) {
                // Copied before the pop, which ends the life of what `frame` refers to.
                const GumboNode *done = frame.node;
                const bool opened = frame.opened;
                frames.pop_back();
                if (done != body)
                    leave(done, opened);
                continue;
            }
            // The index moves on before the child is handled, as pushing the child's frame may
            // move the vector and leave `frame` dangling.
            const GumboNode *node = child(frame.node, frame.next++);
            switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
                writeText(node->v.text.text, false);
                break;
            case GUMBO_NODE_WHITESPACE:
                writeText(node->v.text.text, true);
                break;
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                // No value means that the children are not walked at all; a value gets a frame,
                // and so a matching call of leave.
                if (const std::optional<bool> opened = enter(node))
                    frames.push_back({node, 0, *opened});
                break;
            default:
                break;
            }
        }
    }

    // Nothing when the element is left out or has no content; otherwise whether its tags are written.
    std::optional<bool> enter(const GumboNode *node)
    {
        const GumboElement &element = node->v.element;
        if (element.tag_namespace != GUMBO_NAMESPACE_HTML)
            return std::nullopt;
        const Role role = roleOf(element.tag);
        if (role == Role::Omitted)
            return std::nullopt;
        // The cut comes before the anchors are noted, so that an element's id points to the piece
        // it starts in and not to the one just ended.
        if (role != Role::Inline && role != Role::Void)
            mayEnd();
        noteAnchors(element);
        // Any one limit is enough. With three tables open, a fourth is flattened, and while
        // m_flatTables is above zero so are its rows, its cells and the tables inside it. The body
        // is not on m_open and does not count towards the depth.
        const bool flattened = element.tag == GUMBO_TAG_UNKNOWN || m_open.size() >= std::size_t(kHtmlMaxNesting) ||
                               (isList(element.tag) && m_lists >= kHtmlMaxListNesting) ||
                               (isTablePart(element.tag) && (m_flatTables > 0 || (element.tag == GUMBO_TAG_TABLE &&
                                                                                   m_tables >= kHtmlMaxTableNesting)));
        if (role == Role::Void) {
            writeVoid(element, flattened);
            return std::nullopt;
        }
        if (flattened) {
            // Counted here and taken back in leave, so that flattened tables within one another
            // stay balanced.
            if (element.tag == GUMBO_TAG_TABLE)
                ++m_flatTables;
            separate(role);
            return false;
        }
        // Counted as the item opens, so a cut inside the third item finds 3 here. openTag relies
        // on this when it takes one off again.
        if (element.tag == GUMBO_TAG_LI && !m_open.empty() && m_open.back().tag == GUMBO_TAG_OL)
            ++m_open.back().items;
        Open open{&element, element.tag, gumbo_normalized_tagname(element.tag), attributesOf(element, element.tag == GUMBO_TAG_OL)};
        noteVocabulary(element, m_vocabulary);
        // The clamp keeps the sum of start and items far from overflow.
        if (element.tag == GUMBO_TAG_OL)
            if (const GumboAttribute *start = gumbo_get_attribute(&element.attributes, "start"))
                open.start = std::clamp(std::atoll(start->value), -1'000'000'000LL, 1'000'000'000LL);
        m_tables += element.tag == GUMBO_TAG_TABLE;
        m_lists += isList(element.tag);
        // Must come before the push, which moves the name and attributes out of `open`.
        m_piece.body += openTag(open, false);
        m_open.push_back(std::move(open));
        if (role != Role::Inline)
            lineBreak();
        // The parser drops a line break right after these start tags: one more keeps the first.
        if (keepsWhitespace(element.tag) && element.children.length > 0) {
            const GumboNode *first = child(node, 0);
            if ((first->type == GUMBO_NODE_TEXT || first->type == GUMBO_NODE_WHITESPACE) && first->v.text.text[0] == '\n')
                m_piece.body += '\n';
        }
        return true;
    }

    // Undoes what enter did for the same node, so `opened` must be the value enter returned.
    // Flattened elements are never pushed and the walk is properly nested, so the top of m_open is
    // this element.
    void leave(const GumboNode *node, bool opened)
    {
        const GumboElement &element = node->v.element;
        const Role role = roleOf(element.tag);
        if (opened) {
            m_tables -= element.tag == GUMBO_TAG_TABLE;
            m_lists -= isList(element.tag);
            m_piece.body += "</" + m_open.back().name + ">";
            m_open.pop_back();
            if (role != Role::Inline)
                lineBreak();
        } else {
            if (element.tag == GUMBO_TAG_TABLE && m_flatTables > 0)
                --m_flatTables;
            separate(role);
        }
        // Only after the pop, so that a block just closed no longer stands in the way of a cut.
        if (role != Role::Inline)
            mayEnd();
    }

    void writeVoid(const GumboElement &element, bool flattened)
    {
        switch (element.tag) {
        case GUMBO_TAG_BR:
            m_piece.body += "<br>";
            lineBreak();
            return mayEnd(); // a good place to cut where blocks lost their tags
        case GUMBO_TAG_HR:
            // A flattened rule still leaves a break between what stands before and after it.
            m_piece.body += flattened ? "<br>" : "<hr>";
            lineBreak();
            break;
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_IMAGE:
            if (const GumboAttribute *source = gumbo_get_attribute(&element.attributes, "src"))
                m_piece.pictures.emplace_back(source->value);
            noteVocabulary(element, m_vocabulary);
            m_piece.body += "<img" + attributesOf(element) + ">";
            // A picture is enough to make a piece worth keeping, even without text.
            m_hasContent = true;
            m_atLineStart = false;
            break;
        case GUMBO_TAG_WBR:
            break;
        default:
            // What is left here, such as an input or a col, disappears when flattened, as there is
            // no content to keep.
            if (!flattened) {
                m_piece.body += "<" + std::string(gumbo_normalized_tagname(element.tag)) + attributesOf(element) + ">";
                noteVocabulary(element, m_vocabulary);
            }
        }
        mayEndAnywhere();
    }

    // A flattened block stands on a line of its own; a flattened cell is apart by a space.
    void separate(Role role)
    {
        // Already at the start of a line there is nothing to separate, so several flattened blocks
        // that open or close together give one break and not a row of them.
        if (role == Role::Inline || m_atLineStart)
            return;
        if (role == Role::Cell) {
            m_piece.body += ' ';
            m_piece.text += ' ';
            return;
        }
        m_piece.body += "<br>";
        lineBreak();
    }

    // Ends the line in the read text and sets the flag, but writes nothing to the body: the caller
    // has written the tag that breaks the line there. A piece's text never begins with a line
    // break from here.
    void lineBreak()
    {
        if (!m_piece.text.empty() && m_piece.text.back() != '\n')
            m_piece.text += '\n';
        m_atLineStart = true;
    }

    void writeText(std::string_view text, bool whitespace)
    {
        // Looks at the whole stack, since text in a b inside a pre is literal too. A flattened pre
        // is not on the stack, so its text is collapsed.
        const bool literal = std::any_of(m_open.begin(), m_open.end(), [](const Open &open) { return keepsWhitespace(open.tag); });
        while (!text.empty()) {
            // What the piece holds beyond its opening tags, as escaped. The body may already be
            // past the limit, and the test keeps the unsigned subtraction from wrapping to a huge
            // room.
            const std::size_t used = m_piece.body.size() - m_bodyStart;
            const std::size_t room = used < kHtmlLongestPiece ? kHtmlLongestPiece - used : 0;
            std::size_t take = text.size();
            if (take > room) {
                // At a space near the end of the room if there is one, never inside a character.
                take = characterStart(text, room);
                // A space counts only within the last 256 bytes: with take at 1000, one at 745 is
                // used and one at 744 is not, so a long run without spaces does not leave a piece
                // much too short. The space stays with the piece that ends.
                const std::size_t space = text.substr(0, take).find_last_of(" \n\t");
                if (space != std::string_view::npos && space + 256 > take)
                    take = space + 1;
                // Without this, text made of continuation bytes alone could leave take at 0 in a
                // fresh piece, and the loop would never end. When the piece already holds
                // something, 0 is fine: the piece ends and the next round has the full room.
                if (take == 0 && used == 0) // a piece takes at least one character
                    for (take = 1; take < text.size() && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80;)
                        ++take;
            }
            appendEscaped(m_piece.body, text.substr(0, take), false);
            appendReadText(text.substr(0, take), literal);
            // Whitespace between elements is written but does not count as content, so a piece of
            // nothing else is not kept at the end, and a flattened block after it adds no break.
            if (!whitespace) {
                m_hasContent = true;
                m_atLineStart = false;
            }
            text.remove_prefix(take);
            if (!text.empty())
                endPiece(), startPiece();
        }
    }

    void appendReadText(std::string_view text, bool literal)
    {
        // Collapsing looks at the end of the piece's text and not only at this run, so "a "
        // followed by " b" in another node still reads "a b". Whitespace at the start of a piece
        // or after a line break is dropped.
        for (const char c : text) {
            if (literal) {
                m_piece.text += c == '\r' ? '\n' : c;
            } else if (isSpace(c)) {
                if (!m_piece.text.empty() && m_piece.text.back() != ' ' && m_piece.text.back() != '\n')
                    m_piece.text += ' ';
            } else {
                m_piece.text += c;
            }
        }
    }

    void noteAnchors(const GumboElement &element)
    {
        // Finished pieces are already in the list, so its size is the number of the one being
        // written. Elements opened again in later pieces do not come through here, so an id stays
        // with its first piece.
        const auto index = std::uint32_t(m_out.pieces.size());
        if (const GumboAttribute *id = gumbo_get_attribute(&element.attributes, "id"); id && *id->value)
            m_out.anchors.emplace_back(id->value, index);
        if (element.tag == GUMBO_TAG_A)
            if (const GumboAttribute *name = gumbo_get_attribute(&element.attributes, "name"); name && *name->value)
                m_out.anchors.emplace_back(name->value, index);
    }

    // Between blocks: the piece ends here once it is full enough, unless a block it is in would be cut.
    void mayEnd()
    {
        if (!m_hasContent || m_piece.body.size() - m_bodyStart < kHtmlPieceBytes)
            return;
        // One open paragraph or inline element is enough to hold the piece together until the hard
        // limit.
        const bool between = std::all_of(m_open.begin(), m_open.end(), [](const Open &open) {
            const Role role = roleOf(open.tag);
            return role == Role::Container || role == Role::Cell || open.tag == GUMBO_TAG_TR;
        });
        // Directly inside a row the cut would fall between two cells and split the row. Inside a
        // cell, where the top of the stack is the td, it is allowed, so a page laid out as one big
        // cell can still be cut.
        if (!between || (!m_open.empty() && m_open.back().tag == GUMBO_TAG_TR))
            return mayEndAnywhere();
        endPiece();
        startPiece();
    }

    void mayEndAnywhere()
    {
        // At this size the cut is made whatever is open; startPiece opens it all again.
        if (m_hasContent && m_piece.body.size() - m_bodyStart >= kHtmlLongestPiece) {
            endPiece();
            startPiece();
        }
    }

    // An ordered list opened again goes on counting: from the item that was cut, or the next one.
    static std::string openTag(const Open &open, bool insideItem)
    {
        std::string tag = "<" + open.name + open.attributes;
        // With start 5 and three items begun, a cut inside the third gives 5 + 3 - 1 = 7, so that
        // item keeps its number; a cut after it gives 8. A result of 1 needs no attribute, being
        // the default.
        const long long first = open.start + open.items - (insideItem && open.items > 0 ? 1 : 0);
        if (open.tag == GUMBO_TAG_OL && first != 1)
            tag += " start=\"" + std::to_string(first) + "\"";
        return tag + ">";
    }

    // The table and list counts are left alone, as the elements they count are still open.
    void startPiece()
    {
        m_piece = {};
        m_piece.body = m_bodyTag;
        // The elements opened again are noted as well, or the piece would lack the rules that
        // style them and what they pass on.
        m_vocabulary = m_always;
        for (std::size_t i = 0; i < m_open.size(); ++i) {
            // An LI next on the stack means that the cut fell inside an item of this list.
            m_piece.body += openTag(m_open[i], i + 1 < m_open.size() && m_open[i + 1].tag == GUMBO_TAG_LI);
            noteVocabulary(*m_open[i].element, m_vocabulary);
        }
        // Only content counts towards a piece's size, so that long attributes opened again cannot fill it.
        m_bodyStart = m_piece.body.size();
        m_hasContent = false;
        m_atLineStart = true;
    }

    void endPiece()
    {
        // Innermost first. The stack itself is not changed, as startPiece reads it to open the
        // same elements again.
        for (auto open = m_open.rbegin(); open != m_open.rend(); ++open)
            m_piece.body += "</" + open->name + ">";
        m_piece.body += "</body>";
        m_piece.styleSheet = m_styles.sheetFor(m_vocabulary);
        while (!m_piece.text.empty() && m_piece.text.back() == '\n')
            m_piece.text.pop_back();
        m_out.pieces.push_back(std::move(m_piece));
        // A moved-from piece has no reliable contents. Nothing may be written after this until
        // startPiece has run.
        m_piece = {};
    }

    HtmlPieces &m_out;
    StyleSheetIndex m_styles;
    StyleVocabulary m_always, m_vocabulary; // of the html and body elements; and of the piece
    std::string m_bodyTag;
    HtmlPiece m_piece;
    // The length of m_piece.body after the opening tags; the body only grows from there, so
    // subtracting this never wraps.
    std::size_t m_bodyStart = 0;
    std::vector<Open> m_open;
    // Tables and lists open with their tags written, then flattened tables the walk is inside.
    int m_tables = 0, m_lists = 0, m_flatTables = 0;
    bool m_hasContent = false;
    // Set by breaks and cleared by text or a picture; separate reads it to avoid a second break.
    bool m_atLineStart = true;
};

} // namespace

std::string HtmlPieces::document(std::size_t index) const
{
    // `index` must be below the number of pieces; it is not checked. The body brings its own end
    // tag, so only the html element is closed here.
    return prologue + "<head><style>" + pieces[index].styleSheet + "</style></head>" + pieces[index].body + "</html>";
}

std::optional<std::size_t> HtmlPieces::pieceOf(std::string_view anchor) const
{
    // Needs the anchors sorted by name, as splitHtml leaves them. The match is exact, case
    // included.
    const auto found = std::lower_bound(anchors.begin(), anchors.end(), anchor,
                                        [](const auto &entry, std::string_view name) { return entry.first < name; });
    if (found == anchors.end() || found->first != anchor)
        return std::nullopt;
    return found->second;
}

HtmlPieces splitHtml(std::string_view html)
{
    HtmlPieces pieces;
    // Must outlive the parser's output, whose nodes point into this text; declared first, it is
    // destroyed last. The bound here is the wide one that limits parsing; the writer applies its
    // tighter limits to the tree.
    const std::string bounded = withBoundedNesting(html);
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, bounded.data(), bounded.size()),
        [](GumboOutput *out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
    if (output)
        PieceWriter(pieces).write(output->document);
    // An anchor after the last content is found at the end.
    if (pieces.pieces.empty())
        pieces.anchors.clear();
    // With three pieces written, an anchor noted as 3 becomes 2. Without pieces the subtraction
    // would wrap, but the anchors were cleared just before and the loop does not run.
    for (auto &anchor : pieces.anchors)
        anchor.second = std::min(anchor.second, std::uint32_t(pieces.pieces.size() - 1));
    // Stable, so that equal names stay in document order and pieceOf finds the first of them.
    std::stable_sort(pieces.anchors.begin(), pieces.anchors.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return pieces;
}

} // namespace core
