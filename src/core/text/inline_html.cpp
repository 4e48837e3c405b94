/*
 * Reads one raw HTML tag with a single forward scan: name first, then attributes until the closing
 * bracket or the end of the text. The length helper works on the pointer the attribute lookup
 * returns, so an absent attribute needs no check by the caller.
 */
#include "core/text/inline_html.h"

#include "core/text/markup_text.h"

#include <charconv>

namespace core {
namespace {

using markup::lowered;
using markup::isSpace;

} // namespace

const std::string *InlineHtmlTag::attribute(std::string_view wanted) const
{
    for (const auto &[name, value] : attributes)
        if (name == wanted)
            return &value;
    return nullptr;
}

// Text that opens no named tag keeps kind Other. Text that breaks off after the name still gives a
// tag with what was read.
InlineHtmlTag readInlineHtmlTag(std::string_view raw)
{
    InlineHtmlTag tag;
    if (raw.size() < 3 || raw[0] != '<' || raw[1] == '!' || raw[1] == '?')
        return tag;
    std::size_t at = 1;
    const bool closing = raw[at] == '/';
    at += closing;
    while (at < raw.size() && !isSpace(raw[at]) && raw[at] != '>' && raw[at] != '/')
        tag.name += lowered(raw[at++]);
    if (tag.name.empty())
        return tag;
    tag.kind = closing ? InlineHtmlTag::Kind::End : InlineHtmlTag::Kind::Start;
    while (at < raw.size()) {
        while (at < raw.size() && (isSpace(raw[at]) || raw[at] == '/'))
            ++at;
        if (at >= raw.size() || raw[at] == '>')
            break;
        // The name may be empty only at a stray equals sign, which is then consumed with its
        // value, so the loop always advances.
        std::string name;
        while (at < raw.size() && !isSpace(raw[at]) && raw[at] != '=' && raw[at] != '>' && raw[at] != '/')
            name += lowered(raw[at++]);
        while (at < raw.size() && isSpace(raw[at]))
            ++at;
        std::string value;
        if (at < raw.size() && raw[at] == '=') {
            ++at;
            while (at < raw.size() && isSpace(raw[at]))
                ++at;
            if (at < raw.size() && (raw[at] == '"' || raw[at] == '\'')) {
                const char quote = raw[at++];
                const std::size_t close = raw.find(quote, at);
                const std::size_t end = close == std::string_view::npos ? raw.size() : close;
                value = raw.substr(at, end - at);
                at = end + 1;
            } else {
                // A slash belongs to an unquoted value, so src=a/b.png stays whole.
                while (at < raw.size() && !isSpace(raw[at]) && raw[at] != '>')
                    value += raw[at++];
            }
        }
        if (!name.empty())
            tag.attributes.emplace_back(std::move(name), std::move(value));
    }
    return tag;
}

double htmlPixels(const std::string *value)
{
    if (!value)
        return 0;
    std::string_view text = *value;
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    double pixels = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pixels);
    // Parsing stops at the first character that is no part of the number: 40px gives 40, while 50%
    // gives 0.
    if (error != std::errc() || pixels <= 0 || (end < text.data() + text.size() && *end == '%'))
        return 0;
    return pixels;
}

} // namespace core
