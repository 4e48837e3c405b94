/*
 * Turns CSV text that arrives in blocks into typed fields and rows with a small state machine.
 * Bytes of the current field gather in the table's open text; a separator, a line break or the end
 * of input closes it, and endField then stores it as empty, a number or text. The state and the
 * open text outlive each feed call, so a field, a doubled quote or a CR LF may be split between
 * blocks. finish must follow the last block, since a final row without a line break is closed only
 * there.
 */
#include "core/spreadsheet/csv_parser.h"

#include "core/spreadsheet/csv_number.h"

#include <cstring>

namespace core {
namespace {

// First position at or after p holding ',' or '\n', or end.
const char *findSeparatorOrNewline(const char *p, const char *end)
{
    while (p < end && *p != ',' && *p != '\n')
        ++p;
    return p;
}

} // namespace

bool CsvParser::endField(bool closedByQuote)
{
    TextChunks &texts = m_table.texts();
    const std::string_view text = texts.openText();
    // Quoted and unquoted empties meet here, so "" and nothing between two commas are stored
    // alike.
    if (text.empty()) {
        texts.discardOpen();
        m_table.addEmpty();
        return true;
    }
    // Quotes keep digits as text: 42 becomes an integer, "42" stays the two characters.
    if (!closedByQuote) {
        const auto number = parseCsvNumber(text);
        if (const auto *i = std::get_if<std::int64_t>(&number)) {
            texts.discardOpen();
            m_table.addInteger(*i);
            return true;
        }
        if (const auto *d = std::get_if<double>(&number)) {
            texts.discardOpen();
            m_table.addDouble(*d);
            return true;
        }
    }
    TextRef ref;
    if (!texts.commit(ref))
        return false;
    m_table.addText(ref);
    return true;
}

bool CsvParser::endRow(bool closedByQuote)
{
    if (!endField(closedByQuote))
        return false;
    m_table.endRow();
    m_rowStarted = false;
    m_state = State::FieldStart;
    return true;
}

bool CsvParser::feed(std::string_view block)
{
    return feedBlock(block) && m_table.texts().openText().size() <= kMaxFieldBytes;
}

bool CsvParser::feedBlock(std::string_view block)
{
    TextChunks &texts = m_table.texts();
    const char *p = block.data();
    const char *const end = p + block.size();
    while (p < end) {
        switch (m_state) {
        case State::FieldStart:
            m_rowStarted = true;
            if (*p == '"') {
                m_state = State::Quoted;
                ++p;
                break;
            }
            m_state = State::Unquoted;
            [[fallthrough]];
        case State::Unquoted: {
            const char *stop = findSeparatorOrNewline(p, end);
            texts.append(p, stop - p);
            if (stop == end)
                return true;
            p = stop + 1;
            if (*stop == ',') {
                if (!endField(false))
                    return false;
                m_state = State::FieldStart;
                break;
            }
            const std::string_view open = texts.openText();
            // The open text is checked, not the block, because the CR may have been the last byte
            // of an earlier block. Only one CR goes; a line of CR LF alone leaves an empty field
            // and so a blank row.
            if (!open.empty() && open.back() == '\r')
                texts.dropLastByte();
            if (!endRow(false))
                return false;
            break;
        }
        case State::Quoted: {
            const void *quote = std::memchr(p, '"', end - p);
            const char *stop = quote ? static_cast<const char *>(quote) : end;
            texts.append(p, stop - p);
            if (stop == end)
                return true;
            p = stop + 1;
            m_state = State::AfterQuote;
            break;
        }
        case State::AfterQuote: {
            const char c = *p++;
            if (c == ',') {
                if (!endField(true))
                    return false;
                m_state = State::FieldStart;
            } else if (c == '\n') {
                if (!endRow(true))
                    return false;
            } else if (c == '\r') {
                m_state = State::AfterQuoteCr;
            } else {
                texts.append(c); // a doubled quote, or a character that reopens the quoted text
                m_state = State::Quoted;
            }
            break;
        }
        case State::AfterQuoteCr:
            // Anything but LF is left unread, since Quoted must look at it again: a quote there
            // has to close the field.
            if (*p == '\n') {
                ++p;
                if (!endRow(true))
                    return false;
            } else {
                texts.append('\r');
                m_state = State::Quoted;
            }
            break;
        }
    }
    return true;
}

bool CsvParser::finish()
{
    switch (m_state) {
    case State::FieldStart:
        // After "a," the row is started and still owes its empty second field; after a line break
        // nothing is open and no row is added.
        return m_rowStarted ? endRow(false) : true;
    case State::AfterQuote:
        return endRow(true);
    case State::AfterQuoteCr:
        m_table.texts().append('\r');
        return endRow(false);
    case State::Unquoted:
    case State::Quoted:
        return endRow(false);
    }
    return true;
}

} // namespace core
