#include "core/spreadsheet/xml_part_parser.h"

#include "core/spreadsheet/prefetching_part_reader.h"

#include <expat.h>
#include <memory>

namespace core {
namespace {

struct ParseContext
{
    XML_Parser parser;
    XmlHandler *handler;
    bool entityDeclared = false;
};

void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
{
    auto *context = static_cast<ParseContext *>(data);
    context->handler->startElement(XmlHandler::localName(name), attributes);
    if (context->handler->failed())
        XML_StopParser(context->parser, XML_FALSE);
}

void XMLCALL onEnd(void *data, const XML_Char *name)
{
    auto *context = static_cast<ParseContext *>(data);
    context->handler->endElement(XmlHandler::localName(name));
    if (context->handler->failed())
        XML_StopParser(context->parser, XML_FALSE);
}

void XMLCALL onCharacters(void *data, const XML_Char *text, int length)
{
    static_cast<ParseContext *>(data)->handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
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
std::string parseBlocks(std::string_view name, XmlHandler &handler, NextBlock &&nextBlock, const std::string &readError)
{
    const std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser)
        return "Out of memory";
    ParseContext context{parser.get(), &handler};
    XML_SetUserData(parser.get(), &context);
    XML_SetElementHandler(parser.get(), &onStart, &onEnd);
    XML_SetCharacterDataHandler(parser.get(), &onCharacters);
    XML_SetEntityDeclHandler(parser.get(), &onEntityDeclaration);
    for (;;) {
        std::string_view block;
        if (!nextBlock(block))
            return readError;
        const bool last = block.empty();
        if (XML_Parse(parser.get(), block.data(), static_cast<int>(block.size()), last) != XML_STATUS_OK) {
            if (handler.failed())
                return handler.error();
            if (context.entityDeclared)
                return "Damaged Excel file: " + std::string(name) + " declares XML entities";
            return "Damaged Excel file: malformed XML in " + std::string(name) + " (line " +
                   std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                   "): " + XML_ErrorString(XML_GetErrorCode(parser.get()));
        }
        if (last)
            return {};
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
    return parseBlocks(name, handler, [&](std::string_view &block) { return reader.next(block); }, reader.error());
}

std::string parseXmlPieces(std::string_view name, std::initializer_list<std::string_view> pieces, XmlHandler &handler)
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
    }, {});
}

} // namespace core
