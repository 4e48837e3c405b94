#pragma once
// A document's style sheets read once into rules, so that each piece of the document can be
// given only the rules that may reach one of its elements: a renderer parses a sheet for every
// document it builds, and a page's sheets are often a hundred times the text of a piece.
//
// A rule is kept when one of its selectors ends in a compound whose element name, ids and
// classes all stand in the piece; attribute selectors and pseudo-classes are taken to match.
// Rules keep their order; @media and @supports blocks keep what they hold that is kept;
// other at-rules and @import statements are left out. A renderer matches every element against
// every rule that names it, so a piece takes at most kMaxRulesPerPiece rules: the last of those
// that reach it, which win where they meet. Pure; any thread; tolerant of any input.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace core {

// The element names, ids and classes that stand in a piece.
struct StyleVocabulary {
    std::unordered_set<std::string> tags, ids, classes;
};

class StyleSheetIndex
{
public:
    static constexpr std::size_t kMaxRulesPerPiece = 400;

    StyleSheetIndex() = default;
    explicit StyleSheetIndex(std::string_view css);

    // The rules that may reach an element named in `vocabulary`, as one style sheet.
    [[nodiscard]] std::string sheetFor(const StyleVocabulary &vocabulary) const;
    [[nodiscard]] bool empty() const { return m_rules.empty(); }

private:
    struct Compound {
        std::string tag; // empty for any
        std::vector<std::string> ids, classes;
    };
    struct Rule {
        std::string text;                  // the selectors and the block, or an opening or closing group line
        std::vector<Compound> alternatives; // empty for a group's opening or closing
        int group = 0;                     // +1 opens a group, -1 closes one, 0 a rule
    };

    void read(std::string_view css, std::size_t &at, int depth);
    static std::vector<Compound> compoundsOf(std::string_view selectors);

    std::vector<Rule> m_rules;
};

} // namespace core
