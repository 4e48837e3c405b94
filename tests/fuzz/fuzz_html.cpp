// The text viewer's rewrite of an HTML file, on any text. What it promises is checked on the
// output as an HTML parser reads it: only pictures that may be shown are left as img
// elements, every body that shows text and every code element ends its style with the screen's
// declarations, and the text outside the img tags is all there, in order.
#include "core/text/html_screen_rules.h"

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kBody = "color:#102030", kCode = "font-size:7px";

using Parsed = std::unique_ptr<GumboOutput, void (*)(GumboOutput *)>;

Parsed parse(std::string_view html)
{
    return Parsed(gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
                  [](GumboOutput *out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
}

template <typename Visit>
void forEachElement(const GumboOutput &output, Visit visit)
{
    std::vector<const GumboNode *> pending{output.root};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
            continue;
        visit(node->v.element);
        for (unsigned i = 0; i < node->v.element.children.length; ++i)
            pending.push_back(static_cast<const GumboNode *>(node->v.element.children.data[i]));
    }
}

bool isPicture(const GumboElement &element)
{
    return element.tag == GUMBO_TAG_IMG && element.tag_namespace == GUMBO_NAMESPACE_HTML;
}

bool showsText(const GumboElement &element)
{
    std::vector<const GumboNode *> pending;
    for (unsigned i = 0; i < element.children.length; ++i)
        pending.push_back(static_cast<const GumboNode *>(element.children.data[i]));
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_CDATA)
            return true;
        if (node->type == GUMBO_NODE_ELEMENT)
            for (unsigned i = 0; i < node->v.element.children.length; ++i)
                pending.push_back(static_cast<const GumboNode *>(node->v.element.children.data[i]));
    }
    return false;
}

bool endsStyle(const GumboElement &element, std::string_view declarations)
{
    const GumboAttribute *style = gumbo_get_attribute(&element.attributes, "style");
    if (!style)
        return false;
    const std::string_view value(style->value);
    return value == declarations || (value.ends_with(declarations) && value.size() > declarations.size() &&
                                     value[value.size() - declarations.size() - 1] == ';');
}

// The input's bytes outside the img tags it holds appear in the output in the same order.
bool keepsText(std::string_view html, std::string_view out)
{
    std::vector<std::pair<std::size_t, std::size_t>> pictures;
    if (const Parsed parsed = parse(html))
        forEachElement(*parsed, [&](const GumboElement &element) {
            const GumboStringPiece &tag = element.original_tag;
            if (isPicture(element) && tag.length > 0 && tag.data >= html.data() &&
                tag.data + tag.length <= html.data() + html.size())
                pictures.emplace_back(std::size_t(tag.data - html.data()), tag.length);
        });
    std::sort(pictures.begin(), pictures.end());
    std::size_t at = 0, found = 0;
    auto picture = pictures.begin();
    while (at < html.size()) {
        if (picture != pictures.end() && at >= picture->first) {
            at = std::max(at, picture->first + picture->second);
            ++picture;
            continue;
        }
        found = out.find(html[at], found);
        if (found == std::string_view::npos)
            return false;
        ++found;
        ++at;
    }
    return true;
}

bool rulesHold(std::string_view out)
{
    const Parsed parsed = parse(out);
    if (!parsed)
        return true;
    bool hold = true;
    forEachElement(*parsed, [&](const GumboElement &element) {
        if (isPicture(element)) {
            const GumboAttribute *source = gumbo_get_attribute(&element.attributes, "src");
            hold = hold && core::isShowablePicture(source ? source->value : "");
        } else if (element.tag == GUMBO_TAG_BODY && showsText(element)) {
            // A body without text may take its rules nowhere, as when a style element runs to the end.
            hold = hold && endsStyle(element, kBody);
        } else if (element.tag == GUMBO_TAG_CODE && element.tag_namespace == GUMBO_NAMESPACE_HTML) {
            hold = hold && endsStyle(element, kCode);
        }
    });
    return hold;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char *>(data), size);
    const std::string out = core::withScreenStyleRules(html, kBody, kCode);
    if (!keepsText(html, out) || !rulesHold(out))
        std::abort();
    return 0;
}
