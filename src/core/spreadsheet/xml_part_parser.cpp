#include "core/spreadsheet/xml_part_parser.h"

#include "core/spreadsheet/prefetching_part_reader.h"

#include <algorithm>
#include <cstdint>
#include <expat.h>
#include <memory>
#include <utility>

namespace core {
namespace {

// Real parts nest a dozen levels; expat keeps every open element, so depth costs memory.
constexpr int kMaxDepth = 256;
// Expat holds a whole tag, comment or processing instruction before it reports it; a part
// that feeds this much without any event is one such token.
constexpr std::uint64_t kMaxTokenBytes = std::uint64_t{64} << 20;
// Elements are spent from the shared budget in batches, so parsers on two threads do not
// contend for it at every element; every batch is spent by the end of a parse.
constexpr std::uint64_t kElementBatch = 4096;

struct ParseContext
{
    XML_Parser parser;
    XmlHandler *handler;
    bool entityDeclared = false;
    int depth = 0;
    bool tooDeep = false;
    std::uint64_t fedSinceEvent = 0;
    bool eventSeen = false;
    ElementBudget *budget = nullptr;
    std::uint64_t unspentElements = 0;
    bool overBudget = false;

    // False once the budget is exceeded.
    bool spendElements()
    {
        const std::uint64_t elements = std::exchange(unspentElements, 0);
        if (budget && !budget->spend(elements))
            overBudget = true;
        return !overBudget;
    }
};

void stopIfFailed(ParseContext *context)
{
    if (context->handler->failed())
        XML_StopParser(context->parser, XML_FALSE);
}

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<ParseContext *>(data);
    context->fedSinceEvent = 0;
    context->eventSeen = true;
    if (++context->depth > kMaxDepth) {
        context->tooDeep = true;
        XML_StopParser(context->parser, XML_FALSE);
        return;
    }
    if (++context->unspentElements == kElementBatch && !context->spendElements()) {
        XML_StopParser(context->parser, XML_FALSE);
        return;
    }
    context->handler->startElement(XmlHandler::localName(name), attributes);
    stopIfFailed(context);
}

void XMLCALL onEnd(void *data, const XML_Char *name)
{
    auto *context = static_cast<ParseContext *>(data);
    context->fedSinceEvent = 0;
    context->eventSeen = true;
    --context->depth;
    context->handler->endElement(XmlHandler::localName(name));
    stopIfFailed(context);
}

void XMLCALL onCharacters(void *data, const XML_Char *text, int length)
{
    auto *context = static_cast<ParseContext *>(data);
    context->fedSinceEvent = 0;
    context->eventSeen = true;
    context->handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
    stopIfFailed(context);
}

// Everything else expat reads (comments, declarations, white space in markup) is progress too.
void XMLCALL onOther(void *data, const XML_Char *, int)
{
    auto *context = static_cast<ParseContext *>(data);
    context->fedSinceEvent = 0;
    context->eventSeen = true;
}

void XMLCALL onEntityDeclaration(void *data, const XML_Char *, int, const XML_Char *, int, const XML_Char *,
                                 const XML_Char *, const XML_Char *, const XML_Char *)
{
    auto *context = static_cast<ParseContext *>(data);
    context->entityDeclared = true;
    XML_StopParser(context->parser, XML_FALSE);
}


// Feeds blocks from `nextBlock` (false on a read failure, an empty block at the end) to expat.
template<typename NextBlock>
std::string parseBlocks(std::string_view name, XmlHandler &handler, NextBlock &&nextBlock, const std::string &readError,
                        ElementBudget *budget)
{
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser)
        return "Out of memory";
    ParseContext context{parser.get(), &handler};
    context.budget = budget;
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), &onStart, &onEnd);
    XML_SetCharacterDataHandler(parser.get(), &onCharacters);
    XML_SetEntityDeclHandler(parser.get(), &onEntityDeclaration);
    XML_SetDefaultHandlerExpand(parser.get(), &onOther);
    std::string held;          // blocks held back while one token stays open
    std::size_t holdUntil = 0; // feed once this much is held
    for (;;) {
        std::string_view block;
        if (!nextBlock(block))
            return readError;
        const bool last = block.empty();
        std::string_view input = block;
        if (holdUntil > 0) {
            held.append(block);
            if (!last && held.size() < holdUntil)
                continue;
            input = held;
        }
        context.fedSinceEvent += input.size();
        if (context.fedSinceEvent > kMaxTokenBytes)
            return "Part too complex: " + std::string(name) +
                   " holds a single XML tag or comment longer than 64 MiB, more than this viewer reads; the file "
                   "itself may be fine";
        context.eventSeen = false;
        if (XML_Parse(parser.get(), input.data(), static_cast<int>(input.size()), last) != XML_STATUS_OK) {
            if (context.overBudget)
                return budget->exceededBy(std::string(name));
            if (handler.failed())
                return handler.error();
            if (context.tooDeep)
                return "Part too complex: " + std::string(name) + " nests elements more than " +
                       std::to_string(kMaxDepth) +
                       " levels deep, more than this viewer reads; the file itself may be fine";
            if (context.entityDeclared)
                return "Damaged Excel file: " + std::string(name) + " declares XML entities";
            return "Damaged Excel file: malformed XML in " + std::string(name) + " (line " +
                   std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                   "): " + XML_ErrorString(XML_GetErrorCode(parser.get()));
        }
        if (last)
            return context.spendElements() ? std::string() : budget->exceededBy(std::string(name));
        // Expat reads an open token again from its start at every call: while one stays
        // open, it is handed twice as much each time, so the rereading stays linear.
        holdUntil = context.eventSeen ? 0 : std::max<std::size_t>(2 * holdUntil, 2 * input.size());
        held.clear();
    }
}

} // namespace

std::string parseXmlPart(const XlsxPackage &package, std::string_view name, XmlHandler &handler)
{
    std::string error;
    std::unique_ptr<XlsxPart> part = package.openPart(name, error);
    if (!part)
        return error;
    PrefetchingPartReader reader(std::move(part));
    return parseBlocks(name, handler, [&](std::string_view &block) { return reader.next(block); }, reader.error(),
                       &package.elementBudget());
}

std::string parseXmlPartRest(std::string_view name, std::string_view consumed, PrefetchingPartReader &reader,
                             XmlHandler &handler, ElementBudget *budget)
{
    constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
    return parseBlocks(name, handler, [&](std::string_view &block) {
        if (consumed.empty())
            return reader.next(block);
        block = consumed.substr(0, kBlockBytes);
        consumed.remove_prefix(block.size());
        return true;
    }, reader.error(), budget);
}

std::string parseXmlPieces(std::string_view name, std::initializer_list<std::string_view> pieces, XmlHandler &handler,
                           ElementBudget *budget)
{
    // Fed in small blocks: expat copies what it is given into a buffer of its own.
    constexpr std::size_t kBlockBytes = std::size_t{256} << 10;
    const std::string_view *next = pieces.begin();
    std::string_view rest;
    return parseBlocks(name, handler, [&](std::string_view &block) {
        while (rest.empty() && next != pieces.end())
            rest = *next++;
        block = rest.substr(0, kBlockBytes);
        rest.remove_prefix(block.size());
        return true;
    }, {}, budget);
}

} // namespace core
