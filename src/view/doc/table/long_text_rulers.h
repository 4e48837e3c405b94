#pragma once
// Rulers of the long cell texts that were painted lately, so that panning along a huge
// cell walks its text once, not on every frame. Interface thread only.
#include "core/table/text_ruler.h"

#include <list>
#include <memory>
#include <string_view>

class LongTextRulers
{
public:
    // The ruler of a text that lives in the current table; made on first use.
    const core::TextRuler &ruler(std::string_view utf8, const core::TextAdvances &advances);
    void clear() { m_rulers.clear(); }

private:
    static constexpr std::size_t kKept = 16;

    struct Entry {
        const char *data;
        std::size_t size;
        const core::TextAdvances *advances;
        std::unique_ptr<core::TextRuler> ruler;
    };
    std::list<Entry> m_rulers; // most recently used first
};
