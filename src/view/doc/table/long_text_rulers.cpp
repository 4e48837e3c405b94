/*
 * Caches up to 16 rulers by address, not content: equal text stored elsewhere gets its own.
 */
#include "view/doc/table/long_text_rulers.h"

const core::TextRuler &LongTextRulers::ruler(std::string_view utf8, const core::TextAdvances &advances)
{
    for (auto it = m_rulers.begin(); it != m_rulers.end(); ++it) {
        if (it->data == utf8.data() && it->size == utf8.size() && it->advances == &advances) {
            // Splicing relinks the node, so the ruler stays where it is and earlier references
            // hold.
            m_rulers.splice(m_rulers.begin(), m_rulers, it);
            return *m_rulers.front().ruler;
        }
    }
    if (m_rulers.size() >= kKept)
        m_rulers.pop_back();
    m_rulers.push_front({utf8.data(), utf8.size(), &advances, std::make_unique<core::TextRuler>(utf8, advances)});
    return *m_rulers.front().ruler;
}
