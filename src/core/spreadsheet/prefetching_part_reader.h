// Inflates a package part on a helper thread, a few blocks ahead of the
// thread that parses it, so inflating and parsing overlap. Single producer,
// single consumer, handed over through atomics; the part is used by the
// helper only, and the helper is joined before the reader is destroyed.
#pragma once

#include "core/spreadsheet/xlsx_part.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace core {

class PrefetchingPartReader
{
public:
    explicit PrefetchingPartReader(std::unique_ptr<XlsxPart> part);
    ~PrefetchingPartReader();
    PrefetchingPartReader(const PrefetchingPartReader &) = delete;
    PrefetchingPartReader &operator=(const PrefetchingPartReader &) = delete;

    // The next block, valid until the next call; empty at the end. False on
    // a read failure, with error() set.
    bool next(std::string_view &block);
    [[nodiscard]] const std::string &error() const { return m_part->error(); }

private:
    static constexpr std::size_t kSlots = 4;
    static constexpr std::size_t kSlotBytes = std::size_t{1} << 20;
    // A part that declares itself smaller gets smaller slots (it is still read whole if it lied).
    static constexpr std::size_t kMinSlotBytes = std::size_t{4} << 10;

    struct Slot
    {
        std::unique_ptr<char[]> data;
        std::int64_t size = 0; // bytes, 0 at the end, -1 on failure
    };

    void produce();

    std::unique_ptr<XlsxPart> m_part;
    std::size_t m_slotBytes;
    std::array<Slot, kSlots> m_slots;
    std::atomic<std::uint64_t> m_produced{0};
    std::atomic<std::uint64_t> m_consumed{0};
    std::atomic<bool> m_stop{false};
    bool m_holding = false; // the consumer holds the slot at m_consumed
    std::uint64_t m_consumedBytes = 0;
    std::thread m_helper;
};

} // namespace core
