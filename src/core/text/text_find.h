#pragma once
// Finding a text in a long text kept as a column of blocks: case-insensitive (core/text/
// case_fold.h) over UTF-16, block by block, and within a block a slice at a time, so that
// a worker can stop between any two slices to hand over what it found or to give up.
// Matches stay within one block. Pure; a query may be shared by threads, a scan is one
// thread's.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// One match: its block, and where it stands in the block's text, in UTF-16 units.
struct TextMatch {
    std::size_t block = 0;
    std::uint32_t offset = 0, length = 0;
    friend bool operator==(const TextMatch &, const TextMatch &) = default;
};

// Where a scan through one block's text stands, so that the next slice goes on from there.
struct TextScan {
    std::size_t position = 0; // units of the text read
    std::size_t matched = 0;  // units of the query they end with
};

class TextQuery
{
public:
    // An empty query matches nothing.
    explicit TextQuery(std::u16string_view query);

    [[nodiscard]] bool isEmpty() const { return m_folded.empty(); }

    // Reads on in `text` from `scan`, at most `budget` units, and appends the matches it
    // completes as block `block`'s: left to right, none overlapping the one before. True
    // once the whole text is read.
    bool scan(std::u16string_view text, std::size_t block, TextScan &scan, std::size_t budget,
              std::vector<TextMatch> &out) const;
    // The whole text in one slice.
    [[nodiscard]] std::vector<TextMatch> findIn(std::u16string_view text, std::size_t block = 0) const;

private:
    std::u16string m_folded;
    std::vector<std::size_t> m_fallback; // longest proper border of each prefix, so no unit is read twice
};

// The matches of one search as they arrive: batches in block order, each kept as it came,
// so that a list of millions grows without being copied, read as one list. All the matches
// of a block come in one batch.
class TextMatches
{
public:
    using Batch = std::shared_ptr<const std::vector<TextMatch>>;
    struct InBlock {
        std::size_t first = 0; // the index of the block's first match
        std::span<const TextMatch> matches;
    };

    // False, keeping nothing, for a batch that does not begin after the last block so far.
    bool append(Batch batch);
    void clear();

    [[nodiscard]] std::size_t size() const { return m_size; }
    [[nodiscard]] bool empty() const { return m_size == 0; }
    [[nodiscard]] const TextMatch &operator[](std::size_t index) const;
    [[nodiscard]] InBlock inBlock(std::size_t block) const;
    // The first match in block `block` or after it, wrapping to the first; none when there are none.
    [[nodiscard]] std::optional<std::size_t> firstFrom(std::size_t block) const;

private:
    // The first batch whose last match is in `block` or after it.
    [[nodiscard]] std::size_t batchFrom(std::size_t block) const;

    std::vector<Batch> m_batches;
    std::vector<std::size_t> m_starts; // the index of each batch's first match
    std::size_t m_size = 0;
};
// The next or previous match after `current`, wrapping around; the first or last when there is
// no current one; none when there are no matches.
[[nodiscard]] std::optional<std::size_t> steppedMatch(std::optional<std::size_t> current, std::size_t count,
                                                      bool forward);

// What a search has found so far.
enum class FindProgress { Searching, Finished };
// "3 of 12"; "0 of 12" while none is current; "No matches" once a finished search found none.
[[nodiscard]] std::string matchCountText(std::optional<std::size_t> current, std::size_t count, FindProgress progress);

} // namespace core
