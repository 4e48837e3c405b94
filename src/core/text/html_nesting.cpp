/*
 * Limits how deep the elements of an HTML text nest by taking out the tags of those opened beyond
 * a maximum depth, while the text inside them stays. One pass goes from "<" to "<": readTag()
 * reads a tag and moves the position past it, then judge() decides from a stack of open elements
 * whether the tag stays, goes or becomes a line break. Dropped elements are on the stack too, so
 * that an end tag can be matched to its start tag and share its fate.
 */
#include "core/text/html_nesting.h"

#include "core/text/markup_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace core {
namespace {

using markup::lowered;
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// With ":" and "-" in the set, a prefixed or hyphenated name is read whole and not mistaken for
// the shorter name it begins with.
bool isNameChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':'; }

// Compares exactly, so the lists must hold the lower-case spelling that readTag() gives names
// through lowered().
bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// No content, or an end tag the parser supplies by itself: neither makes the document deeper.
bool isUncounted(std::string_view name)
{
    return oneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "image", "input", "link", "meta", "param",
                        "source", "track", "wbr", "keygen", "html", "head", "body", "p", "li", "dt", "dd", "option",
                        "optgroup", "tr", "td", "th", "thead", "tbody", "tfoot", "colgroup", "caption", "rb", "rt",
                        "rtc", "rp"});
}

// Text up to the matching end tag, not markup.
bool isRawText(std::string_view name)
{
    return oneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// A dropped start tag of these leaves a line break behind, so the text before it and the text
// inside do not run together.
bool isBlock(std::string_view name)
{
    return oneOf(name, {"div", "table", "ul", "ol", "dl", "blockquote", "section", "article", "main", "header",
                        "footer", "nav", "aside", "center", "form", "fieldset", "figure", "details", "address", "pre",
                        "h1", "h2", "h3", "h4", "h5", "h6", "menu", "dir", "hgroup", "summary", "figcaption"});
}

class NestingBound
{
public:
    // A limit of zero or less becomes 1 before the cast, which would turn a negative number into a
    // huge depth.
    NestingBound(std::string_view html, int maxDepth) : m_html(html), m_maxDepth(std::size_t(std::max(1, maxDepth))) {}

    std::string run()
    {
        std::string out;
        out.reserve(m_html.size());
        std::size_t copied = 0, at = 0;
        while ((at = m_html.find('<', at)) != std::string_view::npos) {
            const std::size_t tagStart = at;
            Tag tag = readTag(at);
            if (tag.kind == Tag::Kind::Start && isRawText(tag.name)) {
                // Raw text elements never reach the stack; their end tag then finds no entry of
                // its name and is kept as well.
                at = rawTextEnd(tag.name, at);
                continue;
            }
            const std::string_view replacement = judge(tag);
            // Tests data(), not empty(): an empty view that points somewhere deletes the tag,
            // while a null one leaves it in the span still to be copied.
            if (replacement.data() != nullptr) {
                out.append(m_html.substr(copied, tagStart - copied));
                out.append(replacement);
                copied = at;
            }
        }
        out.append(m_html.substr(copied));
        return out;
    }

private:
    struct Tag {
        enum class Kind { None, Start, End } kind = Kind::None;
        std::string name;
        bool selfClosing = false;
    };
    struct Open {
        std::string name;
        bool dropped;
    };

    // The tag at `at`, which is moved past it; a comment, declaration or lone "<" is no tag.
    Tag readTag(std::size_t &at) const
    {
        // Each way out moves `at` forward by at least one byte, which run() needs for its loop to
        // end. An unclosed comment, declaration or tag reaches to the end of the text.
        Tag tag;
        const std::size_t size = m_html.size();
        if (m_html.compare(at, 4, "<!--") == 0) {
            const std::size_t end = m_html.find("-->", at + 4);
            at = end == std::string_view::npos ? size : end + 3;
            return tag;
        }
        if (at + 1 < size && (m_html[at + 1] == '!' || m_html[at + 1] == '?')) {
            const std::size_t end = m_html.find('>', at);
            at = end == std::string_view::npos ? size : end + 1;
            return tag;
        }
        const bool closing = at + 1 < size && m_html[at + 1] == '/';
        std::size_t i = at + (closing ? 2 : 1);
        if (i >= size || !isLetter(m_html[i])) {
            ++at;
            return tag;
        }
        tag.kind = closing ? Tag::Kind::End : Tag::Kind::Start;
        for (; i < size && isNameChar(m_html[i]); ++i)
            tag.name += lowered(m_html[i]);
        // Attributes, with quoted values that may hold ">".
        while (i < size && m_html[i] != '>') {
            if (m_html[i] == '=') {
                ++i;
                while (i < size && (m_html[i] == ' ' || m_html[i] == '\t' || m_html[i] == '\n' || m_html[i] == '\r'))
                    ++i;
                if (i < size && (m_html[i] == '"' || m_html[i] == '\'')) {
                    const std::size_t close = m_html.find(m_html[i], i + 1);
                    i = close == std::string_view::npos ? size : close + 1;
                    continue;
                }
                // An unquoted value is left to the outer loop without a step, so a ">" right after
                // "=" still ends the tag.
                continue;
            }
            ++i;
        }
        tag.selfClosing = i > 0 && i < size && m_html[i - 1] == '/';
        at = i < size ? i + 1 : size;
        return tag;
    }

    std::size_t rawTextEnd(const std::string &name, std::size_t from) const
    {
        // This element has no end tag in HTML; all that follows is text.
        if (name == "plaintext")
            return m_html.size();
        for (std::size_t at = m_html.find("</", from); at != std::string_view::npos; at = m_html.find("</", at + 2)) {
            std::size_t i = 0;
            while (i < name.size() && at + 2 + i < m_html.size() && lowered(m_html[at + 2 + i]) == name[i])
                ++i;
            if (i == name.size())
                return at; // the end tag itself is read as one
        }
        return m_html.size();
    }

    // What takes the tag's place: a null view keeps it as written.
    std::string_view judge(const Tag &tag)
    {
        if (tag.kind == Tag::Kind::None || isUncounted(tag.name))
            return {};
        if (tag.kind == Tag::Kind::Start) {
            if (tag.selfClosing)
                return {};
            // Entries at index m_maxDepth and above are exactly the dropped ones. With a limit of
            // 2, div, b and i opened in turn keep div and b and lose i; a table in place of i
            // would become a line break.
            const bool dropped = m_open.size() >= m_maxDepth;
            m_open.push_back({tag.name, dropped});
            if (!dropped)
                return {};
            return isBlock(tag.name) ? std::string_view("<br>") : std::string_view("");
        }
        // An end tag closes the nearest open element of its name, and those left open inside it.
        constexpr std::size_t kLookBack = 16;
        // The search covers only the innermost kLookBack entries, which bounds the cost of an end
        // tag however deep the stack is. Without a match the tag is kept and the stack stays as it
        // was.
        for (std::size_t i = m_open.size(), seen = 0; i > 0 && seen < kLookBack; --i, ++seen) {
            if (m_open[i - 1].name != tag.name)
                continue;
            const bool dropped = m_open[i - 1].dropped;
            m_open.resize(i - 1);
            return dropped ? std::string_view("") : std::string_view();
        }
        return {};
    }

    // A view, so the text must outlive run(), whose result is a string of its own.
    std::string_view m_html;
    std::size_t m_maxDepth;
    std::vector<Open> m_open;
};

} // namespace

std::string withBoundedNesting(std::string_view html, int maxDepth) { return NestingBound(html, maxDepth).run(); }

} // namespace core
