/*
 * Holds the tables of keys and renders them as terminal text, Markdown and roff. The three
 * renderers walk the same group list in the same order, so an edit to a table reaches each format.
 * They differ in what they do to the words: the terminal form wraps and aligns them, the roff form
 * escapes them, and the Markdown form copies them as they are.
 */
#include "core/guide/key_guide.h"

#include <algorithm>
#include <vector>

namespace core {
namespace {

// Entries should stay single-line ASCII: keyGuideText() takes a byte for a column, and a line
// break inside an entry would upset the Markdown tables and the roff tags.
constexpr KeyEntry kEverywhere[]{
    {"Esc, Alt+Left", "go back (in the PDF view Alt+Left scrolls left; use Esc there)"},
    {"Ctrl+O", "open the current viewer's file dialog"},
    {"Ctrl+Page Up, Ctrl+Page Down", "the previous or the next file of the viewer's kinds in the shown file's folder"},
    {"Ctrl+W", "close the viewer and go back home"},
    {"Ctrl+Q", "quit"},
    {"F11", "full screen on or off"},
    {"F1, ?", "show this list of keys"},
};
constexpr KeyEntry kPdf[]{
    {"Arrows", "scroll"},
    {"Page Up, Page Down, Space", "a page back or on"},
    {"Home, End", "the first or the last page"},
    {"Ctrl+Plus, Ctrl+Minus", "zoom in or out"},
    {"Ctrl+2, Ctrl+0, Ctrl+1", "fit the page's width, fit the whole page, actual size (also on the right-click menu)"},
    {"Ctrl+G", "go to a page"},
    {"Ctrl+F", "find text; Enter and Shift+Enter go to the next and the previous match"},
    {"Shift+drag", "select text"},
    {"Ctrl+A", "select the page's text"},
    {"Ctrl+C", "copy the selected text"},
};
constexpr KeyEntry kTables[]{
    {"Arrows", "move a row or a column"},
    {"Page Up, Page Down", "move a view's height"},
    {"Home, End", "the first or the last column"},
    {"Ctrl+Home, Ctrl+End", "the first or the last cell"},
    {"Ctrl+Plus, Ctrl+Minus, Ctrl+0", "zoom, as the zoom buttons do"},
    {"Shift+wheel", "pan sideways"},
    {"Ctrl+G", "go to a row"},
    {"Ctrl+F", "find text in the cells"},
    {"Click", "pick a cell, a heading's column, a row number's row, or everything from the \"No\" heading"},
    {"Shift+click, Shift+arrows", "stretch the selection"},
    {"Ctrl+A", "select every cell"},
    {"Esc", "let go of the selection"},
    {"Ctrl+C", "copy the picked cells, as tab-separated text and as CSV"},
    {"Double click on a heading's edge", "fit the column to its texts (a drag resizes it)"},
    {"Shift+Tab", "from the table to the sheet tabs, where Left, Right, Home and End choose a sheet"},
};
constexpr KeyEntry kText[]{
    {"Ctrl+F", "find text; Enter and Shift+Enter go to the next and the previous match"},
    {"Ctrl+C", "copy the selected text"},
    {"Ctrl+A", "select all the text"},
    {"Home, End", "the top or the bottom"},
};
// The media screens bind these through their own key map; its test keeps the two in step.
constexpr KeyEntry kMedia[]{
    {"Space", "play or pause"},
    {"Left, Right", "10 s back or forward"},
    {"Shift+Left, Shift+Right", "5 s back or forward"},
    {"Home, End", "to the start or the end"},
    {"Up, Down", "volume up or down by 10 %"},
    {"M", "mute or unmute"},
};
constexpr KeyEntry kImage[]{
    {"Left, Backspace", "the previous picture in the folder"},
    {"Right, Space", "the next picture in the folder"},
};
constexpr KeyEntry kVideo[]{
    {"F, F11", "full screen on or off (so does a double click on the picture)"},
    {"Esc", "leave full screen"},
};
constexpr KeyEntry kFields[]{
    {"Esc", "close a go-to or find field"},
};

// The order here is the order of the groups in each rendering, and a table of keys shows up
// nowhere until it is listed here. The groups hold spans, so the tables need static storage.
constexpr KeyGroup kGroups[]{
    {"Everywhere", kEverywhere},
    {"PDF view", kPdf},
    {"Tables (CSV and Excel)", kTables},
    {"Text view", kText},
    {"Image view", kImage},
    {"Audio and video", kMedia},
    {"Video", kVideo},
    {"Go-to and find fields", kFields},
};

// Words of `text` in lines of at most `width` characters; a longer word stands alone.
std::vector<std::string_view> wrap(std::string_view text, std::size_t width)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // What is left fits on one line. An empty text skips the loop and gives no lines at all.
        if (text.size() <= width) {
            lines.push_back(text);
            break;
        }
        // The search may hit the space at index `width` itself, so a line can be exactly `width`
        // long: "go to a page" at width 5 is cut at index 5 into "go to", then "a" and "page".
        std::size_t cut = text.rfind(' ', width);
        // No usable space within the width: cut at the end of the first word instead, or at the
        // end of the text when no space follows, where find() gives npos and min() brings it down
        // to the size.
        if (cut == std::string_view::npos || cut == 0)
            cut = std::min(text.find(' '), text.size());
        lines.push_back(text.substr(0, cut));
        // Skips the space at the cut as well. The min() matters when the cut is the end of the
        // text, since removing more than the view holds is undefined.
        text.remove_prefix(std::min(cut + 1, text.size()));
    }
    return lines;
}

} // namespace

std::span<const KeyGroup> keyGuide() { return kGroups; }

std::string keyGuideText(std::size_t width)
{
    constexpr std::size_t kIndent = 2, kGap = 2, kMaxKeyColumn = 28;
    std::size_t keyColumn = 0;
    // Keys longer than the limit are left out of the measure, so a few long ones don't push the
    // actions far to the right. With the tables above the longest that counts is "Ctrl+Page Up,
    // Ctrl+Page Down" at 28, which puts the actions at column 2 + 28 + 2 = 32.
    for (const KeyGroup &group : kGroups)
        for (const KeyEntry &entry : group.entries)
            if (entry.keys.size() <= kMaxKeyColumn)
                keyColumn = std::max(keyColumn, entry.keys.size());
    const std::size_t actionAt = kIndent + keyColumn + kGap;
    // At width 80 this leaves 48 for the actions. Comparing before subtracting keeps the unsigned
    // difference from wrapping round when the width is small.
    const std::size_t actionWidth = width > actionAt + 20 ? width - actionAt : 20;

    std::string out;
    for (const KeyGroup &group : kGroups) {
        if (!out.empty())
            out.push_back('\n');
        out.append(group.title).append(":\n");
        for (const KeyEntry &entry : group.entries) {
            out.append(kIndent, ' ').append(entry.keys);
            std::size_t column = kIndent + entry.keys.size();
            // Keys of 28 characters end at column 30 and just fit with the gap; "Ctrl+Plus,
            // Ctrl+Minus, Ctrl+0" has 29, ends at 31 and sends its action to the next line.
            if (column + kGap > actionAt) { // keys too long for the column: the action below them
                out.push_back('\n');
                column = 0;
            }
            bool first = true;
            for (std::string_view line : wrap(entry.action, actionWidth)) {
                if (!first) {
                    out.push_back('\n');
                    column = 0;
                }
                // `column` is where the current output line stands, 0 after a line break, so the
                // padding brings first and later lines to the same column. It cannot exceed
                // `actionAt`, because longer keys were given a new line above.
                out.append(actionAt - column, ' ').append(line);
                first = false;
            }
            out.push_back('\n');
        }
    }
    return out;
}

std::string keyGuideMarkdown()
{
    std::string out;
    for (const KeyGroup &group : kGroups) {
        // The blank line after the heading ends it, and the row of dashes is what makes the lines
        // a table. Cells are not escaped, so a '|' in an entry would split its row.
        out.append("### ").append(group.title).append("\n\n| Keys | Action |\n| --- | --- |\n");
        for (const KeyEntry &entry : group.entries)
            out.append("| ").append(entry.keys).append(" | ").append(entry.action).append(" |\n");
        out.push_back('\n');
    }
    // Drops the blank line after the last group, leaving one line break at the end. This relies on
    // the group list not being empty.
    out.pop_back();
    return out;
}

// Expects a single line, since only the very first character is checked for a control character.
// "-h, --help" becomes "\-h, \-\-help".
std::string roffEscape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out.append("\\e");
        else if (c == '-')
            out.append("\\-");
        else
            out.push_back(c);
    }
    // roff takes a line that starts with a dot or an apostrophe as a request; the zero-width \& in
    // front makes it text. It is added after the loop so that its own backslash is not escaped.
    if (!out.empty() && (out.front() == '.' || out.front() == '\''))
        out.insert(0, "\\&");
    return out;
}

std::string keyGuideRoff()
{
    std::string out;
    for (const KeyGroup &group : kGroups) {
        out.append(".SS ").append(roffEscape(group.title)).append("\n");
        // .TP takes the next line as the tag and what follows as the indented body, so keys and
        // action must each be on a line of their own.
        for (const KeyEntry &entry : group.entries)
            out.append(".TP\n.B ").append(roffEscape(entry.keys)).append("\n").append(roffEscape(entry.action)).append("\n");
    }
    return out;
}

} // namespace core
