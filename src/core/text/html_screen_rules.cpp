#include "core/text/html_screen_rules.h"

#include <gumbo.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace core {
namespace {

struct Insertion {
    std::size_t at;
    std::string text;
};

char lowered(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isCssSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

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

// Finds the rules of a style sheet whose selectors end in "body" or "code", so that the
// screen's declarations can be added at the end of their blocks, where they win over the
// sheet's own. Comments, strings and nested blocks are skipped; a sheet cut off anywhere
// is read as far as it goes.
class StyleSheetRules
{
public:
    StyleSheetRules(std::string_view css, std::size_t offset, std::string_view body, std::string_view code,
                    std::vector<Insertion> &out)
        : m_css(css), m_offset(offset), m_body(body), m_code(code), m_out(out) {}

    void run()
    {
        std::size_t at = 0;
        readRules(at, false);
    }

private:
    // Past a comment or string starting at `at`, or `at` itself when none starts there.
    std::size_t skipQuoted(std::size_t at) const
    {
        if (m_css.compare(at, 2, "/*") == 0) {
            const std::size_t close = m_css.find("*/", at + 2);
            return close == std::string_view::npos ? m_css.size() : close + 2;
        }
        const char quote = m_css[at];
        if (quote != '"' && quote != '\'')
            return at;
        for (std::size_t i = at + 1; i < m_css.size(); ++i) {
            if (m_css[i] == '\\')
                ++i;
            else if (m_css[i] == quote || m_css[i] == '\n')
                return i + 1;
        }
        return m_css.size();
    }

    // The position of the brace that closes the block opened just before `at`.
    std::size_t blockEnd(std::size_t at) const
    {
        int depth = 1;
        while (at < m_css.size()) {
            const std::size_t skipped = skipQuoted(at);
            if (skipped != at) {
                at = skipped;
                continue;
            }
            if (m_css[at] == '{')
                ++depth;
            else if (m_css[at] == '}' && --depth == 0)
                return at;
            ++at;
        }
        return m_css.size();
    }

    void readRules(std::size_t &at, bool nested)
    {
        while (at < m_css.size()) {
            std::string prelude;
            while (at < m_css.size() && m_css[at] != '{' && m_css[at] != ';' && m_css[at] != '}') {
                const std::size_t skipped = skipQuoted(at);
                if (skipped != at) {
                    prelude += ' ';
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
            const std::string subject = subjectOf(selectors.substr(start, comma - start));
            body = body || subject == "body";
            code = code || subject == "code";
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
    std::string_view m_body, m_code;
    std::vector<Insertion> &m_out;
};

class RuleWriter
{
public:
    RuleWriter(std::string_view html, std::string_view body, std::string_view code)
        : m_html(html), m_body(body), m_code(code) {}

    std::vector<Insertion> insertions;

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
        const GumboStringPiece &tag = element.original_tag;
        if (tag.length == 0 || !inText(tag.data)) {
            // An implied body: a body tag of our own where its content begins merges into it.
            if (element.tag == GUMBO_TAG_BODY)
                insertions.push_back({contentStart(element), "<body style=\"" + std::string(declarations) + "\">"});
            return;
        }
        for (unsigned i = 0; i < element.attributes.length; ++i) {
            const auto *attribute = static_cast<const GumboAttribute *>(element.attributes.data[i]);
            if (std::string_view(attribute->name) != "style")
                continue;
            const GumboStringPiece &value = attribute->original_value;
            if (value.length == 0 || !inText(value.data))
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
            StyleSheetRules(std::string_view(css.data, css.length), offsetOf(css.data), m_body, m_code, insertions).run();
        }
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
};

} // namespace

std::string withScreenStyleRules(std::string_view html, std::string_view bodyDeclarations,
                                 std::string_view codeDeclarations)
{
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
        [](GumboOutput *out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
    RuleWriter writer(html, bodyDeclarations, codeDeclarations);
    if (output)
        writer.visit(output->root);
    std::stable_sort(writer.insertions.begin(), writer.insertions.end(),
              [](const Insertion &a, const Insertion &b) { return a.at < b.at; });
    std::string out;
    out.reserve(html.size() + writer.insertions.size() * 64);
    std::size_t copied = 0;
    for (const Insertion &insertion : writer.insertions) {
        out.append(html.substr(copied, insertion.at - copied));
        out += insertion.text;
        copied = insertion.at;
    }
    out.append(html.substr(copied));
    return out;
}

} // namespace core
