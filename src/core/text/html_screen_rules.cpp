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
    std::sort(writer.insertions.begin(), writer.insertions.end(),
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
