#include "core/text/html_screen_rules.h"

#include "core/text/markup_text.h"
#include "core/text/text_view_rules.h"

#include <gumbo.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <vector>

namespace core {
namespace {

// Text put in at `at`, in place of the `removed` bytes that follow it.
struct Insertion {
    std::size_t at;
    std::string text;
    std::size_t removed = 0;
};

using markup::identAt;
using markup::isIdentChar;
using markup::lowered;
constexpr auto isCssSpace = markup::isSpace;

// The element name a selector's last compound names ("html > body.x:hover" gives "body").
std::string subjectOf(std::string_view selector)
{
    std::size_t end = selector.size();
    while (end > 0 && isCssSpace(selector[end - 1]))
        --end;
    std::size_t begin = end;
    while (begin > 0 && !isCssSpace(selector[begin - 1]) && selector[begin - 1] != '>' && selector[begin - 1] != '+' &&
           selector[begin - 1] != '~')
        --begin;
    std::string name;
    for (std::size_t i = begin; i < end; ++i) {
        const char c = selector[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            break;
        name += lowered(c);
    }
    return name;
}

// What a selector can see of an element: its name and attributes (names lower-cased).
struct ElementFacts {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;

    const std::string *attribute(std::string_view name) const
    {
        for (const auto &[key, value] : attributes)
            if (key == name)
                return &value;
        return nullptr;
    }
};

bool containsWord(std::string_view list, std::string_view word)
{
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && isCssSpace(list[at]))
            ++at;
        std::size_t end = at;
        while (end < list.size() && !isCssSpace(list[end]))
            ++end;
        if (end > at && list.substr(at, end - at) == word)
            return true;
        at = end;
    }
    return false;
}

// An attribute selector's inside ("name", "name=value", "name~=\"v\" i") against the element.
bool attributeMatches(std::string_view inside, const ElementFacts &element)
{
    std::size_t at = 0;
    while (at < inside.size() && isCssSpace(inside[at]))
        ++at;
    std::string name = identAt(inside, at);
    for (char &c : name)
        c = lowered(c);
    const std::string *value = element.attribute(name);
    if (name.empty() || !value)
        return false;
    while (at < inside.size() && isCssSpace(inside[at]))
        ++at;
    if (at >= inside.size())
        return true;
    char op = inside[at];
    if (op == '=')
        op = ' ';
    else if (at + 1 < inside.size() && inside[at + 1] == '=')
        ++at;
    else
        return false;
    ++at;
    while (at < inside.size() && isCssSpace(inside[at]))
        ++at;
    std::string wanted;
    if (at < inside.size() && (inside[at] == '"' || inside[at] == '\'')) {
        const char quote = inside[at++];
        while (at < inside.size() && inside[at] != quote) {
            if (inside[at] == '\\' && at + 1 < inside.size())
                ++at;
            wanted += inside[at++];
        }
        ++at;
    } else {
        wanted = identAt(inside, at);
    }
    while (at < inside.size() && isCssSpace(inside[at]))
        ++at;
    std::string have = *value;
    if (at < inside.size() && lowered(inside[at]) == 'i') {
        for (char &c : have)
            c = lowered(c);
        for (char &c : wanted)
            c = lowered(c);
    }
    switch (op) {
    case ' ': return have == wanted;
    case '~': return containsWord(have, wanted);
    case '|': return have == wanted || (have.size() > wanted.size() && have.compare(0, wanted.size(), wanted) == 0 &&
                                       have[wanted.size()] == '-');
    case '^': return !wanted.empty() && have.compare(0, wanted.size(), wanted) == 0;
    case '$': return !wanted.empty() && have.size() >= wanted.size() &&
                     have.compare(have.size() - wanted.size(), wanted.size(), wanted) == 0;
    case '*': return !wanted.empty() && have.find(wanted) != std::string::npos;
    default: return false;
    }
}

// The last compound of a selector ("div > #b.x:hover" gives "#b.x:hover"), with brackets,
// parentheses and strings inside it kept whole.
std::string_view subjectCompound(std::string_view selector)
{
    std::size_t begin = 0, depth = 0;
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = selector.find(c, i + 1);
            i = close == std::string_view::npos ? selector.size() : close;
        } else if (c == '\\') {
            ++i;
        } else if (c == '[' || c == '(') {
            ++depth;
        } else if ((c == ']' || c == ')') && depth > 0) {
            --depth;
        } else if (depth == 0 && (isCssSpace(c) || c == '>' || c == '+' || c == '~')) {
            begin = i + 1;
        }
    }
    std::string_view compound = selector.substr(std::min(begin, selector.size()));
    while (!compound.empty() && isCssSpace(compound.back()))
        compound.remove_suffix(1);
    if (compound.empty()) { // trailing spaces: the compound before them
        std::string_view rest = selector;
        while (!rest.empty() && isCssSpace(rest.back()))
            rest.remove_suffix(1);
        return rest.size() < selector.size() ? subjectCompound(rest) : compound;
    }
    return compound;
}

// Whether a selector can reach this element: its last compound matches the element by name,
// id, class and attributes. Pseudo-classes are taken to match; pseudo-elements never do.
bool subjectMatches(std::string_view selector, const ElementFacts &element)
{
    const std::string_view compound = subjectCompound(selector);
    if (compound.empty())
        return false;
    std::size_t at = 0;
    if (compound[0] == '*') {
        ++at;
    } else if (isIdentChar(compound[0])) {
        std::string tag = identAt(compound, at);
        for (char &c : tag)
            c = lowered(c);
        if (tag != element.tag)
            return false;
    }
    if (at < compound.size() && compound[at] == '|') // a namespace prefix before it
        return false;
    while (at < compound.size()) {
        const char c = compound[at++];
        if (c == '#') {
            const std::string *id = element.attribute("id");
            if (!id || identAt(compound, at) != *id)
                return false;
        } else if (c == '.') {
            const std::string *classes = element.attribute("class");
            if (!classes || !containsWord(*classes, identAt(compound, at)))
                return false;
        } else if (c == '[') {
            std::size_t end = at;
            while (end < compound.size() && compound[end] != ']') {
                if (compound[end] == '"' || compound[end] == '\'') {
                    const std::size_t close = compound.find(compound[end], end + 1);
                    end = close == std::string_view::npos ? compound.size() : close;
                }
                ++end;
            }
            if (!attributeMatches(compound.substr(at, end - at), element))
                return false;
            at = end + 1;
        } else if (c == ':') {
            if (at < compound.size() && compound[at] == ':')
                return false;
            (void)identAt(compound, at);
            if (at < compound.size() && compound[at] == '(') {
                int depth = 0;
                for (; at < compound.size(); ++at) {
                    if (compound[at] == '(')
                        ++depth;
                    else if (compound[at] == ')' && --depth == 0)
                        break;
                }
                ++at;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Finds the rules of a style sheet whose selectors reach the body or end in "code", so that the
// screen's declarations can be added at the end of their blocks, where they win over the
// sheet's own. Comments, strings and nested blocks are skipped; a sheet cut off anywhere
// is read as far as it goes.
class StyleSheetRules
{
public:
    StyleSheetRules(std::string_view css, std::size_t offset, const ElementFacts &bodyElement, std::string_view body,
                    std::string_view code, std::vector<Insertion> &out)
        : m_css(css), m_offset(offset), m_bodyElement(bodyElement), m_body(body), m_code(code), m_out(out) {}

    void run()
    {
        std::size_t at = 0;
        readRules(at, false);
    }

private:
    std::size_t skipQuoted(std::size_t at) const { return markup::skipQuoted(m_css, at); }
    std::size_t blockEnd(std::size_t at) const { return markup::blockEnd(m_css, at); }

    void readRules(std::size_t &at, bool nested)
    {
        while (at < m_css.size()) {
            std::string prelude;
            while (at < m_css.size() && m_css[at] != '{' && m_css[at] != ';' && m_css[at] != '}') {
                const std::size_t skipped = skipQuoted(at);
                if (skipped != at) {
                    // A string stays, for attribute selectors; a comment is a space.
                    prelude += m_css[at] == '/' ? std::string_view(" ") : m_css.substr(at, skipped - at);
                    at = skipped;
                    continue;
                }
                prelude += m_css[at++];
            }
            if (at >= m_css.size())
                return;
            if (m_css[at] == '}') {
                ++at;
                if (nested)
                    return;
                continue;
            }
            if (m_css[at] == ';') { // a statement such as @import
                ++at;
                continue;
            }
            ++at; // past the opening brace
            std::size_t first = 0;
            while (first < prelude.size() && isCssSpace(prelude[first]))
                ++first;
            if (first < prelude.size() && prelude[first] == '@') {
                std::string name;
                for (std::size_t i = first + 1; i < prelude.size() && !isCssSpace(prelude[i]); ++i)
                    name += lowered(prelude[i]);
                if (name == "media" || name == "supports") {
                    readRules(at, true);
                    continue;
                }
                at = std::min(blockEnd(at) + 1, m_css.size());
                continue;
            }
            const std::size_t end = blockEnd(at);
            if (end >= m_css.size())
                return; // an unclosed block: nothing follows it
            addDeclarations(prelude, at, end);
            at = end + 1;
        }
    }

    void addDeclarations(std::string_view selectors, std::size_t blockStart, std::size_t closingBrace)
    {
        bool body = false, code = false;
        std::size_t start = 0;
        while (start <= selectors.size()) {
            std::size_t comma = selectors.find(',', start);
            if (comma == std::string_view::npos)
                comma = selectors.size();
            const std::string_view selector = selectors.substr(start, comma - start);
            body = body || subjectMatches(selector, m_bodyElement);
            code = code || subjectOf(selector) == "code";
            start = comma + 1;
        }
        std::string text;
        if (body)
            text += ";" + std::string(m_body);
        if (code)
            text += ";" + std::string(m_code);
        if (text.empty())
            return;
        // At both ends of the block: by CSS the last declaration wins, but some renderers
        // keep the first font size they meet.
        m_out.push_back({m_offset + blockStart, text.substr(1) + ";"});
        m_out.push_back({m_offset + closingBrace, std::move(text)});
    }

    std::string_view m_css;
    std::size_t m_offset;
    const ElementFacts &m_bodyElement;
    std::string_view m_body, m_code;
    std::vector<Insertion> &m_out;
};

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    markup::appendEscaped(out, text, true);
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isCssSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isCssSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (lowered(text[text.size() - suffix.size() + i]) != suffix[i])
            return false;
    return true;
}

// A non-negative decimal number at the start of `text`, and where it ends.
std::optional<double> leadingNumber(std::string_view text, std::size_t &end)
{
    end = 0;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + end, value);
    if (ec != std::errc() || end == 0)
        return std::nullopt;
    end = std::size_t(ptr - text.data());
    return value;
}

// A width or height attribute as HTML reads it: "40", " 40px" and "40.5" are pixels;
// a percentage is left to the renderer's default, which cannot take one.
std::optional<double> attributePixels(const char *value)
{
    if (!value)
        return std::nullopt;
    const std::string_view text = trimmed(value);
    std::size_t end = 0;
    const std::optional<double> number = leadingNumber(text, end);
    if (!number || (end < text.size() && text[end] == '%'))
        return std::nullopt;
    return number;
}

// The last valid "property: N px" declaration of a style attribute.
std::optional<double> stylePixels(const char *style, std::string_view property)
{
    if (!style)
        return std::nullopt;
    std::optional<double> found;
    std::string_view rest(style);
    while (!rest.empty()) {
        const std::size_t semicolon = std::min(rest.find(';'), rest.size());
        const std::string_view declaration = rest.substr(0, semicolon);
        rest.remove_prefix(std::min(semicolon + 1, rest.size()));
        const std::size_t colon = declaration.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view name = trimmed(declaration.substr(0, colon));
        if (name.size() != property.size() || !endsWithNoCase(name, property))
            continue;
        std::string_view value = trimmed(declaration.substr(colon + 1));
        if (endsWithNoCase(value, "!important"))
            value = trimmed(value.substr(0, value.size() - 10));
        if (!endsWithNoCase(value, "px"))
            continue;
        value.remove_suffix(2);
        std::size_t end = 0;
        const std::optional<double> number = leadingNumber(value, end);
        if (number && end == value.size())
            found = number;
    }
    return found;
}

std::string decimal(double value)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

// The img tag the renderer is given for a picture that is shown. The attributes are those the
// parser kept (the first of each name), so that a second "src" cannot name another picture;
// a size in the style outranks the attributes, as in CSS.
std::string pictureTag(const GumboElement &img)
{
    std::string tag = "<img";
    for (unsigned i = 0; i < img.attributes.length; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(img.attributes.data[i]);
        const std::string_view name(attribute->name);
        if (name == "width" || name == "height" || !markup::isPlainAttributeName(name))
            continue;
        tag += ' ' + std::string(name) + "=\"" + escaped(attribute->value) + '"';
    }
    const GumboAttribute *style = gumbo_get_attribute(&img.attributes, "style");
    const char *styleText = style ? style->value : nullptr;
    for (const char *dimension : {"width", "height"}) {
        const GumboAttribute *attribute = gumbo_get_attribute(&img.attributes, dimension);
        std::optional<double> pixels = stylePixels(styleText, dimension);
        if (!pixels)
            pixels = attributePixels(attribute ? attribute->value : nullptr);
        if (pixels)
            tag += ' ' + std::string(dimension) + "=\"" + decimal(*pixels) + '"';
    }
    return tag + '>';
}

// The element's own start tag: after an empty end tag ("</>", which is ignored) the parser's
// original text of the next tag begins with that one.
GumboStringPiece startTagOf(const GumboElement &element)
{
    GumboStringPiece tag = element.original_tag;
    while (tag.length > 3 && std::string_view(tag.data, 3) == "</>") {
        tag.data += 3;
        tag.length -= 3;
    }
    return tag;
}

// Whether a picture's start tag ended an svg or math element left open before it, as such tags
// do: text in its place would leave the parser in that element, reading what follows otherwise.
bool endsForeignContent(const GumboNode *picture)
{
    const GumboNode *parent = picture->parent;
    if (!parent || picture->index_within_parent == 0 ||
        (parent->type != GUMBO_NODE_ELEMENT && parent->type != GUMBO_NODE_TEMPLATE))
        return false;
    const auto *before =
        static_cast<const GumboNode *>(parent->v.element.children.data[picture->index_within_parent - 1]);
    return before->type == GUMBO_NODE_ELEMENT && before->v.element.tag_namespace != GUMBO_NAMESPACE_HTML &&
           before->v.element.original_end_tag.length == 0;
}

class RuleWriter
{
public:
    RuleWriter(std::string_view html, std::string_view body, std::string_view code, const PictureFilter &showPicture)
        : m_html(html), m_body(body), m_code(code), m_showPicture(showPicture) {}

    std::vector<Insertion> insertions;

    // The body's name and attributes, for the style sheets' selectors that may reach it.
    void readBody(const GumboNode *root)
    {
        m_bodyElement.tag = "body";
        if (root->type != GUMBO_NODE_DOCUMENT)
            return;
        for (unsigned i = 0; i < root->v.document.children.length; ++i) {
            const auto *html = static_cast<const GumboNode *>(root->v.document.children.data[i]);
            if (html->type != GUMBO_NODE_ELEMENT || html->v.element.tag != GUMBO_TAG_HTML)
                continue;
            for (unsigned j = 0; j < html->v.element.children.length; ++j) {
                const auto *body = static_cast<const GumboNode *>(html->v.element.children.data[j]);
                if (body->type != GUMBO_NODE_ELEMENT || body->v.element.tag != GUMBO_TAG_BODY)
                    continue;
                for (unsigned k = 0; k < body->v.element.attributes.length; ++k) {
                    const auto *attribute = static_cast<const GumboAttribute *>(body->v.element.attributes.data[k]);
                    m_bodyElement.attributes.emplace_back(attribute->name, attribute->value);
                }
                return;
            }
        }
    }

    void visit(const GumboNode *root)
    {
        // Iterative, so that deeply nested documents cannot exhaust the stack.
        std::vector<const GumboNode *> pending{root};
        while (!pending.empty()) {
            const GumboNode *node = pending.back();
            pending.pop_back();
            if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
                continue;
            const GumboElement &element = node->v.element;
            if (element.tag == GUMBO_TAG_BODY)
                addRules(node, m_body);
            else if (element.tag == GUMBO_TAG_CODE)
                addRules(node, m_code);
            else if (element.tag == GUMBO_TAG_STYLE)
                addToStyleSheet(element);
            else if (element.tag == GUMBO_TAG_IMG && element.tag_namespace == GUMBO_NAMESPACE_HTML)
                rewritePicture(node);
            for (unsigned i = element.children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode *>(element.children.data[i - 1]));
        }
    }

private:
    std::size_t offsetOf(const char *p) const { return static_cast<std::size_t>(p - m_html.data()); }
    bool inText(const char *p) const { return p >= m_html.data() && p <= m_html.data() + m_html.size(); }

    void addRules(const GumboNode *node, std::string_view declarations)
    {
        const GumboElement &element = node->v.element;
        const GumboStringPiece tag = startTagOf(element);
        if (tag.length == 0 || !inText(tag.data)) {
            // An implied body: a body tag of our own where its content begins merges into it. One
            // without content has nothing to style, and at the very end ours could close a tag
            // the text leaves cut off there, which the parser would otherwise drop: only a text
            // without tags, where none can be cut off, gets one there.
            if (element.tag != GUMBO_TAG_BODY)
                return;
            const std::size_t at = contentStart(element);
            if (at < m_html.size() || m_html.find('<') == std::string_view::npos)
                insertions.push_back({at, "<body style=\"" + std::string(declarations) + "\">"});
            return;
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::string_view(attribute->name) != "style")
                continue;
            const GumboStringPiece &value = attribute->original_value;
            // Without a value the parser gives the name as its original text: a style of our own
            // goes before it instead, where it wins.
            if (value.length == 0 || !inText(value.data) || value.data == attribute->original_name.data)
                break;
            const char first = value.data[0];
            const bool quoted = (first == '"' || first == '\'') && value.length >= 2;
            const std::size_t end = offsetOf(value.data) + value.length - (quoted ? 1 : 0);
            // Quotes of the other kind inside the added text would end the value early.
            insertions.push_back({end, ";" + std::string(declarations)});
            return;
        }
        // After the tag name.
        std::size_t at = offsetOf(tag.data) + 1;
        while (at < m_html.size() && at < offsetOf(tag.data) + tag.length && m_html[at] != ' ' && m_html[at] != '\t' &&
               m_html[at] != '\n' && m_html[at] != '\r' && m_html[at] != '/' && m_html[at] != '>')
            ++at;
        insertions.push_back({at, " style=\"" + std::string(declarations) + "\""});
    }

    void addToStyleSheet(const GumboElement &style)
    {
        for (unsigned i = 0; i < style.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(style.children.data[i]);
            if (child->type != GUMBO_NODE_TEXT && child->type != GUMBO_NODE_WHITESPACE)
                continue;
            const GumboStringPiece &css = child->v.text.original_text;
            if (css.length == 0 || !inText(css.data) || !inText(css.data + css.length))
                continue;
            StyleSheetRules(std::string_view(css.data, css.length), offsetOf(css.data), m_bodyElement, m_body, m_code,
                            insertions)
                .run();
        }
    }

    void rewritePicture(const GumboNode *node)
    {
        const GumboElement &img = node->v.element;
        const GumboStringPiece tag = startTagOf(img);
        if (tag.length == 0 || !inText(tag.data) || !inText(tag.data + tag.length))
            return;
        const GumboAttribute *source = gumbo_get_attribute(&img.attributes, "src");
        std::string text;
        if (m_showPicture && m_showPicture(source ? source->value : "")) {
            text = pictureTag(img);
        } else {
            if (const GumboAttribute *alt = gumbo_get_attribute(&img.attributes, "alt"))
                text = escaped(alt->value);
            // A span ends it the same way, and holds the text.
            if (endsForeignContent(node))
                text = "<span>" + text + "</span>";
            // A "<" just before the tag is text; an empty comment keeps it from opening a tag
            // with the text that now follows it.
            else if (offsetOf(tag.data) > 0 && tag.data[-1] == '<')
                text = "<!---->" + text;
        }
        insertions.push_back({offsetOf(tag.data), std::move(text), tag.length});
    }

    std::size_t contentStart(const GumboElement &body) const
    {
        for (unsigned i = 0; i < body.children.length; ++i) {
            const auto *child = static_cast<const GumboNode *>(body.children.data[i]);
            if (child->type == GUMBO_NODE_ELEMENT && child->v.element.original_tag.length)
                return std::min<std::size_t>(child->v.element.start_pos.offset, m_html.size());
            if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_WHITESPACE)
                return std::min<std::size_t>(child->v.text.start_pos.offset, m_html.size());
        }
        return m_html.size();
    }

    std::string_view m_html, m_body, m_code;
    const PictureFilter &m_showPicture;
    ElementFacts m_bodyElement;
};

} // namespace

bool isShowablePicture(std::string_view source) { return readHtmlImageSource(source) != HtmlImageSource::AltText; }

std::string withScreenStyleRules(std::string_view html, std::string_view bodyDeclarations,
                                 std::string_view codeDeclarations, const PictureFilter &showPicture)
{
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
        [](GumboOutput *out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
    RuleWriter writer(html, bodyDeclarations, codeDeclarations, showPicture);
    if (output) {
        writer.readBody(output->document);
        writer.visit(output->root);
    }
    std::stable_sort(writer.insertions.begin(), writer.insertions.end(),
              [](const Insertion &a, const Insertion &b) { return a.at < b.at; });
    std::string out;
    out.reserve(html.size() + writer.insertions.size() * 64);
    std::size_t copied = 0;
    for (const Insertion &insertion : writer.insertions) {
        const std::size_t at = std::max(insertion.at, copied);
        out.append(html.substr(copied, at - copied));
        out += insertion.text;
        copied = std::min(std::max(at, insertion.at + insertion.removed), html.size());
    }
    out.append(html.substr(copied));
    return out;
}

} // namespace core
