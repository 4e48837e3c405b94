#pragma once
// Small readers and writers of HTML and CSS text shared by the HTML rules, the cutting into
// pieces and the style sheet index. Pure; any thread.
#include <algorithm>
#include <string>
#include <string_view>

namespace core::markup {

[[nodiscard]] inline char lowered(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
// Whitespace as HTML and CSS read it.
[[nodiscard]] inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

[[nodiscard]] inline bool isIdentChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A CSS identifier at `at`, which is moved past it; escapes give the character they escape.
[[nodiscard]] inline std::string identAt(std::string_view text, std::size_t &at)
{
    std::string ident;
    while (at < text.size() && (isIdentChar(text[at]) || text[at] == '\\')) {
        if (text[at] == '\\' && at + 1 < text.size())
            ++at;
        ident += text[at++];
    }
    return ident;
}

// Past a CSS comment or string starting at `at`, or `at` itself when none starts there.
[[nodiscard]] inline std::size_t skipQuoted(std::string_view css, std::size_t at)
{
    if (css.compare(at, 2, "/*") == 0) {
        const std::size_t close = css.find("*/", at + 2);
        return close == std::string_view::npos ? css.size() : close + 2;
    }
    const char quote = css[at];
    if (quote != '"' && quote != '\'')
        return at;
    for (std::size_t i = at + 1; i < css.size(); ++i) {
        if (css[i] == '\\')
            ++i;
        else if (css[i] == quote || css[i] == '\n')
            return i + 1;
    }
    return css.size();
}

// The position of the brace that closes the CSS block opened just before `at`; the end of the
// text when it stays open.
[[nodiscard]] inline std::size_t blockEnd(std::string_view css, std::size_t at)
{
    int depth = 1;
    while (at < css.size()) {
        const std::size_t skipped = skipQuoted(css, at);
        if (skipped != at) {
            at = skipped;
            continue;
        }
        if (css[at] == '{')
            ++depth;
        else if (css[at] == '}' && --depth == 0)
            return at;
        ++at;
    }
    return css.size();
}

// Text made safe for HTML: in element content, and in a double-quoted attribute value when
// `quotes` is set.
inline void appendEscaped(std::string &out, std::string_view text, bool quotes)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quotes ? "&quot;" : "\""; break;
        default: out += c;
        }
    }
}

// An attribute name a renderer reads as written.
[[nodiscard]] inline bool isPlainAttributeName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.';
    });
}

} // namespace core::markup
