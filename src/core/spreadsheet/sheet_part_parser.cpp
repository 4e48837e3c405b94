#include "core/spreadsheet/sheet_part_parser.h"

#include "core/spreadsheet/prefetching_part_reader.h"
#include "core/spreadsheet/xml_part_parser.h"

#include <algorithm>
#include <deque>
#include <future>
#include <memory>
#include <optional>

namespace core {
namespace {

constexpr std::size_t kSliceBytes = std::size_t{2} << 20;
constexpr std::size_t kMaxHeadBytes = std::size_t{16} << 20; // before the first row
constexpr std::size_t kMaxTailBytes = std::size_t{64} << 20; // after the last row; a longer one streams
constexpr std::size_t kSlicesInFlight = 2;

// A slice of rows, the handler it is parsed into and the parse on its way. Slots are
// reused, so their buffers are allocated once per part, not once per slice.
struct Slot
{
    std::string bytes;
    std::unique_ptr<SheetHandler> handler;
    std::string error;
    std::future<void> parsed;
};

bool isNameEnd(char c) { return c == ' ' || c == '>' || c == '/' || c == '\t' || c == '\r' || c == '\n'; }

// Where the element named `tag` (with its prefix, as "<x:row") starts at or after `from`.
std::size_t findTag(std::string_view text, std::string_view tag, std::size_t from)
{
    for (std::size_t at = text.find(tag, from); at != std::string_view::npos; at = text.find(tag, at + 1))
        if (at + tag.size() < text.size() && isNameEnd(text[at + tag.size()]))
            return at;
    return std::string_view::npos;
}

// The end of the sheetData start tag in the head, and the prefix its names carry ("x:" or
// empty); nullopt while not yet seen, or when the part is not one a slice can be parsed in.
struct HeadShape
{
    std::size_t rowsStart = 0;
    std::string prefix;
};

enum class HeadVerdict { NeedMore, Sliceable, NotSliceable };

HeadVerdict readHead(std::string_view head, HeadShape &shape)
{
    // Slices are parsed as UTF-8 without the head's declarations.
    const std::size_t declarationEnd = head.starts_with("<?xml") ? head.find("?>") : 0;
    if (declarationEnd == std::string_view::npos)
        return HeadVerdict::NeedMore;
    const std::string_view declaration = head.substr(0, declarationEnd);
    if (const std::size_t encoding = declaration.find("encoding"); encoding != std::string_view::npos) {
        const std::string_view rest = declaration.substr(encoding);
        const bool utf8 = rest.find("UTF-8") != std::string_view::npos || rest.find("utf-8") != std::string_view::npos;
        if (!utf8)
            return HeadVerdict::NotSliceable;
    }
    for (std::size_t at = head.find("sheetData"); at != std::string_view::npos; at = head.find("sheetData", at + 1)) {
        std::size_t open = at;
        while (open > 0 && head[open - 1] != '<' && head[open - 1] != '/' && head[open - 1] != '>' &&
               !isNameEnd(head[open - 1]))
            --open;
        if (open == 0 || head[open - 1] != '<' || at + 9 >= head.size() || !isNameEnd(head[at + 9]))
            continue;
        if (head.substr(0, open).find("<!") != std::string_view::npos)
            return HeadVerdict::NotSliceable; // a document type, comment or CDATA before the rows
        const std::size_t close = head.find('>', at);
        if (close == std::string_view::npos)
            return HeadVerdict::NeedMore;
        if (head[close - 1] == '/')
            return HeadVerdict::NotSliceable; // no rows at all
        shape.prefix = std::string(head.substr(open, at - open));
        shape.rowsStart = close + 1;
        return HeadVerdict::Sliceable;
    }
    return head.size() > kMaxHeadBytes ? HeadVerdict::NotSliceable : HeadVerdict::NeedMore;
}

// Reads the part once, cutting its rows into slices for the workers. A part whose head
// rules slicing out is parsed on in one pass from the bytes already read. The result, or
// nullopt when slicing failed later on and the part must be parsed again from its start.
std::optional<std::string> parseInSlices(const XlsxPackage &package, std::string_view name, SheetHandler &sheet,
                                         const SheetHandler::Context &context)
{
    std::string error;
    std::unique_ptr<XlsxPart> part = package.openPart(name, error);
    if (!part)
        return error;
    PrefetchingPartReader reader(std::move(part));
    std::vector<std::unique_ptr<Slot>> slots(kSlicesInFlight);
    std::vector<Slot *> idle;
    for (auto &slot : slots) {
        slot = std::make_unique<Slot>();
        idle.push_back(slot.get());
    }
    std::deque<Slot *> inFlight;
    bool sliceFailed = false;
    auto absorbOldest = [&] {
        Slot *slot = inFlight.front();
        inFlight.pop_front();
        slot->parsed.get();
        if (!slot->error.empty() || slot->handler->failed())
            sliceFailed = true;
        else if (!sliceFailed)
            sheet.absorb(*slot->handler);
        idle.push_back(slot);
    };
    // Hands rows[0, end) to a worker; rows keeps what follows, in a reused buffer.
    auto dispatch = [&](std::string &rows, std::size_t end) {
        if (end == 0)
            return;
        if (idle.empty())
            absorbOldest();
        Slot *slot = idle.back();
        idle.pop_back();
        slot->bytes.swap(rows);
        rows.assign(std::string_view(slot->bytes).substr(end));
        slot->bytes.resize(end);
        if (slot->handler)
            slot->handler->reset();
        else
            slot->handler = std::make_unique<SheetHandler>(TextPool(), context, SheetHandler::OwnIds::Tagged);
        slot->parsed = std::async(std::launch::async, [slot, &context, &package] {
            slot->error = parseXmlPieces(context.partName, {"<sheetData>", slot->bytes, "</sheetData>"}, *slot->handler,
                                         &package.elementBudget());
        });
        inFlight.push_back(slot);
    };

    std::string head, rows, tail;
    HeadShape shape;
    std::string rowTag, endTag;
    enum class Stage { Head, Rows, Tail } stage = Stage::Head;
    std::size_t searchedTo = 0;                   // rows before this hold no end tag
    std::size_t scannedTo = 0;                    // rows before this were searched for row starts
    std::size_t lastRowStart = std::string::npos; // the last one found after the first byte
    for (;;) {
        std::string_view block;
        if (!reader.next(block)) {
            error = reader.error();
            break;
        }
        if (stage == Stage::Head) {
            head += block;
            const HeadVerdict verdict = block.empty() ? HeadVerdict::NotSliceable : readHead(head, shape);
            // Parsed on from here rather than read again: the head is no reason to spend twice.
            if (verdict == HeadVerdict::NotSliceable)
                return parseXmlPartRest(name, head, reader, sheet, &package.elementBudget());
            if (verdict == HeadVerdict::NeedMore)
                continue;
            rows = head.substr(shape.rowsStart);
            head.resize(shape.rowsStart);
            rowTag = "<" + shape.prefix + "row";
            endTag = "</" + shape.prefix + "sheetData";
            stage = Stage::Rows;
        } else if (block.empty() || sliceFailed) {
            break;
        } else if (stage == Stage::Rows) {
            rows += block;
        } else {
            tail += block;
            if (tail.size() > kMaxTailBytes)
                break;
            continue;
        }
        if (const std::size_t end = rows.find(endTag, searchedTo); end != std::string::npos) {
            tail = rows.substr(end);
            dispatch(rows, end);
            stage = Stage::Tail;
            continue;
        }
        searchedTo = rows.size() > endTag.size() ? rows.size() - endTag.size() : 0;
        // Only the new bytes are searched (and the few before them that a row start's name
        // may begin in), so a row of any length costs one pass.
        const std::size_t back = rowTag.size() + 1;
        for (std::size_t at = findTag(rows, rowTag, scannedTo > back ? scannedTo - back : 1); at != std::string::npos;
             at = findTag(rows, rowTag, at + 1))
            lastRowStart = at;
        scannedTo = rows.size();
        if (rows.size() < kSliceBytes || lastRowStart == std::string::npos)
            continue;
        // Cut before the last row start; what follows begins the next slice.
        const std::size_t cut = lastRowStart;
        dispatch(rows, cut);
        scannedTo -= cut;
        lastRowStart = std::string::npos;
        searchedTo = 0;
    }
    while (!inFlight.empty())
        absorbOldest();
    if (!error.empty())
        return error;
    // Slices share the budget; the verdict is the same whichever slice went beyond it.
    if (package.elementBudget().exceeded())
        return package.elementBudget().exceededBy(std::string(name));
    if (sliceFailed || stage != Stage::Tail || sheet.failed())
        return std::nullopt;
    // The head and the tail together hold everything outside the rows (merged ranges).
    if (std::string rest = parseXmlPieces(name, {head, tail}, sheet, &package.elementBudget()); !rest.empty())
        return package.elementBudget().exceeded() ? std::optional(rest) : std::nullopt;
    return std::string();
}

} // namespace

std::string parseSheetPart(const XlsxPackage &package, std::string_view name, SheetHandler &sheet,
                           const SheetHandler::Context &context)
{
    // Parts are read one after another, so what the budgets counted meanwhile is this part's.
    const std::uint64_t bytesBefore = package.inflateBudget().used.load();
    const std::uint64_t elementsBefore = package.elementBudget().used.load();
    if (std::optional<std::string> result = parseInSlices(package, name, sheet, context))
        return *result;
    // Parsed again in one pass for the exact error, on the budgets as they were: the part is
    // judged as a single pass would judge it, and damage late in a large part is reported as
    // that damage, not as a part too large for what the first pass left over.
    package.inflateBudget().refund(package.inflateBudget().used.load() - bytesBefore);
    package.elementBudget().refund(package.elementBudget().used.load() - elementsBefore);
    sheet.reset();
    return parseXmlPart(package, name, sheet);
}

} // namespace core
