#include "core/pdf/page_frame.h"

#include "core/pdf/qpdf_file.h"

#include <qpdf/QUtil.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace core::pdf {

using detail::valueOf;

SizeF PageFrame::displayedSize() const
{
    return quarterTurns % 2 == 0 ? SizeF{box.width, box.height} : SizeF{box.height, box.width};
}

PointF PageFrame::toPage(PointF user) const
{
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    switch (quarterTurns) {
    case 1: return {user.y - y0, user.x - x0};
    case 2: return {x1 - user.x, user.y - y0};
    case 3: return {y1 - user.y, x1 - user.x};
    default: return {user.x - x0, y1 - user.y};
    }
}

PointF PageFrame::toUser(PointF page) const
{
    const double x0 = box.x, y0 = box.y, x1 = box.x + box.width, y1 = box.y + box.height;
    switch (quarterTurns) {
    case 1: return {x0 + page.y, y0 + page.x};
    case 2: return {x1 - page.x, y0 + page.y};
    case 3: return {x1 - page.y, y1 - page.x};
    default: return {x0 + page.x, y1 - page.y};
    }
}

RectF PageFrame::toPage(const RectF &user) const
{
    const PointF a = toPage(PointF{user.x, user.y});
    const PointF b = toPage(PointF{user.x + user.width, user.y + user.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

namespace {

constexpr RectF kLetter{0, 0, 612, 792};
// Coordinates beyond this are damage, not geometry.
constexpr double kMaxCoordinate = 1e7;
// The renderer finds no pages below this many nested /Pages nodes.
constexpr std::size_t kMaxTreeDepth = 1024;
// A larger root /Count is not believed, and the pages are counted instead.
constexpr long long kMaxCountedPages = 0xFFFFF;
// Bounds the walk over hostile trees (a step takes a fraction of a microsecond); a real document
// takes one step per page and two per /Pages node.
constexpr std::size_t kBaseSteps = 1U << 20;
constexpr std::size_t kStepsPerPage = 3;
constexpr std::size_t kMaxPagesAsked = 1U << 24;
// Files up to this size are read whole.
constexpr qpdf_offset_t kInMemoryLimit = 64 << 20;
// The renderer accepts a header anywhere in the first kilobyte.
constexpr std::size_t kHeaderWindow = 1024;

// A rectangle array [a b c d], normalised; nothing when it is not four sane numbers or has no area.
std::optional<RectF> boxOf(QPDFObjectHandle value)
{
    if (!value.isArray() || value.getArrayNItems() != 4)
        return std::nullopt;
    std::array<double, 4> v{};
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle item = value.getArrayItem(i);
        if (!item.isNumber())
            return std::nullopt;
        v[i] = item.getNumericValue();
        if (!std::isfinite(v[i]) || std::abs(v[i]) > kMaxCoordinate)
            return std::nullopt;
    }
    const double left = std::min(v[0], v[2]), right = std::max(v[0], v[2]);
    const double bottom = std::min(v[1], v[3]), top = std::max(v[1], v[3]);
    if (!(right > left && top > bottom))
        return std::nullopt;
    return RectF{left, bottom, right - left, top - bottom};
}

// The renderer truncates a real turn to an integer before dividing.
int quarterTurnsOf(QPDFObjectHandle value)
{
    long long degrees = 0;
    if (value.isInteger()) {
        degrees = value.getIntValue();
    } else if (value.isReal()) {
        const double real = value.getNumericValue();
        if (!std::isfinite(real) || std::abs(real) > 1e15)
            return 0;
        degrees = static_cast<long long>(real);
    }
    const long long turns = (degrees / 90) % 4;
    return static_cast<int>(turns < 0 ? turns + 4 : turns);
}

const std::string kKids = "/Kids";
const std::string kMediaBox = "/MediaBox";
const std::string kCropBox = "/CropBox";
const std::string kRotate = "/Rotate";

// The values a page inherits from the nearest node of the page tree that defines them.
struct Inherited {
    QPDFObjectHandle mediaBox;
    QPDFObjectHandle cropBox;
    QPDFObjectHandle rotate;

    Inherited under(QPDFObjectHandle node) const
    {
        Inherited result = *this;
        const auto take = [&node](const std::string &key, QPDFObjectHandle &slot) {
            QPDFObjectHandle value = valueOf(node, key);
            if (value.isInitialized() && !value.isNull())
                slot = std::move(value);
        };
        take(kMediaBox, result.mediaBox);
        take(kCropBox, result.cropBox);
        take(kRotate, result.rotate);
        return result;
    }
};

PageFrame frameOf(const Inherited &above, QPDFObjectHandle node)
{
    PageFrame frame;
    try {
        const Inherited page = above.under(node);
        const RectF media = boxOf(page.mediaBox).value_or(kLetter);
        frame.box = media;
        if (const auto crop = boxOf(page.cropBox)) {
            const RectF visible = crop->intersected(media);
            if (visible.width > 0 && visible.height > 0)
                frame.box = visible;
        }
        frame.quarterTurns = quarterTurnsOf(page.rotate);
    } catch (const std::exception &) {
        // A damaged object behind one page's boxes leaves that page at the defaults.
        frame = PageFrame{};
    }
    return frame;
}

bool hasPdfHeader(const char *data, std::size_t size)
{
    static constexpr char kMagic[] = "%PDF-";
    constexpr std::size_t kMagicLength = sizeof kMagic - 1;
    const std::size_t window = std::min(size, kHeaderWindow);
    for (std::size_t i = 0; i + kMagicLength <= window; ++i) {
        if (std::memcmp(data + i, kMagic, kMagicLength) == 0)
            return true;
    }
    return false;
}

// Walks the page tree without recursion, in document order, counting pages the way the renderer
// does: a dictionary with /Kids is an inner node and anything else a page, a subtree or page listed
// twice counts twice, a node already on the way down from the root (a loop) is skipped, and a
// positive /Count at the root caps the pages. A root without /Kids is the only page.
std::vector<PageFrame> framesOf(QPDF &pdf, std::size_t maxPages)
{
    std::vector<PageFrame> frames;
    QPDFObjectHandle root = pdf.getRoot().getKey("/Pages");
    if (!root.isDictionary() || maxPages == 0)
        return frames;
    QPDFObjectHandle rootKids = valueOf(root, kKids);
    if (!rootKids.isArray()) {
        frames.push_back(frameOf(Inherited{}, root));
        return frames;
    }
    QPDFObjectHandle count = root.getKey("/Count");
    if (count.isInteger() && count.getIntValue() > 0 && count.getIntValue() < kMaxCountedPages)
        maxPages = std::min(maxPages, static_cast<std::size_t>(count.getIntValue()));

    struct Level {
        QPDFObjectHandle kids;
        int next = 0;
        int count = 0;
        Inherited inherited;
        QPDFObjGen id;
    };
    std::vector<Level> stack;
    std::set<QPDFObjGen> onPath; // indirect inner nodes on the stack
    // A small file can share subtrees into exponentially many paths.
    const std::size_t maxSteps = kBaseSteps + kStepsPerPage * std::min(maxPages, kMaxPagesAsked);
    std::size_t steps = 0;
    // `above` may lie in the stack: it is read before the stack grows.
    const auto enter = [&](QPDFObjectHandle node, QPDFObjectHandle kids, const Inherited &above) {
        if (stack.size() >= kMaxTreeDepth)
            return;
        const QPDFObjGen id = node.isIndirect() ? node.getObjGen() : QPDFObjGen();
        if (id.isIndirect() && !onPath.insert(id).second)
            return;
        Inherited inherited = above.under(node);
        const int count = kids.getArrayNItems();
        stack.push_back(Level{std::move(kids), 0, count, std::move(inherited), id});
    };

    enter(root, std::move(rootKids), Inherited{});
    while (!stack.empty() && frames.size() < maxPages && ++steps <= maxSteps) {
        Level &level = stack.back();
        if (level.next >= level.count) {
            onPath.erase(level.id);
            stack.pop_back();
            continue;
        }
        QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
        if (!kid.isDictionary())
            continue;
        QPDFObjectHandle kids = valueOf(kid, kKids);
        if (kids.isArray()) {
            enter(kid, std::move(kids), level.inherited);
        } else {
            frames.push_back(frameOf(level.inherited, kid));
        }
    }
    return frames;
}

} // namespace

namespace detail {

bool withPdfBytes(std::string_view bytes, const std::string &password, const std::function<void(QPDF &)> &use,
                  const char *name)
{
    if (!hasPdfHeader(bytes.data(), bytes.size()))
        return false;
    // The library reads the bytes in place: they outlive the QPDF object.
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(name, bytes.data(), bytes.size(), password.c_str());
    use(pdf);
    return true;
}

bool withPdfFile(const std::string &path, const std::string &password, const std::function<void(QPDF &)> &use)
{
    QUtil::FileCloser file(QUtil::safe_fopen(path.c_str(), "rb")); // UTF-8 paths on every platform
    if (QUtil::seek(file.f, 0, SEEK_END) != 0)
        return false;
    const qpdf_offset_t size = QUtil::tell(file.f);
    if (size < 0 || QUtil::seek(file.f, 0, SEEK_SET) != 0)
        return false;
    // The library seeks the file before every object it reads; from memory that costs nothing,
    // from a file it is two system calls each.
    const bool inMemory = size <= kInMemoryLimit;
    std::string bytes(inMemory ? static_cast<std::size_t>(size) : kHeaderWindow, '\0');
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.f));
    if (inMemory) {
        if (bytes.size() != static_cast<std::size_t>(size))
            return false;
        return withPdfBytes(bytes, password, use, path.c_str());
    }
    if (!hasPdfHeader(bytes.data(), bytes.size()) || QUtil::seek(file.f, 0, SEEK_SET) != 0)
        return false;
    QPDF pdf; // declared after the file it reads
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), file.f, false, password.c_str());
    use(pdf);
    return true;
}

PageFrame frameOfPage(QPDFObjectHandle page)
{
    // The page and the nodes above it, nearest first; a /Parent loop or a chain deeper than the
    // renderer follows ends the climb.
    std::vector<QPDFObjectHandle> chain{page};
    std::set<QPDFObjGen> seen;
    Inherited above;
    try {
        QPDFObjectHandle node = page;
        while (chain.size() < kMaxTreeDepth) {
            if (node.isIndirect() && !seen.insert(node.getObjGen()).second)
                break;
            node = valueOf(node, "/Parent");
            if (!node.isDictionary())
                break;
            chain.push_back(node);
        }
        for (std::size_t i = chain.size(); i-- > 1;)
            above = above.under(chain[i]);
    } catch (const std::exception &) {
        above = Inherited{}; // a damaged node above the page: only the page's own values
    }
    return frameOf(above, page);
}

} // namespace detail

std::vector<PageFrame> readPageFrames(const std::string &path, std::size_t maxPages, const std::string &password)
{
    try {
        std::vector<PageFrame> frames;
        detail::withPdfFile(path, password, [&](QPDF &pdf) { frames = framesOf(pdf, maxPages); });
        return frames;
    } catch (...) {
        return {};
    }
}

std::vector<PageFrame> readPageFramesFromBytes(std::span<const std::uint8_t> bytes, std::size_t maxPages)
{
    try {
        std::vector<PageFrame> frames;
        const std::string_view view(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        detail::withPdfBytes(view, {}, [&](QPDF &pdf) { frames = framesOf(pdf, maxPages); });
        return frames;
    } catch (...) {
        return {};
    }
}

} // namespace core::pdf
