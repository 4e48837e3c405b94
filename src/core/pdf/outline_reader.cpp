#include "core/pdf/outline_reader.h"

#include "core/pdf/qpdf_file.h"
#include "core/text/utf8_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace core::pdf {

namespace {

using detail::valueOf;

// Deeper outline items are left out, with everything under them.
constexpr int kMaxDepth = 64;
// Every item read pushes at most two more, so a whole outline takes about two steps an entry.
constexpr std::size_t kMaxItemSteps = 4 * kMaxOutlineEntries;
// The renderer finds no pages below this many nested /Pages nodes.
constexpr std::size_t kMaxTreeDepth = 1024;
// Kids looked at while placing pages, over the whole outline.
constexpr std::size_t kMaxKidsScanned = 1U << 22;
// Pages listed, in document order, for pages whose /Parent chain does not lead to the root.
constexpr std::size_t kMaxListedPages = 1U << 16;
constexpr std::size_t kMaxListingSteps = 1U << 18;
// Name trees of destinations.
constexpr std::size_t kMaxNameTreeDepth = 32;
constexpr std::size_t kMaxNameItems = 1U << 22;
// Claimed page counts are believed up to this, which no sum of them can overflow.
constexpr long long kMaxLeaves = 1LL << 40;
constexpr long long kFarPage = 1LL << 60;
// Coordinates beyond this are damage, not geometry.
constexpr double kMaxCoordinate = 1e7;
// A title is converted from at most this many bytes; simplified, it is cut shorter still.
constexpr std::size_t kMaxRawTitle = 8 * kMaxOutlineTitle;

// Unicode's white space, as the old reader's simplification took it.
bool isSpace(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The next code point of `text` from `at`, moving `at` past it; U+FFFD for a byte that starts no
// valid sequence.
char32_t nextCodePoint(const std::string &text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
        return lead;
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, c = lead & 0x07, least = 0x10000;
    } else {
        return 0xFFFD;
    }
    if (at + length > text.size())
        return 0xFFFD;
    for (int i = 0; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0xFFFD;
    at += length;
    return c;
}

// White space runs made one space, the ends trimmed, broken sequences replaced, and the result
// cut to kMaxOutlineTitle bytes between characters.
std::string simplifiedTitle(const std::string &text)
{
    std::string out;
    bool space = false;
    std::string encoded;
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = nextCodePoint(text, at);
        if (isSpace(c)) {
            space = !out.empty();
            continue;
        }
        encoded.clear();
        if (space)
            encoded += ' ';
        core::appendUtf8(encoded, std::uint32_t(c));
        if (out.size() + encoded.size() > kMaxOutlineTitle)
            break;
        out += encoded;
        space = false;
    }
    return out;
}

std::string titleText(QPDFObjectHandle &title)
{
    if (!title.isString())
        return {};
    std::string raw = title.getStringValue();
    if (raw.size() <= kMaxRawTitle)
        return simplifiedTitle(title.getUTF8Value());
    raw.resize(kMaxRawTitle); // even, so UTF-16 keeps whole units
    return simplifiedTitle(QPDFObjectHandle::newString(raw).getUTF8Value());
}

std::optional<double> coordinateAt(QPDFObjectHandle &array, int index)
{
    if (index >= array.getArrayNItems())
        return std::nullopt;
    QPDFObjectHandle item = array.getArrayItem(index);
    if (!item.isNumber())
        return std::nullopt; // null: the viewer keeps its position on that axis
    const double value = item.getNumericValue();
    if (!std::isfinite(value) || std::abs(value) > kMaxCoordinate)
        return std::nullopt;
    return value;
}

class Reader
{
public:
    Reader(QPDF &pdf, int pageCount) : m_pdf(pdf), m_pageCount(pageCount) {}

    // Appends to `entries` as it goes, so that what was read stays should the library throw.
    void read(std::vector<OutlineEntry> &entries)
    {
        QPDFObjectHandle catalog = m_pdf.getRoot();
        m_pages = valueOf(catalog, "/Pages");
        if (m_pages.isIndirect())
            m_pagesId = m_pages.getObjGen();
        QPDFObjectHandle outlines = valueOf(catalog, "/Outlines");
        if (!outlines.isDictionary())
            return;
        m_catalog = catalog;

        struct Pending {
            QPDFObjectHandle item;
            int depth;
        };
        std::vector<Pending> stack{{valueOf(outlines, "/First"), 0}};
        // An item seen again is skipped with all that follows it, which was read the first time:
        // that ends every loop of /First and /Next, including one back to the outline's root.
        std::set<QPDFObjGen> seen;
        if (outlines.isIndirect())
            seen.insert(outlines.getObjGen());
        std::size_t steps = 0;
        while (!stack.empty() && entries.size() < kMaxOutlineEntries && ++steps <= kMaxItemSteps) {
            Pending pending = std::move(stack.back());
            stack.pop_back();
            QPDFObjectHandle &item = pending.item;
            if (!item.isDictionary())
                continue;
            if (item.isIndirect() && !seen.insert(item.getObjGen()).second)
                continue;
            entries.push_back(entryOf(item, pending.depth));
            QPDFObjectHandle next = valueOf(item, "/Next");
            if (next.isInitialized())
                stack.push_back({std::move(next), pending.depth});
            QPDFObjectHandle first = valueOf(item, "/First");
            if (first.isInitialized() && pending.depth + 1 < kMaxDepth)
                stack.push_back({std::move(first), pending.depth + 1});
        }
    }

private:
    OutlineEntry entryOf(QPDFObjectHandle &item, int depth)
    {
        OutlineEntry entry;
        entry.depth = depth;
        try {
            entry.title = titleOf(valueOf(item, "/Title"));
        } catch (const std::exception &) {
            // A damaged title leaves the entry without one.
        }
        try {
            place(entry, destinationOf(item));
        } catch (const std::exception &) {
            entry.page = 0;
            entry.x = entry.y = -1;
        }
        return entry;
    }

    // One huge title shared by every item is converted once.
    std::string titleOf(QPDFObjectHandle title)
    {
        if (!title.isIndirect())
            return titleText(title);
        const QPDFObjGen id = title.getObjGen();
        if (const auto it = m_titles.find(id); it != m_titles.end())
            return it->second;
        return m_titles.emplace(id, titleText(title)).first->second;
    }

    // The item's explicit destination, its named one looked up; uninitialised for none.
    QPDFObjectHandle destinationOf(QPDFObjectHandle &item)
    {
        QPDFObjectHandle destination = valueOf(item, "/Dest");
        if (!destination.isInitialized() || destination.isNull()) {
            QPDFObjectHandle action = valueOf(item, "/A");
            QPDFObjectHandle kind = valueOf(action, "/S");
            if (!kind.isName() || kind.getName() != "/GoTo")
                return {};
            destination = valueOf(action, "/D");
        }
        if (destination.isName())
            return named(destination.getName().substr(1));
        if (destination.isString())
            return named(destination.getStringValue());
        return destination;
    }

    QPDFObjectHandle named(const std::string &name)
    {
        if (!m_namesRead) {
            m_namesRead = true;
            readNameTree();
        }
        QPDFObjectHandle value;
        if (const auto it = m_names.find(name); it != m_names.end())
            value = it->second;
        else if (QPDFObjectHandle dests = valueOf(m_catalog, "/Dests"); dests.isDictionary())
            value = valueOf(dests, "/" + name);
        // A named destination is the array itself or a dictionary holding it.
        return value.isDictionary() ? valueOf(value, "/D") : value;
    }

    // The catalogue's /Names /Dests tree, flattened once; the first of a name listed twice wins.
    void readNameTree()
    {
        QPDFObjectHandle names = valueOf(m_catalog, "/Names");
        struct Node {
            QPDFObjectHandle node;
            std::size_t depth;
        };
        std::vector<Node> stack{{valueOf(names, "/Dests"), 0}};
        std::set<QPDFObjGen> seen;
        std::size_t items = 0;
        while (!stack.empty() && items < kMaxNameItems) {
            Node node = std::move(stack.back());
            stack.pop_back();
            if (!node.node.isDictionary() || (node.node.isIndirect() && !seen.insert(node.node.getObjGen()).second))
                continue;
            QPDFObjectHandle pairs = valueOf(node.node, "/Names");
            if (pairs.isArray()) {
                const int count = pairs.getArrayNItems();
                for (int i = 0; i + 1 < count && items < kMaxNameItems; i += 2, items += 2) {
                    QPDFObjectHandle key = pairs.getArrayItem(i);
                    if (key.isString())
                        m_names.emplace(key.getStringValue(), pairs.getArrayItem(i + 1));
                }
            }
            QPDFObjectHandle kids = valueOf(node.node, "/Kids");
            if (kids.isArray() && node.depth + 1 < kMaxNameTreeDepth) {
                const int count = kids.getArrayNItems();
                for (int i = count; i-- > 0 && items < kMaxNameItems; ++items)
                    stack.push_back({kids.getArrayItem(i), node.depth + 1});
            }
        }
    }

    // The page and point an explicit destination [page /Kind arguments...] names.
    void place(OutlineEntry &entry, QPDFObjectHandle destination)
    {
        if (!destination.isArray() || destination.getArrayNItems() < 1)
            return;
        const int lastPage = std::max(0, m_pageCount - 1);
        QPDFObjectHandle page = destination.getArrayItem(0);
        if (page.isInteger()) {
            // As a remote destination gives it; the page's frame is not looked up.
            const long long index = page.getIntValue();
            if (index >= 0 && index <= lastPage)
                entry.page = static_cast<std::int32_t>(index);
            return;
        }
        const std::optional<long long> index = page.isDictionary() ? pageIndexOf(page) : std::nullopt;
        if (!index)
            return;
        entry.page = static_cast<std::int32_t>(std::min<long long>(*index, lastPage));
        if (*index > lastPage)
            return; // a point on another page than the one shown

        QPDFObjectHandle kind = destination.getArrayNItems() > 1 ? destination.getArrayItem(1) : QPDFObjectHandle();
        const std::string name = kind.isName() ? kind.getName() : std::string();
        std::optional<double> left, top;
        if (name == "/XYZ") {
            left = coordinateAt(destination, 2);
            top = coordinateAt(destination, 3);
        } else if (name == "/FitH" || name == "/FitBH") {
            top = coordinateAt(destination, 2);
        } else if (name == "/FitV" || name == "/FitBV") {
            left = coordinateAt(destination, 2);
        } else if (name == "/FitR") {
            left = coordinateAt(destination, 2);
            top = coordinateAt(destination, 5);
        }
        if (!left && !top)
            return;
        const PageFrame frame = frameOf(page);
        // On a page turned a quarter, the displayed height runs along the user space's x.
        const bool turned = frame.quarterTurns % 2 != 0;
        const std::optional<double> &down = turned ? left : top;
        const std::optional<double> &across = turned ? top : left;
        if (!down)
            return;
        const PointF user{left.value_or(frame.box.x), top.value_or(frame.box.y + frame.box.height)};
        const PointF shown = frame.toPage(user);
        const SizeF size = frame.displayedSize();
        entry.y = std::clamp(shown.y, 0.0, size.height);
        entry.x = across ? std::clamp(shown.x, 0.0, size.width) : 0.0;
    }

    PageFrame frameOf(QPDFObjectHandle &page)
    {
        const QPDFObjGen id = page.getObjGen();
        if (const auto it = m_frames.find(id); it != m_frames.end())
            return it->second;
        return m_frames.emplace(id, detail::frameOfPage(page)).first->second;
    }

    // A page object's 0-based index, found by climbing /Parent from it and counting the pages
    // before it at each level, so that a tree claiming millions of pages costs no more than its
    // depth; every node's answer is kept. Nothing when it is not a page of the document.
    std::optional<long long> pageIndexOf(QPDFObjectHandle page)
    {
        if (!page.isIndirect())
            return std::nullopt;
        std::optional<long long> index = climb(page);
        if (!index) {
            if (!m_listed) {
                m_listed = true;
                listPages();
            }
            if (const auto it = m_listing.find(page.getObjGen()); it != m_listing.end())
                index = it->second;
        }
        return index;
    }

    std::optional<long long> climb(QPDFObjectHandle node)
    {
        // From the node up to one whose index is known or the root, without either.
        std::vector<QPDFObjectHandle> chain;
        std::optional<long long> base;
        std::set<QPDFObjGen> seen;
        for (;;) {
            const QPDFObjGen id = node.getObjGen();
            if (const auto it = m_firstPage.find(id); it != m_firstPage.end()) {
                base = it->second;
                break;
            }
            if (id == m_pagesId) {
                base = 0;
                break;
            }
            if (chain.size() >= kMaxTreeDepth || !seen.insert(id).second)
                break;
            chain.push_back(node);
            QPDFObjectHandle parent = valueOf(node, "/Parent");
            if (!parent.isDictionary() || !parent.isIndirect())
                break;
            node = std::move(parent);
        }
        // `node` is now the parent of the chain's last node, when an index was found above it.
        for (std::size_t i = chain.size(); i-- > 0;) {
            if (base) {
                QPDFObjectHandle &parent = i + 1 < chain.size() ? chain[i + 1] : node;
                const std::optional<long long> before = pagesBefore(parent, chain[i].getObjGen());
                base = before ? std::optional(std::min(*base + *before, kFarPage)) : std::nullopt;
            }
            m_firstPage[chain[i].getObjGen()] = base;
        }
        return base;
    }

    // How many pages `parent` holds before the kid `kid` (its first listing); a /Pages kid counts
    // its /Count, anything else that is a dictionary one page.
    std::optional<long long> pagesBefore(QPDFObjectHandle &parent, QPDFObjGen kid)
    {
        auto [at, added] = m_kidOffsets.try_emplace(parent.getObjGen());
        std::map<QPDFObjGen, long long> &offsets = at->second;
        if (added) {
            QPDFObjectHandle kids = valueOf(parent, "/Kids");
            const int count = kids.isArray() ? kids.getArrayNItems() : 0;
            long long pages = 0;
            for (int i = 0; i < count && m_kidsScanned < kMaxKidsScanned; ++i, ++m_kidsScanned) {
                QPDFObjectHandle child = kids.getArrayItem(i);
                if (!child.isDictionary())
                    continue;
                if (child.isIndirect())
                    offsets.emplace(child.getObjGen(), pages);
                pages = std::min(pages + leavesOf(child), kFarPage);
            }
        }
        if (const auto it = offsets.find(kid); it != offsets.end())
            return it->second;
        return std::nullopt;
    }

    static long long leavesOf(QPDFObjectHandle &node)
    {
        if (!valueOf(node, "/Kids").isArray())
            return 1;
        QPDFObjectHandle count = valueOf(node, "/Count");
        return count.isInteger() ? std::clamp(count.getIntValue(), 0LL, kMaxLeaves) : 0;
    }

    // The first pages in document order, for files whose pages do not name their /Parent.
    void listPages()
    {
        const std::size_t wanted = std::min<std::size_t>(std::max(m_pageCount, 0), kMaxListedPages);
        struct Level {
            QPDFObjectHandle kids;
            int next;
            QPDFObjGen id;
        };
        std::vector<Level> stack;
        std::set<QPDFObjGen> onPath;
        long long pages = 0;
        const auto enter = [&](QPDFObjectHandle &node) {
            QPDFObjectHandle kids = valueOf(node, "/Kids");
            if (!kids.isArray()) {
                if (node.isIndirect())
                    m_listing.emplace(node.getObjGen(), pages);
                ++pages;
                return;
            }
            const QPDFObjGen id = node.isIndirect() ? node.getObjGen() : QPDFObjGen();
            if (stack.size() < kMaxTreeDepth && (!id.isIndirect() || onPath.insert(id).second))
                stack.push_back({std::move(kids), 0, id});
        };
        if (m_pages.isDictionary())
            enter(m_pages);
        for (std::size_t steps = 0; !stack.empty() && std::size_t(pages) < wanted && steps < kMaxListingSteps;
             ++steps) {
            Level &level = stack.back();
            if (level.next >= level.kids.getArrayNItems()) {
                onPath.erase(level.id);
                stack.pop_back();
                continue;
            }
            QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
            if (kid.isDictionary())
                enter(kid);
        }
    }

    QPDF &m_pdf;
    const int m_pageCount;
    QPDFObjectHandle m_catalog;
    QPDFObjectHandle m_pages;
    QPDFObjGen m_pagesId;
    bool m_namesRead = false;
    std::map<std::string, QPDFObjectHandle> m_names;
    std::map<QPDFObjGen, std::optional<long long>> m_firstPage;
    std::map<QPDFObjGen, std::map<QPDFObjGen, long long>> m_kidOffsets;
    std::size_t m_kidsScanned = 0;
    bool m_listed = false;
    std::map<QPDFObjGen, long long> m_listing;
    std::map<QPDFObjGen, PageFrame> m_frames;
    std::map<QPDFObjGen, std::string> m_titles;
};

} // namespace

std::vector<OutlineEntry> readOutline(const std::string &path, int pageCount, const std::string &password)
{
    std::vector<OutlineEntry> entries;
    try {
        detail::withPdfFile(path, password, [&](QPDF &pdf) { Reader(pdf, pageCount).read(entries); });
    } catch (...) {
        // What was read before the damage stays.
    }
    return entries;
}

std::vector<OutlineEntry> readOutlineFromBytes(std::string_view bytes, int pageCount, const std::string &password)
{
    std::vector<OutlineEntry> entries;
    try {
        detail::withPdfBytes(bytes, password, [&](QPDF &pdf) { Reader(pdf, pageCount).read(entries); });
    } catch (...) {
        // What was read before the damage stays.
    }
    return entries;
}

} // namespace core::pdf
