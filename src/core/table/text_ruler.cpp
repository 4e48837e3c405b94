#include "core/table/text_ruler.h"

#include <algorithm>

namespace core {
namespace {

// Advances of one text's characters, each as the font gives it alone.
class AdvanceWalker
{
public:
    AdvanceWalker(std::string_view text, const TextAdvances &advances) : m_text(text), m_advances(advances) {}

    // The advance of the character at `at`; moves `at` past it.
    double next(std::size_t &at)
    {
        const auto lead = static_cast<unsigned char>(m_text[at]);
        if (lead < 0x80) {
            ++at;
            return m_advances.ascii[lead];
        }
        const std::size_t start = at;
        const long c = decodeUtf8(m_text, at);
        // A malformed byte shows as the replacement character.
        if (c < 0)
            return m_advances.character(0xFFFD, "\xEF\xBF\xBD");
        return m_advances.character(char32_t(c), m_text.substr(start, at - start));
    }

private:
    std::string_view m_text;
    const TextAdvances &m_advances;
};

} // namespace

TextRuler::TextRuler(std::string_view utf8, const TextAdvances &advances) : m_text(utf8), m_advances(&advances)
{
    AdvanceWalker walker(utf8, advances);
    m_marks.reserve(utf8.size() / kMarkBytes + 1);
    m_marks.push_back({0, 0});
    const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.data());
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Plain ASCII up to the next mark in a tight loop; anything else through the walker.
        const std::size_t stop = std::min(utf8.size(), at + kMarkBytes);
        double width = 0;
        while (at < stop && bytes[at] < 0x80)
            width += advances.ascii[bytes[at++]];
        m_width += width;
        while (at < stop && bytes[at] >= 0x80)
            m_width += walker.next(at);
        if (at >= m_marks.back().byte + kMarkBytes && at < utf8.size())
            m_marks.push_back({at, m_width});
    }
}

double sumOfAdvances(std::string_view utf8, const TextAdvances &advances)
{
    return TextRuler(utf8, advances).width();
}

TextRuler::Slice TextRuler::visible(double from, double to) const
{
    from = std::max(from, 0.0);
    if (to <= from || from >= m_width)
        return {0, 0, 0};
    // The last mark at or before `from`, then character by character.
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), from,
                                       [](double x, const Mark &m) { return x < m.x; }) - 1;
    AdvanceWalker walker(m_text, *m_advances);
    std::size_t at = mark->byte;
    double x = mark->x;
    Slice slice{at, at, x};
    while (at < m_text.size()) {
        const std::size_t start = at;
        const double advance = walker.next(at);
        if (x + advance > from) {
            slice = {start, start, x};
            x += advance;
            break;
        }
        x += advance;
        slice = {at, at, x};
    }
    slice.end = at;
    while (at < m_text.size() && x < to)
        x += walker.next(at);
    slice.end = at;
    return slice;
}

} // namespace core
