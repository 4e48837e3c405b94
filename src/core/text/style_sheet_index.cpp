/*
 * Splits a style sheet into a flat list of rules once, then writes smaller sheets holding the
 * rules that can apply to a given vocabulary of tags, ids and classes. Reading keeps each rule's
 * source text beside the last compound of each of its selectors, and marks where media and
 * supports groups open and close. Writing tests those compounds against the vocabulary and joins
 * the kept texts in source order, so the cascade between them is unchanged.
 */
#include "core/text/style_sheet_index.h"

#include "core/text/markup_text.h"

#include <algorithm>

namespace core {
namespace {

constexpr int kMaxGroupDepth = 8;

using markup::blockEnd;
using markup::identAt;
using markup::isIdentChar;
using markup::isSpace;
using markup::lowered;
using markup::skipQuoted;

} // namespace

StyleSheetIndex::StyleSheetIndex(std::string_view css)
{
    std::size_t at = 0;
    read(css, at, 0);
}

// Reads rules from at until the text ends or, inside a group, until the brace that closes it. The
// position is shared with the caller, so after a nested call reading goes on right behind the
// group.
void StyleSheetIndex::read(std::string_view css, std::size_t &at, int depth)
{
    while (at < css.size()) {
        const std::size_t start = at;
        std::string prelude;
        while (at < css.size() && css[at] != '{' && css[at] != ';' && css[at] != '}') {
            const std::size_t skipped = skipQuoted(css, at);
            if (skipped != at) {
                // A comment becomes a space, so the words on its two sides do not join and one
                // before an @ does not hide it. A string is copied whole, so a brace or semicolon
                // inside it does not end the prelude.
                prelude += css[at] == '/' ? std::string_view(" ") : css.substr(at, skipped - at);
                at = skipped;
                continue;
            }
            prelude += css[at++];
        }
        if (at >= css.size())
            return;
        if (css[at] == '}') {
            // A closing brace outside any group is skipped and reading goes on.
            ++at;
            if (depth > 0)
                return;
            continue;
        }
        if (css[at] == ';') { // a statement such as @import: nothing a piece needs
            ++at;
            continue;
        }
        std::size_t first = 0;
        while (first < prelude.size() && isSpace(prelude[first]))
            ++first;
        if (first < prelude.size() && prelude[first] == '@') {
            std::string name;
            for (std::size_t i = first + 1; i < prelude.size() && isIdentChar(prelude[i]); ++i)
                name += lowered(prelude[i]);
            if ((name == "media" || name == "supports") && depth < kMaxGroupDepth) {
                // The opening text and the closing brace become entries of their own around the
                // group's rules. The closing entry is added even when the sheet ends inside the
                // group, so openings and closings pair up, which sheetFor needs for its stacks.
                m_rules.push_back({std::string(css.substr(start, at + 1 - start)), {}, +1});
                ++at;
                read(css, at, depth + 1);
                m_rules.push_back({"}", {}, -1});
                continue;
            }
            // Other at-rules, and groups nested deeper than the bound, are passed over whole. An
            // unclosed block ends at the end of the text, so the step past its brace is clamped.
            at = std::min(blockEnd(css, at + 1) + 1, css.size());
            continue;
        }
        const std::size_t end = std::min(blockEnd(css, at + 1) + 1, css.size());
        m_rules.push_back({std::string(css.substr(start, end - start)), compoundsOf(prelude), 0});
        at = end;
    }
}

// For "ul > li.done, #top a:hover" this gives tag li with class done, and tag a. Parts before the
// last combinator are not recorded, so the first selector is kept wherever a li with done may
// occur, with or without a ul.
std::vector<StyleSheetIndex::Compound> StyleSheetIndex::compoundsOf(std::string_view selectors)
{
    std::vector<Compound> compounds;
    // Each selector of the list, split at commas outside brackets and parentheses.
    std::size_t begin = 0;
    int depth = 0;
    for (std::size_t i = 0; i <= selectors.size(); ++i) {
        // An imagined comma after the end closes the last selector by the same path as the others.
        const char c = i < selectors.size() ? selectors[i] : ',';
        if (c == '[' || c == '(')
            ++depth;
        else if ((c == ']' || c == ')') && depth > 0)
            --depth;
        if (c != ',' || depth > 0)
            continue;
        std::string_view selector = selectors.substr(begin, i - begin);
        begin = i + 1;
        // A trailing space would count as a combinator and leave an empty last compound, which
        // reaches every piece.
        while (!selector.empty() && isSpace(selector.back()))
            selector.remove_suffix(1);
        // Its last compound: after the last combinator outside brackets.
        std::size_t start = 0;
        int inner = 0;
        for (std::size_t j = 0; j < selector.size(); ++j) {
            const char d = selector[j];
            if (d == '[' || d == '(')
                ++inner;
            else if ((d == ']' || d == ')') && inner > 0)
                --inner;
            else if (inner == 0 && (isSpace(d) || d == '>' || d == '+' || d == '~'))
                start = j + 1;
        }
        const std::string_view text = selector.substr(std::min(start, selector.size()));
        Compound compound;
        std::size_t at = 0;
        if (at < text.size() && isIdentChar(text[at])) {
            compound.tag = identAt(text, at);
            // Tags are compared in lower case, while ids and classes keep their case.
            std::transform(compound.tag.begin(), compound.tag.end(), compound.tag.begin(), lowered);
        }
        while (at < text.size()) {
            const char d = text[at++];
            if (d == '#') {
                compound.ids.push_back(identAt(text, at));
            } else if (d == '.') {
                compound.classes.push_back(identAt(text, at));
            } else if (d == '[' || d == '(') {
                // The contents of brackets and parentheses are skipped, so the class in :not(.x)
                // is not demanded of the piece. Only brackets of the kind that opened are counted.
                int nesting = 1;
                for (; at < text.size() && nesting > 0; ++at)
                    nesting += text[at] == d ? 1 : text[at] == (d == '[' ? ']' : ')') ? -1 : 0;
            }
        }
        compounds.push_back(std::move(compound));
    }
    return compounds;
}

std::string StyleSheetIndex::sheetFor(const StyleVocabulary &vocabulary) const
{
    // An empty tag or list sets no condition, so a compound such as * reaches every vocabulary.
    const auto reaches = [&vocabulary](const Compound &compound) {
        return (compound.tag.empty() || vocabulary.tags.contains(compound.tag)) &&
               std::all_of(compound.ids.begin(), compound.ids.end(), [&](const std::string &id) { return vocabulary.ids.contains(id); }) &&
               std::all_of(compound.classes.begin(), compound.classes.end(),
                           [&](const std::string &name) { return vocabulary.classes.contains(name); });
    };
    // Which rules reach the piece; past the bound, only the last of them, which win where they meet.
    std::vector<bool> kept(m_rules.size(), false);
    std::size_t count = 0;
    // Walking backwards spends the bound on the latest rules; the marks let the second pass write
    // them in their original order. Group entries do not count towards it.
    for (std::size_t i = m_rules.size(); i > 0; --i) {
        const Rule &rule = m_rules[i - 1];
        if (rule.group == 0 && count < kMaxRulesPerPiece &&
            std::any_of(rule.alternatives.begin(), rule.alternatives.end(), reaches)) {
            kept[i - 1] = true;
            ++count;
        }
    }
    std::string sheet;
    std::vector<std::size_t> openGroups; // where each open group's contents begin in `sheet`
    std::vector<std::size_t> openedAt;   // and its opening line
    for (std::size_t i = 0; i < m_rules.size(); ++i) {
        const Rule &rule = m_rules[i];
        if (rule.group > 0) {
            openedAt.push_back(sheet.size());
            sheet += rule.text;
            openGroups.push_back(sheet.size());
        } else if (rule.group < 0) {
            // If nothing was added since the opening text, the sheet is cut back to before it:
            // with "@media print{" at 0, the contents begin at 13, and a size still 13 shrinks to
            // 0. An outer group holding just empty ones then vanishes in the same way.
            if (sheet.size() == openGroups.back())
                sheet.resize(openedAt.back()); // a group that kept nothing goes too
            else
                sheet += rule.text;
            openGroups.pop_back();
            openedAt.pop_back();
        } else if (kept[i]) {
            sheet += rule.text;
        }
    }
    return sheet;
}

} // namespace core
