// HTML cut into pieces: whatever the input, each piece parses to a bounded depth of elements
// and of tables, and every anchor names a piece that exists.
#include "core/text/html_pieces.h"

#include <gumbo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Depths {
    int elements = 0, tables = 0;
};

Depths depthsOf(const std::string &html)
{
    const std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size()),
        [](GumboOutput *out) { gumbo_destroy_output(&kGumboDefaultOptions, out); });
    Depths most;
    struct Entry {
        const GumboNode *node;
        int depth, tables;
    };
    std::vector<Entry> pending{{output->root, 1, 0}};
    while (!pending.empty()) {
        const Entry entry = pending.back();
        pending.pop_back();
        if (entry.node->type != GUMBO_NODE_ELEMENT)
            continue;
        const GumboElement &element = entry.node->v.element;
        const int tables = entry.tables + (element.tag == GUMBO_TAG_TABLE);
        most.elements = std::max(most.elements, entry.depth);
        most.tables = std::max(most.tables, tables);
        for (unsigned i = 0; i < element.children.length; ++i)
            pending.push_back({static_cast<const GumboNode *>(element.children.data[i]), entry.depth + 1, tables});
    }
    return most;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view html(reinterpret_cast<const char *>(data), size);
    const core::HtmlPieces pieces = core::splitHtml(html);
    for (const auto &[name, piece] : pieces.anchors)
        if (piece >= pieces.pieces.size())
            std::abort();
    for (std::size_t i = 0; i < pieces.pieces.size(); ++i) {
        const Depths depths = depthsOf(pieces.document(i));
        // html and body around what the body holds; a parser may nest a little deeper than the tags
        // say (an implied tbody, a reopened formatting element), never without bound.
        if (depths.elements > core::kHtmlMaxNesting + 16 || depths.tables > core::kHtmlMaxTableNesting)
            std::abort();
    }
    return 0;
}
